#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# A scripted play (tests/scripts/*_play.txt) run by the program twice: headless, and in a real
# window under Xvfb. The two traces must be the same event for event and time for time (each
# run's data folder written as DATA), the window run must reach SCENE, and each run must save
# PHOTOS photos into its own temporary Pictures folder (HOME points there).
# SPEED is how many times faster than the wall the window's clock runs (BM_TEST_CLOCK_SPEED, a
# setting only tests use): 1 plays on the wall clock as a child would; more plays the same steps
# in less wall time, so a long script in a window fits in the suite.
# Usage: window_trip.sh PROGRAM SCRIPT SPEED SCENE PHOTOS
set -euo pipefail
program=$1
script=$2
speed=$3
scene=$4
photos_wanted=$5
for tool in xvfb-run Xvfb xauth; do
  command -v "$tool" >/dev/null || { echo "window_trip: $tool is missing (tools/deps.sh installs it)"; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The last command's time, and two seconds more for its step to end.
end=$(awk '$1 ~ /^[0-9.]+$/ { t = $1 } END { printf "%g", t + 2 }' "$script")

play() {  # play MODE COMMAND...: one run into $out/MODE, the game's options after COMMAND
  local mode=$1
  shift
  mkdir -p "$out/$mode/home" "$out/$mode/data"
  # Silent audio in both, so that sound ids do not depend on the machine's sound card.
  HOME="$out/$mode/home" SDL_AUDIODRIVER=dummy "$@" --data-dir "$out/$mode/data" \
    --seed 1 --script "$script" --trace "$out/$mode/trace.jsonl" --quit-after "$end" \
    2>"$out/$mode/log" || { echo "window_trip: the $mode run failed"; tail -20 "$out/$mode/log"; exit 1; }
  [ ! -s "$out/$mode/log" ] || { echo "window_trip: the $mode run printed:"; head -20 "$out/$mode/log"; exit 1; }
  sed "s#$out/$mode/data#DATA#g" "$out/$mode/trace.jsonl" >"$out/$mode.trace"
  local photos=0
  [ ! -d "$out/$mode/home/Pictures" ] || photos=$(find "$out/$mode/home/Pictures" -name '*.png' -size +0 | wc -l)
  [ "$photos" -eq "$photos_wanted" ] ||
    { echo "window_trip: the $mode run saved $photos photos, not $photos_wanted"; exit 1; }
}

play headless "$program" --headless
BM_TEST_CLOCK_SPEED=$speed SDL_VIDEODRIVER=x11 play window xvfb-run -a -n "${BM_XVFB_FIRST:-99}" -s "-screen 0 1280x1024x24" "$program"
grep -q "\"name\": \"$scene\"" "$out/window.trace" ||
  { echo "window_trip: the window run never reached $scene"; exit 1; }
if ! diff "$out/headless.trace" "$out/window.trace" >"$out/diff"; then
  echo "window_trip: the traces differ (< headless, > window):"
  head -20 "$out/diff"
  exit 1
fi
echo "window_trip: the same trace headless and in the window ($(wc -l <"$out/window.trace") lines," \
  "$(grep -c '"event": "scene"' "$out/window.trace") scenes, ${end} s of game at ${speed} times the wall's speed)"
