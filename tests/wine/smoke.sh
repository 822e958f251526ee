#!/usr/bin/env bash
# Smoke test of the Windows kolvex.exe under Wine (64-bit prefix) on a private Xvfb:
# the window, the title and playing screens' pixels (read by the screen reader), a polite
# close, and what the program does with its console.
#
#   tests/wine/smoke.sh path/to/kolvex.exe
#
# Installs what it misses of wine wine64 xvfb xdotool imagemagick x11-utils (sudo when not
# root). KOLVEX_WINEPREFIX reuses a prefix (saves the ~15 s of making one); default: fresh.
# KOLVEX_READ_SCREEN names a screen reader command built already (tests/screen/build.sh).
set -uo pipefail

"$(dirname "$0")/../../tools/install-deps.sh" wine || { echo "cannot install Wine" >&2; exit 1; }

exe=${1:?usage: $0 path/to/kolvex.exe}
[ -f "$exe" ] || { echo "no such file: $exe" >&2; exit 2; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

# shellcheck source=../checks.sh
. "$(dirname "$0")/../checks.sh"
# shellcheck source=session.sh
. "$(dirname "$0")/session.sh"
# Large enough for the window at twice the size, frame and all.
wine_session kolvex-wine 1280x1024
wine_frame_pace
wine_reader
winexe=$(winepath -w "$exe" 2>/dev/null)

# Whether the falling piece shows where pieces enter: a cell in columns 3 to 6, rows 0 to 3.
# Whether the window shows something other than the title screen.
not_title() { read_window "$window" && ! reads_as title 1; }
piece_entering() {
  local cell column row
  for cell in $(reading cells); do
    column=${cell%,*} row=${cell#*,}
    [ "$column" -ge 3 ] && [ "$column" -le 6 ] && [ "$row" -le 3 ] && return 0
  done
  return 1
}

# --- Started from a shell, output to files: the window, the screens, a polite close ---
wine "$exe" >"$work/run.out" 2>"$work/run.err" &
game=$!
window=$(find_window)
check "window Kolvex appears" $?
[ -n "$window" ] || { cat "$work/run.err" >&2; finish wine; }

size=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
[ "$size" = 200x400 ]
check "window is 200 x 400" $? "$size"

# The first frames may still be on their way.
shows_title "$window"
check "the title screen shows, its picture, texts and background as the core draws them" \
  $? "$(reading problem)"

# One frame per tick, 60 a second, as counted from outside over 10 s: no frame drawn and
# shown before its tick is due (the loop's sleep once came back early here). A busy
# machine only makes frames late, so the floor is 45: a loop sleeping through every other
# tick still fails it.
# frame_steady NAME: checks the frame counter's line in $work/pace.
frame_steady() {
  local line fps short
  line=$(cat "$work/pace")
  fps=$(sed -n 's/.* fps=\([0-9.]*\).*/\1/p' <<<"$line")
  short=$(sed -n 's/.* short_share=\([0-9.]*\).*/\1/p' <<<"$line")
  awk -v f="${fps:-0}" 'BEGIN { exit !(f >= 45 && f <= 61) }'
  check "$1: 45 to 61 frames a second" $? "$line"
  awk -v s="${short:-1}" 'BEGIN { exit !(s <= 0.01) }'
  check "$1: at most 1 % of the gaps between frames under 4 ms" $? "$line"
}
"$frame_pace" "$window" 10 >"$work/pace"
frame_steady "title screen"

# Wine gives a window the keyboard once it is activated, and without a window manager
# only a click does that; the game ignores the mouse. It samples the keys once a frame,
# so Enter is held for several frames. Pressed again if the first one came too early.
playing=1
in_play() { read_window "$window" && reads_as playing 1 && piece_entering; }
for _ in 1 2 3; do
  xdotool mousemove --window "$window" 100 200 click 1 sleep 0.3 keydown Return sleep 0.2 \
    keyup Return
  # Until the game has left the title screen: a press it did not get leaves it there, so
  # the wait for that is shorter.
  slow_wait=15 eventually not_title && { eventually in_play && playing=0; break; }
done
# The whole playing screen as the core draws it: the start prompt is gone too.
check "Enter starts the game: the playing screen, its piece where pieces enter" $playing \
  "$(reading problem)"
"$frame_pace" "$window" 10 >"$work/pace"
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
window=$(find_window)
check "started with a console of its own, the window appears" $?
no_console() { ! xwininfo -root -children | grep -q '("conhost.exe"'; }
eventually no_console
check "and the console window is gone" $?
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
  window=$(find_window)
  size=$([ -n "$window" ] && xwininfo -id "$window" |
         awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
}
start_sized dpi
[ "$size" = 400x800 ]
check "at 192 DPI the window is 400 x 800" $? "$size"
doubled() { read_window "$window" && reads_as title 2 && [ "$(reading crisp)" = yes ]; }
[ -n "$window" ] && eventually doubled
check "and shows the title screen twice the size, each of its pixels a 2 x 2 block" $? \
  "$(reading problem)"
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
