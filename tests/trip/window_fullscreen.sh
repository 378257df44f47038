#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# Fullscreen on a landscape screen: the game in a real window under Xvfb on a 1920 x 1080 screen
# with a window manager, F11 pressed with xdotool, then a click with the real mouse on the sound
# button where it is drawn (through the letterbox) and one on the band beside the game. The sound
# button must switch the sound off (the trace's stored "soundState"), the band must do nothing,
# and a screenshot of the fullscreen window must show the band's colour at the sides and the
# game's round button unstretched. Usage: window_fullscreen.sh PROGRAM [SHOT.png]
set -euo pipefail
program=$1
keep=${2:-}
for tool in Xvfb xdotool openbox python3; do
  command -v "$tool" >/dev/null || { echo "window_fullscreen: $tool is missing (tools/deps.sh installs it)"; exit 1; }
done
out=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$out"
}
trap cleanup EXIT

# A free display number of our own.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "window_fullscreen: no free display"; exit 1; }
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$out/wm.log" 2>&1 &
pids+=($!)
sleep 1

mkdir -p "$out/home" "$out/data"
# Design points of the main menu (origin bottom left): the sound button, and the band is left
# of the game. The menu answers from 4 s after it shows (5.3 s after launch).
HOME="$out/home" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$program" --data-dir "$out/data" \
  --trace "$out/trace.jsonl" --quit-after 22 --screenshot "17:$out/shot.png" 2>"$out/log" &
game=$!
pids+=($game)
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "Brindlemoor" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "window_fullscreen: the game's window never showed"; exit 1; }
xdotool windowactivate --sync "$window"
sleep 1
xdotool key F11
sleep 2
read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$window" |
  awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END {print x, y, w, h}')
[ "$ww" -eq 1920 ] && [ "$wh" -eq 1080 ] ||
  { echo "window_fullscreen: after F11 the window is ${ww}x${wh}, not the screen"; exit 1; }
# Where a design point is drawn: scale 1080 / 960, the 720 wide game centred.
to_screen() {
  python3 -c "s = $wh / 960; x0 = ($ww - 640 * s) / 2; print(round($wx + x0 + $1 * s), round($wy + (960 - $2) * s))"
}
sleep 8  # the menu answers now
read -r bx by < <(to_screen -200 480)
xdotool mousemove --sync "$bx" "$by" click 1
sleep 1
read -r sx sy < <(to_screen 60 250)
xdotool mousemove --sync "$sx" "$sy" click 1
wait "$game" || { echo "window_fullscreen: the game failed"; tail -20 "$out/log"; exit 1; }
if [ -n "$keep" ]; then cp "$out/shot.png" "$keep"; fi

sound=$(grep '"key": "soundState"' "$out/trace.jsonl" | tail -1)
case "$sound" in
  *'"value": "false"'*) ;;
  *) echo "window_fullscreen: the click on the drawn sound button did not reach it"; exit 1 ;;
esac
# The band's click was heard by nothing: the sound was switched once, and no scene changed.
[ "$(grep -c '"key": "soundState"' "$out/trace.jsonl")" -eq 2 ] ||
  { echo "window_fullscreen: the sound was switched more than once"; exit 1; }
[ "$(grep -c '"event": "scene"' "$out/trace.jsonl")" -eq 3 ] ||
  { echo "window_fullscreen: a scene changed"; exit 1; }
# The screenshot: the band at both sides, the game in the middle 720 columns.
python3 - "$out/shot.png" <<'EOF'
import sys, zlib, struct
data = open(sys.argv[1], 'rb').read()
w, h = struct.unpack('>II', data[16:24])
chunks, pos = b'', 8
while pos < len(data):
    n = struct.unpack('>I', data[pos:pos + 4])[0]
    if data[pos + 4:pos + 8] == b'IDAT': chunks += data[pos + 8:pos + 8 + n]
    pos += 12 + n
raw = zlib.decompress(chunks)
stride = w * 3
rows, prev = [], bytearray(stride)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b = prev[i]
        c = prev[i - 3] if i >= 3 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
px = lambda x, y: tuple(rows[y][3 * x:3 * x + 3])
band = (0x3a, 0x31, 0x44)
assert (w, h) == (1920, 1080), (w, h)
for x, y in [(10, 10), (590, 540), (1330, 540), (1910, 1070)]:
    assert px(x, y) == band, ('not the band at', x, y, px(x, y))
assert px(960, 540) != band, 'the game is not drawn in the middle'
print('window_fullscreen: letterboxed 720 x 1080 in 1920 x 1080, band at both sides')
EOF
echo "window_fullscreen: after F11 a click on the drawn sound button switched it; the band did nothing"
