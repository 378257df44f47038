#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# The program in a real window under Xvfb, as a player starts and ends it: a run that quits by
# itself and one ended by SIGTERM both exit with 0 and print nothing (under the sanitizers too,
# where a leak at exit would turn the code into 1), and the ended one writes its store whole.
# Usage: window_run.sh PROGRAM
# (SDL is told to use X11, as the trip test does: a probe of other drivers may print a line of
# its own on a machine without a desktop session.)
set -euo pipefail
program=$1
for tool in xvfb-run Xvfb xauth; do
  command -v "$tool" >/dev/null || { echo "window_run: $tool is missing (tools/deps.sh installs it)"; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
screen=(-a -n "${BM_XVFB_FIRST:-99}" -s "-screen 0 1280x1024x24")
# A sanitizer build lists the suppressions it used; that is no output of the game.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

# Quits by itself after two seconds of play.
code=0
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run "${screen[@]}" "$program" --data-dir "$out/quit" --quit-after 2 \
  2>"$out/quit.log" || code=$?
[ "$code" -eq 0 ] || { echo "window_run: a window run that quits ended with $code"; cat "$out/quit.log"; exit 1; }
[ ! -s "$out/quit.log" ] || { echo "window_run: a window run printed:"; cat "$out/quit.log"; exit 1; }

# Ended by SIGTERM once the main menu is up. xvfb-run gives back the program's exit code.
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run "${screen[@]}" sh -c 'echo $$ >"$1/pid"; exec "$2" --data-dir "$1/term" --trace "$1/term.jsonl"' \
  sh "$out" "$program" 2>"$out/term.log" &
runner=$!
for _ in $(seq 600); do
  grep -q '"name": "MainMenu"' "$out/term.jsonl" 2>/dev/null && break
  sleep 0.1
done
grep -q '"name": "MainMenu"' "$out/term.jsonl" || { echo "window_run: the main menu never came"; kill "$(cat "$out/pid")"; exit 1; }
kill -TERM "$(cat "$out/pid")"
code=0
wait "$runner" || code=$?
[ "$code" -eq 0 ] || { echo "window_run: SIGTERM ended the window run with $code"; cat "$out/term.log"; exit 1; }
[ ! -s "$out/term.log" ] || { echo "window_run: the ended run printed:"; cat "$out/term.log"; exit 1; }
tail -n 1 "$out/term.jsonl" | grep -q '"event": "signal", "signal": "SIGTERM"' ||
  { echo "window_run: the trace does not end with the signal"; tail -n 3 "$out/term.jsonl"; exit 1; }
grep -q '"justOnce": true' "$out/term/settings.json" || { echo "window_run: the store is not written"; exit 1; }
echo "window_run: both window runs ended with 0 and printed nothing"
