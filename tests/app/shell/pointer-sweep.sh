#!/usr/bin/env bash
# Every surface drawn over the map takes the pointer, in every state the screen tour reaches: the
# tour's areas run with each shot's state swept (ORVEL_SWEEP=1: a right press and a small wheel
# turn at every point of a grid, sent through the window, must reach the map exactly where
# nothing is drawn over it), in a wide window (cards in a column beside the map) and a narrow one
# (cards across the window), in real windows under Xvfb. A fault fails its session and names the
# state, the point and the item drawn there.
#   pointer-sweep.sh BUILD_DIR
set -uo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:?usage: pointer-sweep.sh BUILD_DIR}
if ! command -v xvfb-run >/dev/null; then
  echo "pointer sweep skipped: it needs xvfb-run (package xvfb) for real windows"
  exit 77
fi
shots=$(mktemp -d "${TMPDIR:-/tmp}/pointer-sweep-XXXXXX")
trap 'rm -rf "$shots"' EXIT
# Always Xvfb, never the developer's display.
unset DISPLAY WAYLAND_DISPLAY
export ORVEL_SWEEP=1 ORVEL_NO_BUILD=1 ORVEL_BUILD_DIR="$build" ORVEL_SHOT_DIR="$shots"
# The tour plans trips and reads departures: it runs on a weekday morning of its own (Wednesday
# 10:00 in the regions) whatever the hour, so its states are those of a day's service.
export ORVEL_TEST_CLOCK=2026-03-04T10:00:00+11:00
status=0
# Every area of the tour in orvel, then guidance with its arrival and the end-of-trip feedback in
# pell, which asks for a rating. The two windows run side by side, each into a log of its own.
areas=$(cd "$top/scripts/screens" && ls ./*.sh | sed 's|^\./||; s|\.sh$||' | grep -vx guidance | paste -sd, -)
sweep_look() { # look
  local failed=0
  ORVEL_SHOT_LOOKS=$1 "$top/scripts/screenshots" --only "$areas" orvel || failed=1
  ORVEL_SHOT_LOOKS=$1 "$top/scripts/screenshots" --only guidance pell || failed=1
  return $failed
}
pids=()
for look in light-1x-1280x800 light-1x-430x900; do
  sweep_look "$look" >"$shots/$look.log" 2>&1 &
  pids+=($!)
done
for i in 0 1; do
  wait "${pids[$i]}" || status=1
done
for log in "$shots"/*.log; do
  echo "== $(basename "$log" .log)"
  cat "$log"
done
if [ $status -ne 0 ]; then
  # The shots folder goes at exit: the logs of every run and of a stopped session stay in the
  # build folder.
  kept="$build/Testing/pointer-sweep-logs"
  rm -rf "$kept" && mkdir -p "$kept"
  (cd "$shots" && find . -name '*.log' -exec cp --parents {} "$kept" \;)
  echo "pointer sweep failed; its logs are kept in $kept"
fi
exit $status
