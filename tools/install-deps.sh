#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those missing, with sudo when not root.
#   tools/install-deps.sh GROUP...   (build test bench fuzz screen windows wine deb web
#                                     cross-arm64 debian13 assets all)
# A package named NAME:ARCH is wanted for that architecture, which is added to dpkg's
# (multiarch) first; a plain NAME for this machine's own.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libsdl2-dev libmpg123-dev libsoxr-dev libwayland-dev
       libasound2-dev)
# Node.js and npm run the page's tooling (package.json): its bundler, ESLint and Prettier,
# the browser tests' driver. Debian ships npm apart from nodejs; a Node.js from elsewhere
# may bring its own.
node=(nodejs)
command -v npm >/dev/null 2>&1 || node+=(npm)
# The headless Wayland compositor the window tests run the game on: sway, grim for its
# screenshots, jq to read its window tree.
compositor=(sway grim jq)
# test.sh lints the page's scripts beside the C++ (clang-format, ESLint and Prettier all
# come from npm, pinned in package-lock.json, so every release formats alike). The Wayland
# window tests run the compositor, where SDL starts Mesa's EGL for the window (software
# rendering), and GNOME's mutter in a D-Bus session of its own, where libdecor's cairo
# plugin draws the title bar. The PipeWire test runs the sound server desktops have
# (PipeWire, WirePlumber, pipewire-pulse, in a D-Bus session of its own; procps finds its
# processes) and records it with parec.
test=(libgtest-dev libgmock-dev xvfb xdotool imagemagick x11-utils
      x11-xserver-utils libx11-dev libxdamage-dev "${compositor[@]}" libegl1 libgles2
      libegl-mesa0 libgl1-mesa-dri mutter dbus libdecor-0-plugin-1-cairo pipewire
      pipewire-bin wireplumber pipewire-pulse pulseaudio-utils procps "${node[@]}")
# The other resamplers, which bench/audio holds the game's against. The test build builds
# the benchmarks too, for CI's smoke run of them (bench/smoke.sh).
bench=(libbenchmark-dev libspeexdsp-dev libsamplerate0-dev)
# Debian's unversioned names, which each release points at its own clang: the versioned
# ones (libclang-rt-14-dev, ...) are one release's only.
fuzz=(clang libclang-rt-dev)
# The screen reader's command on its own (tests/screen/build.sh), for the tests of the
# Windows, browser and installed builds.
screen=(cmake ninja-build g++ libgtest-dev)
# The Windows cross-build with its installer (makensis) and signing (osslsigncode), its
# tests under Wine (openssl makes the signing test's throwaway certificate), the .deb and
# its install test.
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build pkg-config python3
         dpkg-dev patch xz-utils bzip2 debian-archive-keyring ca-certificates git nsis
         osslsigncode)
wine=(wine wine64 xvfb xdotool imagemagick x11-utils unzip python3 g++ libx11-dev
      libxdamage-dev openssl osslsigncode)
# The .deb: its build, the policy checks (lintian, appstreamcli, hardening-check from
# devscripts, man) and the install test with its window check.
deb=(dpkg-dev file desktop-file-utils libgtest-dev libx11-dev xvfb xdotool x11-utils lintian
     appstream devscripts man-db binutils python3 git)
# The browser build (clang's wasm32 target, wasi-libc, libc++ for wasm32; Python draws its
# icons) and its tests, driven from Node.js, in three engines: headless Chromium, Firefox
# ESR and WebKitGTK (its WebDriver and MiniBrowser, on Xvfb; GStreamer's plugins decode
# its MP3s and feed its media elements). libc++-dev-wasm32 brings its libc++abi.
web=(clang lld binaryen cmake ninja-build python3 wasi-libc libc++-dev-wasm32 libclang-rt-dev-wasm32
     chromium firefox-esr webkit2gtk-driver gstreamer1.0-plugins-good
     gstreamer1.0-libav xvfb "${node[@]}")
# The arm64 build on this machine: the cross compiler, the arm64 libraries beside the
# native ones, and qemu to run the arm64 tests and game.
cross_arm64=(crossbuild-essential-arm64 qemu-user-static libsdl2-dev:arm64 libmpg123-dev:arm64
             libsoxr-dev:arm64 libx11-dev:arm64 libxdamage-dev:arm64 libwayland-dev:arm64
             libasound2-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 dpkg-dev file)
# The Debian 13 root (tools/debian13-root.sh): debootstrap, Debian's keys to check what it
# fetches, unshare, findmnt and flock for its mounts and its lock; and the compositor its
# game is tried on.
debian13=(debootstrap debian-archive-keyring util-linux "${compositor[@]}")
# Only to regenerate the committed assets (sounds, font table).
assets=(g++ lame xfonts-base python3)

wanted=()
for group in "${@:-build}"; do
  case "$group" in
    build) wanted+=("${build[@]}") ;;
    test) wanted+=("${build[@]}" "${test[@]}" "${bench[@]}") ;;
    bench) wanted+=("${build[@]}" "${bench[@]}" "${test[@]}") ;;
    fuzz) wanted+=("${build[@]}" "${fuzz[@]}") ;;
    screen) wanted+=("${screen[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    wine) wanted+=("${wine[@]}") ;;
    deb) wanted+=("${build[@]}" "${deb[@]}") ;;
    web) wanted+=("${web[@]}") ;;
    cross-arm64) wanted+=("${build[@]}" "${cross_arm64[@]}") ;;
    debian13) wanted+=("${debian13[@]}") ;;
    assets) wanted+=("${assets[@]}") ;;
    all) wanted+=("${build[@]}" "${test[@]}" "${bench[@]}" "${fuzz[@]}" "${screen[@]}"
                  "${windows[@]}" "${wine[@]}" "${deb[@]}" "${web[@]}" "${cross_arm64[@]}"
                  "${debian13[@]}" "${assets[@]}") ;;
    *) echo "unknown package group: $group" >&2; exit 2 ;;
  esac
done

native=$(dpkg --print-architecture)
# What is installed, one line per package and architecture: a package installed for two
# architectures has two instances, and each wanted one is checked for its own.
names=()
for pkg in "${wanted[@]}"; do names+=("${pkg%%:*}"); done
status=$(dpkg-query -W -f='${Package}:${Architecture} ${db:Status-Status}\n' "${names[@]}" \
         2>/dev/null || true)

missing=() architectures=()
for pkg in "${wanted[@]}"; do
  name=${pkg%%:*} arch=$native
  [[ $pkg == *:* ]] && arch=${pkg#*:}
  grep -Fqx -e "$name:$arch installed" -e "$name:all installed" <<< "$status" ||
    missing+=("$pkg")
  [ "$arch" = "$native" ] || architectures+=("$arch")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
for arch in $(printf '%s\n' "${architectures[@]}" | sort -u); do
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "Adding the $arch architecture (multiarch)"
    "${sudo[@]}" dpkg --add-architecture "$arch"
  fi
done
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
# Through env, as sudo leaves the caller's environment behind.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
