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
# trip's Start button.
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
for flavour in orvel zelvi; do
  [[ " ${flavours[*]} " == *" $flavour "* ]] || continue
  start_backend "$flavour"
  each_look guidance_start_shots "$flavour"
  stop_backend
done
