# The parking screens on the live map, into out/screenshots/parking/: the filter with car parks
# drawn (and its side menu), the list of car parks in view, a car park's card (its header with
# the rate box, then availability, rates, good to know and contact) and a street segment's card
# with its restrictions; each light and dark, 1x and 2x, 1280x800 and 430x900.
# Sourced by scripts/screenshots (--only parking): sees flavours, out, start_backend, stop_backend,
# live_drive, to_map and each_look.

parking_screens() { # look scale size suffix
  local look=$1 scale=$2 size=$3 suffix=$4 p="$out/parking/orvel"
  local filter="appearance:$look;$(to_map orvel);visible:dashboardCard;tap:chip_2;visible:legendCard;tap:okButton;hidden:legendCard;settle"
  live_drive orvel "$size" "$scale" "$filter;visible:offStreetParkingList;settle;shot:$p-filter-$suffix.png;tap:parkingFilterButton;visible:parkingFilterPanel;settle;shot:$p-sidemenu-$suffix.png;quit"
  live_drive orvel "$size" "$scale" "$filter;visible:parkingRow_0;settle;shot:$p-list-$suffix.png;tap:parkingRow_0;visible:parkingAvailability;settle;shot:$p-card-$suffix.png;key:Escape;hidden:parkingAvailability;tapmarker:street;visible:parkingRestrictions;settle;shot:$p-street-$suffix.png;quit"
}

if printf '%s\n' "${flavours[@]}" | grep -qx orvel; then
  start_backend orvel
  each_look parking_screens
  stop_backend
fi
