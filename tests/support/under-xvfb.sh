#!/usr/bin/env bash
# Runs a test in a real window system: a display of its own under Xvfb. Without xvfb-run the test
# fails and says what is missing (./test installs it through scripts/install-deps), so a test that
# needs windows never passes by not running.
#   under-xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND...
set -uo pipefail
screen=${1:?usage: under-xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND...}
shift
if ! command -v xvfb-run >/dev/null; then
  echo "under-xvfb: this test runs in real windows and needs xvfb-run (Debian package xvfb, which" \
    "scripts/install-deps installs); it was not run" >&2
  exit 1
fi
exec xvfb-run -a -s "-screen 0 $screen" "$@"
