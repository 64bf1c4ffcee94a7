# Sourced by scripts/screenshots and scripts/replay-trip: the test-driver steps that take a first
# launch of a flavour to the map screen as a guest. zelvi's and pell's placeholder page shows only
# until 5 s after the window first showed, so a slow start goes straight to the map: the steps wait
# for the map alone, whichever way the start went.
to_map() { # flavour
  case "$1" in
    orvel) echo "screen:walkthrough;tap:walkthroughSkip;screen:welcome;tap:continueAsGuest;screen:map;\
settle" ;;
    zelvi) echo "screen:welcome;tap:continueAsGuest;screen:map;settle" ;;
    pell)  echo "screen:map;settle" ;;
    *) echo "to_map: no flavour $1" >&2; return 2 ;;
  esac
}
