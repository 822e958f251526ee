#!/usr/bin/env bash
# Installs the npm packages package-lock.json pins (npm ci), unless node_modules already
# holds exactly them: test.sh, tools/format.sh and web/build.sh each need them, and CI runs
# all three in one clone. What it rests on: npm ci's own install, done from this very
# lockfile (a copy kept beside it once npm ci succeeded), and nothing else writing to
# node_modules.
set -euo pipefail
cd "$(dirname "$0")/.."
stamp=node_modules/.kolvex-package-lock.json
if cmp -s package-lock.json "$stamp"; then
  exit 0
fi
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json "$stamp"
