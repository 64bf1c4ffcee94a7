# Sourced by the tour's scripts (scripts/screenshots, scripts/replay-trip), which run under
# set -Eeuo pipefail: a command that fails outside a condition ends the script, and would do so
# without a word. say_where_stopped NAME has such a failure say what failed, in which file and at
# which line, and through which functions it was reached.
say_where_stopped() { # name
  stopped_name=$1
  trap 'stopped $? "$BASH_COMMAND" $LINENO' ERR
}
stopped() { # status command line
  # A failed command substitution is said once, by the shell that reads it; where errors are let
  # through (set +e), the script goes on and says what failed itself.
  [ "$BASH_SUBSHELL" -eq 0 ] || return 0
  [[ $- == *e* ]] || return 0
  local base="${top:-${root:-}}"
  local where="${BASH_SOURCE[1]:-$0}" i
  where="${where#"$base"/}:$3"
  for ((i = 1; i < ${#FUNCNAME[@]} - 1; i++)); do
    where+=" in ${FUNCNAME[$i]}, called from ${BASH_SOURCE[$((i + 1))]#"$base"/}:${BASH_LINENO[$i]}"
  done
  echo "$stopped_name: stopped at $where, where \"$2\" failed (status $1)" >&2
}
