# shellcheck shell=bash
# Sourced by the test and benchmark scripts that run a program on a private X server.
#
#   xvfb_start WxH   starts Xvfb with one screen of that size on a display number of its own
#                    choosing, exports DISPLAY for it and leaves its pid in $xvfb; fails,
#                    saying so, if it has not reported its display within 2 minutes (a
#                    bound for a busy machine: it goes on as soon as the server reports)
#   xvfb_stop        ends it (nothing when none runs)
xvfb=

xvfb_start() {
  local fd number
  # The server writes its display number to a pipe once it takes clients.
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "${1}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  if ! read -r -t 120 -u "$fd" number; then
    exec {fd}>&-
    echo "Xvfb did not start" >&2
    xvfb_stop
    return 1
  fi
  exec {fd}>&-
  export DISPLAY=:$number
}

xvfb_stop() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  xvfb=
  return 0
}
