# What the Windows packaging scripts share: their log lines and the release's version.
# shellcheck shell=bash
log() { printf '[windows] %s\n' "$*"; }
die() { printf '[windows] error: %s\n' "$*" >&2; exit 1; }

# The version CMake configured the build folder $1 with.
release_version() {
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt")
  [ -n "$version" ] || die "no project version in $1/CMakeCache.txt"
  printf '%s\n' "$version"
}
