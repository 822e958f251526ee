#!/usr/bin/env bash
# Builds the screen reader's command (read_screen) and any other targets named, from the
# core and the tests alone (no SDL, no game), for the tests of a game built elsewhere: the
# installed package's, Wine's and the browser's. Prints the build folder; the command is
# tests/screen/read_screen in it.
#
#   tests/screen/build.sh [-DNAME=VALUE...] [TARGET...]
#
# The -D settings go to CMake. The folder is build-screen unless KOLVEX_SCREEN_BUILD
# names another.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${KOLVEX_SCREEN_BUILD:-$repo/build-screen}
settings=() targets=(read_screen)
for arg in "$@"; do
  case "$arg" in
    -D*) settings+=("$arg") ;;
    *) targets+=("$arg") ;;
  esac
done
"$repo/tools/install-deps.sh" screen >&2
mkdir -p "$build"
if [ ! -f "$build/CMakeCache.txt" ] || [ ${#settings[@]} -gt 0 ]; then
  (cd "$repo" && cmake --preset screen -B "$build" "${settings[@]}") >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; exit 1; }
fi
cmake --build "$build" --target "${targets[@]}" -- -j2 >"$build/build.log" 2>&1 ||
  { tail -n 50 "$build/build.log" >&2; exit 1; }
echo "$build"
