# The first-run walkthrough of orvel, each of its three pages, in every look:
# out/screenshots/onboarding/orvel-walkthrough-<page>-<look>-<scale>x-<size>.png.
# Sourced by scripts/screenshots.
onboarding_shots() { # look scale size suffix
  local look=$1 scale=$2 size=$3 s=$4 d="$out/onboarding/orvel"
  live_drive orvel "$size" "$scale" "appearance:$look;screen:walkthrough;settle;shot:$d-walkthrough-1-$s.png;\
key:Right;settle;shot:$d-walkthrough-2-$s.png;key:Right;settle;visible:walkthroughDone;\
shot:$d-walkthrough-3-$s.png;quit"
}

if [[ " ${flavours[*]} " == *" orvel "* ]]; then
  start_backend orvel
  each_look onboarding_shots
  stop_backend
fi
