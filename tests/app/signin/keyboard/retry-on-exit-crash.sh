#!/usr/bin/env bash
# Runs the sheet-over-keyboard test; when the process dies of a signal, runs it once more and says
# so. Qt 6.4's on-screen keyboard has been seen, rarely and only on a loaded machine, to crash while
# the process ends after every test passed; a failed test still fails at once.
#   retry-on-exit-crash.sh COMMAND...
"$@"
status=$?
if [ "$status" -gt 128 ]; then
  echo "retry-on-exit-crash: the test process died of signal $((status - 128)); running it once more" >&2
  "$@"
  status=$?
fi
exit "$status"
