# shellcheck shell=bash
# Sourced, after checks.sh where there are checks, by every script that runs the Windows
# build under Wine (the tests here, bench/wine/run.sh): the session, and with window.sh
# the finding, closing and reading of the game's window.
#
#   wine_session NAME [WxH]  a scratch folder $work (/tmp/NAME.XXXXXX, removed on exit)
#                            holding the $HOME Wine links the prefix's Desktop and other
#                            folders to, so that nothing lands in the real one; a private
#                            Xvfb of that size (1024x768 unless given); a 64-bit prefix,
#                            fresh in $work, or the one KOLVEX_WINEPREFIX names (made there
#                            the first time: it saves the ~15 s of making one)
#   wine_reader              the screen reader's command in $reader (KOLVEX_READ_SCREEN, or
#                            built by tests/screen/build.sh)
#   wine_frame_pace          the frame counter (X DAMAGE reports on a window), built for
#                            this machine, in $frame_pace
#   wine_pid NAME            the newest process of this session's prefix whose command line
#                            holds NAME, printed: never another session's
here_wine=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../xvfb.sh
. "$here_wine/../xvfb.sh"
# shellcheck source=window.sh
. "$here_wine/window.sh"

wine_session() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  trap 'wineserver -k 2>/dev/null; xvfb_stop; rm -rf "$work"' EXIT
  export HOME=$work/home WINEARCH=win64 WINEPREFIX=${KOLVEX_WINEPREFIX:-$work/prefix}
  export WINEDEBUG=-all
  # No Mono or Gecko (their installers would ask for a download), and no Linux menu
  # entries made from the Start menu's shortcuts.
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
  # Wine has no sound device here.
  export SDL_AUDIODRIVER=dummy
  mkdir -p "$HOME"
  xvfb_start "${2:-1024x768}" || exit 1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >"$work/wineboot.log" 2>&1
    wineserver -w
  fi
}

wine_reader() {
  reader=${KOLVEX_READ_SCREEN:-}
  [ -n "$reader" ] || reader=$("$here_wine/../screen/build.sh")/tests/screen/read_screen ||
    { echo "cannot build the screen reader" >&2; exit 1; }
}

wine_frame_pace() {
  frame_pace=$work/frame_pace
  g++ -std=c++20 -O2 -o "$frame_pace" "$here_wine/../window/frame_pace_main.cpp" \
    "$here_wine/../window/frame_pace.cpp" -lX11 -lXdamage ||
    { echo "cannot build the frame counter" >&2; exit 1; }
}

wine_pid() {
  local pid
  for pid in $(pgrep -f -- "$1" | sort -rn); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      { echo "$pid"; return 0; }
  done
  return 1
}
