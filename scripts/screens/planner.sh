# The journey planner on the live map: reached by "Directions" from a stop, its result list and a
# cycling trip card; planned to a searched station, a public-transport trip card and the same card
# dragged up with its leg's stops expanded. Each look (light and dark, 1x and 2x, 1280x800 and
# 430x900). Sourced by scripts/screenshots.
planner_shots() { # look scale size suffix
  local look=$1 scale=$2 size=$3 suffix=$4 p="$out/planner"
  # The trip card rests with its header near the window's foot; dragging the header up shows its legs.
  local h=${size#*x}; local up="drag:200,$((h - 120)),-$((h - 350))"
  local open="appearance:$look;$(to_map orvel);tapmarker:stop;visible:routeHereButton;tap:routeHereButton;visible:journeyRow_0;settle"
  local station="appearance:$look;$(to_map orvel);tap:searchBar;visible:searchDestinationBar;type:searchDestinationBar:Kestrel;visible:searchRow0;key:Down;key:Return;visible:searchResultCardBody;tap:placeRouteButton;visible:journeyRow_0;settle"
  live_drive orvel "$size" "$scale" "$open;shot:$p/planner-results-$suffix.png;tap:pill_bicycle;settle;visible:journeyRow_0;tap:journeyRow_0;visible:cyclingHeader;routes:1;settle;shot:$p/trip-cycling-$suffix.png;quit"
  live_drive orvel "$size" "$scale" "$station;tap:pill_public_transport;settle;visible:journeyRow_0;tap:journeyRow_0;visible:legTimeline;routes:1;settle;shot:$p/trip-public-transport-$suffix.png;$up;settle;tap:expandButton;visible:intermediateStop;settle;shot:$p/trip-public-transport-expanded-$suffix.png;quit"
}
start_backend orvel
each_look planner_shots
stop_backend
