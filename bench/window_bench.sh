#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# Plays the whole trip in a real window under Xvfb at three window sizes (trip_window_bench.sh:
# each scene's switch and frame times and the peak memory), then plays
# tests/scripts/classroom_play.txt with the game itself in the window and headless and compares
# the two traces, then times headless play with and without a screenshot every second, the
# renderer against the same quads sent to SDL straight (render_bench), and real frames against
# the same frames drawn from prepared pictures (frame_bench).
# Usage: bench/window_bench.sh [build dir, default build]   (BM_RENDERER=... forces a renderer)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
script=tests/scripts/classroom_play.txt
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for tool in xvfb-run Xvfb xauth; do
  command -v "$tool" >/dev/null || { echo "window_bench: $tool is missing (tools/deps.sh installs it)"; exit 1; }
done
cmake --build "$build" -j 4 --target brindlemoor window_driver render_bench frame_bench >/dev/null
in_window() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

echo "== window_driver: the whole trip in a window at three sizes, wall clock"
bench/trip_window_bench.sh "$build"

echo "== the same play, window and headless: traces"
# Silent audio in both, so that sound ids do not depend on whether the machine has a sound card.
SDL_AUDIODRIVER=dummy in_window "$build/app/brindlemoor" --data-dir "$out/window" \
  --script "$script" --trace "$out/window.jsonl" --quit-after 40 2>"$out/window.log"
"$build/app/brindlemoor" --headless --data-dir "$out/headless" \
  --script "$script" --trace "$out/headless.jsonl" --quit-after 40 2>"$out/headless.log"
grep '"event": "scene"' "$out/window.jsonl" >"$out/window.scenes"
grep '"event": "scene"' "$out/headless.jsonl" >"$out/headless.scenes"
status=0
if diff "$out/headless.scenes" "$out/window.scenes"; then
  echo "scene times: the same ($(wc -l <"$out/window.scenes") scenes)"
  sed 's/^/  /' "$out/window.scenes"
else
  echo "scene times differ (above: < headless, > window)"
  status=1
fi
if diff -q "$out/headless.jsonl" "$out/window.jsonl" >/dev/null; then
  echo "whole trace: the same ($(wc -l <"$out/window.jsonl") lines)"
else
  echo "whole trace: differs"
  diff "$out/headless.jsonl" "$out/window.jsonl" | head -20
  status=1
fi
echo "== headless play of the 40 s script, real time over wall time"
shots=()
for t in $(seq 1 39); do shots+=(--screenshot "$t:$out/shots/s$t.png"); done
mkdir -p "$out/shots"
for kind in plain shots; do
  extra=()
  [ "$kind" = shots ] && extra=("${shots[@]}")
  start=$(date +%s.%N)
  "$build/app/brindlemoor" --headless --data-dir "$out/speed-$kind" --script "$script" --quit-after 40 \
    "${extra[@]}" 2>/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v k="$kind" \
    'BEGIN { w = e - s; printf "headless, %s: %.2f s for 40 s of play (%.1fx real time)\n", \
      (k == "shots" ? "a screenshot every second" : "no screenshots"), w, 40 / w }'
done

echo "== our renderer against the same quads sent to SDL straight (software target)"
"$build/bench/render_bench" --benchmark_filter=DrawOverRaw 2>/dev/null | grep -E "ratio"

echo "== real frames of the trip: the engine's draw against prepared pictures (headless)"
"$build/bench/frame_bench" 2>/dev/null
exit $status
