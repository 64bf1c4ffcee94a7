#!/usr/bin/env bash
# ./run with no display: --help and --version answer on the terminal without starting a backend
# or naming a screenshot, and before anything of the build they need; a failed build is said. A
# run names the screenshot as written only when the app wrote it. ./run
# is taken as it is, in a folder of its own beside stand-ins for the build, the backend and the
# app.
#   run-without-display.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/run-without-display-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=run-stand-ins.sh
source "$(dirname "$0")/run-stand-ins.sh"
run_tree "$top" "$work"
tree="$work/tree"
cat >"$work/build/bin/orvel-sample-backend" <<STANDIN
#!/usr/bin/env bash
touch "$work/backend-started"
echo "orvel-sample-backend (orvel) listening on https://127.0.0.1:4\$\$"
exec sleep 600
STANDIN
# The stand-in app answers --help and --version as the app does, and writes its screenshot unless
# told not to.
cat >"$work/build/bin/orvel" <<'STANDIN'
#!/usr/bin/env bash
case "$1" in
  --help) echo "Options: --screenshot <file>"; exit 0 ;;
  --version) echo "orvel 1.0 (1)"; exit 0 ;;
esac
echo "the app's debug output"
if [ "$1" = --screenshot ] && [ -z "${STANDIN_NO_SHOT:-}" ]; then printf 'PNG' >"$2"; fi
exit 0
STANDIN
# The stand-in build talks as the build does, and fails when told to.
cat >"$tree/scripts/build" <<'STANDIN'
#!/usr/bin/env bash
echo "ninja: no work to do."
[ -z "${STANDIN_BUILD_FAILS:-}" ] || { echo "error: the build broke"; exit 1; }
STANDIN
chmod +x "$tree/run" "$tree/scripts/"* "$work/build/bin/"*

export ORVEL_BUILD_DIR="$work/build"
unset DISPLAY WAYLAND_DISPLAY
for option in --help --version; do
  for _ in 1 2; do
    "$tree/run" --flavour orvel "$option" >"$work/out" 2>&1 ||
      { cat "$work/out" >&2; fail "./run $option failed"; }
    [ ! -e "$work/backend-started" ] || fail "./run $option started a backend"
    ! grep -q "^Screenshot" "$work/out" || { cat "$work/out" >&2; fail "./run $option named a screenshot"; }
  done
  case "$option" in
    --help) head -n1 "$work/out" | grep -q '^Usage: ./run ' && grep -q 'Options: --screenshot' "$work/out" ||
      { cat "$work/out" >&2; fail "./run --help did not print its usage first and the app's options"; } ;;
    --version) [ "$(cat "$work/out")" = 'orvel 1.0 (1)' ] ||
      { cat "$work/out" >&2; fail "./run --version said more than the version"; } ;;
  esac
  ! grep -q "ninja" "$work/out" || { cat "$work/out" >&2; fail "./run $option printed the build's lines"; }
  # A build that fails is said, with its lines, and nothing is answered for the app.
  status=0
  STANDIN_BUILD_FAILS=1 "$tree/run" --flavour orvel "$option" >"$work/out" 2>&1 || status=$?
  [ $status = 1 ] && grep -q "error: the build broke" "$work/out" &&
    grep -q "could not be built" "$work/out" && ! grep -q -e 'Options:' -e '1.0 (1)' "$work/out" ||
    { cat "$work/out" >&2; fail "./run $option over a failed build (status $status)"; }
done

shot="$tree/out/screenshot-orvel.png"
"$tree/run" >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "./run failed"; }
grep -qx "Screenshot written to $shot" "$work/out" && [ -s "$shot" ] ||
  { cat "$work/out" >&2; fail "the screenshot written was not named"; }
# A second run whose app writes none does not name the first run's picture as its own.
STANDIN_NO_SHOT=1 "$tree/run" >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "./run failed"; }
! grep -q "Screenshot written" "$work/out" ||
  { cat "$work/out" >&2; fail "a screenshot never written was named"; }
grep -q "without writing a screenshot" "$work/out" ||
  { cat "$work/out" >&2; fail "no word of the missing screenshot"; }
echo "run without a display: help, version and screenshot said as they are"
