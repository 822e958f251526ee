# shellcheck shell=bash
# Sourced by session.sh: finding the game's window, closing it as a player would, and
# reading its pixels with the screen reader. session.sh sets $work (a scratch folder) and,
# through wine_reader, $reader (the screen reader's command).

# How long, in seconds, the tests wait for what Wine does: its windows took half a minute
# to appear on two busy cores. A bound, not a pause: every wait polls for its state.
slow_wait=120

# Polls "$@" every quarter second until it succeeds, for up to $slow_wait seconds.
eventually() {
  local end=$((SECONDS + slow_wait))
  until "$@"; do
    [ $SECONDS -lt "$end" ] || return 1
    sleep 0.25
  done
}

# The id of a visible window named exactly $1 (Kolvex unless given), printed; false when
# there is none.
visible_window() {
  xdotool search --onlyvisible --name "^${1:-Kolvex}\$" 2>/dev/null | head -n 1 | grep .
}
# Waits for one; prints its id.
find_window() { eventually visible_window "$@"; }

# Waits up to $2 seconds for process $1 to end; its status (or "hang") lands in $status.
wait_exit() {
  local end=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null && [ $SECONDS -lt "$end" ]; do sleep 0.2; done
  if kill -0 "$1" 2>/dev/null; then
    status=hang
    return 1
  fi
  wait "$1" 2>/dev/null  # its status; a process this shell did not start has none
  status=$?
}

# Alt+F4 to window $1, then waits for process $2 to end; pressed again if Wine had not
# given the window the keyboard yet. The status lands in $status.
close_game() {
  local _
  for _ in 1 2 3; do
    xdotool mousemove --window "$1" 100 200 click 1 sleep 0.3 keydown alt keydown F4 \
      sleep 0.1 keyup F4 keyup alt 2>/dev/null
    wait_exit "$2" 30 && return 0
  done
  kill "$2" 2>/dev/null
  return 1
}

# Reads window $1 with the screen reader; its lines (screen, scale, cells, problem...)
# land in $work/screen. True when it shows one of the game's screens.
read_window() {
  import -window "$1" -depth 8 "ppm:$work/shot.ppm" 2>/dev/null &&
    "$reader" "$work/shot.ppm" >"$work/screen"
}
# The value of line $1 of the last reading.
reading() { sed -n "s/^$1 //p" "$work/screen" 2>/dev/null; }
# Whether the last reading is screen $1 at scale $2.
reads_as() { [ "$(reading screen)" = "$1" ] && [ "$(reading scale)" = "$2" ]; }
# Whether window $1 shows the title screen at scale 1 (the first frames may still be on
# their way).
shows_title() {
  [ -n "$1" ] && eventually reads_title "$1"
}
reads_title() { read_window "$1" && reads_as title 1; }
