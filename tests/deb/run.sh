#!/usr/bin/env bash
# Checks a .deb against Debian's policy (lintian), installs it (apt-get, so its
# dependencies come along) and checks what it put on the system: the game in /usr/games
# built with every hardening flag, the files where desktops and software centres look,
# the manual page, copyright and changelog, the declared runtime dependencies against
# what the binary really links, and the installed game in a real X window.
#
#   tests/deb/run.sh path/to/kolvex_<version>_<arch>.deb
#
# A package for another architecture (arm64 on an amd64 machine) installs beside that
# architecture's libraries (multiarch) and runs under qemu-user-static.
# Root, or sudo for apt-get. Builds the window check in build-deb/installed-tests.
set -uo pipefail
deb=${1:?usage: $0 path/to/kolvex_VERSION_ARCH.deb}
[ -f "$deb" ] || { echo "no such file: $deb" >&2; exit 2; }
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
repo=$(cd "$(dirname "$0")/../.." && pwd)
arch=$(dpkg-deb -f "$deb" Architecture)
native=$(dpkg --print-architecture)
build=${KOLVEX_DEB_TEST_BUILD:-$repo/build-deb/installed-tests-$arch}
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# shellcheck source=../checks.sh
. "$(dirname "$0")/../checks.sh"
# shellcheck source=../xvfb.sh
. "$(dirname "$0")/../xvfb.sh"

# What the checks below use, and what the window check needs to build and run; for
# another architecture also its libraries and qemu.
groups=(deb)
[ "$arch" = "$native" ] || groups+=("cross-$arch")
"$repo/tools/install-deps.sh" "${groups[@]}"

exe=/usr/games/kolvex
version=$(dpkg-deb -f "$deb" Version)
multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
run=()  # how the installed game is started: as it is, or through qemu
if [ "$arch" != "$native" ]; then
  run=("qemu-$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)-static" -L /)
fi

# --- The package file ---
lintian_out=$(lintian --pedantic --display-info --fail-on error,warning "$deb" 2>&1)
lintian_status=$?
echo "$lintian_out" | sed 's/^/  lintian: /'
check "lintian --pedantic reports no error and no warning" $lintian_status

[ "$(dpkg-deb -f "$deb" Section)" = games ]
check "its section is games" $?
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libmpg123-0 libsoxr0; do
  grep -q "\\b$lib\\b" <<< "$depends"
  check "it depends on $lib" $? "$depends"
done
# The title bar of the Wayland window on a compositor that draws none (GNOME's) is
# libdecor's plugin's, which nothing else the package pulls in requires.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q "\\blibdecor-0-plugin-1-cairo\\b" <<< "$recommends"
check "it recommends libdecor-0-plugin-1-cairo" $? "$recommends"
# One version everywhere it is written.
changelog_version=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/kolvex/changelog.gz |
                    gzip -dc | sed -n '1s/^kolvex (\([^)]*\)).*/\1/p')
metainfo_version=$(dpkg-deb --fsys-tarfile "$deb" |
                   tar -xOf - ./usr/share/metainfo/invalid.kolvex.kolvex.metainfo.xml |
                   sed -n 's/.*<release version="\([^"]*\)".*/\1/p' | head -n 1)
[ "$changelog_version" = "$version" ] && [ "$metainfo_version" = "$version" ]
check "changelog and metainfo name the package's version" $? \
  "package $version, changelog $changelog_version, metainfo $metainfo_version"

# --- Installed ---
log=$(mktemp)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  --reinstall --allow-downgrades "$deb" >"$log" 2>&1
installed=$?
[ $installed -eq 0 ] || cat "$log"
rm -f "$log"
check "apt-get installs the package with its $arch dependencies" $installed
[ "$(dpkg-query -W -f='${Architecture}' kolvex 2>/dev/null)" = "$arch" ]
check "the installed kolvex is the $arch one" $?

icons=()
for size in 16 24 32 48 64 128 256; do
  icons+=("/usr/share/icons/hicolor/${size}x$size/apps/kolvex.png")
done
for path in "$exe" /usr/share/applications/kolvex.desktop \
            /usr/share/metainfo/invalid.kolvex.kolvex.metainfo.xml \
            /usr/share/man/man6/kolvex.6.gz /usr/share/doc/kolvex/copyright \
            /usr/share/doc/kolvex/changelog.gz /usr/share/icons/hicolor/scalable/apps/kolvex.svg \
            "${icons[@]}"; do
  dpkg -S "$path" 2>/dev/null | grep -q '^kolvex:'
  check "the package owns $path" $?
done
! dpkg -L kolvex | grep -qx /usr/bin/kolvex
check "and nothing in /usr/bin" $?

bad_icons=""
for icon in "${icons[@]}"; do
  size=${icon#/usr/share/icons/hicolor/}
  size=${size%%x*}
  file -b "$icon" | grep -q "^PNG image data, $size x $size," || bad_icons+=" $icon"
done
[ -z "$bad_icons" ]
check "each hicolor icon is a PNG of its folder's size" $? "$bad_icons"
# The committed icons are what tools/make_icon draws today.
fresh=$(mktemp -d)
python3 "$repo/tools/make_icon/make_icon.py" "$fresh" && diff -rq "$fresh" "$repo/packaging/icons"
check "the packaged icons are the icon generator's output" $?
rm -rf "$fresh"

desktop-file-validate /usr/share/applications/kolvex.desktop
check "the desktop entry is valid" $?
grep -qx 'Categories=Game;BlocksGame;' /usr/share/applications/kolvex.desktop
check "the desktop entry is filed under Game;BlocksGame" $?
[ "$(sed -n 's/^Exec=//p' /usr/share/applications/kolvex.desktop)" = "$exe" ]
check "its Exec= is the installed game" $?
appstreamcli validate --no-net /usr/share/metainfo/invalid.kolvex.kolvex.metainfo.xml
check "appstreamcli validates the metainfo" $?
launchable=$(sed -n 's/.*<launchable type="desktop-id">\(.*\)<\/launchable>.*/\1/p' \
             /usr/share/metainfo/invalid.kolvex.kolvex.metainfo.xml)
[ -f "/usr/share/applications/$launchable" ]
check "the metainfo launches the installed desktop entry" $? "$launchable"

man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
               man --warnings -E UTF-8 -l -Tutf8 -Z /usr/share/man/man6/kolvex.6.gz 2>&1 >/dev/null)
[ -z "$man_warnings" ] && zcat /usr/share/man/man6/kolvex.6.gz | grep -q '^\.SH ENVIRONMENT'
check "the manual page formats without a warning and has its sections" $? "$man_warnings"
head -n 1 /usr/share/doc/kolvex/copyright |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'
check "the copyright file is machine-readable" $?

# Debian 12's dpkg-buildflags has no control-flow protection to give, so that one item
# is not asked for; every other item must be there.
hardening=$(hardening-check --nocfprotection "$exe" 2>&1)
hardening_status=$?
echo "$hardening" | sed 's/^/  /'
for item in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
            'Read-only relocations' 'Immediate binding'; do
  grep -q "^ $item: yes" <<< "$hardening"
  check "hardening-check: $item" $?
done
check "hardening-check passes" $hardening_status

# Each library the binary needs comes from a package that its Depends and its copyright
# file name: what is really linked, not what might be.
unnamed=""
while read -r soname; do
  owner=$(dpkg -S "/lib/$multiarch/$soname" "/usr/lib/$multiarch/$soname" 2>/dev/null |
          head -n 1 | cut -d: -f1)
  if [ -z "$owner" ] || ! grep -q "\\b$owner\\b" <<< "$depends" ||
     ! grep -q "\\b$owner\\b" /usr/share/doc/kolvex/copyright; then
    unnamed+=" $soname(${owner:-no package})"
  fi
done < <(objdump -p "$exe" | sed -n 's/^ *NEEDED *//p')
[ -z "$unnamed" ]
check "every linked library's package is in Depends and in the copyright file" $? "$unnamed"

# --- Running ---
# SDL opens some libraries itself (dlopen): each one it asks for must be found, and be one
# of this architecture.
work=$(mktemp -d /tmp/kolvex-deb.XXXXXX)
cleanup() {
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
xvfb_start 1024x768
SDL_AUDIODRIVER=dummy LD_DEBUG=files "${run[@]}" "$exe" 2>"$work/ld.log" &
game=$!
# Until the window shows, for as long as a busy machine may take.
end=$((SECONDS + 120))
while [ $SECONDS -lt $end ]; do
  xwininfo -root -tree 2>/dev/null | grep -q '"Kolvex"' && break
  sleep 0.1
done
kill "$game" 2>/dev/null
wait "$game" 2>/dev/null
opened=$(sed -n 's/^ *[0-9]*:[[:space:]]*file=\([^ ]*\) \[0\];[[:space:]]*dynamically loaded by.*/\1/p' \
         "$work/ld.log" | sort -u)
inits=$(sed -n 's/^ *[0-9]*:[[:space:]]*calling init: //p' "$work/ld.log" | sort -u)
interp=$(readelf -l "$exe" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
missing=""
for lib in $opened; do
  grep -Eq "file=$lib \\[0\\];[[:space:]]*generating link map" "$work/ld.log" || missing+=" $lib"
done
foreign=$(grep -v -x -e "$interp" -e "/lib/$multiarch/.*" -e "/usr/lib/$multiarch/.*" <<< "$inits" |
          tr '\n' ' ')
echo "  libraries loaded: $(wc -l <<< "$inits"), of which SDL opened itself: ${opened:-none}"
grep -q "/libSDL2-2.0.so.0" <<< "$inits" && [ -z "$missing" ] && [ -z "$foreign" ]
check "the game's libraries, SDL's dlopened ones too, are all found, all $multiarch" $? \
  "missing:$missing; foreign: $foreign"

# The installed game itself, in a real X window; through qemu for another architecture.
launcher=$exe
if [ ${#run[@]} -gt 0 ]; then
  launcher=$build/kolvex-emulated
  mkdir -p "$build"
  printf '#!/bin/sh\nexec %s %s "$@"\n' "${run[*]}" "$exe" > "$launcher"
  chmod +x "$launcher"
fi
mkdir -p "$build"
(cd "$repo" && cmake --preset installed -B "$build" -DKOLVEX_DEB_TEST_GAME="$launcher") \
  >"$build/build.log" 2>&1 &&
  cmake --build "$build" --target installed_tests >>"$build/build.log" 2>&1
built=$?
check "the window check builds" $built "see $build/build.log"
if [ $built -eq 0 ]; then
  (cd "$build" && ctest -L deb --output-on-failure)
  check "the installed game shows its title screen, plays on Enter and closes with status 0" $?
fi

finish "deb-$arch"
