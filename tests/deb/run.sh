#!/usr/bin/env bash
# Installs the .deb (apt-get, so its dependencies come along) and checks what it put on
# the system: the files where desktops look, the desktop entry, the declared runtime
# dependencies, and the installed game in a real X window.
#
#   tests/deb/run.sh path/to/kolvex_<version>_<arch>.deb
#
# Root, or sudo for apt-get. Builds the window check in build-deb/installed-tests.
set -uo pipefail
deb=${1:?usage: $0 path/to/kolvex_VERSION_ARCH.deb}
[ -f "$deb" ] || { echo "no such file: $deb" >&2; exit 2; }
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${KOLVEX_DEB_TEST_BUILD:-$repo/build-deb/installed-tests}
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# shellcheck source=../checks.sh
. "$(dirname "$0")/../checks.sh"

# What the checks below use, and what the window check needs to build and run.
"$repo/tools/install-deps.sh" deb

log=$(mktemp)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  --reinstall "$deb" >"$log" 2>&1
installed=$?
[ $installed -eq 0 ] || cat "$log"
rm -f "$log"
check "apt-get installs the package with its dependencies" $installed

for path in /usr/bin/kolvex /usr/share/applications/kolvex.desktop \
            /usr/share/icons/hicolor/128x128/apps/kolvex.png; do
  dpkg -S "$path" 2>/dev/null | grep -q '^kolvex:'
  check "the package owns $path" $?
done

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libmpg123-0; do
  grep -q "\\b$lib\\b" <<< "$depends"
  check "it depends on $lib" $? "$depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ]
check "its section is games" $?

desktop-file-validate /usr/share/applications/kolvex.desktop
check "the desktop entry is valid" $?
grep -qx 'Categories=Game;BlocksGame;' /usr/share/applications/kolvex.desktop
check "the desktop entry is filed under Game;BlocksGame" $?
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/kolvex.desktop)
[ "$(command -v "$exec_line")" = /usr/bin/kolvex ]
check "its Exec= finds the installed game" $? "Exec=$exec_line"
file -b /usr/share/icons/hicolor/128x128/apps/kolvex.png | grep -q '^PNG image data, 128 x 128,'
check "the icon is a 128 x 128 PNG" $?

# The installed game itself, in a real X window.
mkdir -p "$build"
cmake -S "$repo" -B "$build" -G Ninja -DKOLVEX_SHELL=OFF -DKOLVEX_TESTS=ON \
  -DKOLVEX_INSTALLED_EXE=/usr/bin/kolvex >"$build/build.log" 2>&1 &&
  cmake --build "$build" --target installed_tests >>"$build/build.log" 2>&1
built=$?
check "the window check builds" $built "see $build/build.log"
if [ $built -eq 0 ]; then
  (cd "$build" && ctest -L deb --output-on-failure)
  check "the installed game opens on the title screen and closes with status 0" $?
fi

finish deb
