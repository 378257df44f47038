#!/usr/bin/env bash
# The whole trip (tests/scripts/trip_play.txt) played by the program twice: headless, and in a
# real window under Xvfb (on the wall clock, so it takes the trip's game time). The two traces
# must be the same event for event and time for time (each run's data folder written as DATA),
# and each run saves its photo into its own temporary Pictures folder (HOME points there).
# Usage: window_trip.sh PROGRAM SCRIPT
set -euo pipefail
program=$1
script=$2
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
  sed "s#$out/$mode/data#DATA#g" "$out/$mode/trace.jsonl" >"$out/$mode.trace"
  local photos
  photos=$(find "$out/$mode/home/Pictures" -name '*.png' -size +0 2>/dev/null | wc -l)
  [ "$photos" -eq 1 ] || { echo "window_trip: the $mode run saved $photos photos, not 1"; exit 1; }
}

play headless "$program" --headless
SDL_VIDEODRIVER=x11 play window xvfb-run -a -s "-screen 0 1280x1024x24" "$program"
grep -q '"name": "GamePlaySceneDressUp1"' "$out/window.trace" ||
  { echo "window_trip: the window run never reached the dress-up"; exit 1; }
if ! diff "$out/headless.trace" "$out/window.trace" >"$out/diff"; then
  echo "window_trip: the traces differ (< headless, > window):"
  head -20 "$out/diff"
  exit 1
fi
echo "window_trip: the same trace headless and in the window ($(wc -l <"$out/window.trace") lines," \
  "$(grep -c '"event": "scene"' "$out/window.trace") scenes, ${end} s)"
