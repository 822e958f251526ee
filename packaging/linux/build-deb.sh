#!/usr/bin/env bash
# Builds the Linux game and packs it as a .deb: build-deb/kolvex_<version>_<arch>.deb.
# Installs what is missing first (sudo when not root).
#   packaging/linux/build-deb.sh          for this machine (KOLVEX_WERROR=ON|OFF, default ON
#                                         under CI)
#   packaging/linux/build-deb.sh arm64    cross-built for 64-bit ARM boards, with the
#                                         arm64 libraries of Debian's multiarch:
#                                         build-deb-arm64/kolvex_<version>_arm64.deb
# A cross-built package has the same contents and flags; its dependencies are read off
# the arm64 libraries it links.
#
# Compiled with the flags dpkg-buildflags gives, all hardening on (BIND_NOW too), the
# preprocessor flags folded into the compiler flags so that FORTIFY takes effect.
# Reproducible: SOURCE_DATE_EPOCH defaults to the last commit's time, and the source and
# build folders are mapped to fixed names in everything the compiler writes.
# Environment: KOLVEX_DEB_BUILD (build folder, default <repo>/build-deb, or
# <repo>/build-deb-<arch> for another architecture).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
native=$(dpkg --print-architecture)
arch=${1:-$native}
if [ "$arch" = "$native" ]; then
  preset=deb
  build=${KOLVEX_DEB_BUILD:-$repo/build-deb}
  # file and dpkg-shlibdeps (dpkg-dev): CPack reads the runtime dependencies off the binary.
  "$repo/tools/install-deps.sh" deb
else
  preset=deb-$arch  # with the toolchain file for it
  build=${KOLVEX_DEB_BUILD:-$repo/build-deb-$arch}
  (cd "$repo" && cmake --list-presets) | grep -q "\"$preset\"" ||
    { echo "no preset $preset for $arch" >&2; exit 2; }
  "$repo/tools/install-deps.sh" deb "cross-$arch"
  # dpkg-buildflags gives the flags for, and dpkg-shlibdeps reads the libraries of, the
  # architecture the package is for.
  export DEB_HOST_ARCH=$arch
fi

SOURCE_DATE_EPOCH=$("$repo/tools/source-date-epoch.sh")
export SOURCE_DATE_EPOCH
mkdir -p "$build"
build=$(cd "$build" && pwd)

export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
flag() { (cd "$repo" && dpkg-buildflags --get "$1"); }
# dpkg-buildflags maps the folder it runs in (the source) to "."; the build folder, which
# may lie inside it, gets a name of its own, given last so that it wins.
maps="-ffile-prefix-map=$repo=. -ffile-prefix-map=$build=build"
cflags="$(flag CPPFLAGS) $(flag CFLAGS) $maps"
cxxflags="$(flag CPPFLAGS) $(flag CXXFLAGS) $maps"

# Build type None: the flags are dpkg-buildflags' alone, as debhelper builds CMake projects.
start=$SECONDS
(cd "$repo" && cmake --preset "$preset" -B "$build" -DKOLVEX_WERROR="${KOLVEX_WERROR:-}" \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)") > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target kolvex kolvex_docs -j 2
rm -f "$build"/kolvex_*.deb
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/kolvex_*.deb)
echo "[deb] $deb, $(stat -c %s "$deb") bytes, built in $((SECONDS - start)) s"
dpkg-deb -f "$deb" Package Version Architecture Depends Section
