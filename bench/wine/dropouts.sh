#!/usr/bin/env bash
# The Windows build's title music under Wine through a headless PipeWire with every core
# busy: the desktop build's test (tests/pipewire/busy_machine.sh) with Wine as the game,
# a line a run with the dropouts it counted in the music (and, where they are more than a
# few, in a client with a 2 s buffer, the machine's own). By hand, not a test: Wine 8's
# winepulse gives the server three of its own 10 ms periods of buffer whatever the game
# asks for, which a busy machine does not hold (README, "Sound under Wine").
#   bench/wine/dropouts.sh [EXE] [RUNS] [SDL_AUDIODRIVER]
#       EXE defaults to build-win/shell/kolvex.exe, RUNS to 3, the driver to SDL's own
#       choice (wasapi; directsound and winmm are the others). KOLVEX_MUSIC_SECONDS as in
#       busy_machine.sh. The burners are one per core this script may run on: pin it
#       (taskset -c ...) to keep the game, Wine, the server and the burners together.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(realpath "${1:-$root/build-win/shell/kolvex.exe}")
runs=${2:-3}
driver=${3:-}
[ -f "$exe" ] || { echo "no $exe: run packaging/windows/build.sh" >&2; exit 2; }
"$root/tools/install-deps.sh" wine test

work=$(mktemp -d /tmp/kolvex-wine-dropouts.XXXXXX)
export HOME=$work/home WINEARCH=win64 WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$HOME"

g++ -std=c++20 -O2 -I "$root/tests/pipewire" -o "$work/count_dropouts" \
  "$root/tests/pipewire/count_dropouts.cpp" "$root/tests/pipewire/silence_runs.cpp"
# busy_machine.sh starts a program with no arguments, in the sound server's environment.
cat > "$work/game.sh" <<EOF
#!/bin/sh
exec wine "$exe"
EOF
chmod +x "$work/game.sh"
# Made before the first run, so that no run counts Wine's first start.
wineboot -i >"$work/wineboot.log" 2>&1
wineserver -w

for run in $(seq "$runs"); do
  out=$("$root/tests/pipewire/busy_machine.sh" "$work/game.sh" "$work/count_dropouts" \
    ${driver:+"$driver"} 2>&1) || true
  # The prefix's server, so that the next run starts Wine afresh.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  echo "run $run: $(grep -E '^dropouts|^no dropout|SKIPPED|FAILED' <<<"$out" | tr '\n' ' ')"
done
