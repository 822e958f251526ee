#!/usr/bin/env bash
# The title music through a headless PipeWire (sound_server.sh) with every core busy: the
# game on a private Xvfb plays it through SDL's default driver, the null sink's monitor is
# recorded, and 20 s of the music from its first sound must hold no dropout.
#
#   tests/pipewire/busy_machine.sh KOLVEX COUNT_DROPOUTS [SDL_AUDIODRIVER]
#
# Exits 77 (skipped) where the sound server cannot start. KOLVEX_MUSIC_SECONDS changes
# the length recorded (default 20).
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

# The recording starts before the game, so the music's first sound is in it. The counter's
# status is the verdict: the recorder is not in a pipeline with it, whose status would be
# the recorder's, cut off as the counter ends.
"$counter" $rate "$seconds" 30 >"$work/count" < <(
  exec parec -d kolvex_sink.monitor --format=s16le --rate=$rate --channels=2 --raw 2>/dev/null) &
recorder=$!

if [ -n "$driver" ]; then
  SDL_AUDIODRIVER=$driver "$game" 2>"$work/game.err" &
else
  env -u SDL_AUDIODRIVER "$game" 2>"$work/game.err" &
fi
gamePid=$!

wait "$recorder"
status=$?
recorder=""
cat "$work/count"
kill -0 "$gamePid" 2>/dev/null || { echo "the game ended:" >&2; cat "$work/game.err" >&2; exit 1; }
case $status in
  0) echo "no dropout in $seconds s of the title music" ;;
  1) echo "FAILED: dropouts in $seconds s of the title music on a busy machine" >&2 ;;
  *) echo "FAILED: no recording of the music" >&2 ;;
esac
exit "$status"
