#!/usr/bin/env bash
# Measures, by hand, how long a key takes to be heard through a headless PipeWire
# (sound_server.sh): the game on a private Xvfb plays the title music, Return is held
# down (which pauses the music, as a lock plays the place sound: both take effect at the
# device's next buffer), and the recording of the null sink tells when the music stopped.
# Not a test: it reports milliseconds, which depend on the machine.
#
#   tests/pipewire/key_latency.sh KOLVEX KEY_TO_SOUND [RUNS] [SDL_AUDIODRIVER]
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
game=${1:?usage: $0 KOLVEX KEY_TO_SOUND [RUNS] [SDL_AUDIODRIVER]}
meter=${2:?usage: $0 KOLVEX KEY_TO_SOUND [RUNS] [SDL_AUDIODRIVER]}
runs=${3:-5}
driver=${4:-}
rate=48000

serverDir=""
# shellcheck source=../xvfb.sh
. "$here/../xvfb.sh"

gamePid=""
cleanup() {
  [ -z "$gamePid" ] || kill "$gamePid" 2>/dev/null
  xvfb_stop
  wait 2>/dev/null
  [ -z "$serverDir" ] || "$here/sound_server.sh" stop "$serverDir"
}
trap cleanup EXIT

server=$("$here/sound_server.sh" start) || exit 1
eval "$server"
serverDir=$XDG_RUNTIME_DIR
xvfb_start 640x480 || exit 1

for _ in $(seq "$runs"); do
  parec -d kolvex_sink.monitor --format=s16le --rate=$rate --channels=2 --raw \
    --latency-msec=5 2>/dev/null | "$meter" $rate xdotool keydown Return &
  meterPid=$!
  if [ -n "$driver" ]; then
    SDL_AUDIODRIVER=$driver "$game" 2>/dev/null &
  else
    env -u SDL_AUDIODRIVER "$game" 2>/dev/null &
  fi
  gamePid=$!
  wait "$meterPid"
  xdotool keyup Return
  kill "$gamePid"
  wait "$gamePid" 2>/dev/null
  gamePid=""
done
