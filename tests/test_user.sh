# shellcheck shell=bash
# The plain user a test's server (a compositor, a sound server) runs as when the tests run
# as root, since a desktop's servers are a user's. Sourced by tests/wayland/compositor.sh
# and tests/pipewire/sound_server.sh, which define `die`. KOLVEX_TEST_USER names the user
# (default kolvex-test).
testUser=${KOLVEX_TEST_USER:-kolvex-test}

# Runs a command as the server's user: the caller, or under root the test user.
asUser() {
  if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
  else
    exec setpriv --reuid="$testUser" --regid="$testUser" --init-groups -- "$@"
  fi
}

# A private folder for a server, $TMPDIR/PREFIX-XXXXXX, owned by the server's user (made
# first under root where missing); prints its path.
serverFolder() {
  # Tests started side by side may race to make the user: the loser waits for it.
  if [ "$(id -u)" -eq 0 ]; then
    for _ in $(seq 50); do
      id -u "$testUser" >/dev/null 2>&1 && break
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
        "$testUser" 2>/dev/null || sleep 0.1
    done
    id -u "$testUser" >/dev/null 2>&1 || die "cannot make the user $testUser"
  fi
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")
  chmod 0700 "$dir"
  [ "$(id -u)" -ne 0 ] || chown "$testUser:" "$dir"
  echo "$dir"
}
