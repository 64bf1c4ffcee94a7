# The journey planner on the live map, planned to a searched station: its result list, a cycling
# trip card and the same card dragged up to its directions, a public-transport trip card and the
# same card dragged up with its leg's stops expanded; in orvel a cycling trip leading north; its
# time sheet (also stepped past midnight, with the results then), its results while they load,
# when they fail and when there are none, the place search for the other end with its results (and
# three Tabs on from its field: the focus ring in the search), and that end picked on the map (a
# dropped pin).
# (The sort sheet has no way in: it is left out.) Each look (light and dark, 1x and 2x, 1280x800
# and 430x900), in each flavour: out/screenshots/planner/<flavour>-<view>-<look>.png.
# Sourced by scripts/screenshots.
planner_shots() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5 p="$out/planner/$1"
  # The trip card rests with its header near the window's foot; dragging the header up shows its legs.
  local h=${size#*x}; local up="dragitem:tripHeader,-$((h - 350))"
  # The map draws a trip's lines and the tiles around them a moment after it has them.
  local drawn="routes:1;settle;wait:2500"
  # A station whose quickest public-transport trip rides one leg past at least three stops at any
  # hour (so the leg's stops can be expanded), named whole so that it is the first result: a
  # street of the same name near the centre (orvel's Kestrel Grove, pell's Kelso Crescent) is
  # ridden a single stop at some hours.
  local to
  case "$flavour" in
    orvel) to="Kestrel Station" ;;
    zelvi) to="Kestrel Hill Station" ;;
    pell)  to="Kelso Station" ;;
  esac
  local station="appearance:$look;$(to_map "$flavour");tap:searchBar;visible:searchDestinationBar;\
type:searchDestinationBar:$to;visible:searchRow0;key:Down;key:Return;visible:searchResultCardBody;\
tap:placeRouteButton;visible:journeyRow_0;settle"
  # The planner opens on the map's filter (zelvi's map shows cycling, so its cycle pill is on):
  # the all pill first gives every flavour the same start, then one mode alone.
  live_drive "$flavour" "$size" "$scale" "$station;shot:$p-planner-results-$suffix.png;tap:pill_all;settle;\
tap:pill_bicycle;settle;visible:journeyRow_0;tap:journeyRow_0;visible:cyclingHeader;$drawn;\
shot:$p-trip-cycling-$suffix.png;$up;settle;visible:directionRow_1;settle;\
shot:$p-trip-cycling-directions-$suffix.png;quit"
  live_drive "$flavour" "$size" "$scale" "$station;tap:pill_all;settle;tap:pill_public_transport;settle;\
visible:journeyRow_0;tap:journeyRow_0;visible:legTimeline;$drawn;shot:$p-trip-public-transport-$suffix.png;\
$up;settle;tap:expandButton;visible:intermediateStop;settle;wait:1500;\
shot:$p-trip-public-transport-expanded-$suffix.png;quit"
  live_drive "$flavour" "$size" "$scale" "$station;tap:timeRow;visible:journeyTimePicker;settle;\
shot:$p-planner-time-$suffix.png;quit"
  # In orvel a cycling trip that leads north from the traveller: its start lies at the foot of the
  # open map, the traveller's disc clear of the window's edge (or the card's).
  [ "$flavour" = orvel ] && live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");\
tap:searchBar;visible:searchDestinationBar;type:searchDestinationBar:Norcott Parade;visible:searchRow0;key:Down;\
key:Return;visible:searchResultCardBody;tap:placeRouteButton;visible:journeyRow_0;settle;tap:pill_all;settle;\
tap:pill_bicycle;settle;visible:journeyRow_0;tap:journeyRow_0;visible:cyclingHeader;$drawn;\
shot:$p-trip-cycling-north-$suffix.png;quit"
  # The other end searched, then chosen on the map: the pin goes to the open part of the map (right
  # of the card column in a wide window).
  local w=${size%x*}; local x=$((w / 2)) y=$((h / 3))
  [ "$w" -gt 600 ] && x=$((w * 3 / 4))
  # The search opens on its recent searches (the station searched a moment ago fills its first
  # row): the shot waits for "View on map", which shows over results alone.
  live_drive "$flavour" "$size" "$scale" "$station;tap:fromField;visible:plannerPlaceSearch;settle;\
type:searchDestinationBar:Hall;visible:viewOnMapButton;visible:searchRow0;settle;\
shot:$p-planner-search-from-$suffix.png;key:Tab;key:Tab;key:Tab;settle;\
shot:$p-planner-search-from-focus-$suffix.png;quit"
  live_drive "$flavour" "$size" "$scale" "$station;tap:fromField;visible:findOnMapButton;settle;\
tap:findOnMapButton;visible:findingOnMapPanel;settle;shot:$p-planner-choose-on-map-$suffix.png;\
longpress:$x,$y;visible:pinOnMapCardBody;wait:1500;settle;shot:$p-planner-picked-on-map-$suffix.png;quit"
  # Arriving by: the hour stepped on to midnight takes the day along, and the journeys then. The
  # steps count from the app's hour: the test clock's where a run gives one.
  local hour; hour=$(date ${ORVEL_TEST_CLOCK:+-d "$ORVEL_TEST_CLOCK"} +%H)
  local ups; ups=$(printf 'key:Up;%.0s' $(seq $((24 - 10#$hour))))
  live_drive "$flavour" "$size" "$scale" "$station;tap:timeRow;visible:timeSheet;settle;tap:arriveBySegment;\
tap:hourBox;${ups}settle;shot:$p-planner-time-past-midnight-$suffix.png;tap:doneButton;hidden:timeSheet;\
visible:journeyRow_0;settle;shot:$p-planner-arrive-by-next-day-$suffix.png;quit"
  # The planner up to its first request, which the backend holds back or refuses.
  local toPlanner="appearance:$look;$(to_map "$flavour");tap:searchBar;visible:searchDestinationBar;\
type:searchDestinationBar:$to;visible:searchRow0;key:Down;key:Return;visible:searchResultCardBody"
  arm_fault /api/journeys delay=8000 1000
  live_drive "$flavour" "$size" "$scale" "$toPlanner;tap:placeRouteButton;visible:loadingView;settle;\
shot:$p-planner-loading-$suffix.png;quit"
  clear_faults
  arm_fault /api/journeys status=503 1000
  live_drive "$flavour" "$size" "$scale" "$toPlanner;tap:placeRouteButton;visible:errorView;settle;\
shot:$p-planner-error-$suffix.png;quit"
  clear_faults
  # A traveller far outside the region (the backend plans nothing there): no journeys.
  local none
  none=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["journey_none_available"])' \
    "$top/resources/strings/en/Localizable.json")
  ORVEL_LOCATION=fixed:-37.5,144.96 live_drive "$flavour" "$size" "$scale" "$toPlanner;tap:placeRouteButton;\
text:$none;settle;shot:$p-planner-no-journeys-$suffix.png;quit"
}
for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look planner_shots "$flavour"
  stop_backend
done
