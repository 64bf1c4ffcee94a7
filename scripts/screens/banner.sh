# The failure banner over the map screen: the launch configuration cannot be fetched (the backend
# fails it), so the retry banner stands at the top and the screen, its filter chips and settings
# button included, stands below it. zelvi and pell go on to the map without a configuration;
# orvel keeps its splash, so its banner is shown over the map after a failed stop fetch instead.
# Then the no-network banner over the map, once the app is told the network has gone, and over
# an open stop card.
# In every look: out/screenshots/banner/<flavour>-banner-<look>-<scale>x-<size>.png,
# <flavour>-no-network-<look>-<scale>x-<size>.png and <flavour>-no-network-card-<look>-<scale>x-<size>.png.
# Sourced by scripts/screenshots (which gives start_backend, live_drive, to_map, each_look).

banner_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");visible:bannerStrip;settle;\
settle;shot:$out/banner/$flavour-banner-$suffix.png;quit"
}

offline_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");offline;visible:bannerStrip;\
settle;shot:$out/banner/$flavour-no-network-$suffix.png;quit"
}

offline_card_look() { # flavour look scale size suffix
  local flavour=$1 look=$2 scale=$3 size=$4 suffix=$5
  # zelvi's map starts on cycling: its stops show on the public transport map.
  local stops=""
  [ "$flavour" = zelvi ] && stops="tap:chip_4;settle;"
  live_drive "$flavour" "$size" "$scale" "appearance:$look;$(to_map "$flavour");${stops}tapmarker:stop;\
visible:stopCardLayer;settle;offline;visible:bannerStrip;settle;\
shot:$out/banner/$flavour-no-network-card-$suffix.png;quit"
}

for flavour in "${flavours[@]}"; do
  start_backend "$flavour"
  if [ "$flavour" = orvel ]; then
    path=/api/points-of-interest
  else
    path=/api/app-config
  fi
  arm_fault "$path" status=503 1000
  each_look banner_look "$flavour"
  clear_faults
  each_look offline_look "$flavour"
  each_look offline_card_look "$flavour"
  stop_backend
done
