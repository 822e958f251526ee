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
  [ -z "${XDG_RUNTIME_DIR:-}" ] || "$here/sound_server.sh" stop "$XDG_RUNTIME_DIR"
  rm -rf "$work"
}
trap cleanup EXIT

if ! server=$("$here/sound_server.sh" start 2>"$work/server.err"); then
  echo "SKIPPED: PipeWire cannot start here:" >&2
  cat "$work/server.err" >&2
  exit 77
fi
eval "$server"
xvfb_start 640x480 || exit 1

# From here to the end of the count, one burner per core, each ending on its own should
# this script be killed.
for _ in $(seq "$(nproc)"); do
  timeout 120 yes >/dev/null &
  burners+=($!)
done

# The recording starts before the game, so the music's first sound is in it.
parec -d kolvex_sink.monitor --format=s16le --rate=$rate --channels=2 --raw |
  "$counter" $rate "$seconds" 30 >"$work/count" &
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
# Which of SDL's drivers reached the server: through pipewire-pulse or PipeWire's own API.
api=$(pactl list clients 2>/dev/null |
  awk '/client.api = / {api = $3} /application.process.binary = "kolvex"/ {print api; exit}')
echo "the game's stream: ${api:-unknown}"
cat "$work/count"
kill -0 "$gamePid" 2>/dev/null || { echo "the game ended:" >&2; cat "$work/game.err" >&2; exit 1; }
case $status in
  0) echo "no dropout in $seconds s of the title music" ;;
  1) echo "FAILED: dropouts in $seconds s of the title music on a busy machine" >&2 ;;
  *) echo "FAILED: no recording of the music" >&2 ;;
esac
exit "$status"
