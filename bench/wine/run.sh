#!/usr/bin/env bash
# The Windows build under Wine against the floor program (bench/startup/floor.cpp built for
# Windows the same way): frames per second and the share of frame gaps under 4 ms, counted
# from outside with X DAMAGE, and the CPU share of the program's process and of the
# wineserver, over 10 s on the title screen.
#   bench/wine/run.sh [EXE]     (default build-win/shell/kolvex.exe; needs build-win/deps)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(realpath "${1:-$root/build-win/shell/kolvex.exe}")
prefix=${KOLVEX_WIN_BUILD:-$root/build-win}/deps/prefix
[ -f "$prefix/lib/libSDL2.a" ] || { echo "no $prefix: run packaging/windows/build.sh deps" >&2; exit 2; }
"$root/tools/install-deps.sh" windows wine

# shellcheck source=../../tests/xvfb.sh
. "$root/tests/xvfb.sh"
work=$(mktemp -d /tmp/kolvex-wine-bench.XXXXXX)
cleanup() {
  wineserver -k 2>/dev/null || true
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT

# The floor, static like the game; SDL's own main is not built, so none is asked for.
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -DSDL_MAIN_HANDLED -static \
  -o "$work/floor.exe" "$root/bench/startup/floor.cpp" \
  $(PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig pkg-config --static --cflags --libs sdl2)
g++ -std=c++20 -O2 -o "$work/frame_pace" "$root/tests/window/frame_pace_main.cpp" \
  "$root/tests/window/frame_pace.cpp" -lX11 -lXdamage

export WINEARCH=win64 WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
export SDL_AUDIODRIVER=dummy
xvfb_start 1024x768
wineboot -i >/dev/null 2>&1
wineserver -w

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {  # measure NAME EXE TITLE
  wine "$2" >/dev/null 2>&1 &
  local window='' pid server before serverBefore after serverAfter pace
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "$1: no window" >&2; return 1; }
  sleep 2
  pid=$(pgrep -n -f "$(basename "$2")")
  server=$(pgrep -n wineserver)
  before=$(ticks "$pid"); serverBefore=$(ticks "$server")
  pace=$("$work/frame_pace" "$window" 10)
  after=$(ticks "$pid"); serverAfter=$(ticks "$server")
  local hz
  hz=$(getconf CLK_TCK)
  awk -v n="$1" -v p="$pace" -v c=$((after - before)) -v s=$((serverAfter - serverBefore)) -v hz="$hz" \
    'BEGIN { printf "%-7s %s cpu=%.2f%% wineserver=%.2f%%\n", n, p, 100 * c / hz / 10, 100 * s / hz / 10 }'
  kill "$pid" 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
measure floor "$work/floor.exe" floor
measure kolvex "$exe" Kolvex
