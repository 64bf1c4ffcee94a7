#!/usr/bin/env bash
# Runs a test in a real window system: a display of its own under Xvfb. Without Xvfb the test
# fails and says what is missing (./test installs it through scripts/install-deps), so a test that
# needs windows never passes by not running. The server picks its own free display number and
# says which (-displayfd), so tests started at the same moment never share or miss a display.
#   under-xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND...
set -uo pipefail
screen=${1:?usage: under-xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND...}
shift
if ! command -v Xvfb >/dev/null; then
  echo "under-xvfb: this test runs in real windows and needs Xvfb (Debian package xvfb, which" \
    "scripts/install-deps installs); it was not run" >&2
  exit 1
fi
work=$(mktemp -d)
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
# The server writes its display number once it accepts clients; it ends the line then.
if ! read -r number <"$work/display" || [ -z "$number" ]; then
  echo "under-xvfb: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
