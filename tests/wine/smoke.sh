#!/usr/bin/env bash
# Smoke test of the Windows kolvex.exe under Wine (64-bit prefix) on a private Xvfb:
# the window, the title and playing screens' pixels, a polite close, and what the program
# does with its console.
#
#   tests/wine/smoke.sh path/to/kolvex.exe
#
# Installs what it misses of wine wine64 xvfb xdotool imagemagick x11-utils (sudo when not
# root). KOLVEX_WINEPREFIX reuses a prefix (saves the ~15 s of making one); default: fresh.
set -uo pipefail

"$(dirname "$0")/../../tools/install-deps.sh" wine || { echo "cannot install Wine" >&2; exit 1; }

root=$(cd "$(dirname "$0")/../.." && pwd)
exe=${1:?usage: $0 path/to/kolvex.exe}
[ -f "$exe" ] || { echo "no such file: $exe" >&2; exit 2; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

# shellcheck source=../checks.sh
. "$(dirname "$0")/../checks.sh"
# shellcheck source=../xvfb.sh
. "$(dirname "$0")/../xvfb.sh"

work=$(mktemp -d /tmp/kolvex-wine.XXXXXX)
cleanup() {
  wineserver -k 2>/dev/null
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT

export WINEARCH=win64 WINEPREFIX=${KOLVEX_WINEPREFIX:-$work/prefix} WINEDEBUG=-all
# No Mono or Gecko: their installers would ask for a download.
export WINEDLLOVERRIDES="mscoree=;mshtml="
# Wine has no sound device here.
export SDL_AUDIODRIVER=dummy

# Large enough for the window at twice the size, frame and all.
xvfb_start 1280x1024 || exit 1

# The frame counter (X DAMAGE reports on the window), built for this machine.
g++ -std=c++20 -O2 -o "$work/frame_pace" "$root/tests/window/frame_pace_main.cpp" \
  "$root/tests/window/frame_pace.cpp" -lX11 -lXdamage ||
  { echo "cannot build the frame counter" >&2; exit 1; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >"$work/wineboot.log" 2>&1
  wineserver -w
fi
winexe=$(winepath -w "$exe" 2>/dev/null)

# Waits up to $2 seconds for a visible window named exactly Kolvex; prints its id.
find_window() {
  local end=$((SECONDS + $1)) id
  while [ $SECONDS -lt "$end" ]; do
    id=$(xdotool search --onlyvisible --name '^Kolvex$' 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# Waits up to $2 seconds for process $1 to end; its status (or "hang") lands in $status.
wait_exit() {
  local end=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null && [ $SECONDS -lt "$end" ]; do sleep 0.2; done
  if kill -0 "$1" 2>/dev/null; then
    status=hang
    return 1
  fi
  wait "$1"
  status=$?
}

# Alt+F4 to window $1, then waits for process $2 to end; pressed again if Wine had not
# given the window the keyboard yet. The status lands in $status.
close_game() {
  local _
  for _ in 1 2 3; do
    xdotool mousemove --window "$1" 100 200 click 1 sleep 0.3 keydown alt keydown F4 \
      sleep 0.1 keyup F4 keyup alt 2>/dev/null
    wait_exit "$2" 10 && return 0
  done
  kill "$2" 2>/dev/null
  return 1
}

shot() { import -window "$1" "$work/shot.png"; }
# Every pixel of the WxH+X+Y area of the last shot has colour "R,G,B".
area_is() {
  local got
  got=$(convert "$work/shot.png" -crop "$1" +repage -depth 8 -format %c histogram:info:- |
        sed -n 's/^ *[0-9]*: (\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1,\2,\3/p' | sort -u)
  [ "$got" = "$2" ]
}
# Colours found in an area of the last shot, one "R,G,B" per line.
area_colours() {
  convert "$work/shot.png" -crop "$1" +repage -depth 8 -format %c histogram:info:- |
    sed -n 's/^ *[0-9]*: (\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1,\2,\3/p' | sort -u
}

background=50,50,50
white=255,255,255
pieceColours="254,203,0 0,159,218 105,190,40 237,41,57 255,146,36 63,72,204 167,87,168"

# --- Started from a shell, output to files: the window, the screens, a polite close ---
wine "$exe" >"$work/run.out" 2>"$work/run.err" &
game=$!
window=$(find_window 60)
check "window Kolvex appears" $?
[ -n "$window" ] || { cat "$work/run.err" >&2; finish wine; }

size=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
[ "$size" = 200x400 ]
check "window is 200 x 400" $? "$size"

# The first frames may still be on their way: give the title screen a moment.
title=1
for _ in $(seq 20); do
  shot "$window"
  area_is 10x10+95+20 "$white" && { title=0; break; }
  sleep 0.25
done
check "title screen shows" $title
{
  area_is 10x10+95+20 "$white" && area_is 10x10+85+30 "$white" &&
    area_is 10x10+95+30 "$white" && area_is 10x10+105+30 "$white"
}
check "the T picture's four white squares" $?
{
  area_is 10x10+85+20 "$background" && area_is 10x10+105+20 "$background" &&
    area_is 10x10+95+40 "$background" && area_is 60x10+20+0 "$background" &&
    area_is 200x60+0+160 "$background"
}
check "background (50,50,50) round the picture and between the texts" $?

# One frame per tick, 60 a second, as counted from outside over 10 s: no frame drawn and
# shown before its tick is due (the loop's sleep once came back early here).
# frame_steady NAME: checks the frame counter's line in $work/pace.
frame_steady() {
  local line fps short
  line=$(cat "$work/pace")
  fps=$(sed -n 's/.* fps=\([0-9.]*\).*/\1/p' <<<"$line")
  short=$(sed -n 's/.* short_share=\([0-9.]*\).*/\1/p' <<<"$line")
  awk -v f="${fps:-0}" 'BEGIN { exit !(f >= 59 && f <= 61) }'
  check "$1: 59 to 61 frames a second" $? "$line"
  awk -v s="${short:-1}" 'BEGIN { exit !(s <= 0.01) }'
  check "$1: at most 1 % of the gaps between frames under 4 ms" $? "$line"
}
"$work/frame_pace" "$window" 10 >"$work/pace"
frame_steady "title screen"

# Wine gives a window the keyboard once it is activated, and without a window manager
# only a click does that; the game ignores the mouse. It samples the keys once a frame,
# so Enter is held for several frames. Pressed again if the first one came too early.
playing=1
for _ in 1 2 3; do
  xdotool mousemove --window "$window" 100 200 click 1 sleep 0.3 keydown Return sleep 0.2 \
    keyup Return
  for _ in $(seq 8); do
    sleep 0.25
    shot "$window"
    for colour in $(area_colours 80x80+60+0); do
      [[ " $pieceColours " == *" $colour "* ]] && { playing=0; break 3; }
    done
  done
done
check "Enter starts the game: a coloured piece in x 60..139" $playing
area_is 30x20+24+90 "$background"
check "the start prompt is gone" $?
"$work/frame_pace" "$window" 10 >"$work/pace"
frame_steady "in play"

close_game "$window" "$game"
check "Alt+F4 ends the game with status 0" "$([ "$status" = 0 ]; echo $?)" "status $status"

# --- The console ---
# A failing start-up writes one fatal line to the console: seen only if the console was
# kept. A terminal is needed for Wine to hand the program a real console.
untty() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$1" | tr -d ' \r\n\t'; }
SDL_AUDIODRIVER=no-such-driver script -qfec "wine cmd /c \"$winexe\"" "$work/kept.tty" \
  </dev/null >/dev/null 2>&1
untty "$work/kept.tty" | grep -q 'Failedtoopenaudiodevice'
check "started from a shell (cmd on a terminal) it keeps the console: the error shows" $?

SDL_AUDIODRIVER=no-such-driver script -qfec "wine \"$exe\"" "$work/own.tty" \
  </dev/null >/dev/null 2>&1
untty "$work/own.tty" | grep -q 'Failedtoopenaudiodevice'
check "alone on its console it frees it: the error is not seen" "$((1 - $?))"

# "start" opens a console window for the program; the program closes it.
wine start /wait "$winexe" >"$work/start.out" 2>"$work/start.err" &
starter=$!
window=$(find_window 60)
check "started with a console of its own, the window appears" $?
console=1
for _ in $(seq 25); do
  xwininfo -root -children | grep -q '("conhost.exe"' || { console=0; break; }
  sleep 0.2
done
check "and the console window is gone" $console
close_game "$window" "$starter"
check "that one also ends with status 0" "$([ "$status" = 0 ]; echo $?)" "status $status"

# --- A monitor at 192 DPI: the window doubles, its pixels too ---
desktop='HKCU\Control Panel\Desktop'
wine reg add "$desktop" /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
wineserver -w
# Starts the game alone; its window lands in $window and its size ("WxH") in $size.
start_sized() {
  wine "$exe" >"$work/$1.out" 2>"$work/$1.err" &
  game=$!
  window=$(find_window 60)
  size=$([ -n "$window" ] && xwininfo -id "$window" |
         awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
}
start_sized dpi
[ "$size" = 400x800 ]
check "at 192 DPI the window is 400 x 800" $? "$size"
doubled=1
for _ in $(seq 20); do
  [ -n "$window" ] || break
  shot "$window"
  area_is 20x20+190+40 "$white" && area_is 20x20+170+40 "$background" && { doubled=0; break; }
  sleep 0.25
done
check "and the T picture's squares are 20 x 20" $doubled
[ -n "$window" ] && close_game "$window" "$game"

# --- 192 DPI on a 640 x 480 screen: twice the size would not fit, so once ---
wineserver -k 2>/dev/null
xvfb_stop
xvfb_start 640x480 || exit 1
start_sized small
[ "$size" = 200x400 ]
check "at 192 DPI on a 640 x 480 screen the window is 200 x 400" $? "$size"
[ -n "$window" ] && close_game "$window" "$game"
wine reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1

finish wine
