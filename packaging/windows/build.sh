#!/usr/bin/env bash
# Cross-builds the 64-bit Windows kolvex.exe on Debian 12 with mingw-w64, fully static.
#
#   packaging/windows/build.sh [packages] [deps] [game] [zip] [installer]
#                                                     (no stage: all, in order)
#
#   packages  installs the cross toolchain and build tools with apt-get (sudo when not root)
#   deps      SDL2 (Debian 13's), libmpg123 and libsoxr (Debian 12's) from Debian's own
#             source packages, cross-built as static libraries into build-win/deps/prefix;
#             skipped while the built set still fits
#   game      configures build-win with the toolchain file and builds build-win/shell/kolvex.exe
#   zip       packs the release, build-win/kolvex-<version>-win64.zip (make-zip.sh)
#   installer the per-user installer of the same files,
#             build-win/kolvex-<version>-win64-setup.exe (make-installer.sh)
#
# Signing: with KOLVEX_SIGN_CERT and KOLVEX_SIGN_KEY set (sign.sh), kolvex.exe is signed
# as it goes into the zip, and the installer and its uninstaller as they are made.
#
# Reproducible: SOURCE_DATE_EPOCH defaults to the last commit's time (the exe header's
# stamp, the zip's dates), and the compilers see the source and build folders under fixed
# names, so the exe does not depend on where it was built.
#
# Environment: KOLVEX_WIN_BUILD (build folder, default <repo>/build-win), KOLVEX_WERROR=ON|OFF
# (default ON under CI), KOLVEX_SIGN_* (sign.sh), KOLVEX_DEBIAN_MIRROR (archive URL;
# default: the one this machine's apt sources already use for bookworm main, for the
# Debian 12 and 13 sources alike).
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${KOLVEX_WIN_BUILD:-$repo/build-win}
mkdir -p "$build"
build=$(cd "$build" && pwd)
toolchain=$repo/packaging/windows/mingw-w64-x86_64.cmake
deps=$build/deps
prefix=$deps/prefix
jobs=2

# Each library's upstream version and the Debian release whose source package it is taken
# from. SDL comes from Debian 13 for its newer controller database and Windows fixes; it
# builds with Debian 12's mingw-w64 as it is.
sdlVersion=2.32.4
sdlSuite=trixie
mpg123Version=1.31.2
mpg123Suite=bookworm
soxrVersion=0.1.3
soxrSuite=bookworm
# Bump when the deps recipe below changes, so a kept prefix is rebuilt.
recipe=4

# shellcheck source=common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

stage_packages() { "$repo/tools/install-deps.sh" windows; }

# The archive URL this machine already uses for bookworm main: apt's own list of what
# `apt-get update` would fetch, read off the sources as written (no lists need be there
# yet). Debian 13's sources are taken from that same archive.
debian_mirror() {
  local url
  if [ -n "${KOLVEX_DEBIAN_MIRROR:-}" ]; then
    url=$KOLVEX_DEBIAN_MIRROR
  else
    url=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' \
      'Release: bookworm' 'Component: main')
    url=${url%%$'\n'*}
  fi
  [ -n "$url" ] || die "no bookworm main entry in the apt sources; set KOLVEX_DEBIAN_MIRROR"
  echo "${url%/}"
}

# apt with its own source list, lists and cache: the machine's sources stay as they were.
apt_private() {
  apt-get -o Dir::Etc::SourceList="$deps/apt/sources.list" \
    -o Dir::Etc::SourceParts="$deps/apt/sources.list.d" \
    -o Dir::State::Lists="$deps/apt/lists" \
    -o Dir::Cache="$deps/apt/cache" \
    -o APT::Sandbox::User="$(id -un)" "$@"
}

# Field value of a .dsc (first line only).
dsc_field() { sed -n "s/^$2:[ \t]*//p" "$1" | head -n 1; }

# Checks every file the .dsc lists against its Checksums-Sha256. The .dsc itself was
# checked by apt against the signed Sources index. The archive may lack an upstream
# tarball's detached .asc signature: that one may be missing, nothing else may.
verify_dsc() {
  local dsc=$1 dir sum size name actual bad=0
  dir=$(dirname "$dsc")
  while read -r sum size name; do
    if [ ! -f "$dir/$name" ]; then
      if [[ $name == *.asc ]]; then
        log "  $name: not in the archive (upstream signature only, not needed)"
        continue
      fi
      log "  $name: missing"; bad=1; continue
    fi
    actual=$(sha256sum "$dir/$name" | cut -d' ' -f1)
    if [ "$actual" != "$sum" ] || [ "$(stat -c %s "$dir/$name")" != "$size" ]; then
      log "  $name: checksum mismatch"; bad=1
    else
      log "  $name: sha256 ok"
    fi
  done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
  [ $bad -eq 0 ] || die "$(basename "$dsc"): files do not match their checksums"
}

# Downloads one source package from one release into $deps/src/<name>, checks it and
# unpacks it with Debian's patches applied (as dpkg-source -x does for format 3.0
# (quilt)). Prints the unpacked tree's path.
fetch_source() {
  local pkg=$1 want=$2 suite=$3 dir=$deps/src/$1 dsc version upstream tree
  rm -rf "$dir"
  mkdir -p "$dir"
  # A missing optional file (the upstream .asc) makes apt-get exit non-zero after it has
  # downloaded everything else; verify_dsc decides whether the download is usable.
  (cd "$dir" && apt_private source --download-only -qq "$pkg/$suite" >&2) ||
    log "apt-get source $pkg: incomplete download, checking what arrived" >&2
  dsc=$(ls "$dir"/*.dsc 2>/dev/null | head -n 1)
  [ -n "$dsc" ] || die "apt-get source $pkg: no .dsc"
  version=$(dsc_field "$dsc" Version)
  upstream=${version#*:}
  upstream=${upstream%-*}
  [[ $upstream == "$want" || $upstream == "$want"+* ]] ||
    die "$pkg: $suite has $version, the build needs upstream $want"
  [ "$(dsc_field "$dsc" Format)" = "3.0 (quilt)" ] || die "$pkg: unexpected source format"
  log "$pkg $version ($suite)" >&2
  verify_dsc "$dsc" >&2

  tree=$dir/$pkg-$upstream
  mkdir -p "$tree"
  local orig='' debian='' f
  for f in "$dir/${pkg}_$upstream".orig.tar.*; do
    if [[ $f != *.asc ]]; then orig=$f; fi
  done
  for f in "$dir/${pkg}_${version#*:}".debian.tar.*; do debian=$f; done
  if [ ! -f "$orig" ] || [ ! -f "$debian" ]; then die "$pkg: tarballs not found"; fi
  for f in "$dir/${pkg}_$upstream".orig-*.tar.*; do
    if [ -e "$f" ]; then die "$pkg: extra upstream tarballs are not handled"; fi
  done
  tar -xf "$orig" -C "$tree" --strip-components=1
  tar -xf "$debian" -C "$tree"
  if [ -f "$tree/debian/patches/series" ]; then
    local name level
    while read -r name level; do
      [ -z "$name" ] || [[ $name == \#* ]] && continue
      log "  patch $name" >&2
      patch -d "$tree" -s -t -F 0 -N -u -V never -E --no-backup-if-mismatch \
        "${level:--p1}" -i "debian/patches/$name" >&2 ||
        die "$pkg: Debian patch $name does not apply"
    done < "$tree/debian/patches/series"
  fi
  echo "$tree"
}

deps_key() {
  printf 'recipe=%s sdl2=%s/%s mpg123=%s/%s soxr=%s/%s compiler=%s toolchain=%s\n' \
    "$recipe" "$sdlVersion" "$sdlSuite" "$mpg123Version" "$mpg123Suite" \
    "$soxrVersion" "$soxrSuite" \
    "$(x86_64-w64-mingw32-gcc-posix -dumpfullversion)" \
    "$(sha256sum "$toolchain" | cut -d' ' -f1)"
}

write_soxr_pc() {
  mkdir -p "$prefix/lib/pkgconfig"
  cat > "$prefix/lib/pkgconfig/soxr.pc" <<EOF
prefix=\${pcfiledir}/../..
Name: soxr
Description: SoX Resampler library, static
Version: $soxrVersion
Libs: -L\${prefix}/lib -lsoxr
Cflags: -I\${prefix}/include
EOF
}

stage_deps() {
  local stamp=$prefix/.kolvex-deps key
  key=$(deps_key)
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
    log "deps: SDL2 $sdlVersion, mpg123 $mpg123Version and soxr $soxrVersion already built in $prefix"
    return
  fi
  local start=$SECONDS mirror
  rm -rf "$deps"
  mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" \
    "$deps/apt/sources.list.d"
  mirror=$(debian_mirror)
  # The Sources indexes are checked against each release's signed InRelease, and each
  # .dsc against its index, by apt itself.
  local suites suite
  suites=$(printf '%s\n' "$sdlSuite" "$mpg123Suite" "$soxrSuite" | sort -u)
  for suite in $suites; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main"
  done > "$deps/apt/sources.list"
  log "deps: source indexes of main in ${suites//$'\n'/ }"
  apt_private update -qq

  local sdlTree mpgTree soxrTree
  sdlTree=$(fetch_source libsdl2 "$sdlVersion" "$sdlSuite")
  mpgTree=$(fetch_source mpg123 "$mpg123Version" "$mpg123Suite")
  soxrTree=$(fetch_source libsoxr "$soxrVersion" "$soxrSuite")

  # mpg123's messages carry their source file's path: mapped, so the libraries, and the
  # exe, are the same whatever folder they are built in.
  local common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
                -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="-ffile-prefix-map=$deps=deps"
                -Wno-dev)
  log "deps: SDL2 (static; video, events, audio, timers, threads, game controllers only)"
  # The game presents through the window surface and reads the keyboard and game
  # controllers: no renderer, no GPU APIs, no rumble, sensors or virtual joysticks. The
  # controllers come through XInput, DirectInput, raw input and SDL's own HIDAPI drivers;
  # SDL leaves Windows.Gaming.Input out by itself, as Debian 12's mingw-w64 has no
  # windows.gaming.input.h.
  cmake -S "$sdlTree" -B "$deps/build/sdl2" "${common[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=OFF -DSDL_TEST=OFF \
    -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON -DSDL_CCACHE=OFF \
    -DSDL_RENDER=OFF -DSDL_RENDER_D3D=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF \
    -DSDL_VULKAN=OFF -DSDL_JOYSTICK=ON -DSDL_HAPTIC=OFF -DSDL_HIDAPI=ON \
    -DSDL_HIDAPI_JOYSTICK=ON -DSDL_HIDAPI_LIBUSB=OFF -DSDL_VIRTUAL_JOYSTICK=OFF \
    -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF \
    -DSDL_MISC=OFF -DSDL_XINPUT=ON -DSDL_SYSTEM_ICONV=OFF -DSDL_DISKAUDIO=OFF \
    > "$deps/sdl2-configure.log" || { cat "$deps/sdl2-configure.log"; die "SDL2 configure"; }
  cmake --build "$deps/build/sdl2" -j "$jobs" > "$deps/sdl2-build.log" ||
    { tail -n 50 "$deps/sdl2-build.log"; die "SDL2 build"; }
  cmake --install "$deps/build/sdl2" > /dev/null

  log "deps: libmpg123 (static, decoder only)"
  cmake -S "$mpgTree/ports/cmake" -B "$deps/build/mpg123" "${common[@]}" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_LIBOUT123=OFF -DNETWORK=OFF \
    > "$deps/mpg123-configure.log" || { cat "$deps/mpg123-configure.log"; die "mpg123 configure"; }
  cmake --build "$deps/build/mpg123" -j "$jobs" > "$deps/mpg123-build.log" ||
    { tail -n 50 "$deps/mpg123-build.log"; die "mpg123 build"; }
  cmake --install "$deps/build/mpg123" > /dev/null

  # The resampler alone: one thread (no OpenMP), no libsamplerate look-alike, no
  # variable-rate engine, no tests or examples.
  log "deps: libsoxr (static, fixed-rate resampler only)"
  cmake -S "$soxrTree" -B "$deps/build/soxr" "${common[@]}" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF \
    -DWITH_LSR_BINDINGS=OFF -DWITH_VR32=OFF -DWITH_AVFFT=OFF \
    > "$deps/soxr-configure.log" || { cat "$deps/soxr-configure.log"; die "soxr configure"; }
  cmake --build "$deps/build/soxr" -j "$jobs" > "$deps/soxr-build.log" ||
    { tail -n 50 "$deps/soxr-build.log"; die "soxr build"; }
  cmake --install "$deps/build/soxr" > /dev/null
  # libsoxr writes its pkg-config file on other systems only; the game finds it by one.
  write_soxr_pc

  echo "$key" > "$stamp"
  log "deps: done in $((SECONDS - start)) s"
}

stage_game() {
  [ -f "$prefix/.kolvex-deps" ] || die "the deps are not built: run the deps stage first"
  local start=$SECONDS
  log "game: configuring $build"
  local maps="-ffile-prefix-map=$repo=. -ffile-prefix-map=$build=build"
  (cd "$repo" && cmake --preset windows -B "$build" -DKOLVEX_DEPS_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$maps" -DCMAKE_CXX_FLAGS="$maps" \
    -DKOLVEX_WERROR="${KOLVEX_WERROR:-}") > "$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; die "configure"; }
  cmake --build "$build" --target kolvex -j "$jobs"
  local exe=$build/shell/kolvex.exe dlls
  [ -f "$exe" ] || die "no $exe"
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[ \t]*DLL Name: //p')
  log "game: $exe, $(stat -c %s "$exe") bytes, imports: $(echo $dlls)"
  # Everything of ours is linked in: only DLLs that come with Windows may be imported.
  if grep -Eiq '^(lib|sdl|mpg123|syn123|out123|soxr)' <<< "$dlls"; then
    die "kolvex.exe imports non-system DLLs"
  fi
  # ...and only what Windows 7 has, the oldest system the manifest names.
  "$repo/packaging/windows/check-imports.sh" "$exe" | sed 's/^/[windows] game: /' ||
    die "kolvex.exe would not start on Windows 7"
  log "game: done in $((SECONDS - start)) s"
}

SOURCE_DATE_EPOCH=$("$repo/tools/source-date-epoch.sh")
export SOURCE_DATE_EPOCH
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(packages deps game zip installer)
for stage in "${stages[@]}"; do
  case "$stage" in
    packages) stage_packages ;;
    deps) stage_deps ;;
    game) stage_game ;;
    zip) "$repo/packaging/windows/make-zip.sh" "$build" ;;
    installer) "$repo/packaging/windows/make-installer.sh" "$build" ;;
    *) die "unknown stage: $stage" ;;
  esac
done
