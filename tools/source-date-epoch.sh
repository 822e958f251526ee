#!/usr/bin/env bash
# Prints the SOURCE_DATE_EPOCH that release builds stamp into what they make (exe header,
# .deb and zip members): the one in the environment; else the time of the last commit;
# else, in a source tree without git (as in the Windows zip), the newest changelog date.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  echo "$SOURCE_DATE_EPOCH"
elif [ "$(git -C "$repo" rev-parse --show-toplevel 2>/dev/null)" = "$repo" ] &&
     when=$(git -C "$repo" log -1 --format=%ct 2>/dev/null) && [ -n "$when" ]; then
  echo "$when"
else
  date -d "$(sed -n 's/^ -- .*>  //p' "$repo/packaging/linux/changelog" | head -n 1)" +%s
fi
