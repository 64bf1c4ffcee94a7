# The stop card on the live map: its departures, the disruption sheet of the stop, and the run
# timetable of a departure; each look (light and dark, 1x and 2x, 1280x800 and 430x900).
# Sourced by scripts/screenshots.
stops_shots() { # look scale size suffix
  local look=$1 scale=$2 size=$3 suffix=$4 p="$out/stops"
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop;visible:departureRowPress;settle;shot:$p/stop-card-$suffix.png;tap:stopAlertsButton;visible:disruptionAlertsView;settle;shot:$p/stop-disruptions-$suffix.png;key:Escape;hidden:disruptionAlertsView;tap:departureRow1;visible:timetableList;settle;settle;shot:$p/stop-run-timetable-$suffix.png;quit"
}
start_backend orvel
each_look stops_shots
stop_backend
