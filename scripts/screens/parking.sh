# The parking screens on the live map, into out/screenshots/parking/: the legend, the filter with
# car parks drawn (and its side menu), the list of car parks in view with its time and sort
# pickers (and the list again for a window set with a later leaving time), a car park's card (its
# header with the rate box and availability, its hours unfolded), another with several rate bands
# (scrolled to them expanded, a long band name wrapping beside its price, then to a long good-to-know
# text wrapping in the card, and contact) and a street segment's card with
# its restrictions; then the states around them: the notice that the area has no car parks and the
# empty list (the traveller far outside the region, the map taken there), the list while its
# search is held back, and a car park's card while its details are held back and after they are
# refused; and zoomed out, a pin dropped on the map. Each light and dark, 1x and 2x, 1280x800 and
# 430x900. Sourced by scripts/screenshots
# (--only parking): sees flavours, out, start_backend, stop_backend, live_drive, to_map and
# each_look.

parking_screens() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5 p="$out/parking/$1"
  # Where the open map and the dashboard card's handle lie in each size. In
  # the narrow window the filter pills are scrolled to bring the parking pill in.
  local map=880,400 handle=240,650 pills=""
  # A car park with several rate bands (an evening one, closed now) that the list in view shows,
  # in each flavour's region and window; where the list shows none, the card's rate bands and its
  # contact are left out. Back from a card the list is raised by its time bar wherever the card
  # came to rest, and scrolled to that car park's row.
  # Where the rates follow, the first card is opened from a car park named (one near the
  # traveller), not from the list's first row: the list is sorted by price, and at some times of
  # day its cheapest car park lies where the card's framing takes the banded one out of view.
  local banded="" near=""
  case "$flavour-$size" in
    orvel-*) banded="Exchange Car Park" near="Market Car Park" ;;
    pell-1280x800) banded="Exchange Car Park" near="Lanes Car Park" ;;
  esac
  local opened="tap:parkingRow_0"
  [ -z "$near" ] || opened="reveal:parkingRowName_$near;settle;taptext:$near"
  local rates=""
  [ -z "$banded" ] || rates="tap:parkingViewMoreHours;settle;tap:parkingBackButton;\
hidden:parkingAvailability;settle;dragitem:parkingTimeBar,-450;settle;reveal:parkingRowName_$banded;settle;\
taptext:$banded;visible:parkingAvailability;settle;reveal:parkingRatesToggle;settle;tap:parkingRatesToggle;\
visible:parkingRateBand_1;reveal:parkingRateBand_1;settle;shot:$p-card-rates-$suffix.png;\
reveal:parkingPhoneNumber;settle;shot:$p-card-more-$suffix.png"
  if [ "$size" = 430x900 ]; then
    map=215,300 handle=215,750 pills="wheel:300,38,-3;settle;"
  fi
  local filter="appearance:$look;$(to_map "$flavour");visible:dashboardCard;${pills}tap:chip_2;\
visible:legendCard;settle;wait:1500;shot:$p-legend-$suffix.png;tap:okButton;hidden:legendCard;settle"
  # The same way to the parking filter without the legend's shot.
  local parking="appearance:$look;$(to_map "$flavour");visible:dashboardCard;${pills}tap:chip_2;\
visible:legendCard;tap:okButton;hidden:legendCard;settle"
  live_drive "$flavour" "$size" "$scale" "$filter;settle;shot:$p-filter-$suffix.png;tap:parkingFilterButton;\
visible:parkingFilterPanel;settle;shot:$p-sidemenu-$suffix.png;key:Escape;hidden:parkingFilterPanel;\
tapmarker:street;visible:parkingRestrictions;settle;marker:street;wait:1500;shot:$p-street-$suffix.png;quit"
  # Zoomed out, a pin dropped on the map (a right-click): the pin's back button over the map, and
  # the home card under it still asking to zoom in for the car parks.
  live_drive "$flavour" "$size" "$scale" "$parking;visible:zoomInForParkingPanel;settle;longpress:$map;\
visible:backButton;settle;wait:1500;shot:$p-pin-zoomed-out-$suffix.png;quit"
  # The traveller leaving two hours later: the window's summary wraps in the time bar, its chevron
  # beside the first line, after the widest.
  local leaving="tap:parkingTimeBar;visible:parkingTimePicker;settle;tap:selection_1;tap:parkingTimeHourUp;\
tap:parkingTimeHourUp;tap:doneButton;hidden:parkingTimePicker;settle;wait:1500;\
shot:$p-list-window-$suffix.png"
  # One step closer the dashboard shows the list under its search bar; dragged up, its rows. The
  # map draws its labels and a moved camera's tiles a moment after it stands still: the shots of
  # the map wait for them (at twice the scale on a busy machine they lag by a second or more).
  live_drive "$flavour" "$size" "$scale" "$filter;settle;wheel:$map,2;hidden:zoomInForParkingPanel;settle;\
visible:parkingTimeBar;drag:$handle,-450;settle;wait:1500;shot:$p-list-$suffix.png;tap:parkingTimeBar;\
visible:parkingTimePicker;settle;shot:$p-timepicker-$suffix.png;key:Escape;hidden:parkingTimePicker;\
tap:parkingSortBar;visible:sortPickerCard;settle;shot:$p-sortpicker-$suffix.png;key:Escape;\
hidden:sortPickerCard;settle;$leaving;$opened;visible:parkingAvailability;settle;settle;\
shot:$p-card-$suffix.png;tap:parkingViewMoreHours;settle;shot:$p-card-hours-$suffix.png${rates:+;$rates};quit"

  # Far outside the region (about 25 km north of its centre) the map, taken to the traveller,
  # finds no car parks: the notice, then one step closer the empty list.
  local far=-37.6,144.96
  [ "$flavour" = zelvi ] && far=-33.65,151.21
  ORVEL_LOCATION=fixed:$far live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");\
visible:dashboardCard;tap:locateMe;settle;wait:1500;${pills}tap:chip_2;visible:legendCard;settle;\
tap:okButton;hidden:legendCard;visible:noParkingThisAreaNotice;settle;shot:$p-no-parking-$suffix.png;\
wheel:$map,2;hidden:zoomInForParkingPanel;visible:parkingTimeBar;settle;drag:$handle,-450;settle;wait:1500;\
shot:$p-list-empty-$suffix.png;quit"
  # The search of the car parks in view held back: the list while it loads, raised.
  arm_fault /api/parking/locations delay=8000 1000
  live_drive "$flavour" "$size" "$scale" "$parking;wheel:$map,2;hidden:zoomInForParkingPanel;\
visible:parkingTimeBar;settle;dragitem:parkingTimeBar,-450;settle;shot:$p-list-loading-$suffix.png;quit"
  clear_faults
  # One car park's details (not the search) held back, then refused: the card's placeholder, then
  # its error view under the retry banner.
  arm_fault /api/parking/locations/ delay=8000 1000
  live_drive "$flavour" "$size" "$scale" "$parking;tapmarker:carpark;visible:parkingLoading;settle;\
shot:$p-card-loading-$suffix.png;quit"
  clear_faults
  arm_fault /api/parking/locations/ status=503 1000
  live_drive "$flavour" "$size" "$scale" "$parking;tapmarker:carpark;visible:parkingRetry;\
visible:bannerStrip;settle;shot:$p-card-error-$suffix.png;quit"
  clear_faults
}

for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look parking_screens "$flavour"
  stop_backend
done
