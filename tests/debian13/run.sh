#!/usr/bin/env bash
# The .deb built on Debian 12 on a Debian 13 system: it installs in a Debian 13 root
# (tools/debian13-root.sh, made once and kept) with its dependencies from Debian 13, and its
# game plays there on each SDL 2 that Debian 13 has: its own SDL 2.32 (libsdl2-2.0-0) and
# SDL 3 under sdl2-compat (libsdl2-compat), each under X and under Wayland (at output
# scales 1 and 2), and sdl2-compat also on Wayland with an X server beside it. "Plays": the
# window opens titled Kolvex at the game's size, the screen reader reads the title screen
# at the window's real pixels, Enter starts a game, and closing the window ends it with
# status 0 and nothing on standard error.
#
#   tests/debian13/run.sh path/to/kolvex_<version>_amd64.deb
#
# As root. The X servers and the compositor are this machine's (the window tests' Xvfb,
# tests/wayland's headless sway); the game runs in the root, reaching them through the
# bind-mounted socket folders, and takes the Wayland tests' keys through their input shim.
set -uo pipefail
deb=${1:?usage: $0 path/to/kolvex_VERSION_amd64.deb}
[ -f "$deb" ] || { echo "no such file: $deb" >&2; exit 2; }
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${KOLVEX_DEBIAN13_TEST_BUILD:-$repo/build-deb/debian13-tests}
rootTool=$repo/tools/debian13-root.sh

# shellcheck source=../checks.sh
. "$(dirname "$0")/../checks.sh"
# shellcheck source=../xvfb.sh
. "$(dirname "$0")/../xvfb.sh"

# The window checks' build and run: the .deb test's (gtest, Xlib, Xvfb, xdotool), and the
# compositor with its tools.
"$repo/tools/install-deps.sh" deb debian13
"$rootTool" make || exit 1
root=$("$rootTool" path)
inRoot() { "$rootTool" run "$@"; }
mkdir -p "$build"

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# Each SDL 2 of Debian 13: its package, and what the game's environment adds to pick it.
# sdl2-compat sits beside SDL 2.32, in a folder of its own; SDL 2.32 hands itself over to it
# when SDL_DYNAMIC_API names it (Debian's README.Debian of the package).
variants=(sdl2 compat)
declare -A package=([sdl2]=libsdl2-2.0-0 [compat]=libsdl2-compat)
declare -A gameEnv=([sdl2]="" [compat]="SDL_DYNAMIC_API=/usr/lib/$multiarch/sdl2-compat/libSDL2-2.0.so.0")
# What must be loaded for each, as the loader reports it: sdl2-compat opens SDL 3 itself.
declare -A sdlLibraries=([sdl2]="/usr/lib/$multiarch/libSDL2-2.0.so.0"
                         [compat]="/usr/lib/$multiarch/sdl2-compat/libSDL2-2.0.so.0 /usr/lib/$multiarch/libSDL3.so.0")
# And what must not be: SDL 2.32 alone is no SDL 3 in disguise.
declare -A sdlAbsent=([sdl2]="/usr/lib/$multiarch/libSDL3.so.0" [compat]="")

# --- Installed ---
# A copy inside the root for its apt to read (the root sees nothing of the host's files).
mkdir -p "$root/var/tmp/kolvex"
rm -f "$root"/var/tmp/kolvex/*.deb
cp "$deb" "$root/var/tmp/kolvex/"
inside=/var/tmp/kolvex/$(basename "$deb")
# Mesa's EGL, GLES and GL, which SDL draws with on Wayland: every Wayland desktop has them.
# (Without libgl1, SDL 2.32's SDL_CreateRenderer crashes on Wayland as it tries OpenGL.)
desktop=(libegl1 libgles2 libgl1 libegl-mesa0 libgl1-mesa-dri)
log=$(mktemp)
inRoot sh -c "apt-get update -qq && apt-get install -y -qq --no-install-recommends \
  --reinstall --allow-downgrades $inside ${package[*]} ${desktop[*]}" >"$log" 2>&1
installed=$?
[ $installed -eq 0 ] || cat "$log"
rm -f "$log"
check "apt-get installs the package in Debian 13, with ${package[*]}" $installed
debianVersion=$(cat "$root/etc/debian_version" 2>/dev/null)
[[ $debianVersion == 13* ]]
check "the root is Debian 13" $? "$debianVersion"

# --- Which SDL each variant runs on ---
# The game started with the loader's report (LD_DEBUG) until its window shows: the SDL it
# really ran on, libraries it opened itself included (merged /usr: /lib is /usr/lib). An
# X server each, so no window of the one before can be taken for its own.
trap xvfb_stop EXIT
for variant in "${variants[@]}"; do
  xvfb_start 1024x768
  # shellcheck disable=SC2086  # the variant's environment is words
  SDL_AUDIODRIVER=dummy inRoot env LD_DEBUG=files ${gameEnv[$variant]} /usr/games/kolvex \
    2>"$build/ld-$variant.log" &
  game=$!
  # Until the window shows, for as long as a busy machine may take.
  end=$((SECONDS + 120))
  while [ $SECONDS -lt $end ]; do
    xwininfo -root -tree 2>/dev/null | grep -q '"Kolvex"' && break
    sleep 0.1
  done
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  loaded=$(sed -n 's/^ *[0-9]*:[[:space:]]*calling init: //p' "$build/ld-$variant.log" |
           sed 's|^/lib/|/usr/lib/|' | sort -u)
  missing=""
  for lib in ${sdlLibraries[$variant]}; do
    grep -qx "$lib" <<< "$loaded" || missing+=" $lib"
  done
  for lib in ${sdlAbsent[$variant]}; do
    grep -qx "$lib" <<< "$loaded" && missing+=" (and loaded $lib)"
  done
  [ -z "$missing" ]
  check "$variant: the game runs on ${sdlLibraries[$variant]// / and }${sdlAbsent[$variant]:+, not on ${sdlAbsent[$variant]}}" $? \
    "not loaded:$missing; loaded SDL: $(grep -i sdl <<< "$loaded" | tr '\n' ' ')"
  xvfb_stop
done

# --- Playing ---
# The window checks of tests/deb, built here with a launcher that starts the game in the
# root with the variant named in a file beside it, and the input shim (copied into the
# root) and its FIFO (bound in) when the Wayland check gives them.
launcher=$build/kolvex-in-debian13
cat > "$launcher" <<LAUNCHER
#!/bin/sh
# The installed game in the Debian 13 root, with the environment of the SDL being tested.
shim=\${LD_PRELOAD:+LD_PRELOAD=/var/tmp/kolvex/\$(basename "\$LD_PRELOAD")}
input=\${KOLVEX_TEST_INPUT:+KOLVEX_TEST_INPUT=\$KOLVEX_TEST_INPUT}
share=\${KOLVEX_TEST_INPUT:+\$(dirname "\$KOLVEX_TEST_INPUT")}
unset LD_PRELOAD
KOLVEX_ROOT_SHARE=\$share exec "$rootTool" run env \$(cat "$build/game-env") \$shim \$input \
  /usr/games/kolvex
LAUNCHER
chmod +x "$launcher"
(cd "$repo" && cmake --preset installed -B "$build" -DKOLVEX_DEB_TEST_GAME="$launcher" \
  -DKOLVEX_DEB_TEST_WAYLAND=ON) >"$build/build.log" 2>&1 &&
  cmake --build "$build" --target installed_tests installed_wayland_tests \
    >>"$build/build.log" 2>&1 &&
  cp "$build"/tests/deb/libinstalled_input_shim.so "$root/var/tmp/kolvex/"
built=$?
check "the window checks build" $built "see $build/build.log"
# sdl2-compat alone prefers Wayland where both are there; SDL 2.32 takes X11 then.
declare -A skipped=([sdl2]="WithAnXServerBeside" [compat]="^$")
for variant in "${variants[@]}"; do
  [ $built -eq 0 ] || break
  echo "${gameEnv[$variant]}" > "$build/game-env"
  (cd "$build" && ctest -L '^deb$' --output-on-failure)
  check "$variant under X: the title screen, play on Enter, close with status 0" $?
  (cd "$build" && ctest -L '^deb-wayland$' -E "${skipped[$variant]}" --output-on-failure)
  played=$?
  beside=""
  [ "${skipped[$variant]}" = "^$" ] && beside=", and with an X server beside"
  check "$variant under Wayland (scales 1 and 2$beside): the title screen, play on Enter, close with 0" $played
done

finish debian13
