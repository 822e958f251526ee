#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh 64-bit prefix, used as a player and a
# package manager use it:
# - a silent install (/S): the files in %LOCALAPPDATA%\Programs\Kolvex (the zip's own,
#   byte for byte, when the zip is given), the Start-menu shortcut, no desktop shortcut,
#   the uninstall entry with each of its values;
# - the game started from that shortcut shows the title screen; while it runs, install
#   and uninstall refuse (status 2) and change nothing;
# - a second install over the first leaves one entry;
# - the silent uninstall leaves no file, shortcut or key of the game;
# - the same with /D= to another folder, where a file of the player's stays; an install
#   without /D= then goes where that one went.
#
#   tests/wine/installer.sh path/to/kolvex-<version>-win64-setup.exe [path/to/the.zip]
#
# KOLVEX_READ_SCREEN names a screen reader command built already (tests/screen/build.sh).
set -uo pipefail
setup=${1:?usage: $0 path/to/kolvex-VERSION-win64-setup.exe [zip]}
zip=${2:-}
for f in "$setup" $zip; do [ -f "$f" ] || { echo "no such file: $f" >&2; exit 2; }; done
setup=$(realpath "$setup")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
"$root/tools/install-deps.sh" wine || { echo "cannot install what the test needs" >&2; exit 1; }

# shellcheck source=../checks.sh
. "$here/../checks.sh"
# shellcheck source=session.sh
. "$here/session.sh"
wine_session kolvex-installer
wine_reader

version=$(basename "$setup" -win64-setup.exe)
version=${version#kolvex-}

# The player's folders, as Windows names them and as this machine sees them.
winvar() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
unix() { winepath -u "$1" 2>/dev/null; }
localAppData=$(winvar LOCALAPPDATA)
startMenu=$(unix "$(winvar APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
desktop=$(unix "$(winvar USERPROFILE)\\Desktop")
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kolvex'
expected="LICENSE.txt THIRD-PARTY-NOTICES.txt kolvex.exe source/kolvex-$version-source.tar.gz"
if [ -n "$zip" ]; then
  unzip -q "$zip" -d "$work/zip"
  zipped=$work/zip/$(basename "$zip" .zip)
  expected=$(cd "$zipped" && find . -type f ! -name README.txt | sed 's|^\./||' | sort)
fi

# Runs the installer silently, with /D=$1 when given; its status lands in $status. /D=
# comes last and unquoted, spaces and all, as NSIS reads it: through cmd, which hands
# the program its command line as written (the installer copied to a path with no
# spaces or quotes first, C:\setup.exe).
install() {
  wine cmd /c "C:\setup.exe /S${1:+ /D=$1}" </dev/null
  status=$?
}
# Runs the uninstaller in Windows folder $1 as its entry says, silently, and waits for the
# copy of itself that it starts from %TEMP% (~nsuN.tmp\Un.exe, so that it can remove
# itself) to end.
uninstall() {
  touch "$work/uninstalling"
  wine "$(unix "$1")/uninstall.exe" /S
  # On a busy machine that copy may not have started yet when wine returns: wait until it
  # runs, or has been and gone (its file is newer than this start), then for it to end.
  eventually copy_started || return 1
  eventually copy_ended
}
copy_started() {
  pgrep -f 'nsu.*Un\.exe' >/dev/null ||
    [ -n "$(find "$WINEPREFIX/drive_c" -name Un.exe -cnewer "$work/uninstalling" 2>/dev/null)" ]
}
copy_ended() { ! pgrep -f 'nsu.*Un\.exe' >/dev/null; }
# The installed folder's files, one a line, sorted.
installed_files() { (cd "$1" 2>/dev/null && find . -type f | sed 's|^\./||' | sort); }
# Value $1 of the uninstall entry, as "TYPE VALUE".
entry() {
  wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 \{4\}\(REG_[A-Z]*\) \{4\}/\1 /p"
}

# Checks an install into Windows folder $1: files, shortcuts, the entry.
check_installed() {
  local win=$1 dir bad='' name want got
  dir=$(unix "$win")
  bad=''
  for f in $expected uninstall.exe; do [ -s "$dir/$f" ] || bad+=" $f"; done
  [ -z "$bad" ]
  check "$2: the game's files are in $win" $? "missing:$bad"
  if [ -n "$zip" ]; then
    bad=''
    for f in $expected; do cmp -s "$zipped/$f" "$dir/$f" || bad+=" $f"; done
    [ -z "$bad" ] && [ "$(installed_files "$dir" | grep -vx uninstall.exe)" = "$expected" ]
    check "$2: they are the zip's files, byte for byte, and no others" $? "differ:$bad"
  fi
  [ -f "$startMenu/Kolvex.lnk" ] && strings -a "$startMenu/Kolvex.lnk" | grep -Fqx "$win\\kolvex.exe"
  check "$2: the Start menu has Kolvex.lnk, pointing at $win\\kolvex.exe" $?
  [ ! -e "$desktop/Kolvex.lnk" ]
  check "$2: no desktop shortcut unless asked for" $?

  bad=''
  while IFS='|' read -r name want; do
    got=$(entry "$name")
    [ "$got" = "$want" ] || bad+=" [$name: '$got', not '$want']"
  done <<EOF
DisplayName|REG_SZ Kolvex
DisplayVersion|REG_SZ $version
Publisher|REG_SZ Kolvex developers
DisplayIcon|REG_SZ $win\\kolvex.exe,0
UninstallString|REG_SZ "$win\\uninstall.exe"
QuietUninstallString|REG_SZ "$win\\uninstall.exe" /S
InstallLocation|REG_SZ $win
NoModify|REG_DWORD 0x1
NoRepair|REG_DWORD 0x1
EOF
  # The size in KB, as the folder's files add up (each rounded up to 1 KB at most).
  local size files kb
  size=$(entry EstimatedSize)
  files=$(installed_files "$dir" | wc -l)
  kb=$(( $(cd "$dir" && find . -type f -printf '%s\n' | awk '{s += $1} END {print s}') / 1024 ))
  [[ $size == "REG_DWORD 0x"* ]] && [ $((${size#REG_DWORD })) -ge "$kb" ] &&
    [ $((${size#REG_DWORD })) -le $((kb + files)) ] || bad+=" [EstimatedSize: '$size', not ~$kb KB]"
  [ -z "$bad" ]
  check "$2: the uninstall entry has each of its values" $? "$bad"
}

# Checks that nothing of the game is left after an uninstall from Windows folder $1,
# naming what it looked for.
check_removed() {
  local win=$1 dir left
  dir=$(unix "$win")
  [ ! -e "$dir" ]
  check "$2: the folder $win is gone" $? "$(installed_files "$dir" | tr '\n' ' ')"
  [ ! -e "$startMenu/Kolvex.lnk" ] && [ ! -e "$desktop/Kolvex.lnk" ]
  check "$2: no Kolvex.lnk in the Start menu nor on the desktop" $?
  ! wine reg query "$key" >/dev/null 2>&1
  check "$2: no uninstall entry ($key)" $?
  wine reg export HKCU "$work/hkcu.reg" /y >/dev/null 2>&1
  left=$(iconv -f UTF-16LE -t UTF-8 "$work/hkcu.reg" 2>/dev/null | grep -i kolvex)
  [ -s "$work/hkcu.reg" ] && [ -z "$left" ]
  check "$2: no key or value in HKEY_CURRENT_USER names Kolvex" $? "$left"
  left=$(cd "$WINEPREFIX/drive_c" && find . -iname '*kolvex*')
  [ -z "$left" ]
  check "$2: no file or folder on drive C: has Kolvex in its name" $? "$left"
}

# Subkeys of the Uninstall key that are the game's.
entries() {
  wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
    tr -d '\r' | grep -ic 'kolvex'
}

# --- The default folder ---
cp "$setup" "$(unix 'C:\')setup.exe"
default="$localAppData\\Programs\\Kolvex"
install
check "the silent install ends with status 0" "$([ "$status" = 0 ]; echo $?)" "status $status"
check_installed "$default" "default folder"

# The game as the player starts it: from the Start menu's shortcut.
wine start "$(winepath -w "$startMenu/Kolvex.lnk")" >"$work/game.out" 2>&1
window=$(find_window)
check "the Start-menu shortcut starts the game: its window appears" $?
shows_title "$window"
check "the installed game shows the title screen" $? "$(reading problem)"

# While it runs its files cannot be replaced or removed: both refuse, and say so. Tried
# only once its window shows that it runs.
while_running=(
  "an install while the game runs refuses with status 2"
  "an uninstall while the game runs refuses with status 2"
  "and they leave every file, the shortcut and the entry as they were"
)
if [ -n "$window" ]; then
  before=$(cd "$(unix "$default")" && find . -type f -exec sha256sum {} + | sort)
  install
  check "${while_running[0]}" "$([ "$status" = 2 ]; echo $?)" "status $status"
  wine "$(unix "$default")/uninstall.exe" /S "_?=$default"
  status=$?
  check "${while_running[1]}" "$([ "$status" = 2 ]; echo $?)" "status $status"
  # The uninstaller as the entry starts it, whose status is its copy's, unseen.
  uninstall "$default"
  after=$(cd "$(unix "$default")" && find . -type f -exec sha256sum {} + | sort)
  [ "$before" = "$after" ] && [ "$(entry InstallLocation)" = "REG_SZ $default" ] &&
    [ -f "$startMenu/Kolvex.lnk" ]
  check "${while_running[2]}" $?
  # The game's own process, as its window names it: not any kolvex.exe on the machine.
  game=$(xdotool getwindowpid "$window" 2>/dev/null)
  [ -n "$game" ] && close_game "$window" "$game"
else
  for name in "${while_running[@]}"; do check "$name" 1 "the game never ran"; done
fi
wineserver -w

install
check "a second install over the first ends with status 0" "$([ "$status" = 0 ]; echo $?)" \
  "status $status"
[ "$(entries)" = 1 ]
check "and leaves one uninstall entry" $? "$(entries) entries"
check_installed "$default" "second install"

uninstall "$default"
check_removed "$default" "uninstalled"

# --- A folder of the player's choosing, beside a file of theirs ---
games='C:\Games'
chosen="$games\\Kolvex $version"
mkdir -p "$(unix 'C:\')Games"
echo "the player's own" >"$(unix "$games")/notes.txt"
install "$chosen"
check "the silent install to $chosen ends with status 0" "$([ "$status" = 0 ]; echo $?)" \
  "status $status"
check_installed "$chosen" "/D= folder"
[ ! -e "$(unix "$default")" ]
check "/D= folder: nothing went to the default folder" $?
install
[ "$(entries)" = 1 ] && [ "$(entry InstallLocation)" = "REG_SZ $chosen" ] &&
  [ ! -e "$(unix "$default")" ]
check "an install without /D= goes where the last one went, one entry still" $?
uninstall "$chosen"
check_removed "$chosen" "/D= uninstalled"
[ "$(cat "$(unix "$games")/notes.txt" 2>/dev/null)" = "the player's own" ]
check "the player's file beside it stays, and so does $games" $?

finish installer
