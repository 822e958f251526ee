#!/usr/bin/env bash
# The title music through a headless PipeWire (sound_server.sh) with every core busy: the
# game on a private Xvfb plays it through SDL's default driver, the null sink's monitor is
# recorded, and 20 s of the music from its first sound must hold no more than a few
# dropouts. Where it holds more, a client with a 2 s buffer is recorded the same way:
# dropouts there too are the machine's, and the test is skipped.
#
#   tests/pipewire/busy_machine.sh KOLVEX COUNT_DROPOUTS [SDL_AUDIODRIVER]
#
# Exits 77 (skipped) where the sound server cannot start, or where the machine drops
# sound of its own. KOLVEX_MUSIC_SECONDS changes the length recorded (default 20).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
game=${1:?usage: $0 KOLVEX COUNT_DROPOUTS [SDL_AUDIODRIVER]}
counter=${2:?usage: $0 KOLVEX COUNT_DROPOUTS [SDL_AUDIODRIVER]}
driver=${3:-}
seconds=${KOLVEX_MUSIC_SECONDS:-20}
# The sink's own rate: the monitor is recorded as the server mixed it.
rate=48000

serverDir=""
# shellcheck source=../xvfb.sh
. "$here/../xvfb.sh"

burners=() gamePid="" recorder=""
work=$(mktemp -d "${TMPDIR:-/tmp}/kolvex-busy-XXXXXX")
cleanup() {
  [ ${#burners[@]} -eq 0 ] || kill "${burners[@]}" 2>/dev/null
  [ -z "$gamePid" ] || kill "$gamePid" 2>/dev/null
  [ -z "$recorder" ] || kill "$recorder" 2>/dev/null
  xvfb_stop
  wait 2>/dev/null
  [ -z "$serverDir" ] || "$here/sound_server.sh" stop "$serverDir"
  rm -rf "$work"
}
trap cleanup EXIT

server=$("$here/sound_server.sh" start 2>"$work/server.err")
case $? in
  0) ;;
  2 | 3) echo "SKIPPED: PipeWire cannot start here:" >&2; cat "$work/server.err" >&2; exit 77 ;;
  *) echo "FAILED: the sound server did not start:" >&2; cat "$work/server.err" >&2; exit 1 ;;
esac
eval "$server"
serverDir=$XDG_RUNTIME_DIR
xvfb_start 640x480 || exit 1

# From here to the end of the count, one burner per core, each ending on its own should
# this script be killed.
for _ in $(seq "$(nproc)"); do
  timeout 120 yes >/dev/null &
  burners+=($!)
done

# Records the sink while "$@" plays into it, until $seconds of sound are in; the counter's
# status is the verdict (0 none, 1 some dropouts, 2 no recording). The recorder is not in a
# pipeline with the counter, whose status would be the recorder's, cut off as it ends.
record() {
  "$counter" $rate "$seconds" 30 >"$work/count" < <(
    exec parec -d kolvex_sink.monitor --format=s16le --rate=$rate --channels=2 --raw 2>/dev/null) &
  recorder=$!
  "$@" &
  gamePid=$!
  wait "$recorder"
  local status=$?
  recorder=""
  cat "$work/count"
  return $status
}

# The recording starts before the game, so the music's first sound is in it.
if [ -n "$driver" ]; then
  record env SDL_AUDIODRIVER="$driver" "$game" 2>"$work/game.err"
else
  record env -u SDL_AUDIODRIVER "$game" 2>"$work/game.err"
fi
status=$?
kill -0 "$gamePid" 2>/dev/null || { echo "the game ended:" >&2; cat "$work/game.err" >&2; exit 1; }
kill "$gamePid" 2>/dev/null
wait "$gamePid" 2>/dev/null
gamePid=""
# A few dropouts of a quantum each are what a busy machine may give any client whose buffer
# is as short as a game's must be (a 2 s one has none); a buffer too small for the server
# gave tens. Past that allowance the test fails, unless the machine drops sound of its own.
allowed=3
case $status in
  0) echo "no dropout in $seconds s of the title music"; exit 0 ;;
  1) dropouts=$(sed -n 's/^dropouts \([0-9]*\).*/\1/p' "$work/count")
     if [ "${dropouts:-0}" -le $allowed ]; then
       echo "$dropouts dropouts in $seconds s of the title music: within the $allowed a busy machine may give"
       exit 0
     fi ;;
  *) echo "FAILED: no recording of the music" >&2; exit "$status" ;;
esac

# Dropouts: the game's, or the machine's own? A client with a 2 s buffer, playing noise
# (which has no silence of its own), under the same load: if even that drops out, this
# machine cannot tell a fault of the game's from its own, and the test is skipped.
# (Through sh: a command put in the background reads /dev/null, not the noise.)
record sh -c "exec pacat --latency-msec=2000 --format=s16le --rate=$rate --channels=2 --raw \
  </dev/urandom"
floor=$?
case $floor in
  0) echo "FAILED: dropouts in $seconds s of the title music on a busy machine, where a client with a 2 s buffer has none" >&2
     exit 1 ;;
  1) echo "SKIPPED: this machine drops sound even for a client with a 2 s buffer" >&2
     exit 77 ;;
  *) echo "FAILED: no recording of the noise" >&2; exit 1 ;;
esac
