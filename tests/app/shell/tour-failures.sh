#!/usr/bin/env bash
# The screen tour (scripts/screenshots) says where and why it stops, never ending without a word:
# each case runs its start-up area against stand-in programs that fail one way, and checks the
# run's status and what it said.
#   tour-failures.sh BUILD_DIR
set -uo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:?usage: tour-failures.sh BUILD_DIR}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tour-failures-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME BACKEND APP WANTED...: a build folder whose backend and orvel are the given scripts
# (the word "real" for the built program); the run must end with status 1 and say every WANTED
# (an extended regular expression) on its error output.
case_of() {
  local name=$1 backend=$2 app=$3
  shift 3
  local dir="$work/$name"
  mkdir -p "$dir/bin"
  for program in orvel-sample-backend:"$backend" orvel:"$app"; do
    local file="$dir/bin/${program%%:*}" body="${program#*:}"
    if [ "$body" = real ]; then
      ln -s "$build/bin/${program%%:*}" "$file"
    else
      printf '#!/usr/bin/env bash\n%s\n' "$body" >"$file"
      chmod +x "$file"
    fi
  done
  local said status
  said=$(ORVEL_BUILD_DIR="$dir" ORVEL_NO_BUILD=1 ORVEL_SHOT_DIR="${shot_dir:-$dir/shots}" \
    QT_QPA_PLATFORM=offscreen timeout 120 "$top/scripts/screenshots" --only startup orvel 2>&1 >/dev/null)
  status=$?
  local ok=1
  [ $status -eq 1 ] || { echo "$name: ended with status $status, not 1"; ok=0; }
  for wanted in "$@"; do
    grep -qE "$wanted" <<<"$said" || { echo "$name: did not say /$wanted/"; ok=0; }
  done
  if [ $ok = 1 ]; then
    echo "$name: said where it stopped"
  else
    failures=$((failures + 1))
    echo "$name: what it said:"
    sed 's/^/  | /' <<<"$said"
  fi
}

# A backend that dies as it starts: said with its signal, started again, then given up.
case_of backend-crashes 'echo starting; kill -SEGV $$' real \
  'the sample backend for orvel ended with status 139 .*\(signal SEGV\); starting it again' \
  'the sample backend for orvel did not start \(ended with status 139'
# A backend that says its addresses and then answers nothing: the first fault it is asked to arm
# (the held configuration) is refused, said with the backend's log.
case_of backend-gone \
  'echo "listening on https://127.0.0.1:9"; echo "plain HTTP for tools on http://127.0.0.1:9"; '\
'exec sleep 30' \
  real 'the sample backend for orvel did not take the fault delay=2500 on /api/app-config' \
  'plain HTTP for tools on http://127.0.0.1:9'
# A session whose step times out: said with its status, the failed step and the end of its log;
# the other sessions go on.
case_of session-fails real \
  "echo 'screen: splash'; echo \"step 'screen:walkthrough' failed: timed out\";\
 echo 'the app said this last' >&2; exit 3" \
  'the orvel session failed \(status 3\)' "step 'screen:walkthrough' failed: timed out" \
  'the app said this last' '[0-9]+ session\(s\) failed'
# A failure of the script itself (here: a folder for the shots that cannot be made): the file,
# the line and the command it stopped at.
shot_dir=/proc/no-such-folder case_of script-stops real real \
  'screenshots: stopped at scripts/screenshots:[0-9]+, where "mkdir -p "?\$out"?" failed \(status 1\)'
exit $((failures > 0))
