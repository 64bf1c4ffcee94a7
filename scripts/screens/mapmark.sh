# The map's mark above the docked home card, each flavour's own, in every look:
# out/screenshots/mapmark/<flavour>-home-<look>-<scale>x-<size>.png.
# Sourced by scripts/screenshots (which gives start_backend, live_drive, to_map, each_look).

mapmark_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");visible:dashboardCard;settle;\
settle;shot:$out/mapmark/$flavour-home-$suffix.png;quit"
}

for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  each_look mapmark_look "$flavour"
  stop_backend
done
