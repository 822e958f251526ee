#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those missing, with sudo when not root.
#   tools/install-deps.sh GROUP...   (build test bench fuzz windows wine deb web assets all)
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libsdl2-dev libmpg123-dev)
test=(libgtest-dev libgmock-dev clang-format xvfb xdotool imagemagick x11-utils
      x11-xserver-utils libx11-dev libxdamage-dev)
bench=(libbenchmark-dev)
fuzz=(clang libclang-rt-14-dev)
# The Windows cross-build, its smoke test under Wine, the .deb and its install test.
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build pkg-config
         dpkg-dev patch xz-utils bzip2 debian-archive-keyring)
wine=(wine wine64 xvfb xdotool imagemagick x11-utils g++ libx11-dev libxdamage-dev)
deb=(dpkg-dev file desktop-file-utils libgtest-dev libx11-dev xvfb xdotool)
# The browser build (clang's wasm32 target, wasi-libc, libc++ for wasm32) and its tests
# in headless Chromium, driven from Node.js.
web=(clang lld cmake ninja-build wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32
     libclang-rt-14-dev-wasm32 chromium nodejs)
# Debian ships npm apart from nodejs; a Node.js from elsewhere may bring its own.
command -v npm >/dev/null 2>&1 || web+=(npm)
# Only to regenerate the committed assets (sounds, font table).
assets=(g++ lame xfonts-base python3)

wanted=()
for group in "${@:-build}"; do
  case "$group" in
    build) wanted+=("${build[@]}") ;;
    test) wanted+=("${build[@]}" "${test[@]}") ;;
    bench) wanted+=("${build[@]}" "${bench[@]}" "${test[@]}") ;;
    fuzz) wanted+=("${build[@]}" "${fuzz[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    wine) wanted+=("${wine[@]}") ;;
    deb) wanted+=("${build[@]}" "${deb[@]}") ;;
    web) wanted+=("${web[@]}") ;;
    assets) wanted+=("${assets[@]}") ;;
    all) wanted+=("${build[@]}" "${test[@]}" "${bench[@]}" "${fuzz[@]}" "${windows[@]}"
                  "${wine[@]}" "${deb[@]}" "${web[@]}" "${assets[@]}") ;;
    *) echo "unknown package group: $group" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
