# Sourced by the tests of ./run: a copy of ./run in "$work/tree", whose install and build steps do
# nothing, beside an empty "$work/build/bin" for the stand-ins of the backend and the app.
#   run_tree TOP WORK
run_tree() {
  mkdir -p "$2/tree/scripts" "$2/build/bin"
  cp "$1/run" "$2/tree/run"
  printf '#!/bin/sh\nexit 0\n' >"$2/tree/scripts/install-deps"
  printf '#!/bin/sh\nexit 0\n' >"$2/tree/scripts/build"
}
