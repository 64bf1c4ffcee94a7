# Destination search on the live map: the search sheet with results (also for a street and for a
# stop) and with the recent searches, a picked result's card, choosing on the map and a dropped
# pin's card, the results shown on the map, and the sheet while its search loads, when it fails and
# when it finds nothing, in every look.
search_shots() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5
  local w=${size%x*} h=${size#*x}
  local d="$out/search/$flavour"
  # The pin goes to the open part of the map: right of the card column in a wide window.
  local x=$((w / 2)) y=$((h / 3))
  [ "$w" -gt 600 ] && x=$((w * 3 / 4))
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");tap:searchBar;\
visible:searchDestinationBar;settle;type:searchDestinationBar:Hall;visible:searchRow0;settle;\
shot:$d-results-$s.png;key:Down;key:Return;visible:searchResultCardBody;settle;wait:2500;\
shot:$d-result-card-$s.png;key:Escape;hidden:searchResultCardBody;tap:searchBar;visible:findOnMapButton;\
settle;wait:1500;shot:$d-recents-$s.png;tap:findOnMapButton;visible:findingOnMapPanel;settle;\
shot:$d-choose-on-map-$s.png;longpress:$x,$y;visible:pinOnMapCardBody;wait:1500;settle;\
shot:$d-dropped-pin-$s.png;quit"
  # A street the map labels and a stop, found by their names.
  local street stop
  case "$flavour" in
    zelvi) street="Tamsin Highway" stop="Mayfield Road / Ulverton Avenue" ;;
    pell) street="Ansell Highway" stop="Eskdale Road / Fallow Street" ;;
    *) street="Yarrow Road" stop="Yarrow Road / Wren Row" ;;
  esac
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");tap:searchBar;\
visible:searchDestinationBar;settle;type:searchDestinationBar:$street;visible:searchRow0;settle;\
shot:$d-street-$s.png;quit"
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");tap:searchBar;\
visible:searchDestinationBar;settle;type:searchDestinationBar:$stop;visible:searchRow0;settle;\
shot:$d-stop-$s.png;quit"
  # The results shown on the map, framed clear of the cards.
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");tap:searchBar;\
visible:searchDestinationBar;settle;type:searchDestinationBar:Hall;visible:viewOnMapButton;settle;\
tap:viewOnMapButton;hidden:searchDestinationBar;settle;wait:2500;shot:$d-view-on-map-$s.png;quit"
}

# The search answer held back, refused, and found empty.
search_states() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5
  local d="$out/search/$flavour"
  local open="appearance:$look;$(to_map "$flavour");tap:searchBar;visible:searchDestinationBar;settle"
  arm_fault /api/places/search delay=8000 1000
  live_drive "$flavour" "$size" "$scale" "$open;type:searchDestinationBar:Hall;wait:1500;\
shot:$d-loading-$s.png;quit"
  clear_faults
  arm_fault /api/places/search status=503 1000
  live_drive "$flavour" "$size" "$scale" "$open;type:searchDestinationBar:Hall;visible:searchErrorText;\
settle;shot:$d-error-$s.png;quit"
  clear_faults
  live_drive "$flavour" "$size" "$scale" "$open;type:searchDestinationBar:Qxzqv;visible:searchErrorText;\
settle;shot:$d-nothing-found-$s.png;quit"
}

# A picked stop whose name takes two lines on the card, in a 360-point window and in every look:
# the card grows with it and Route stays whole above the window's edge.
search_long_title() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5
  local d="$out/search/$flavour"
  local stop
  case "$flavour" in
    zelvi) stop="Mayfield Road / Ulverton Avenue" ;;
    pell) stop="Eskdale Road / Fallow Street" ;;
    *) stop="Yarrow Road / Wren Row" ;;
  esac
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");tap:searchBar;\
visible:searchDestinationBar;settle;type:searchDestinationBar:$stop;visible:searchRow0;settle;\
key:Down;key:Return;visible:searchResultCardBody;settle;wait:2500;shot:$d-result-card-long-title-$s.png;quit"
}
search_narrow() { # flavour look scale size suffix: the same look in a 360-point-wide window
  search_long_title "$1" "$2" "$3" "$4" "$5"
  [ "$4" = 430x900 ] && wanted_look "$2-${3}x-360x800" &&
    search_long_title "$1" "$2" "$3" 360x800 "$2-${3}x-360x800"
  return 0
}

for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look search_shots "$flavour"
  each_look search_narrow "$flavour"
  each_look search_states "$flavour"
  stop_backend
done
