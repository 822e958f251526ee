#!/usr/bin/env bash
# A headless PipeWire sound server as desktops have it: pipewire, wireplumber and
# pipewire-pulse (its PulseAudio server) in a D-Bus session of their own, with no sound
# card and one null sink, the default, whose monitor the tests record. PipeWire refuses
# nothing as root, but a desktop's server is a user's, so under root it runs as a test user
# of its own (made here if missing), as the compositor of the Wayland tests does.
#
#   tests/pipewire/sound_server.sh start
#       Starts the server and prints, a line each, the variables its clients need, for
#       `eval`:
#         export XDG_RUNTIME_DIR=/tmp/kolvex-pipewire-...  (the server's own folder, in
#                                                          $TMPDIR when that is set)
#         export PULSE_SERVER=unix:.../pulse/native
#         export KOLVEX_SOUND_SERVER_PID=...               (the session's process)
#       Exits 2 when a program it needs is missing and 3 when the server ends on its own
#       (it cannot run here), 1 on any other failure.
#   tests/pipewire/sound_server.sh stop [XDG_RUNTIME_DIR]
#       Ends that server (the one of $XDG_RUNTIME_DIR when none is named), and removes its
#       folder.
#   tests/pipewire/sound_server.sh run COMMAND...
#       Runs COMMAND with the variables of the server of $XDG_RUNTIME_DIR, as the server's
#       user.
#
# The sink is named by sinkName below; its monitor is "$sinkName.monitor".
# KOLVEX_TEST_USER names the user the server runs as under root (default kolvex-test).
set -euo pipefail
# shellcheck source=../test_user.sh
. "$(dirname "$0")/../test_user.sh"

sinkName=kolvex_sink

die() {
  echo "sound_server.sh: $*" >&2
  exit 1
}

# The environment of the server and of its clients, all of it inside the folder, so that
# nothing of the caller's session (its D-Bus, its PulseAudio cookie) is used.
clientEnvironment() {
  local dir=$1
  echo PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir/config" \
    XDG_STATE_HOME="$dir/state" XDG_DATA_HOME="$dir/data" PULSE_SERVER="unix:$dir/pulse/native"
}

# What RTKit gives a desktop's server, which asks it for real-time scheduling: its
# processes at nice -11 and their data loops (each the thread named as its process) at
# round-robin priority 20, RTKit's most. Only root can do it here; with no RTKit, a plain
# user's server stays as it is, as on a desktop without RTKit.
realTime() {
  local process task name
  for process in $(pgrep -s "$1" -x 'pipewire|pipewire-pulse'); do
    name=$(cat "/proc/$process/comm")
    for task in /proc/"$process"/task/*; do
      renice -n -11 -p "${task##*/}" >/dev/null 2>&1 || true
      if [ "${task##*/}" != "$process" ] && [ "$(cat "$task/comm")" = "$name" ]; then
        chrt -r -p 20 "${task##*/}" 2>/dev/null || true
      fi
    done
  done
}

start() {
  for program in pipewire wireplumber pipewire-pulse pactl dbus-run-session; do
    command -v "$program" >/dev/null || { echo "sound_server.sh: no $program" >&2; exit 2; }
  done
  local dir
  dir=$(serverFolder kolvex-pipewire)
  # The null sink: PipeWire's own, made as the server starts, timed by the server's clock
  # as a sound card would be.
  mkdir -p "$dir/config/pipewire/pipewire.conf.d"
  cat > "$dir/config/pipewire/pipewire.conf.d/sink.conf" <<CONFIG
context.objects = [
  { factory = adapter
    args = {
      factory.name = support.null-audio-sink
      node.name = $sinkName
      node.description = "Null sink"
      media.class = Audio/Sink
      audio.position = [ FL FR ]
      monitor.channel-volumes = true
    }
  }
]
CONFIG
  [ "$(id -u)" -ne 0 ] || chown -R "$testUser:" "$dir"
  # Its clients wait for PipeWire's socket: one that finds none gives up.
  # shellcheck disable=SC2046,SC2016  # the words of the environment; sh expands its own
  (
    cd /
    exec >"$dir/server.log" 2>&1 </dev/null
    asUser env -i $(clientEnvironment "$dir") setsid dbus-run-session -- \
      sh -c 'pipewire & for _ in $(seq 600); do
               [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break
               sleep 0.05
             done
             wireplumber & pipewire-pulse & wait'
  ) &
  local pid=$!
  echo "$pid" > "$dir/server.pid"
  # Ready once the PulseAudio server answers and the null sink is the default; a busy
  # machine may take a while.
  local ready=""
  for _ in $(seq 600); do
    if ! kill -0 "$pid" 2>/dev/null; then
      cat "$dir/server.log" >&2
      rm -rf "$dir"
      echo "sound_server.sh: the server ended" >&2
      exit 3
    fi
    # shellcheck disable=SC2046
    if (asUser env -i $(clientEnvironment "$dir") pactl info >/dev/null 2>&1); then
      ready=yes
      break
    fi
    sleep 0.05
  done
  [ -n "$ready" ] || { stop "$dir"; die "the server did not start"; }
  [ "$(id -u)" -ne 0 ] || realTime "$pid"
  # The sink PipeWire made from the configuration, the default once the session manager
  # has it.
  local sinks=""
  for _ in $(seq 600); do
    # shellcheck disable=SC2046
    sinks=$(asUser env -i $(clientEnvironment "$dir") sh -c \
      "pactl set-default-sink $sinkName 2>/dev/null && pactl get-default-sink" 2>/dev/null) &&
      [ "$sinks" = "$sinkName" ] && break
    sinks=""
    sleep 0.05
  done
  [ -n "$sinks" ] || { cat "$dir/server.log" >&2; stop "$dir"; die "no null sink"; }
  echo "export XDG_RUNTIME_DIR=$dir"
  echo "export PULSE_SERVER=unix:$dir/pulse/native"
  echo "export KOLVEX_SOUND_SERVER_PID=$pid"
}

stop() {
  local dir=${1:-${XDG_RUNTIME_DIR:-}}
  [ -f "$dir/server.pid" ] || die "no sound server of this script in '$dir'"
  local pid
  pid=$(cat "$dir/server.pid")
  # setsid made the started process a session leader: the session is the server's
  # processes (D-Bus, pipewire, wireplumber, pipewire-pulse) and nothing else.
  pkill -TERM -s "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  pkill -KILL -s "$pid" 2>/dev/null || true
  rm -rf "$dir"
}

run() {
  local dir=${XDG_RUNTIME_DIR:-}
  [ -f "$dir/server.pid" ] || die "no sound server of this script in '$dir'"
  # shellcheck disable=SC2046
  asUser env $(clientEnvironment "$dir") "$@"
}

case "${1:-}" in
  start) shift; start "$@" ;;
  stop) shift; stop "$@" ;;
  run) shift; [ $# -gt 0 ] || die "run needs a command"; run "$@" ;;
  *) echo "usage: $0 start | stop [XDG_RUNTIME_DIR] | run COMMAND..." >&2; exit 2 ;;
esac
