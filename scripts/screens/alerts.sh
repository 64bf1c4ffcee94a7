# The app-wide alerts over the live map, in each flavour and every look: the generic error alert
# (here the one a settings file found unreadable at launch raises), the sign-in-required alert of
# a guest's favourite star on a stop card, the location alert of "Your location" in the
# planner's place search when no position may be used, and the alert of a link nothing could open
# (a driving trip handed over where the desktop takes no link):
# out/screenshots/alerts/<flavour>-<alert>-<look>-<scale>x-<size>.png.
# Sourced by scripts/screenshots.

alerts_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5 p="$out/alerts/$1"
  local start
  start="appearance:$look;$(to_map "$flavour")"
  # A settings file that is not JSON: the app starts from empty settings and says so.
  shot_home=$(mktemp -d -p "$work")
  mkdir -p "$shot_home/config/orvel"
  printf '{"AppContainer_HasSeenWalk' >"$shot_home/config/orvel/$flavour.defaults.json"
  live_drive "$flavour" "$size" "$scale" "appearance:$look;alert;settle;shot:$p-generic-$s.png;quit"
  unset shot_home
  # zelvi's map starts on cycling: its stops show on the public transport map.
  local stops=""
  [ "$flavour" = zelvi ] && stops="tap:chip_4;settle;"
  live_drive "$flavour" "$size" "$scale" "$start;${stops}tapmarker:stop;visible:stopCardLayer;settle;\
tap:stopFavouriteButton;alert;settle;shot:$p-sign-in-required-$s.png;quit"
  # The desktop's location service, which gives no position here: the planner's place search
  # offers "Your location", which cannot be used.
  ORVEL_LOCATION=system live_drive "$flavour" "$size" "$scale" "$start;tap:searchBar;\
visible:searchDestinationBar;\
type:searchDestinationBar:Hall;visible:searchRow0;key:Down;key:Return;visible:searchResultCardBody;\
tap:placeRouteButton;\
visible:fromField;settle;tap:fromField;visible:yourLocationRow;settle;tap:yourLocationRow;alert;settle;\
shot:$p-location-$s.png;quit"
  # A link log that cannot be written: the desktop takes no link, so a driving trip reaches neither
  # the browser nor the maps application.
  ORVEL_TEST_URL_LOG=/nonexistent/links live_drive "$flavour" "$size" "$scale" "$start;tap:searchBar;\
visible:searchDestinationBar;type:searchDestinationBar:Queen;text:Queen Market;key:Down;key:Return;\
visible:searchResultCardBody;tap:placeRouteButton;visible:journeyRow_0;settle;tap:pill_all;tap:pill_road;\
settle;\
visible:externalLink;tap:journeyRow_0;alert;settle;shot:$p-open-link-$s.png;quit"
}

for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look alerts_look "$flavour"
  stop_backend
done
