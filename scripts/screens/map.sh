# The map's own screens on the live map: each legend sheet, the filter bar with public transport
# chosen again after parking (the chosen chip in view), and the loading-error panel that
# replaces a map whose style cannot be loaded (the backend fails the style requests), in every look;
# and the public-transport and cycling legends in a window of 430 x 420, light and dark, 1x and 2x.
legend_shots() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5
  local d="$out/map/$flavour"
  # The chips are named by filter (public transport 4, cycling 1, parking 2) and each flavour
  # starts on its own, so each legend's chip is chosen before its legend opens.
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");reveal:chip_4;tap:chip_4;\
settle;visible:infoButton;tap:infoButton;visible:legendCard;settle;shot:$d-legend-public-transport-$s.png;\
key:Escape;hidden:legendCard;reveal:chip_1;tap:chip_1;settle;tap:infoButton;visible:legendCard;settle;\
shot:$d-legend-cycling-$s.png;key:Escape;hidden:legendCard;quit"
}
map_shots() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 s=$5
  local d="$out/map/$flavour"
  legend_shots "$@"
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");reveal:chip_2;settle;\
tap:chip_2;visible:legendCard;settle;shot:$d-legend-parking-$s.png;key:Escape;hidden:legendCard;\
reveal:chip_4;tap:chip_4;settle;shot:$d-filters-after-parking-$s.png;quit"
  arm_fault /map/styles/ status=503 1000
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");visible:retryButton;settle;\
shot:$d-loading-error-$s.png;quit"
  clear_faults
}

for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look map_shots "$flavour"
  # A window lower than the sheets' floors (380, 320 or 480): each sheet fits the window, its
  # rows scroll and OK shows whole.
  for look in light dark; do
    for scale in 1 2; do
      wanted_look "$look-${scale}x-430x420" || continue
      legend_shots "$flavour" $look $scale 430x420 "$look-${scale}x-430x420"
    done
  done
  stop_backend
done
