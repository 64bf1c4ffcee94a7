# Guidance on the live map, one short session per look, size and scale (pell, which asks for a
# rating): a step, the map zoomed out by the wheel with the traveller still drawn, the open step
# list, a reroute, the arrival, the rating, the reasons, a refused send and the thank-you. Light and dark,
# 1x and 2x, in a wide and a narrow window; sourced by scripts/screenshots. Each part runs only for
# the flavours asked for.
[[ " ${flavours[*]} " == *" pell "* ]] && for look in light dark; do
  for scale in 1 2; do
    for size in 1280x800 430x900; do
      wanted_look "$look-${scale}x-$size" || continue
      if ! "$top/scripts/replay-trip" --flavour pell --look "$look" --size "$size" --scale "$scale" \
        --tour "$out/guidance"; then
        failed=$((failed + 1))
        echo "screenshots: the guidance tour failed ($look-${scale}x-$size)" >&2
      fi
    done
  done
done

# From the planner into guidance, in orvel and zelvi: the car and the walking trips to a searched
# station after a click on their row (such a trip is handed to the maps application: the planner
# stays, no details card opens in the app), and the first frame of guidance started from a cycling
# trip's Start button. In zelvi also a cycling trip to a favourite place (saved by a new account,
# then picked on the home card), in its details card and in guidance with the map zoomed out by
# the wheel, where the trip ends at the favourite's pin.
# out/screenshots/guidance/<flavour>-<view>-<look>.png.
guidance_start_shots() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5 p="$out/guidance/$1"
  local to="Kestrel Station"
  [ "$flavour" = zelvi ] && to="Kestrel Hill Station"
  local station="appearance:$look;$(to_map "$flavour");tap:searchBar;visible:searchDestinationBar;\
type:searchDestinationBar:$to;visible:searchRow0;key:Down;key:Return;visible:searchResultCardBody;\
tap:placeRouteButton;visible:journeyRow_0;settle;tap:pill_all;settle"
  local drawn="routes:1;settle;wait:2500"
  mkdir -p "$out/guidance"
  local mode
  # The map draws a trip's line and the tiles around it a moment after the card opens.
  for mode in road walk; do
    live_drive "$flavour" "$size" "$scale" "$station;tap:pill_$mode;settle;visible:journeyRow_0;\
tap:journeyRow_0;settle;wait:3000;shot:$p-trip-$mode-$suffix.png;quit"
  done
  live_drive "$flavour" "$size" "$scale" "$station;tap:pill_bicycle;settle;visible:journeyRow_0;\
tap:journeyRow_0;visible:startGuidanceButton;$drawn;tap:startGuidanceButton;visible:tbtInstruction;settle;\
wait:2000;shot:$p-guidance-started-$suffix.png;quit"
}
guidance_favourite_shots() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5 p="$out/guidance/$1"
  local w=${size%x*} h=${size#*x} to="Kestrel Hill Station"
  # The wheel zooms out about a point west of the rider, so the favourite to the east comes in.
  local zoomOut="wheel:$((w * 2 / 5)),$((h / 2)),-4"
  [ "$w" -gt 600 ] || zoomOut="wheel:$((w / 10)),$((h / 2)),-8"
  # A new account for each session: it has no favourites yet.
  guidance_favourite_number=$((guidance_favourite_number + 1))
  local number
  number=+6149157$(printf '%04d' $((8000 + guidance_favourite_number)))
  mkdir -p "$out/guidance"
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");signin:$number;settle;\
tap:searchBar;visible:searchDestinationBar;type:searchDestinationBar:$to;visible:searchRow0;key:Down;\
key:Return;visible:searchResultCardBody;settle;tap:placeFavouriteButton;visible:editFavouriteSave;settle;\
tap:editFavouriteSave;hidden:editFavouriteCard;settle;key:Escape;hidden:searchResultCardBody;\
visible:favouritePlacesStrip;settle;taptext:$to;visible:placeRouteButton;settle;tap:placeRouteButton;\
visible:journeyRow_0;settle;tap:pill_all;settle;tap:pill_bicycle;settle;visible:journeyRow_0;\
tap:journeyRow_0;visible:startGuidanceButton;routes:1;settle;wait:2500;\
shot:$p-trip-to-favourite-$suffix.png;tap:startGuidanceButton;visible:tbtInstruction;settle;wait:2000;\
$zoomOut;wait:2500;settle;shot:$p-guidance-to-favourite-$suffix.png;quit"
}
guidance_favourite_number=0
for flavour in orvel zelvi; do
  [[ " ${flavours[*]} " == *" $flavour "* ]] || continue
  start_backend "$flavour"
  each_look guidance_start_shots "$flavour"
  [ "$flavour" = zelvi ] && each_look guidance_favourite_shots "$flavour"
  stop_backend
done
