#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Contact sheet: every built picture on one labelled overview image.

    contact_sheet.py CONTENT_ROOT OUT.png

Finds CONTENT_ROOT/**/*.png, writes OUT.svg beside OUT.png (an <image> tile per picture, grouped
by folder, each scaled to fit its tile and labelled with its name and design size, i.e. half its
pixel size), and renders it with rsvg-convert. Particle textures are white, so tiles of a folder
named "particles" get a dark backdrop. OUT.png must lie in CONTENT_ROOT's parent folder or
above it, so that rsvg-convert may read the pictures through relative links.
"""
import os
import struct
import subprocess
import sys
from xml.sax.saxutils import escape

COLUMNS = 8
TILE = 170            # tile side in sheet pixels
BOX = 124             # the picture fits in BOX x BOX inside its tile
LABEL = 14            # label font size
HEADER = 34           # height of a folder heading
MARGIN = 20
LIGHT, DARK, INK = "#f3eee8", "#6b5d78", "#4a3b52"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def short(text, limit=20):
    return text if len(text) <= limit else text[:limit // 2 - 1] + "\u2026" + text[-(limit // 2):]


def main(argv):
    if len(argv) != 3:
        print(__doc__.split("\n\n")[1].strip(), file=sys.stderr)
        return 2
    root, out_png = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    out_svg = os.path.splitext(out_png)[0] + ".svg"
    base = os.path.dirname(out_svg)
    if os.path.relpath(root, base).startswith(".."):
        print(f"SHEET: {out_png} must be in {os.path.dirname(root)} or above", file=sys.stderr)
        return 2

    folders = {}
    for d, dirs, files in os.walk(root):
        dirs.sort()
        for f in sorted(files):
            if f.endswith(".png"):
                rel = os.path.relpath(os.path.join(d, f), root)
                folders.setdefault(os.path.dirname(rel) or ".", []).append(rel)

    width = MARGIN * 2 + COLUMNS * TILE
    body, y = [], MARGIN
    for folder in sorted(folders):
        names = folders[folder]
        body.append(f'<text x="{MARGIN}" y="{y + HEADER - 10}" font-size="20" font-weight="bold">'
                    f'{escape(folder)}/ ({len(names)})</text>')
        y += HEADER
        backdrop = DARK if os.path.basename(folder) == "particles" else LIGHT
        for i, rel in enumerate(names):
            x0 = MARGIN + (i % COLUMNS) * TILE
            y0 = y + (i // COLUMNS) * TILE
            w, h = png_size(os.path.join(root, rel))
            scale = min(BOX / w, BOX / h, 1.0)
            dw, dh = w * scale, h * scale
            href = os.path.relpath(os.path.join(root, rel), base)
            body.append(f'<rect x="{x0 + 3}" y="{y0 + 3}" width="{TILE - 6}" height="{TILE - 6}" '
                        f'rx="8" fill="{backdrop}"/>')
            body.append(f'<image x="{x0 + (TILE - dw) / 2:.1f}" y="{y0 + 6 + (BOX - dh) / 2:.1f}" '
                        f'width="{dw:.1f}" height="{dh:.1f}" xlink:href="{escape(href)}"/>')
            label_fill = "#ffffff" if backdrop == DARK else INK
            body.append(f'<text x="{x0 + TILE / 2}" y="{y0 + TILE - 24}" text-anchor="middle" '
                        f'fill="{label_fill}">{escape(short(os.path.basename(rel)))}</text>')
            body.append(f'<text x="{x0 + TILE / 2}" y="{y0 + TILE - 9}" text-anchor="middle" '
                        f'fill="{label_fill}" font-size="{LABEL - 2}">{w / 2:g} x {h / 2:g}</text>')
        y += ((len(names) + COLUMNS - 1) // COLUMNS) * TILE + 10
    height = y + MARGIN
    count = sum(len(v) for v in folders.values())
    svg = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
           f'width="{width}" height="{height}" viewBox="0 0 {width} {height}">',
           f'<rect width="{width}" height="{height}" fill="#ffffff"/>',
           f'<g font-family="DejaVu Sans" font-size="{LABEL}" fill="{INK}">']
    svg += body + ['</g></svg>']
    with open(out_svg, "w", encoding="utf-8") as f:
        f.write("\n".join(svg) + "\n")
    r = subprocess.run(["rsvg-convert", "-o", out_png, out_svg], capture_output=True, text=True)
    if r.returncode != 0:
        print(f"SHEET: rsvg-convert failed: {r.stderr.strip()}", file=sys.stderr)
        return 1
    print(f"{out_png}: {count} pictures in {len(folders)} folders")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
