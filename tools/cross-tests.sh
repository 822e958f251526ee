#!/usr/bin/env bash
# Cross-builds the game and its tests for another architecture and runs, under
# qemu-user-static, every test that needs no display (the window tests run the arm64
# package's game instead: tests/deb/run.sh).
#
#   tools/cross-tests.sh [arm64]      (the only one so far; build in build-test-<arch>)
#
# Installs the cross compiler, the arm64 -dev packages (multiarch) and qemu first. The
# toolchain file makes CTest, and the test discovery, run each test binary through qemu
# with this machine's arm64 loader and libraries. Timing under emulation is not a board's:
# nothing here measures time.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-arm64}
build=$repo/build-test-$arch  # the preset's folder
cd "$repo"
cmake --list-presets | grep -q "\"cross-$arch\"" || { echo "no preset cross-$arch" >&2; exit 2; }
"$repo/tools/install-deps.sh" "cross-$arch"

helpers=(tests/sound/load_sound_probe)
# A stand-in of an earlier run (below) makes way for the real program again.
for helper in "${helpers[@]}"; do
  if [ -f "$build/$helper.$arch" ]; then mv -f "$build/$helper.$arch" "$build/$helper"; fi
done

start=$SECONDS
cmake --preset "cross-$arch" > /dev/null
cmake --build --preset "cross-$arch"
echo "[cross] $arch build of the game and its tests: $((SECONDS - start)) s"
file -b "$build/shell/kolvex" | cut -d, -f1-2

# Some tests start a helper program of the build themselves (through the shell), where
# CTest's emulator cannot reach: without binfmt_misc (containers rarely have it) the
# kernel cannot run an arm64 file. Each such helper gets a stand-in that runs it through
# qemu, as binfmt would.
emulator=("qemu-$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_CPU)-static" -L /)
for helper in "${helpers[@]}"; do
  real=$build/$helper.$arch
  mv -f "$build/$helper" "$real"
  printf '#!/bin/sh\nexec %s %s "$@"\n' "${emulator[*]}" "$real" > "$build/$helper"
  chmod +x "$build/$helper"
done

start=$SECONDS
ctest --preset "cross-$arch"
echo "[cross] $arch tests under qemu: $((SECONDS - start)) s"
