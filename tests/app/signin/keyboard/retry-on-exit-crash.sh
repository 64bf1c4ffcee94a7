#!/usr/bin/env bash
# Runs an over-the-keyboard view test; when its process dies of a signal after every test function
# had passed (the runner's totals say so, with none failed), runs it once more and says so. A
# failure, or a signal before the totals (a crash during a test), fails at once.
#   retry-on-exit-crash.sh COMMAND...
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -gt 128 ] && grep -Eq '^Totals: [0-9]+ passed, 0 failed' "$log"; then
  echo "retry-on-exit-crash: the test process died of signal $((status - 128)) after every test passed;" \
    "running it once more" >&2
  "$@"
  status=$?
fi
exit "$status"
