#!/usr/bin/env bash
# Rebuilds the game's three sounds in sounds/ from code (see README.md next to this script).
# Needs g++ and lame (Debian packages g++ and lame); nothing else, and nothing is downloaded.
#   tools/make_sounds/make_sounds.sh            writes sounds/*.mp3
# Scratch files go to $SOUNDS_WORK (default /tmp/sounds-work).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=${SOUNDS_WORK:-/tmp/sounds-work}
mkdir -p "$work"

tool="$work/make_sounds"
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -o "$tool" "$here/make_sounds.cpp"

# MPEG-1 Layer III, constant bit rate, at the 48 kHz the pieces are rendered at (the game
# resamples them as it plays). lame writes no tag of its own here; the tool adds an
# ID3v2.4 one afterwards.
encode() { # wav kbps mp3
  lame --quiet --cbr -b "$2" --resample 48 -q 2 --noreplaygain "$1" "$3"
}

# Decoded peak of an MP3, in dBFS: encoding can overshoot the WAV's peak a little.
decoded_peak() {
  lame --quiet --decode "$1" "$work/decoded.wav"
  "$tool" peak "$work/decoded.wav"
}

target=-1.5  # decoded sample peak to aim at, leaving room for resampling on playback
limit=-1.0   # refuse to write a file whose decoded peak passes this

# piece kbps file title raise(yes: trim the peak up to the target too; no: only down)
make_one() {
  local piece=$1 kbps=$2 file=$3 title=$4 raise=$5
  local wav="$work/$piece.wav" mp3="$work/$piece.mp3"
  local trim=0 peak step pass best=none best_err=99 best_trim best_peak err
  # Encoding moves the peak a little, and not smoothly with the level (one transient decides
  # it), so correct the level by what the decoder gives back a few times and keep the best.
  for pass in 1 2 3 4 5; do
    "$tool" render "$piece" "$wav" "$trim" 2>/dev/null
    encode "$wav" "$kbps" "$mp3"
    peak=$(decoded_peak "$mp3")
    step=$(awk -v t="$target" -v p="$peak" -v up="$raise" \
      'BEGIN { d = t - p; if (up != "yes" && d > 0) d = 0; printf "%.3f", d }')
    err=$(awk -v d="$step" 'BEGIN { printf "%.3f", d < 0 ? -d : d }')
    if awk -v p="$peak" -v l="$limit" -v e="$err" -v b="$best_err" 'BEGIN { exit !(p <= l && e < b) }'
    then
      cp "$mp3" "$work/$piece.best.mp3"
      best=$pass best_err=$err best_trim=$trim best_peak=$peak
    fi
    awk -v e="$err" 'BEGIN { exit !(e < 0.08) }' && break
    trim=$(awk -v a="$trim" -v d="$step" 'BEGIN { printf "%.3f", a + d }')
  done
  if [ "$best" = none ]; then
    echo "make_sounds.sh: $file peaks above $limit dBFS after decoding" >&2
    exit 1
  fi
  "$tool" tag "$work/$piece.best.mp3" "$root/sounds/$file" "$title"
  echo "sounds/$file: trim $best_trim dB (pass $best of $pass), decoded peak $best_peak dBFS"
}

make_one collide 192 Collide.mp3 "Collide" no
make_one theme 128 Kolvex-Theme-Reworked-128.mp3 "Kolvex Theme (Reworked)" yes
make_one gameover 128 Opportunities-Lets-Make-Lots-of-Money-128.mp3 \
  "Opportunities (Let's Make Lots of Money)" yes
