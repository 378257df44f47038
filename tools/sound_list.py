#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Lists every built sound with its duration, peak and loudness.

    sound_list.py SOUNDS_DIR [OUT.txt]

Duration is what a gapless decoder plays (frames less the encoder delay and padding that lame
writes in its tag); peak and RMS come from `sox -n stats` on the decoded file.
"""
import os
import re
import struct
import subprocess
import sys

BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]  # MPEG-1 layer 3
RATES = [44100, 48000, 32000]


def gapless_seconds(path):
    """Seconds of audio from the Xing/Info and LAME tags of a lame mp3; None without them."""
    with open(path, "rb") as f:
        data = f.read(4096)
    start = 0
    if data[:3] == b"ID3":  # skip an ID3v2 tag, should one be there
        size = data[6:10]
        start = 10 + ((size[0] << 21) | (size[1] << 14) | (size[2] << 7) | size[3])
        with open(path, "rb") as f:
            f.seek(start)
            data = f.read(4096)
        start = 0
    if len(data) < 4 or data[0] != 0xFF or (data[1] & 0xFE) != 0xFA:
        return None  # not MPEG-1 layer 3
    rate = RATES[(data[2] >> 2) & 3] if ((data[2] >> 2) & 3) < 3 else None
    mono = (data[3] >> 6) == 3
    xing = start + 4 + (17 if mono else 32)
    if rate is None or data[xing:xing + 4] not in (b"Xing", b"Info"):
        return None
    flags = struct.unpack(">I", data[xing + 4:xing + 8])[0]
    if not flags & 1:
        return None
    frames = struct.unpack(">I", data[xing + 8:xing + 12])[0]
    lame = xing + 8 + 4 * bool(flags & 1) + 4 * bool(flags & 2) + 100 * bool(flags & 4) \
        + 4 * bool(flags & 8)
    if data[lame:lame + 4] != b"LAME":
        return frames * 1152 / rate
    b = data[lame + 21:lame + 24]
    delay = (b[0] << 4) | (b[1] >> 4)
    padding = ((b[1] & 0x0F) << 8) | b[2]
    return (frames * 1152 - delay - padding) / rate


def measure(path):
    """(seconds, peak dBFS, RMS dBFS) of a sound file."""
    r = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True, check=True)
    stats = {}
    for line in r.stderr.splitlines():
        m = re.match(r"^(Pk lev dB|RMS lev dB|Length s)\s+(-?[\d.]+|-inf)", line)
        if m:
            stats[m.group(1)] = float(m.group(2))
    seconds = gapless_seconds(path) if path.endswith(".mp3") else None
    if seconds is None:
        seconds = stats.get("Length s", 0.0)
    return seconds, stats.get("Pk lev dB", float("-inf")), stats.get("RMS lev dB", float("-inf"))


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.split("\n\n")[1].strip(), file=sys.stderr)
        return 2
    root = argv[1]
    names = sorted(os.path.relpath(os.path.join(d, f), root)
                   for d, _, files in os.walk(root) for f in files
                   if f.endswith((".mp3", ".wav", ".ogg")))
    lines = [f"{'sound':<28} {'seconds':>8} {'peak dBFS':>10} {'RMS dBFS':>9}"]
    for name in names:
        seconds, peak, rms = measure(os.path.join(root, name))
        lines.append(f"{name:<28} {seconds:8.3f} {peak:10.2f} {rms:9.2f}")
    lines.append(f"{len(names)} sounds")
    text = "\n".join(lines) + "\n"
    if len(argv) == 3:
        with open(argv[2], "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
