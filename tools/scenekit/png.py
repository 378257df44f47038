# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""PNG pictures as rsvg-convert writes them (8-bit RGBA): reading, sizes, ink bounds, and
measuring the ink of a picture's markup.

Depends on zlib and rsvg-convert. It reads only pictures it or the build made.
"""
import os
import struct
import subprocess
import tempfile
import zlib


def read_png(path):
    """Returns (width, height, rows), rows a list of bytearrays of RGBA pixels (an RGB file, as
    the game's screenshots are, is read as opaque)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, w = 8, [], None
    while pos < len(data):
        ln, typ = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + ln]
        if typ == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and ctype in (2, 6), f"{path}: not 8-bit RGB or RGBA"
        elif typ == b"IDAT":
            idat.append(chunk)
        pos += 12 + ln
    raw = zlib.decompress(b"".join(idat))
    bpp = 4 if ctype == 6 else 3
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for r in range(h):
        base = r * (stride + 1)
        ft = raw[base]
        line = bytearray(raw[base + 1:base + 1 + stride])
        if ft == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif ft == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif ft == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif ft == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        prev = line
        if bpp == 3:
            rgba = bytearray(w * 4)
            rgba[0::4], rgba[1::4], rgba[2::4] = line[0::3], line[1::3], line[2::3]
            rgba[3::4] = b"\xff" * w
            line = rgba
        rows.append(line)
    return w, h, rows


def png_size(path):
    """(width, height) in pixels from the PNG header."""
    with open(path, "rb") as f:
        return struct.unpack(">II", f.read(24)[16:24])


def alpha_bbox(rows, w):
    """Pixel bounds (x0, y0, x1, y1), exclusive ends, of the non-transparent pixels; None if empty."""
    x0, y0, x1, y1 = w, None, -1, None
    for y, line in enumerate(rows):
        alpha = line[3::4]
        if not any(alpha):
            continue
        if y0 is None:
            y0 = y
        y1 = y + 1
        first = next(i for i, a in enumerate(alpha) if a)
        last = len(alpha) - 1 - next(i for i, a in enumerate(reversed(alpha)) if a)
        x0, x1 = min(x0, first), max(x1, last + 1)
    return None if y0 is None else (x0, y0, x1, y1)


def rsvg(svg_path, png_path, zoom=1):
    """Renders a picture with rsvg-convert, as the content build does."""
    subprocess.run(["rsvg-convert", "-z", str(zoom), "-o", png_path, svg_path], check=True)


def ink_box(svg_text, pad):
    """Pixel bounds (x0, y0, x1, y1) of a picture's ink at zoom 1, shifted back by pad (the
    picture is drawn pad px inside its page); None if it draws nothing."""
    with tempfile.TemporaryDirectory() as tmp:
        s, p = os.path.join(tmp, "p.svg"), os.path.join(tmp, "p.png")
        with open(s, "w") as f:
            f.write(svg_text)
        rsvg(s, p, 1)
        w, h, rows = read_png(p)
    bb = alpha_bbox(rows, w)
    return None if bb is None else (bb[0] - pad, bb[1] - pad, bb[2] - pad, bb[3] - pad)
