#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# What the window shows is what the game drew: the trip's first scenes (the menu, the map, the
# classroom) in a real 720 x 1080 window under Xvfb, made smaller at 8 s and larger again at 16 s,
# every third frame drawn read back from the X server and compared with the window's surface.
# Frames drawn again in parts send the window system only those parts; a part left out would
# show as a difference, and parts of a frame drawn for the size before a resize as an X error.
# Usage: window_shown.sh WINDOW_DRIVER CONTENT SCRIPT
set -euo pipefail
driver=$1
content=$2
script=$3
command -v Xvfb >/dev/null || { echo "window_shown: Xvfb is missing (tools/deps.sh installs it)"; exit 1; }
out=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT
display=""
for n in $(seq "${BM_XVFB_FIRST:-240}" 300); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "window_shown: no free display"; exit 1; }
Xvfb "$display" -screen 0 800x1200x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
mkdir -p "$out/home"
HOME="$out/home" DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$driver" \
  --check-shown 3 --resize-at 8:614x921 --resize-at 16:720x1080 --content "$content" --data-dir "$out/data" --seed 1 --script "$script" \
  --quit-after 25 >"$out/report" 2>"$out/log" || { echo "window_shown: the run failed"; cat "$out/log"; exit 1; }
line=$(grep '^shown frames checked' "$out/report" || true)
echo "$line"
read -r checked differing unread < <(echo "$line" | sed -E 's/[^0-9]+/ /g')
[ "${checked:-0}" -gt 100 ] || { echo "window_shown: too few frames read back"; exit 1; }
[ "${unread:-1}" -eq 0 ] || { echo "window_shown: frames not read back"; exit 1; }
[ "${differing:-1}" -eq 0 ] || { echo "window_shown: the window showed something else"; exit 1; }
grep -q '^renderer: software' "$out/report" || echo "window_shown: not SDL's software renderer: every frame was drawn whole"
