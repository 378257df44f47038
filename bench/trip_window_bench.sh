#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# Plays the whole trip (tests/scripts/trip_play.txt) in a real window under Xvfb at three window
# sizes at once, each on a screen that makes the game open its window at that size: 614 x 921,
# 720 x 1080 and 864 x 1296. Prints window_driver's report for each: per scene p50, p99, worst
# frame, peak resident memory and the pixels prepared per drawn frame, each switch and the worst frame around it, and the whole run's
# peak with what its highest sample held. A fourth run
# alongside resizes the window in the map, the spa and the cookout and prints the worst frame of
# the two seconds after each.
# Usage: bench/trip_window_bench.sh [build dir, default build]   (BM_RENDERER=... forces a renderer)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
script=tests/scripts/trip_play.txt
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for tool in xvfb-run Xvfb xauth; do
  command -v "$tool" >/dev/null || { echo "trip_window_bench: $tool is missing (tools/deps.sh installs it)"; exit 1; }
done
# A copied program (say, one built from older code) runs as it is.
[ -f "$build/build.ninja" ] && cmake --build "$build" -j 4 --target window_driver >/dev/null
end=$(awk '$1 ~ /^[0-9.]+$/ { t = $1 } END { printf "%g", t + 2 }' "$script")
# The window takes 90 % of the screen's height (and at most 95 % of its width).
screens=("614x921 1280x1024" "720x1080 800x1200" "864x1296 1000x1440")
pids=()
for entry in "${screens[@]}"; do
  read -r size screen <<<"$entry"
  mkdir -p "$out/$size/home"
  HOME="$out/$size/home" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${screen}x24" \
    "$build/bench/window_driver" --content "$build/content" --data-dir "$out/$size/data" --seed 1 --script "$script" \
    --quit-after "$end" >"$out/$size/report" 2>"$out/$size/log" &
  pids+=($!)
done
mkdir -p "$out/resizing/home"
HOME="$out/resizing/home" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1000x1440x24" \
  "$build/bench/window_driver" --resize-at 10:614x921 --resize-at 150:720x1080 \
  --resize-at 300:864x1296 --content "$build/content" --data-dir "$out/resizing/data" --seed 1 \
  --script "$script" --quit-after 305 >"$out/resizing/report" 2>"$out/resizing/log" &
resizing=$!
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "trip_window_bench: the ${screens[$i]%% *} run failed"; status=1; }
done
for entry in "${screens[@]}"; do
  read -r size screen <<<"$entry"
  echo "== the whole trip in a $size window (screen $screen)"
  cat "$out/$size/report"
done
wait "$resizing" || { echo "trip_window_bench: the resizing run failed"; status=1; }
echo "== the trip in a window resized while it plays (screen 1000x1440)"
grep -E "^(renderer|resized)" "$out/resizing/report"
exit $status
