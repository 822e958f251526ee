#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those missing, with sudo when not root.
#   tools/install-deps.sh GROUP...   (build test bench fuzz windows wine deb assets all)
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libsdl2-dev libmpg123-dev)
test=(libgtest-dev libgmock-dev clang-format xvfb xdotool imagemagick x11-utils
      x11-xserver-utils libx11-dev)
bench=(libbenchmark-dev)
fuzz=(clang libclang-rt-14-dev)
# The Windows cross-build, its smoke test under Wine, the .deb and its install test.
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build pkg-config python3
         dpkg-dev patch xz-utils bzip2 debian-archive-keyring)
wine=(wine wine64 xvfb xdotool imagemagick x11-utils unzip python3)
# The .deb: its build, the policy checks (lintian, appstreamcli, hardening-check from
# devscripts, man) and the install test with its window check.
deb=(dpkg-dev file desktop-file-utils libgtest-dev libx11-dev xvfb xdotool x11-utils lintian
     appstream devscripts man-db binutils python3)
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
    assets) wanted+=("${assets[@]}") ;;
    all) wanted+=("${build[@]}" "${test[@]}" "${bench[@]}" "${fuzz[@]}" "${windows[@]}"
                  "${wine[@]}" "${deb[@]}" "${assets[@]}") ;;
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
