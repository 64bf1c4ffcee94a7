#!/usr/bin/env bash
# A second ./run of a flavour while a session of it runs leaves that session's logs alone: the
# backend's and the app's logs hold what the session wrote, byte for byte, and the second run
# exits 0 once the running app has been asked forward. ./run is taken as it is, in a folder of its
# own beside stand-ins for the build, the backend and the app: the stand-in app keeps one
# instance per flavour as the app does (a lock, and a later launch that asks it forward and ends).
#   second-run.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/second-run-XXXXXX")
first=""
cleanup() {
  touch "$work/stop"
  [ -n "$first" ] && wait "$first" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=run-stand-ins.sh
source "$(dirname "$0")/run-stand-ins.sh"
run_tree "$top" "$work"
tree="$work/tree"
cat >"$work/build/bin/orvel-sample-backend" <<'STANDIN'
#!/usr/bin/env bash
echo "orvel-sample-backend (orvel) listening on https://127.0.0.1:4$$"
echo "keeping its users, favourites and keys in /nowhere"
echo "sign-in code for +15550100: 424242"
exec sleep 600
STANDIN
cat >"$work/build/bin/orvel" <<STANDIN
#!/usr/bin/env bash
# One instance: the first holds the lock and writes its session; a later one asks it forward.
exec 8>>"$work/app.lock"
if ! flock -n 8; then
  echo "asked the running instance forward"
  echo forward >>"$work/forwarded"
  exit 0
fi
echo "session of \$ORVEL_BACKEND_URL: signed in"
head -c 60000 /dev/zero | tr '\0' x
echo
while [ ! -e "$work/stop" ]; do sleep 0.1; done
echo "session ended"
STANDIN
chmod +x "$tree/run" "$tree/scripts/"* "$work/build/bin/"*

export ORVEL_BUILD_DIR="$work/build" DISPLAY=:stand-in
unset WAYLAND_DISPLAY
"$tree/run" --flavour orvel >"$work/first.out" 2>&1 &
first=$!
applog="$tree/out/orvel.log"
backendlog="$tree/out/orvel-backend.log"
for _ in $(seq 100); do
  grep -q 'signed in' "$applog" 2>/dev/null && [ "$(wc -c <"$applog")" -gt 60000 ] && break
  kill -0 "$first" 2>/dev/null || { cat "$work/first.out" >&2; fail "the first run ended"; }
  sleep 0.1
done
grep -q 'signed in' "$applog" || fail "the first session wrote no log"
cp "$applog" "$work/app.before"
cp "$backendlog" "$work/backend.before"

"$tree/run" --flavour orvel >"$work/second.out" 2>&1 ||
  { cat "$work/second.out" >&2; fail "the second run failed"; }
[ -s "$work/forwarded" ] || fail "the second run did not ask the running app forward"
cmp -s "$applog" "$work/app.before" || fail "the second run changed the running session's app log"
cmp -s "$backendlog" "$work/backend.before" || fail "the second run changed the running session's backend log"
own=$(sed -n 's/^This run.s log: //p' "$work/second.out")
[ -n "$own" ] && grep -q 'asked the running instance forward' "$own" ||
  { cat "$work/second.out" >&2; fail "the second run did not name a log of its own with its app's output"; }
grep -q "session of https://127.0.0.1:4" "$applog" || fail "the first session lost its backend address"

# The session goes on writing where it was, and ends as it would have.
touch "$work/stop"
wait "$first" || fail "the first run ended with an error"
first=""
grep -q 'session ended' "$applog" || fail "the session's last line is missing"
[ "$(tr -d '\000' <"$applog" | wc -c)" -eq "$(wc -c <"$applog")" ] || fail "the app log holds NUL bytes"

echo "second run: the running session's logs kept"
