# shellcheck shell=bash
# Sourced by the Wine tests of the released programs (installer.sh, signing.sh), after
# checks.sh, xvfb.sh and window.sh:
#
#   wine_session NAME   a scratch folder $work (/tmp/NAME.XXXXXX, removed on exit) holding
#                       a fresh 64-bit prefix and the $HOME Wine links the prefix's
#                       Desktop and other folders to, so that nothing lands in the real
#                       one; a private Xvfb; the screen reader's command in $reader
#                       (KOLVEX_READ_SCREEN, or built by tests/screen/build.sh)
wine_session() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  trap 'wineserver -k 2>/dev/null; xvfb_stop; rm -rf "$work"' EXIT
  export HOME=$work/home WINEARCH=win64 WINEPREFIX=$work/prefix WINEDEBUG=-all
  # No Mono or Gecko (their installers would ask for a download), and no Linux menu
  # entries made from the Start menu's shortcuts.
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
  # Wine has no sound device here.
  export SDL_AUDIODRIVER=dummy
  mkdir -p "$HOME"
  xvfb_start 1024x768 || exit 1
  reader=${KOLVEX_READ_SCREEN:-}
  [ -n "$reader" ] ||
    reader=$("$(dirname "${BASH_SOURCE[0]}")/../screen/build.sh")/tests/screen/read_screen ||
    { echo "cannot build the screen reader" >&2; exit 1; }
  wineboot -i >"$work/wineboot.log" 2>&1
  wineserver -w
}
