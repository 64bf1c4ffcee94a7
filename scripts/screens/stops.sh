# The stop card on the live map: its departures, the disruption sheet of the stop (and its OK button
# reached with Tab, which keeps to the sheet), and the run timetable of the first departure still to
# come when the script reaches it (the list keeps a minute of departed rows at its top, and a
# departed row takes no click: on a loaded machine any row may have left by then); the planner that
# Route here opens; then the card
# while the stop loads (the backend holds it back), the retry banner a failed load leaves when the
# card closes, the card whose departures failed (the stop's details served) with its Try Again, a
# run timetable loading and failing, a late and an early departure (a backend whose first two
# departures still to come run late and early), a poll of the departures that failed after they had
# loaded (the list gives way to the failure and its Try Again), and a stop with no departures (a
# synthetic bus stop of the backend, served by no line), and the card while the look switches to
# the other one and back (at 1x). Each look (light and dark, 1x and 2x,
# 1280x800 and 430x900), in orvel. Sourced by scripts/screenshots.
stops_shots() { # look scale size suffix
  local look=$1 scale=$2 size=$3 suffix=$4 p="$out/stops"
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop;\
visible:departureRowPress;settle;shot:$p/stop-card-$suffix.png;tap:stopAlertsButton;\
visible:disruptionAlertsView;settle;shot:$p/stop-disruptions-$suffix.png;key:Tab;settle;\
shot:$p/stop-disruptions-keyboard-$suffix.png;key:Escape;hidden:disruptionAlertsView;tapfirst:departureRow;\
visible:timetableList;visible:stop_1;settle;settle;shot:$p/stop-run-timetable-$suffix.png;quit"
  # Route here: the card slides away and the planner opens with the stop.
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop;visible:routeHereButton;\
settle;tap:routeHereButton;hidden:pointOfInterestDetailsCard;visible:journeySearchView;settle;\
shot:$p/stop-route-here-$suffix.png;quit"
  # One stop's details and departures (not the map's list of stops) held back, then refused.
  arm_fault /api/points-of-interest/ delay=8000 1000
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop;\
visible:stopHeaderLoading;settle;shot:$p/stop-loading-$suffix.png;quit"
  clear_faults
  arm_fault /api/points-of-interest/ status=503 1000
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop;visible:bannerStrip;\
hidden:pointOfInterestDetailsCard;settle;shot:$p/stop-error-$suffix.png;quit"
  clear_faults
  # The stop's details served, its departures refused.
  arm_fault /api/points-of-interest/ status=503 1000 /departures
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop;\
visible:departuresRetryButton;settle;shot:$p/stop-departures-error-$suffix.png;quit"
  clear_faults
  # A departure's run held back, then refused (the banner says so over the empty timetable).
  arm_fault /api/runs/ delay=8000 1000
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop;tapfirst:departureRow;\
visible:timetableLoading;settle;shot:$p/stop-run-loading-$suffix.png;quit"
  clear_faults
  arm_fault /api/runs/ status=503 1000
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop;tapfirst:departureRow;\
visible:bannerStrip;settle;shot:$p/stop-run-error-$suffix.png;quit"
  clear_faults
}
stops_failed_poll() { # look scale size suffix
  local look=$1 scale=$2 size=$3 suffix=$4 p="$out/stops"
  local loaded="$work/departures-loaded.png" armed="$work/poll-armed"
  rm -f "$loaded" "$armed"
  # Once the departures have loaded (the session's first shot is written), the next ones are
  # refused; the session waits at its gate until then, and the poll 30 s later fails.
  ( for _ in $(seq 600); do [ -e "$loaded" ] && break; sleep 0.1; done
    arm_fault /api/points-of-interest/ status=503 1000 /departures
    touch "$armed" ) &
  local watcher=$!
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop;\
visible:departureRowPress;settle;shot:$loaded;gate:$armed;wait:25000;visible:departuresRetryButton;settle;\
shot:$p/stop-poll-failed-$suffix.png;quit"
  kill $watcher 2>/dev/null || true
  wait $watcher 2>/dev/null || true
  clear_faults
}
stops_off_schedule() { # look scale size suffix
  local look=$1 scale=$2 size=$3 suffix=$4 p="$out/stops"
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop;visible:scheduleLine;\
settle;shot:$p/stop-late-early-$suffix.png;quit"
}
stops_look_switch() { # look scale size suffix
  local look=$1 scale=$2 size=$3 suffix=$4 p="$out/stops" other=dark is=false was=true
  [ "$look" = dark ] && other=light is=true was=false
  # A switch of look does not depend on the scale: at 1x only.
  [ "$scale" = 1 ] || return 0
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop;\
visible:departureRowPress;settle;appearance:$other;value:mapRepresentable:darkAppearance:$was;settle;settle;\
shot:$p/stop-card-look-switched-$suffix.png;appearance:$look;value:mapRepresentable:darkAppearance:$is;\
settle;settle;shot:$p/stop-card-look-back-$suffix.png;quit"
}
stops_empty() { # look scale size suffix
  local look=$1 scale=$2 size=$3 suffix=$4 p="$out/stops"
  live_drive orvel "$size" "$scale" "appearance:$look;$(to_map orvel);tapmarker:stop:X;\
visible:departuresEmpty;settle;shot:$p/stop-no-departures-$suffix.png;quit"
}
if [[ " ${flavours[*]} " == *" orvel "* ]]; then
  start_backend orvel
  each_look stops_shots
  each_look stops_failed_poll
  each_look stops_look_switch
  stop_backend
  start_backend orvel --off-schedule
  each_look stops_off_schedule
  stop_backend
  # Synthetic stops along the streets, with ids X00001...: no line serves them.
  start_backend orvel --extra-stops 3000
  each_look stops_empty
  stop_backend
fi
