#!/usr/bin/env bash
# A headless Wayland compositor (sway, no X server, no XWayland) for tests of the game on
# Wayland alone. sway refuses to run as root, so when started by root it runs as a test
# user of its own (made here if missing); its clients (the game, grim, swaymsg) may run as
# root or as that user alike: root reaches the user's sockets.
#
#   tests/wayland/compositor.sh start [SCALE]
#       Starts sway with one headless output of 1280 x 1024 pixels at SCALE (default 1)
#       and prints, a line each, the variables its clients need, for `eval`:
#         export WAYLAND_DISPLAY=wayland-N                (the name sway chose)
#         export XDG_RUNTIME_DIR=/tmp/kolvex-wayland-...  (the compositor's own folder,
#                                                          in $TMPDIR when that is set)
#         export SWAYSOCK=...                             (for swaymsg)
#         export KOLVEX_COMPOSITOR_PID=...                (sway's process)
#       DISPLAY must be unset for its clients.
#   tests/wayland/compositor.sh start-mutter
#       Starts GNOME's mutter instead, headless with one virtual monitor of that size, in a
#       D-Bus session of its own: a compositor with no server-side decorations, where a
#       client draws its own title bar. Prints the same variables, SWAYSOCK empty.
#   tests/wayland/compositor.sh stop [XDG_RUNTIME_DIR]
#       Ends that compositor (the one of $XDG_RUNTIME_DIR when none is named) and removes
#       its folder.
#   tests/wayland/compositor.sh run COMMAND...
#       Runs COMMAND with the variables of the compositor of $XDG_RUNTIME_DIR, DISPLAY
#       unset, as the compositor's user (so it may be anywhere a plain user can read).
#
# KOLVEX_TEST_USER names the user sway runs as under root (default kolvex-test).
set -euo pipefail
# shellcheck source=../test_user.sh
. "$(dirname "$0")/../test_user.sh"

outputWidth=1280 outputHeight=1024

die() {
  echo "compositor.sh: $*" >&2
  exit 1
}

# The name of the Wayland socket in the compositor's folder.
waylandDisplay() {
  local path
  path=$(find "$1" -maxdepth 1 -type s -name 'wayland-*' -print -quit)
  echo "${path##*/}"
}

start() {
  local scale=${1:-1}
  command -v sway >/dev/null || die "sway is not installed"
  local dir
  dir=$(serverFolder kolvex-wayland)
  # No bar, no wallpaper (swaybg), no XWayland, no borders; every window floating at the
  # size it asks for, as on a desktop that does not tile; one output whose scale the
  # tests choose.
  cat > "$dir/config" <<CONFIG
xwayland disable
output HEADLESS-1 resolution ${outputWidth}x${outputHeight} position 0 0 scale $scale
default_border none
default_floating_border none
focus_follows_mouse no
for_window [tiling] floating enable
CONFIG
  [ "$(id -u)" -ne 0 ] || chown "$testUser:" "$dir/config"
  # Its output goes to the log alone (a caller reading ours sees the end of it), and it
  # runs in a session of its own, untouched by the caller's terminal.
  (
    cd /
    exec >"$dir/sway.log" 2>&1 </dev/null
    asUser env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$dir" WLR_BACKENDS=headless \
      WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
      setsid sway --config "$dir/config"
  ) &
  local pid=$!
  echo "$pid" > "$dir/compositor.pid"
  # Ready once its IPC socket answers with the output in place; a busy machine may take
  # long to get there.
  local socket="" display="" end=$((SECONDS + 120))
  while [ $SECONDS -lt $end ]; do
    kill -0 "$pid" 2>/dev/null || { cat "$dir/sway.log" >&2; rm -rf "$dir"; die "sway ended"; }
    socket=$(find "$dir" -maxdepth 1 -type s -name 'sway-ipc.*.sock' -print -quit)
    display=$(waylandDisplay "$dir")
    if [ -n "$socket" ] && [ -n "$display" ] &&
      SWAYSOCK=$socket swaymsg -t get_outputs >/dev/null 2>&1; then
      break
    fi
    socket=""
    sleep 0.05
  done
  [ -n "$socket" ] || { kill "$pid"; cat "$dir/sway.log" >&2; rm -rf "$dir"; die "sway did not start"; }
  echo "export WAYLAND_DISPLAY=$display"
  echo "export XDG_RUNTIME_DIR=$dir"
  echo "export SWAYSOCK=$socket"
  echo "export KOLVEX_COMPOSITOR_PID=$pid"
}

stop() {
  local dir=${1:-${XDG_RUNTIME_DIR:-}}
  [ -f "$dir/compositor.pid" ] || die "no compositor of this script in '$dir'"
  local pid
  pid=$(cat "$dir/compositor.pid")
  if kill "$pid" 2>/dev/null; then
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}

startMutter() {
  command -v mutter >/dev/null || die "mutter is not installed"
  command -v dbus-run-session >/dev/null || die "dbus-run-session is not installed"
  local dir
  dir=$(serverFolder kolvex-wayland)
  # The pid is mutter's own, so that stopping it ends the D-Bus session as well.
  (
    cd /
    exec >"$dir/mutter.log" 2>&1 </dev/null
    asUser env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$dir" setsid dbus-run-session -- \
      sh -c 'echo $$ > "$XDG_RUNTIME_DIR/compositor.pid.new" &&
        exec mutter --headless --wayland --no-x11 --wayland-display wayland-mutter \
          --virtual-monitor '"${outputWidth}x${outputHeight}"
  ) &
  local session=$! end=$((SECONDS + 120))
  while [ $SECONDS -lt $end ]; do
    kill -0 "$session" 2>/dev/null || { cat "$dir/mutter.log" >&2; rm -rf "$dir"; die "mutter ended"; }
    [ -S "$dir/wayland-mutter" ] && [ -s "$dir/compositor.pid.new" ] && break
    sleep 0.05
  done
  [ -S "$dir/wayland-mutter" ] || { kill "$session"; cat "$dir/mutter.log" >&2; rm -rf "$dir"; die "mutter did not start"; }
  mv "$dir/compositor.pid.new" "$dir/compositor.pid"
  echo "export WAYLAND_DISPLAY=wayland-mutter"
  echo "export XDG_RUNTIME_DIR=$dir"
  echo "export SWAYSOCK="
  echo "export KOLVEX_COMPOSITOR_PID=$(cat "$dir/compositor.pid")"
}

run() {
  local dir=${XDG_RUNTIME_DIR:-}
  [ -f "$dir/compositor.pid" ] || die "no compositor of this script in '$dir'"
  local socket display
  socket=$(find "$dir" -maxdepth 1 -type s -name 'sway-ipc.*.sock' -print -quit)
  display=$(waylandDisplay "$dir")
  unset DISPLAY WAYLAND_SOCKET
  export WAYLAND_DISPLAY=$display SWAYSOCK=$socket
  asUser "$@"
}

case "${1:-}" in
  start) shift; start "$@" ;;
  start-mutter) startMutter ;;
  stop) shift; stop "$@" ;;
  run) shift; [ $# -gt 0 ] || die "run needs a command"; run "$@" ;;
  *) echo "usage: $0 start [SCALE] | start-mutter | stop [XDG_RUNTIME_DIR] | run COMMAND..." >&2; exit 2 ;;
esac
