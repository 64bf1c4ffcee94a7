# The journey planner on the live map, reached by "Directions" from a stop: its result list and a
# public-transport trip card, the same card with a leg's stops expanded, then the cycling results
# and a cycling trip card; each look (light and dark, 1x and 2x, 1280x800 and 430x900). Sourced by
# scripts/screenshots.
planner_shots() { # look scale size suffix
  local look=$1 scale=$2 size=$3 suffix=$4 p="$out/planner"
  # The trip card rests with its header near the window's foot; dragging the header up shows its legs.
  local h=${size#*x}; local up="drag:200,$((h - 120)),-$((h - 250))"
  local open="appearance:$look;$(to_map orvel);tapmarker:stop;visible:routeHereButton;tap:routeHereButton;visible:journeyRow_0;settle"
  live_drive orvel "$size" "$scale" "$open;shot:$p/planner-results-$suffix.png;tap:pill_public_transport;visible:journeyRow_0;settle;tap:journeyRow_0;visible:legTimeline;settle;shot:$p/trip-public-transport-$suffix.png;$up;settle;tap:expandStops;visible:intermediateStop;settle;shot:$p/trip-public-transport-expanded-$suffix.png;quit"
  live_drive orvel "$size" "$scale" "$open;tap:pill_bicycle;visible:journeyRow_0;settle;tap:journeyRow_0;visible:cyclingHeader;settle;shot:$p/trip-cycling-$suffix.png;quit"
}
start_backend orvel
each_look planner_shots
stop_backend
