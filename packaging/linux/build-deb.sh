#!/usr/bin/env bash
# Builds the Linux game and packs it as a .deb: build-deb/kolvex_<version>_<arch>.deb.
# Installs what is missing first (sudo when not root).
#   packaging/linux/build-deb.sh        (KOLVEX_WERROR=ON|OFF, default ON under CI)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${KOLVEX_DEB_BUILD:-$repo/build-deb}

# file and dpkg-shlibdeps (dpkg-dev): CPack reads the runtime dependencies off the binary.
"$repo/tools/install-deps.sh" deb

mkdir -p "$build"
werror=${KOLVEX_WERROR:-}
[ -n "$werror" ] || { [ "${CI:-}" = true ] && werror=ON || werror=OFF; }
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOLVEX_TESTS=OFF \
  -DKOLVEX_WERROR="$werror" -DCMAKE_INSTALL_PREFIX=/usr > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target kolvex -j 2
rm -f "$build"/kolvex_*.deb
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/kolvex_*.deb)
echo "[deb] $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends Section
