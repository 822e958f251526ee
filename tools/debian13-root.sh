#!/usr/bin/env bash
# A Debian 13 (trixie) root, made once by debootstrap from Debian's mirror and kept, and a
# command run inside it. As root.
#
#   tools/debian13-root.sh                  makes the root if it is not there (or not whole)
#   tools/debian13-root.sh run CMD [ARG...] runs CMD inside it, as root, from /
#   tools/debian13-root.sh path             prints where it is
#   tools/debian13-root.sh remove           deletes it (refused while anything is mounted in it)
#
# It lives in $KOLVEX_DEBIAN13_ROOT, by default /var/cache/kolvex/debian13, so CI's stages
# and later runs share it. For the command, in a mount namespace of its own (so the mounts
# go with it however it ends, and the root on disk never has them): the host's /proc, /dev,
# /dev/pts and /dev/shm are bind-mounted in; /tmp is a fresh tmpfs, with the host's X socket folder,
# its $XDG_RUNTIME_DIR (where Wayland's sockets are) and the folders named in
# $KOLVEX_ROOT_SHARE (space-separated) bound at their own places; the host's certificate
# store and resolver configuration are copied in so apt and npm reach the registries. Of the
# caller's environment only DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR, TERM, CI and SDL_*
# reach the command. $KOLVEX_DEBIAN_SUITE (trixie unless set) names the release, so that
# the next one (forky, by hand: tools/debian-fresh-check.sh) can be made the same way.
set -euo pipefail
suite=${KOLVEX_DEBIAN_SUITE:-trixie}
root=${KOLVEX_DEBIAN13_ROOT:-/var/cache/kolvex/debian13}
mirror=http://deb.debian.org/debian
# Present in the root once debootstrap has finished and its first apt-get update passed.
complete=$root/.kolvex-complete

[ "$(id -u)" -eq 0 ] || { echo "$0: run as root (debootstrap and chroot need it)" >&2; exit 2; }

# Any mount at or under a folder, as the host sees it: a root is never copied, moved or
# deleted with one in place.
mounted_under() {
  findmnt -rn -o TARGET | awk -v d="$1" '$0 == d || index($0, d "/") == 1' | grep -q .
}

# Each command in the root holds a shared lock on this file while it runs (its mounts are
# its own, unseen here); making or deleting the root takes it alone.
lock=$root.lock

remove_root() {
  mkdir -p "$(dirname "$root")"
  exec 8>"$lock"
  flock -x -n 8 || { echo "$0: $root is in use by a command inside it" >&2; exit 1; }
  local dir
  for dir in "$root.partial" "$root"; do
    if mounted_under "$dir"; then
      echo "$0: $dir has mounts in place; not touching it" >&2
      exit 1
    fi
  done
  rm -rf "$root.partial" "$root.partial.log" "$root"
}

make_root() {
  [ -f "$complete" ] && return 0
  "$(dirname "$0")/install-deps.sh" debian13
  local partial=$root.partial
  remove_root
  mkdir -p "$(dirname "$root")"
  echo "Making a Debian $suite root in $root (debootstrap, once)"
  local start=$SECONDS
  # debootstrap mounts /proc and /sys in the target while it works and takes them down
  # when it ends; a failed run leaves them, so they are taken down here too. Every release
  # since bookworm is made by debootstrap's script for sid, which an older debootstrap
  # has where it lacks one under a newer release's name.
  if ! debootstrap --variant=minbase --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
    "$suite" "$partial" "$mirror" /usr/share/debootstrap/scripts/sid >"$partial.log" 2>&1; then
    tail -n 30 "$partial.log" >&2
    umount -R "$partial/proc" "$partial/sys" 2>/dev/null || true
    echo "$0: debootstrap failed (log in $partial.log)" >&2
    exit 1
  fi
  if mounted_under "$partial"; then
    echo "$0: debootstrap left mounts under $partial" >&2
    exit 1
  fi
  mv "$partial" "$root"
  rm -f "$partial.log"
  (in_namespace apt-get update -qq)
  touch "$complete"
  exec 8>&-  # the lock remove_root took
  echo "Debian $suite root made in $((SECONDS - start)) s"
}

# A private mount namespace: whatever is mounted for the command goes with it when it
# ends, by any path (a kill too), and the host never sees the mounts.
in_namespace() {
  exec unshare --mount --propagation private -- "$0" __inside "$@"
}

run_in() {
  # The lock's descriptor goes down to the command, so it is held until the command ends.
  exec 9>"$lock"
  flock -s 9
  in_namespace "$@"
}

inside() {
  bind() {  # bind FOLDER: the host's folder at the same place in the root
    [ -d "$1" ] || return 0
    mkdir -p "$root$1"
    mount --bind "$1" "$root$1"
  }
  bind /proc
  bind /dev
  bind /dev/pts
  bind /dev/shm  # shared memory (shm_open): Wayland's buffers, sway's and grim's among them
  mount -t tmpfs -o mode=1777 kolvex-tmp "$root/tmp"
  mkdir -p /tmp/.X11-unix
  bind /tmp/.X11-unix
  local shared
  for shared in ${XDG_RUNTIME_DIR:-} ${KOLVEX_ROOT_SHARE:-}; do bind "$shared"; done
  # Copies, not binds: the root's apt and npm use them as their own.
  rm -rf "$root/etc/ssl/certs"
  mkdir -p "$root/etc/ssl"
  cp -rL /etc/ssl/certs "$root/etc/ssl/certs"  # the host's links lead nowhere in the root
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  # A clean environment but for what says where the displays are and how SDL is to
  # behave; the command replaces this script, so signals and the exit status are its own.
  local keep=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
              LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
  local name
  while IFS= read -r name; do
    case "$name" in
      DISPLAY | WAYLAND_DISPLAY | XDG_RUNTIME_DIR | TERM | CI | SDL_*) keep+=("$name=${!name}") ;;
    esac
  done < <(compgen -e)
  exec chroot "$root" /usr/bin/env -i "${keep[@]}" "$@"
}

case "${1:-make}" in
  make) make_root ;;
  path) echo "$root" ;;
  remove) remove_root ;;
  run)
    shift
    [ $# -gt 0 ] || { echo "usage: $0 run CMD [ARG...]" >&2; exit 2; }
    make_root
    run_in "$@"
    ;;
  __inside)
    shift
    inside "$@"
    ;;
  *) echo "usage: $0 [make | path | remove | run CMD [ARG...]]" >&2; exit 2 ;;
esac
