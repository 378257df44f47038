#!/usr/bin/env python3
"""Builds the cast kits and the frame's pictures from code (Python 3 standard library, plus
rsvg-convert, which the content build needs anyway).

Each character is drawn in its own full-body coordinates (design px, y down, like the reference
drawings) as a tree of bones with pivots and parts. Every part becomes one SVG cropped to its
ink (plus a 3 px margin) by a viewBox offset, so the part keeps its place; the tool then writes
the skeleton scene file with bone positions, sprite positions and the timeline.

    python3 tools/make_cast.py                 # writes the sources (SVG parts, misc, scene files)
    python3 tools/make_cast.py --preview BUILD # composes previews from BUILD/content into
                                               # BUILD/cast-preview (run the content build first)
    python3 tools/make_cast.py --copy Kid1Spa=Kid1 --out DIR
                                               # a renamed copy of a kit (own file identity, so
                                               # its own timeline drives it) written to DIR

Colours come from content/palette.json by name.
"""
import argparse
import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
CONTENT = os.path.join(REPO, "content")
PICTURES = os.path.join(CONTENT, "pictures")
SCENES = os.path.join(CONTENT, "scenes")
with open(os.path.join(CONTENT, "palette.json")) as _f:
    PAL = json.load(_f)["colours"]

MARGIN = 3          # design px kept empty around a part's ink (outer half of the outline)
FPS = 60
SCALE = 2           # content scale the build renders pictures at


def C(name):
    """A palette colour by name."""
    return PAL[name]


# ---------------------------------------------------------------------------------------------
# SVG building blocks

def num(v):
    """Short decimal text for a coordinate."""
    v = round(float(v), 3)
    return str(int(v)) if v == int(v) else ("%.3f" % v).rstrip("0").rstrip(".")


def ellipse_d(cx, cy, rx, ry=None):
    ry = rx if ry is None else ry
    return (f"M{num(cx - rx)} {num(cy)} a{num(rx)} {num(ry)} 0 1 0 {num(2 * rx)} 0 "
            f"a{num(rx)} {num(ry)} 0 1 0 {num(-2 * rx)} 0 Z")


def rect_d(x, y, w, h, r=0):
    if not r:
        return f"M{num(x)} {num(y)} H{num(x + w)} V{num(y + h)} H{num(x)} Z"
    return (f"M{num(x + r)} {num(y)} H{num(x + w - r)} Q{num(x + w)} {num(y)} {num(x + w)} {num(y + r)} "
            f"V{num(y + h - r)} Q{num(x + w)} {num(y + h)} {num(x + w - r)} {num(y + h)} "
            f"H{num(x + r)} Q{num(x)} {num(y + h)} {num(x)} {num(y + h - r)} "
            f"V{num(y + r)} Q{num(x)} {num(y)} {num(x + r)} {num(y)} Z")


_NUM = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?|[A-Za-z]")


def path_map(d, fn):
    """Applies an affine point map fn(x, y) -> (x, y) (translate, resize, mirror) to a path.
    Relative commands move by the mapped vector; arc radii take the map's size, and a mirror
    turns every arc's sweep."""
    toks = _NUM.findall(d)
    ox, oy = fn(0, 0)
    ux, uy = (fn(1, 0)[0] - ox, fn(1, 0)[1] - oy), (fn(0, 1)[0] - ox, fn(0, 1)[1] - oy)
    det = ux[0] * uy[1] - ux[1] * uy[0]
    unit = math.sqrt(abs(det))
    vec = lambda x, y: (fn(x, y)[0] - ox, fn(x, y)[1] - oy)
    out, i, cmd = [], 0, None
    while i < len(toks):
        t = toks[i]
        if t.isalpha():
            cmd = t
            out.append(t)
            i += 1
            continue
        f = fn if cmd.isupper() else vec
        c = cmd.upper()
        if c in "MLTSCQ":
            x, y = f(float(toks[i]), float(toks[i + 1]))
            out += [num(x), num(y)]
            i += 2
        elif c in "HV":
            assert ux[1] == 0 and uy[0] == 0, "H and V need a map without turning"
            out.append(num(f(float(t), 0)[0] if c == "H" else f(0, float(t))[1]))
            i += 1
        elif c == "A":
            rx, ry, rot, la, sw, x, y = (float(v) for v in toks[i:i + 7])
            px, py = f(x, y)
            sw = int(sw) if det > 0 else 1 - int(sw)
            out += [num(rx * unit), num(ry * unit), num(rot), str(int(la)), str(sw), num(px), num(py)]
            i += 7
        else:
            raise ValueError("unsupported path command " + cmd)
    return " ".join(out)


class Pen:
    """Collects the defs of one picture (clip paths with ids unique in that picture)."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.defs = []
        self.n = 0

    def clip(self, d):
        self.n += 1
        cid = f"{self.prefix}c{self.n}"
        self.defs.append(f'<clipPath id="{cid}"><path d="{d}"/></clipPath>')
        return cid

    def shaded(self, d, fill, shade, shade_d):
        """Fill, then a rough shade clipped to the shape, then the outline again on top."""
        cid = self.clip(d)
        return (f'<path d="{d}" fill="{fill}"/>'
                f'<path clip-path="url(#{cid})" d="{shade_d}" fill="{shade}" stroke="none"/>'
                f'<path d="{d}"/>')

    def blur(self, std):
        self.n += 1
        fid = f"{self.prefix}f{self.n}"
        self.defs.append(f'<filter id="{fid}" x="-20%" y="-20%" width="140%" height="140%">'
                         f'<feGaussianBlur stdDeviation="{num(std)}"/></filter>')
        return fid


def limb(x1, y1, x2, y2, width, colour, shade, cap="round", shade_w=None):
    """A limb, handle or rope: wide outline stroke, the colour 8 px narrower, a thin shade
    stroke along the side away from the light."""
    dx, dy = x2 - x1, y2 - y1
    ln = math.hypot(dx, dy)
    nx, ny = -dy / ln, dx / ln          # left normal (y down)
    if nx < 0 or (nx == 0 and ny < 0):  # shade on the right (away from the top-left light)
        nx, ny = -nx, -ny
    off = width / 2 - (shade_w or width / 3) / 2 - 1
    sw = shade_w or round(width / 3)
    d = f"M{num(x1)} {num(y1)} L{num(x2)} {num(y2)}"
    sd = f"M{num(x1 + nx * off)} {num(y1 + ny * off)} L{num(x2 + nx * off)} {num(y2 + ny * off)}"
    c = f' stroke-linecap="{cap}"' if cap != "round" else ""
    return (f'<path d="{d}" stroke-width="{num(width + 8)}"{c}/>'
            f'<path d="{d}" stroke="{colour}" stroke-width="{num(width)}"{c}/>'
            f'<path d="{sd}" stroke="{shade}" stroke-width="{num(sw)}"{c}/>')


def svg_doc(body, defs, box, comment):
    x, y, w, h = box
    return ("<svg xmlns=\"http://www.w3.org/2000/svg\" "
            f"width=\"{num(w)}\" height=\"{num(h)}\" viewBox=\"{num(x)} {num(y)} {num(w)} {num(h)}\">\n"
            f"  <!-- {comment} -->\n"
            + (f"  <defs>\n    {lines(''.join(defs))}\n  </defs>\n" if defs else "")
            + f"  <g fill=\"none\" stroke=\"{C('outline')}\" stroke-width=\"4\" "
              "stroke-linejoin=\"round\" stroke-linecap=\"round\">\n"
            + f"    {lines(body)}\n  </g>\n</svg>\n")


def lines(markup):
    """One element per line, for readable diffs."""
    return markup.replace("><", ">\n    <")


# ---------------------------------------------------------------------------------------------
# PNG reading (RGBA, 8 bit, as rsvg-convert writes it)

def read_png(path):
    """Returns (width, height, rows), rows a list of bytearrays of RGBA pixels."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, w = 8, [], None
    while pos < len(data):
        ln, typ = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + ln]
        if typ == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and ctype == 6, f"{path}: not 8-bit RGBA"
        elif typ == b"IDAT":
            idat.append(chunk)
        pos += 12 + ln
    raw = zlib.decompress(b"".join(idat))
    stride, bpp = w * 4, 4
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
        rows.append(line)
        prev = line
    return w, h, rows


def png_size(path):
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
    subprocess.run(["rsvg-convert", "-z", str(zoom), "-o", png_path, svg_path], check=True)


# ---------------------------------------------------------------------------------------------
# Kit model

class Part:
    """A sprite of the kit. body: markup in the kit's coordinates drawn with pen; variants:
    other pictures of the same part (same canvas) by file stem. No body: a named sprite with no
    picture, for a scene to fill in."""

    def __init__(self, name, body=None, visible=True, opacity=255, variants=None):
        self.name, self.body, self.visible, self.opacity = name, body, visible, opacity
        self.variants = variants or {}
        self.stem = name
        self.box = None


class Bone:
    def __init__(self, name, pivot, children=()):
        self.name, self.pivot, self.children = name, pivot, list(children)


class Kit:
    def __init__(self, name, size, ground, root, timeline_fn, summary):
        self.name, self.size, self.ground, self.root = name, size, ground, root
        self.timeline_fn, self.summary = timeline_fn, summary

    def walk(self):
        """(path, node, parent bone) for every bone and part, in file order."""
        out = []

        def rec(bone, path):
            for ch in bone.children:
                p = f"{path}/{ch.name}" if path else ch.name
                out.append((p, ch, bone))
                if isinstance(ch, Bone):
                    rec(ch, p)
        rec(Bone(self.name, self.ground, [self.root]), "")
        return out

    def path_of(self, name):
        for p, node, _ in self.walk():
            if node.name == name:
                return p
        raise KeyError(name)

    def bone(self, name):
        for _, node, _ in self.walk():
            if node.name == name and isinstance(node, Bone):
                return node
        raise KeyError(name)


# ---------------------------------------------------------------------------------------------
# Shapes shared by the overlays

def blob_d(cx, cy, radii, turn=0.0):
    """A smooth closed blob: points around (cx, cy) at the given radii, joined by quadratic
    curves through their midpoints."""
    n = len(radii)
    pts = [(cx + r * math.cos(turn + 2 * math.pi * i / n), cy + r * math.sin(turn + 2 * math.pi * i / n))
           for i, r in enumerate(radii)]
    mids = [((pts[i][0] + pts[(i + 1) % n][0]) / 2, (pts[i][1] + pts[(i + 1) % n][1]) / 2) for i in range(n)]
    d = f"M{num(mids[-1][0])} {num(mids[-1][1])}"
    for i in range(n):
        d += f" Q{num(pts[i][0])} {num(pts[i][1])} {num(mids[i][0])} {num(mids[i][1])}"
    return d + " Z"


def cloud_d(cx, cy, rx, ry, n, bump=0.62, t0=0.0, t1=2 * math.pi, close=True):
    """Bumps (outward arcs) between n points on an ellipse, clockwise on screen from t0 to t1."""
    pts = [(cx + rx * math.cos(t0 + (t1 - t0) * k / n), cy + ry * math.sin(t0 + (t1 - t0) * k / n))
           for k in range(n + (0 if close else 1))]
    d = f"M{num(pts[0][0])} {num(pts[0][1])}"
    for k in range(1, len(pts) + (1 if close else 0)):
        a, b = pts[k - 1], pts[k % len(pts)]
        r = math.hypot(b[0] - a[0], b[1] - a[1]) * bump
        d += f" A{num(r)} {num(r)} 0 0 1 {num(b[0])} {num(b[1])}"
    return d + (" Z" if close else "")


def drop(x, y, s=1.0):
    """A water drop, tip up, with a glint."""
    d = (f"M{num(x)} {num(y - 11 * s)} C{num(x + 8 * s)} {num(y - 1 * s)} {num(x + 8 * s)} {num(y + 8 * s)} "
         f"{num(x)} {num(y + 8 * s)} C{num(x - 8 * s)} {num(y + 8 * s)} {num(x - 8 * s)} {num(y - 1 * s)} "
         f"{num(x)} {num(y - 11 * s)} Z")
    return (f'<path d="{d}" fill="{C("sky")}"/>'
            f'<circle cx="{num(x - 2.5 * s)}" cy="{num(y + 1.5 * s)}" r="{num(2.2 * s)}" fill="{C("white")}" stroke="none"/>')


def bubble(x, y, r):
    return (f'<circle cx="{num(x)}" cy="{num(y)}" r="{num(r)}" fill="{C("skyLight")}"/>'
            f'<circle cx="{num(x - r * 0.35)}" cy="{num(y - r * 0.35)}" r="{num(max(2, r * 0.25))}" '
            f'fill="{C("white")}" stroke="none"/>')


def foam(pen, cx, cy, rx, ry, n, bubbles=()):
    """White soap foam with a cool shade at the bottom right and a few bubbles."""
    d = cloud_d(cx, cy, rx, ry, n, 0.6, t0=0.3)
    shade = f"M{num(cx - rx * 2)} {num(cy + ry * 0.35)} H{num(cx + rx * 2)} V{num(cy + ry * 3)} H{num(cx - rx * 2)} Z"
    return pen.shaded(d, C("white"), C("whiteShade"), shade) + "".join(bubble(*b) for b in bubbles)


def mud(pen, cx, cy, r):
    """A round splat of mud with darker lumps and two little drops beside it."""
    d = blob_d(cx, cy, [r * (1 + 0.13 * math.sin(3 * i * 2 * math.pi / 14 + 0.7)) for i in range(14)])
    return (f'<path d="{d}" fill="{C("wood")}"/>'
            f'<circle cx="{num(cx + r * 0.3)}" cy="{num(cy + r * 0.25)}" r="{num(r * 0.3)}" fill="{C("woodShade")}" stroke="none"/>'
            f'<circle cx="{num(cx - r * 0.35)}" cy="{num(cy - r * 0.3)}" r="{num(r * 0.2)}" fill="{C("woodShade")}" stroke="none"/>'
            f'<circle cx="{num(cx + r * 1.25)}" cy="{num(cy - r * 0.8)}" r="{num(r * 0.2 + 1.5)}" fill="{C("wood")}"/>'
            f'<circle cx="{num(cx - r * 1.2)}" cy="{num(cy + r * 0.9)}" r="{num(r * 0.15 + 1.5)}" fill="{C("wood")}"/>')


def smudge(cx, cy, r, turn=0.0):
    """Dirt rubbed on skin: a soft-edged brown patch with specks, no outline."""
    d = blob_d(cx, cy, [r, r * 0.8, r * 1.1, r * 0.75, r * 0.95, r * 0.85], turn)
    return (f'<path d="{d}" fill="{C("woodShade")}" fill-opacity="0.45" stroke="none"/>'
            f'<circle cx="{num(cx - r * 0.35)}" cy="{num(cy - r * 0.1)}" r="3" fill="{C("woodShade")}" stroke="none"/>'
            f'<circle cx="{num(cx + r * 0.4)}" cy="{num(cy + r * 0.3)}" r="3" fill="{C("woodShade")}" stroke="none"/>')


def pimple(x, y):
    return (f'<circle cx="{num(x)}" cy="{num(y)}" r="7" fill="{C("red")}" stroke="{C("redShade")}"/>'
            f'<circle cx="{num(x - 2)}" cy="{num(y - 2.5)}" r="2" fill="{C("white")}" stroke="none"/>')


def star_d(cx, cy, ro, ri, turn=-math.pi / 2):
    pts = []
    for i in range(10):
        r = ro if i % 2 == 0 else ri
        a = turn + math.pi * i / 5
        pts.append(f"{num(cx + r * math.cos(a))} {num(cy + r * math.sin(a))}")
    return "M" + " L".join(pts) + " Z"


def round_glasses(eyes, r, frame):
    """Kid's glasses: two round rims (thick outline, colour inside), a glint on each lens, a
    bridge and short temples."""
    (x1, y), (x2, _) = eyes
    glint = "".join(f'<path d="M{num(x - r * 0.55)} {num(y - r * 0.2)} Q{num(x - r * 0.5)} {num(y - r * 0.55)} '
                    f'{num(x - r * 0.15)} {num(y - r * 0.6)}" stroke="{C("white")}" stroke-width="4"/>' for x in (x1, x2))
    bridge = f"M{num(x1 + r)} {num(y - 2)} Q{num((x1 + x2) / 2)} {num(y - 9)} {num(x2 - r)} {num(y - 2)}"
    temples = f"M{num(x1 - r)} {num(y - 3)} L{num(x1 - r - 12)} {num(y - 7)} M{num(x2 + r)} {num(y - 3)} L{num(x2 + r + 12)} {num(y - 7)}"
    rims = "".join(f'<circle cx="{num(x)}" cy="{num(y)}" r="{num(r)}" stroke-width="11"/>'
                   f'<circle cx="{num(x)}" cy="{num(y)}" r="{num(r)}" stroke="{frame}" stroke-width="5"/>'
                   for x in (x1, x2))
    bars = (f'<path d="{bridge} {temples}" stroke-width="11"/>'
            f'<path d="{bridge} {temples}" stroke="{frame}" stroke-width="5"/>')
    return glint + bars + rims


# ---------------------------------------------------------------------------------------------
# Faces shared by the cast

def eyes_open(eyes, rx, ry, pr, glint):
    out = ""
    for x, y in eyes:
        out += (f'<ellipse cx="{num(x)}" cy="{num(y)}" rx="{num(rx)}" ry="{num(ry)}" fill="{C("white")}"/>'
                f'<ellipse cx="{num(x + pr * 0.2)}" cy="{num(y + pr * 0.3)}" rx="{num(pr)}" ry="{num(pr * 1.2)}" '
                f'fill="{C("pupil")}" stroke="none"/>'
                f'<circle cx="{num(x - pr * 0.2)}" cy="{num(y - pr * 0.3)}" r="{num(glint)}" fill="{C("white")}" stroke="none"/>')
    return out


def eyes_half(pen, eyes, rx, ry, pr, glint, skin):
    """Lids half down: the eye, then the skin-coloured lid clipped to it, then the lid's edge."""
    out = ""
    for x, y in eyes:
        e = ellipse_d(x, y, rx, ry)
        cid = pen.clip(e)
        out += (f'<path d="{e}" fill="{C("white")}"/>'
                f'<ellipse cx="{num(x + pr * 0.2)}" cy="{num(y + pr * 0.5)}" rx="{num(pr)}" ry="{num(pr * 1.2)}" '
                f'fill="{C("pupil")}" stroke="none"/>'
                f'<path clip-path="url(#{cid})" d="M{num(x - rx - 4)} {num(y - ry - 4)} H{num(x + rx + 4)} '
                f'V{num(y + 1)} Q{num(x)} {num(y + 5)} {num(x - rx - 4)} {num(y + 1)} Z" fill="{skin}" stroke="none"/>'
                f'<path d="{e}"/>'
                f'<path d="M{num(x - rx)} {num(y + 1)} Q{num(x)} {num(y + 5)} {num(x + rx)} {num(y + 1)}"/>')
    return out


def eyes_closed(eyes, rx):
    return "".join(f'<path d="M{num(x - rx + 1)} {num(y)} Q{num(x)} {num(y + rx * 0.75)} {num(x + rx - 1)} {num(y)}" '
                   f'stroke-width="5"/>' for x, y in eyes)


def eyes_part(eyes, rx, ry, pr, glint, skin):
    """The eyes, with half-closed and closed variants on the same canvas (Blink swaps them)."""
    return Part("eyes", lambda pen: eyes_open(eyes, rx, ry, pr, glint),
                variants={"eyesHalf": lambda pen: eyes_half(pen, eyes, rx, ry, pr, glint, skin),
                          "eyesClosed": lambda pen: eyes_closed(eyes, rx)})


# ---------------------------------------------------------------------------------------------
# The girls: 220 x 520, soles at y 512. Same body as the reference drawings; the kits differ in
# skin, hair, clothes and the scene-specific overlays their scenes address.

KID_HEAD = (110, 104, 74, 70)
KID_EYES = [(80, 116), (140, 116)]
KID_SHOE = {"R": "M70 512 H104 Q112 512 112 504 Q112 478 88 478 Q62 478 62 504 Q62 512 70 512 Z",
            "L": "M116 512 H150 Q158 512 158 504 Q158 478 132 478 Q108 478 108 504 Q108 512 116 512 Z"}
KID_SLEEVE = {"R": "M47 198 Q47 182 64 182 Q81 182 81 198 L83 232 Q64 240 45 232 Z",
              "L": "M139 198 Q139 182 156 182 Q173 182 173 198 L175 232 Q156 240 137 232 Z"}
KID_TOP = ("M96 182 Q110 202 124 182 L146 185 Q160 187 162 204 L168 314 Q168 322 160 322 H60 "
           "Q52 322 52 314 L58 204 Q60 187 74 185 Z")
KID_SKIRT = "M62 296 H158 L178 384 Q180 394 170 394 H50 Q40 394 42 384 Z"
KID_LEG_X = {"R": 91, "L": 129}
KID_HIP, KID_KNEE, KID_ANKLE = 372, 440, 486
KID_SHOULDER = {"R": (64, 198), "L": (156, 198)}
KID_HAND = {"R": (64 - 114 * math.sin(math.radians(8)), 198 + 114 * math.cos(math.radians(8))),
            "L": (156 + 114 * math.sin(math.radians(8)), 198 + 114 * math.cos(math.radians(8)))}


def shadow_part(cx, cy, rx):
    return Part("shadow", lambda pen: f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="9" fill="{C("outline")}" '
                                      f'fill-opacity="0.22" stroke="none"/>')


def leg_parts(side, x, hip, knee, ankle, width, skin, shade):
    """Thigh (butt end at the knee, drawn over the shin) and shin (round ends, turns under it)."""
    thigh = Part(f"{'Right' if side == 'R' else 'Left'}Leg1",
                 lambda pen: limb(x, hip - 14, x, knee, width, skin, shade, cap="butt", shade_w=9))
    shin = Part(f"{'Right' if side == 'R' else 'Left'}Leg2",
                lambda pen: limb(x, knee, x, ankle, width, skin, shade, shade_w=9))
    return thigh, shin


def shoe_part(name, d, sole, colour, shade, glint):
    def body(pen):
        return (pen.shaded(d, colour, shade, f"M0 {num(sole - 12)} H260 V{num(sole + 4)} H0 Z")
                + f'<circle cx="{num(glint[0])}" cy="{num(glint[1])}" r="4" fill="{C("white")}" stroke="none"/>')
    return Part(name, body)


def kid_arm(side, skin, shade, sleeve, sleeve_shade):
    px, py = KID_SHOULDER[side]
    rot = 8 if side == "R" else -8

    def body(pen):
        s = pen.shaded(KID_SLEEVE[side], sleeve, sleeve_shade, rect_d(px + 6, 176, 22, 66))
        return (f'<g transform="rotate({rot} {px} {py})">'
                + limb(px, py, px, 306, 24, skin, shade, shade_w=8)
                + f'<circle cx="{px}" cy="312" r="15" fill="{skin}"/>' + s + "</g>")
    return Part(f"{'Right' if side == 'R' else 'Left'}Sholder", body)


def kid_head(skin, shade, cheeks, ears):
    cx, cy, rx, ry = KID_HEAD
    head = ellipse_d(cx, cy, rx, ry)

    def body(pen):
        out = "".join(f'<circle cx="{x}" cy="116" r="13" fill="{skin}"/>' for x in ((38, 182) if ears else ()))
        crescent = f"M20 20 H200 V190 H20 Z {ellipse_d(cx - 10, cy - 6, rx, ry)}"
        cid = pen.clip(head)
        out += (f'<path d="{head}" fill="{skin}"/>'
                f'<path clip-path="url(#{cid})" fill-rule="evenodd" fill="{shade}" stroke="none" d="{crescent}"/>'
                f'<path d="{head}"/>'
                f'<path d="M105 132 Q110 136 115 132" stroke="{shade}"/>')
        out += "".join(f'<ellipse cx="{x}" cy="{y}" rx="12" ry="7" fill="{C("pink")}" fill-opacity="0.8" stroke="none"/>'
                       for x, y in cheeks)
        return out
    return Part("head", body)


def kid_mouth():
    return Part("mouth", lambda pen: f'<path d="M98 145 Q110 148 122 145 Q120 160 110 160 Q100 160 98 145 Z" '
                                     f'fill="{C("mouth")}"/>')


def kid_brows(colour):
    return [Part("eyeBro", lambda pen: f'<path d="M68 90 Q80 83 92 89" stroke="{colour}" stroke-width="5"/>'),
            Part("eyeBro_1", lambda pen: f'<path d="M128 89 Q140 83 152 90" stroke="{colour}" stroke-width="5"/>')]


def kid_bag(colour, shade):
    def body(pen):
        strap = limb(72, 190, 126, 298, 8, shade, shade, shade_w=4)
        bag = rect_d(108, 292, 56, 46, 12)
        flap = "M108 306 Q108 292 122 292 H150 Q164 292 164 306 V316 Q136 330 108 316 Z"
        return (strap + pen.shaded(bag, colour, shade, rect_d(150, 280, 30, 70))
                + f'<path d="{flap}" fill="{shade}"/>'
                + f'<circle cx="136" cy="320" r="6" fill="{C("white")}"/>')
    return Part("Bag", body, visible=False)


def kid_cap(colour, shade, top):
    """A sun cap seen from the front: crown over the hair, brim in front, a button on top."""
    def body(pen):
        crown = f"M30 {top + 62} C30 {top - 6} 190 {top - 6} 190 {top + 62} Z"
        brim = (f"M22 {top + 60} Q110 {top + 44} 198 {top + 60} Q204 {top + 74} 188 {top + 78} "
                f"Q110 {top + 64} 32 {top + 78} Q16 {top + 74} 22 {top + 60} Z")
        return (pen.shaded(crown, colour, shade, rect_d(150, top - 20, 60, 100))
                + f'<path d="M110 {top + 8} V{top + 56}"/>'
                + f'<path d="M52 {top + 44} Q60 {top + 26} 78 {top + 18}" stroke="{C("white")}" stroke-width="5"/>'
                + f'<path d="{brim}" fill="{shade}"/>'
                + f'<circle cx="110" cy="{top + 6}" r="7" fill="{colour}"/>')
    return Part("cap", body, visible=False)


def stick_bone(names):
    """Where a held prop goes (the right hand). The props are sprites without pictures: the
    scene that uses them gives them pictures and shows them."""
    x, y = KID_HAND["R"]
    return Bone("StickBone", (round(x), round(y)), [Part(n, None, visible=False) for n in names])


def kid_legs(side, skin, shade, shoe, shoe_shade, feet_name, shoe_bone_name):
    x = KID_LEG_X[side]
    thigh, shin = leg_parts(side, x, KID_HIP, KID_KNEE, KID_ANKLE, 26, skin, shade)
    s = "Right" if side == "R" else "Left"
    glint = (78, 490) if side == "R" else (122, 490)
    shoe_p = shoe_part(f"{s}Shoe", KID_SHOE[side], 512, shoe, shoe_shade, glint)
    return Bone(f"{s}Leg1Bone", (x, KID_HIP), [
        Bone(f"{s}Leg2Bone", (x, KID_KNEE), [
            shin,
            Bone(feet_name, (x, KID_ANKLE), [Bone(shoe_bone_name, (x, KID_ANKLE), [shoe_p])]),
        ]),
        thigh,
    ])


def kid1():
    skin, shade = C("kid1Skin"), C("kid1SkinShade")
    hair, sheen = C("kid1Hair"), C("kid1HairSheen")

    def shirt(pen):
        return (pen.shaded(KID_TOP, C("red"), C("redShade"), rect_d(148, 180, 30, 150))
                + f'<path d="{star_d(110, 252, 19, 9)}" fill="{C("sun")}"/>')

    def skirt(pen):
        return pen.shaded(KID_SKIRT, C("teal"), C("tealShade"), "M150 296 L190 296 L190 392 L160 392 Z")

    def hair_back(pen):  # the two pigtails, behind the head
        return (f'<path d="M42 64 C20 58 6 74 5 98 C4 120 6 140 10 156 Q15 144 21 164 Q25 150 33 158 '
                f'Q30 120 46 88 Z" fill="{hair}"/>'
                f'<path d="M178 64 C200 58 214 74 215 98 C216 120 214 140 210 156 Q205 144 199 164 '
                f'Q195 150 187 158 Q190 120 174 88 Z" fill="{hair}"/>'
                f'<path d="M18 86 Q12 104 14 128" stroke="{sheen}" stroke-width="5"/>')

    def hair_front(pen):
        return (f'<path d="M30 118 C22 50 66 22 110 22 C154 22 198 50 190 118 C184 84 166 62 140 56 '
                f'C118 74 76 76 40 98 Z" fill="{hair}"/>'
                f'<path d="M56 58 Q70 40 96 34" stroke="{sheen}" stroke-width="6"/>'
                f'<circle cx="40" cy="74" r="10" fill="{C("pink")}"/>'
                f'<circle cx="180" cy="74" r="10" fill="{C("pink")}"/>')

    def rough_hair(pen):  # tangles: loops and frizzy tufts standing out of the hair
        strands = ["M44 52 q-16 -20 2 -28 q16 -4 8 16 q-6 10 -16 -2",
                   "M84 28 q-4 -22 14 -20 q14 4 0 16 q-10 6 -8 -12",
                   "M132 26 q6 -20 22 -10 q10 10 -6 16 q-12 2 -4 -16",
                   "M172 50 q20 -14 26 4 q2 16 -14 8 q-10 -8 6 -16",
                   "M20 96 l-14 -6 l10 -6 l-12 -10 l14 -2",
                   "M200 96 l14 -6 l-10 -6 l12 -10 l-14 -2",
                   "M66 62 q10 -14 22 -4 q8 8 -4 10", "M122 60 q12 -10 20 2 q4 10 -8 8"]
        d = " ".join(strands)
        return f'<path d="{d}" stroke-width="13"/><path d="{d}" stroke="{hair}" stroke-width="5"/>'

    def dust_1(pen):  # a dry leaf and two dust specks on the left of the hair
        leaf = "M48 46 Q60 22 84 30 Q78 54 48 46 Z"
        return (pen.shaded(leaf, C("orange"), C("orangeShade"), "M48 46 L84 30 L90 60 Z")
                + '<path d="M52 44 Q66 38 80 32"/>'
                + f'<circle cx="92" cy="50" r="5" fill="{C("greyLight")}"/>'
                + f'<circle cx="68" cy="62" r="4" fill="{C("greyLight")}"/>')

    def dust_2(pen):  # a dust clump with a twig on the right
        clump = blob_d(150, 46, [13, 10, 14, 9, 12, 10, 13], 0.3)
        twig = "M128 30 L176 22 M160 25 L168 14"
        return (f'<path d="{twig}" stroke-width="13"/><path d="{twig}" stroke="{C("wood")}" stroke-width="5"/>'
                + pen.shaded(clump, C("greyLight"), C("grey"), "M150 46 H180 V70 H150 Z")
                + f'<circle cx="172" cy="60" r="4" fill="{C("greyLight")}"/>')

    def hair_soap(pen):
        return foam(pen, 110, 52, 84, 38, 13, [(30, 92, 9), (196, 90, 8), (70, 18, 7), (150, 14, 9), (18, 64, 6)])

    def skin_mark(x, y, r):
        return lambda pen: mud(pen, x, y, r)

    def drops(pen):
        return "".join(drop(x, y, s) for x, y, s in
                       [(62, 50, 1), (100, 34, 0.9), (146, 40, 1.05), (180, 76, 0.9), (28, 112, 0.85),
                        (194, 118, 0.95), (120, 58, 0.8)])

    root = Bone("CentrBone", (110, 512), [
        shadow_part(110, 512, 62),
        Bone("LegsBone", (110, KID_HIP), [
            kid_legs("R", skin, shade, C("purple"), C("purpleShade"), "RightFeetBone", "RightShoe"),
            kid_legs("L", skin, shade, C("purple"), C("purpleShade"), "LeftFeetBone", "LeftShoeBone"),
        ]),
        Bone("BodyBone", (110, 320), [
            Part("neck", lambda pen: f'<path d="{rect_d(97, 146, 26, 50)}" fill="{shade}"/>'),
            Bone("ShirtBone", (110, 250), [Part("shirt", shirt)]),
            Part("skirt", skirt),
            Bone("StripBone", (72, 190), [Bone("BagBone", (136, 300), [kid_bag(C("sun"), C("sunShade"))])]),
            stick_bone(["FishStick", "FishStick1", "Fish1"]),
            Bone("RightSholderBone", KID_SHOULDER["R"], [kid_arm("R", skin, shade, C("red"), C("redShade"))]),
            Bone("LeftSholderBone", KID_SHOULDER["L"], [kid_arm("L", skin, shade, C("red"), C("redShade"))]),
        ]),
        Bone("FaceBone", (110, 170), [
            Bone("HairsBackBone", (110, 104), [Part("hairBack", hair_back)]),
            kid_head(skin, shade, [(60, 140), (160, 140)], ears=True),
            Part("skin_0", skin_mark(158, 144, 13), opacity=0),
            Part("skin_1", skin_mark(112, 126, 10), opacity=0),
            Part("skin", skin_mark(62, 150, 12), opacity=0),
            eyes_part(KID_EYES, 15, 18, 10, 4, skin),
            kid_mouth(),
            Bone("HairsBone", (110, 60), [
                Part("hair", hair_front),
                Part("RoughHair", rough_hair, opacity=0),
                Part("dust_1", dust_1, visible=False),
                Part("dust_2", dust_2, visible=False),
                Part("HairSoap", hair_soap, opacity=0),
                kid_cap(C("sun"), C("sunShade"), 14),
            ]),
            Part("drops", drops, opacity=0),
            Bone("EyeBrosBone", (110, 86), kid_brows(hair) + [
                Part("glasses", lambda pen: round_glasses(KID_EYES, 23, C("purple")),
                     visible=False)]),
        ]),
    ])
    return Kit("Kid1", (220, 520), (110, 512), root, kid_timeline,
               "girl 1: black pigtails, warm light-brown skin, red top with a star, teal skirt")


def kid2():
    skin, shade = C("kid2Skin"), C("kid2SkinShade")
    hair, hshade = C("kid2Hair"), C("kid2HairShade")

    def dress(pen):
        collar = ("M110 193 Q100 208 86 202 Q78 194 84 184 Q98 190 110 193 Z "
                  "M110 193 Q120 208 134 202 Q142 194 136 184 Q122 190 110 193 Z")
        return (pen.shaded(KID_TOP, C("blue"), C("blueShade"), rect_d(148, 180, 30, 150))
                + pen.shaded(KID_SKIRT, C("pink"), C("pinkShade"), "M150 296 L190 296 L190 392 L160 392 Z")
                + f'<path d="M46 368 H174" stroke="{C("white")}" stroke-width="6"/>'
                + f'<path d="{collar}" fill="{C("white")}"/>')

    def hair_back(pen):  # volume of curls behind the head; its inner edge hides behind the face
        outer = cloud_d(110, 104, 100, 98, 16, 0.62, t0=math.radians(112), t1=math.radians(428), close=False)
        d = outer + " L162 150 Q110 112 58 150 Z"
        return f'<path d="{d}" fill="{hshade}"/>'

    def hair_front(pen):
        d = ("M46 198 A14 14 0 0 1 26 182 A17 17 0 0 1 18 152 A18 18 0 0 1 20 120 A18 18 0 0 1 22 88 "
             "A19 19 0 0 1 36 58 A19 19 0 0 1 61 34 A20 20 0 0 1 93 20 A19 19 0 0 1 127 20 "
             "A20 20 0 0 1 159 34 A19 19 0 0 1 184 58 A19 19 0 0 1 198 88 A18 18 0 0 1 200 120 "
             "A18 18 0 0 1 202 152 A17 17 0 0 1 194 182 A14 14 0 0 1 174 198 A10 10 0 0 1 160 186 "
             "A19 19 0 0 1 170 152 A18 18 0 0 1 176 120 A17 17 0 0 1 172 90 A14 14 0 0 1 152 72 "
             "A13 13 0 0 1 128 64 A13 13 0 0 1 104 64 A13 13 0 0 1 82 70 A13 13 0 0 1 62 80 "
             "A11 11 0 0 1 48 96 A16 16 0 0 1 44 124 A17 17 0 0 1 50 154 A18 18 0 0 1 60 186 "
             "A10 10 0 0 1 46 198 Z")
        marks = "".join(f'<path d="{m}"/>' for m in
                        ["M34 170 q4 -12 14 -8", "M32 110 q4 -12 14 -8", "M52 52 q6 -10 16 -4",
                         "M100 36 q8 -8 18 0", "M152 48 q10 -4 16 6", "M176 106 q10 -2 12 10",
                         "M174 166 q10 -2 12 10"])
        return (f'<path d="{d}" fill="{hair}"/><g stroke="{hshade}">{marks}</g>'
                f'<path d="M70 40 Q84 30 100 28" stroke="{C("orange")}" stroke-width="5"/>')

    def lines(side):  # marker whiskers drawn on a cheek
        def body(pen):
            ds = ["M62 140 Q76 141 92 146", "M60 152 L92 152", "M64 164 Q78 161 92 157"]
            if side > 0:
                ds = [path_map(d, lambda x, y: (220 - x, y)) for d in ds]
            return "".join(f'<path d="{d}" stroke="{C("purple")}" stroke-width="5"/>' for d in ds)
        return body

    def face_drops(pen):
        return "".join(drop(x, y, s) for x, y, s in
                       [(84, 82, 0.8), (138, 80, 0.85), (58, 132, 0.8), (164, 136, 0.85), (110, 168, 0.7),
                        (96, 140, 0.65)])

    def face_foam(pen):
        return (foam(pen, 74, 150, 18, 13, 7) + foam(pen, 146, 150, 18, 13, 7) + foam(pen, 110, 78, 28, 9, 9)
                + bubble(88, 168, 6) + bubble(134, 170, 5) + bubble(148, 66, 6) + bubble(70, 70, 5))

    pimples = {"pimple": (112, 80), "pimple_0": (156, 128), "pimple_1": (66, 126), "pimple_2": (128, 166)}
    root = Bone("CentrBone", (110, 512), [
        shadow_part(110, 512, 62),
        Bone("LegsBone", (110, KID_HIP), [
            kid_legs("R", skin, shade, C("red"), C("redShade"), "RightFeetBone", "RightShoeBone"),
            kid_legs("L", skin, shade, C("red"), C("redShade"), "LeftFeetbone", "LeftShoeBone"),
        ]),
        Bone("BodyBone", (110, 320), [
            Part("neck", lambda pen: f'<path d="{rect_d(97, 146, 26, 50)}" fill="{shade}"/>'),
            Bone("DressBone", (110, 290), [Part("Dress", dress)]),
            Bone("StripBone", (72, 190), [Bone("BagBone", (136, 300), [kid_bag(C("orange"), C("orangeShade"))])]),
            stick_bone(["FishStick2", "FishStick21", "Fish2"]),
            Bone("RightSholderBone", KID_SHOULDER["R"], [kid_arm("R", skin, shade, C("blue"), C("blueShade"))]),
            Bone("LeftSholderBone", KID_SHOULDER["L"], [kid_arm("L", skin, shade, C("blue"), C("blueShade"))]),
        ]),
        Bone("FaceBone", (110, 170), [
            Bone("HairsBackBone", (110, 104), [Part("hairBack", hair_back)]),
            kid_head(skin, shade, [(68, 142), (152, 142)], ears=False),
            eyes_part(KID_EYES, 15, 18, 10, 4, skin),
            kid_mouth(),
            Part("dust", lambda pen: smudge(110, 106, 9, 0.5), opacity=0),
            Part("dust_20", lambda pen: smudge(94, 168, 8, 1.1), opacity=0),
            Part("dust_21", lambda pen: smudge(150, 158, 8, 2.0), opacity=0),
            Part("Lines1", lines(-1), opacity=0),
            Part("Lines2", lines(1), opacity=0),
        ] + [Part(n, (lambda p: lambda pen: pimple(*p))(xy), opacity=0) for n, xy in pimples.items()] + [
            Part("FaceDrops", face_drops, opacity=0),
            Bone("BubblesBone", (110, 120), [Part("bubble_0", face_foam, opacity=0)]),
            Bone("HairsBone", (110, 60), [
                Part("hair", hair_front),
                kid_cap(C("teal"), C("tealShade"), 4),
            ]),
            Part("glasses", lambda pen: round_glasses(KID_EYES, 23, C("pink")), visible=False),
            Bone("EyeBrosBone", (110, 86), kid_brows(hshade)),
        ]),
    ])
    return Kit("Kid2", (220, 520), (110, 512), root, kid_timeline,
               "girl 2: curly auburn hair, light skin, blue top and pink skirt with a white collar")


# ---------------------------------------------------------------------------------------------
# The teacher: 260 x 700, soles at y 694.

def teacher():
    skin, shade = C("teacherSkin"), C("teacherSkinShade")
    hair, hshade, sheen = C("teacherHair"), C("teacherHairShade"), C("teacherHairSheen")
    eyes = [(106, 126), (154, 126)]
    cardi = ("M110 202 Q130 214 150 202 L176 206 Q196 210 198 232 L204 420 Q204 432 192 432 H68 "
             "Q56 432 56 420 L62 232 Q64 210 84 206 Z")
    skirt_d = "M84 410 H176 L196 552 Q198 562 188 562 H72 Q62 562 64 552 Z"
    shoes = {"R": "M96 694 H126 Q134 694 134 686 Q134 664 110 664 Q86 664 86 686 Q86 694 96 694 Z",
             "L": "M134 694 H164 Q174 694 174 686 Q174 664 150 664 Q126 664 126 686 Q126 694 134 694 Z"}
    head = ellipse_d(130, 122, 62, 66)

    def legs(side):
        x = 112 if side == "R" else 148
        s = "Right" if side == "R" else "Left"
        thigh = Part(f"{s}Leg1", lambda pen: limb(x, 536, x, 612, 24, skin, shade, cap="butt", shade_w=8))
        shin = Part(f"{s}Leg2", lambda pen: limb(x, 612, x, 668, 24, skin, shade, shade_w=8))
        glint = (100, 676) if side == "R" else (140, 676)
        return Bone(f"{s}Leg1Bone", (x, 550), [
            Bone(f"{s}Leg2Bone", (x, 612), [
                shin,
                Bone(f"{s}FeetBone", (x, 668), [Bone(f"{s}ShoeBone", (x, 668), [
                    shoe_part(f"{s}Shoe", shoes[side], 694, C("red"), C("redShade"), glint)])]),
            ]),
            thigh,
        ])

    def arm(side):
        px, rot = (76, 6) if side == "R" else (184, -6)

        def body(pen):
            return (f'<g transform="rotate({rot} {px} 228)">'
                    f'<circle cx="{px}" cy="414" r="16" fill="{skin}"/>'
                    + limb(px, 228, px, 388, 30, C("grass"), C("grassShade"), shade_w=10)
                    + f'<path d="{rect_d(px - 17, 382, 34, 20, 8)}" fill="{C("grassShade")}"/></g>')
        return Part(f"{'Right' if side == 'R' else 'Left'}Sholder", body)

    def skirt(pen):
        return pen.shaded(skirt_d, C("purple"), C("purpleShade"), "M168 400 H210 V570 H184 Z")

    def cardigan(pen):
        cid = pen.clip(cardi)
        return (f'<path d="{cardi}" fill="{C("grass")}"/>'
                f'<g clip-path="url(#{cid})" fill="{C("grassShade")}" stroke="none">'
                f'<path d="{rect_d(180, 190, 30, 250)}"/><path d="{rect_d(50, 412, 160, 24)}"/></g>'
                f'<path d="{cardi}"/>'
                f'<path d="M110 203 L130 286 L150 203 Q130 214 110 203 Z" fill="{C("white")}"/>'
                '<path d="M130 286 V430"/>'
                + "".join(f'<circle cx="130" cy="{y}" r="7" fill="{C("sun")}"/>' for y in (318, 358, 398)))

    def face(pen):
        cid = pen.clip(head)
        return ("".join(f'<circle cx="{x}" cy="130" r="12" fill="{skin}"/>' for x in (68, 192))
                + f'<path d="{head}" fill="{skin}"/>'
                f'<path clip-path="url(#{cid})" fill-rule="evenodd" fill="{shade}" stroke="none" '
                f'd="M50 40 H210 V200 H50 Z {ellipse_d(122, 116, 62, 66)}"/>'
                f'<path d="{head}"/>'
                f'<path d="M125 146 Q130 151 135 146" stroke="{shade}"/>'
                + "".join(f'<ellipse cx="{x}" cy="156" rx="11" ry="7" fill="{C("pink")}" fill-opacity="0.8" '
                          'stroke="none"/>' for x in (90, 170)))

    def glasses(pen):
        return ('<circle cx="106" cy="126" r="21"/><circle cx="154" cy="126" r="21"/>'
                f'<path d="M112 112 Q119 115 121 122 M160 112 Q167 115 169 122" stroke="{C("white")}" stroke-width="4"/>'
                '<path d="M127 124 Q130 119 133 124"/><path d="M85 122 L70 118 M175 122 L190 118"/>')

    def bun(pen):
        d = ellipse_d(130, 38, 30)
        return (pen.shaded(d, hair, hshade, "M150 10 Q170 40 150 70 H170 V10 Z")
                + f'<path d="M116 30 Q130 22 144 32" stroke="{hshade}" stroke-width="5"/>')

    def hair_front(pen):
        return (f'<path d="M62 134 C54 74 88 48 130 48 C172 48 206 74 198 134 C190 106 174 88 148 82 '
                f'C128 94 100 96 76 100 C70 110 66 120 62 134 Z" fill="{hair}"/>'
                f'<path d="M84 80 Q96 66 112 60" stroke="{sheen}" stroke-width="6"/>'
                f'<path d="{rect_d(112, 43, 36, 13, 6.5)}" fill="{C("pink")}"/>')

    root = Bone("CentrBone", (130, 694), [
        shadow_part(130, 694, 70),
        Bone("LegsBone", (130, 550), [legs("R"), legs("L")]),
        Bone("BodyBone", (130, 430), [
            Part("neck", lambda pen: f'<path d="{rect_d(116, 166, 28, 50)}" fill="{shade}"/>'),
            Part("skirt", skirt),
            Part("cardigan", cardigan),
            Bone("RightSholderBone", (76, 228), [arm("R")]),
            Bone("LeftSholderBone", (184, 228), [arm("L")]),
        ]),
        Bone("FaceBone", (130, 186), [
            Bone("HairsBackBone", (130, 40), [Part("bun", bun)]),
            Part("head", face),
            eyes_part(eyes, 11, 13, 7, 3, skin),
            Part("glasses", glasses),
            Part("mouth", lambda pen: f'<path d="M116 160 Q130 163 144 160 Q142 174 130 174 Q118 174 116 160 Z" '
                                      f'fill="{C("mouth")}"/>'),
            Bone("HairsBone", (130, 70), [Part("hair", hair_front)]),
            Bone("EyeBrosBone", (130, 96), [
                Part("eyeBro", lambda pen: f'<path d="M94 96 Q106 90 118 95" stroke="{hshade}" stroke-width="5"/>'),
                Part("eyeBro_1", lambda pen: f'<path d="M142 95 Q154 90 166 96" stroke="{hshade}" stroke-width="5"/>'),
            ]),
        ]),
    ])
    return Kit("Teacher", (260, 700), (130, 694), root, teacher_timeline,
               "the teacher: brown hair in a bun, round glasses, green cardigan, purple skirt")


# ---------------------------------------------------------------------------------------------
# Timelines (60 fps). Ranges: Breathing 0-240 (two 2 s breaths, one blink in the second),
# Blink 260-284, Wave 300-440. Every track is at rest at both ends of every range, so the ranges
# play independently and Breathing loops without a jump.

BREATHING, BLINK, WAVE = (0, 240), (260, 284), (300, 440)


class Tracks:
    def __init__(self):
        self.keys = {}

    def add(self, node, prop, frame, value, ease=None):
        k = {"frame": frame, "value": value}
        if ease:
            k["ease"] = ease
        self.keys.setdefault((node, prop), []).append(k)

    def json(self):
        out = []
        for (node, prop), keys in self.keys.items():
            keys = sorted(keys, key=lambda k: k["frame"])
            assert len({k["frame"] for k in keys}) == len(keys), (node, prop)
            out.append({"node": node, "property": prop, "keys": keys})
        return out


def bone_rest(kit, name):
    """A bone's position in its parent's space (engine units, y up)."""
    for _, node, parent in kit.walk():
        if node.name == name and isinstance(node, Bone):
            return [node.pivot[0] - parent.pivot[0], parent.pivot[1] - node.pivot[1]]
    raise KeyError(name)


def character_timeline(kit, aliases, wave):
    t = Tracks()
    body, face = kit.path_of("BodyBone"), kit.path_of("FaceBone")
    arm_r, arm_l = kit.path_of("RightSholderBone"), kit.path_of("LeftSholderBone")
    eyes = kit.path_of("eyes")
    pic = lambda stem: f"cast/{kit.name}/{stem}.png"
    fx, fy = bone_rest(kit, "FaceBone")
    # The neck grows with the chest; the head rides up by the same amount so the chin stays on it.
    sy = 1.025
    lift = round((kit.bone("BodyBone").pivot[1] - kit.bone("FaceBone").pivot[1]) * (sy - 1), 3)
    sine = "sineInOut"

    b0, b1 = BREATHING
    for i, f in enumerate(range(b0, b1 + 1, 60)):
        peak = i % 2 == 1
        last = f == b1
        t.add(body, "scale", f, [1.015, sy] if peak else [1, 1], None if last else sine)
        t.add(face, "position", f, [fx, round(fy + lift, 3)] if peak else [fx, fy], None if last else sine)
        t.add(face, "rotation", f, ([-1, 1][i // 2] if peak else 0), None if last else sine)
        t.add(arm_r, "rotation", f, 2 if peak else 0, None if last else sine)
        t.add(arm_l, "rotation", f, -2 if peak else 0, None if last else sine)

    def blink(at):
        for df, stem in ((0, "eyes"), (4, "eyesHalf"), (7, "eyesClosed"), (13, "eyesHalf"), (16, "eyes")):
            t.add(eyes, "picture", at + df, pic(stem))
    t.add(eyes, "picture", b0, pic("eyes"))
    blink(196)
    t.add(eyes, "picture", b1, pic("eyes"))
    blink(BLINK[0])
    t.add(eyes, "picture", BLINK[1], pic("eyes"))

    # Wave: the right arm (the character's own right, the viewer's left) swings up and out, waves
    # three times and comes down; the head leans towards it, the other arm opens a little.
    w0, w1 = WAVE
    up, low, high = wave
    for f, v, e in ((w0, 0, "backOut"), (w0 + 24, up, sine), (w0 + 36, low, sine), (w0 + 48, high, sine),
                    (w0 + 60, low, sine), (w0 + 72, high, sine), (w0 + 84, low, sine), (w0 + 100, up, None),
                    (w0 + 110, up, sine), (w1, 0, None)):
        t.add(arm_r, "rotation", f, v, e)
    for f, v, e in ((w0, 0, sine), (w0 + 24, -5, None), (w0 + 110, -5, sine), (w1, 0, None)):
        t.add(face, "rotation", f, v, e)
    for f, v, e in ((w0, 0, sine), (w0 + 24, -6, None), (w0 + 110, -6, sine), (w1, 0, None)):
        t.add(arm_l, "rotation", f, v, e)

    anims = [{"name": "Breathing", "from": b0, "to": b1}, {"name": "Blink", "from": BLINK[0], "to": BLINK[1]},
             {"name": "Wave", "from": w0, "to": w1}]
    ranges = {a["name"]: a for a in anims}
    anims += [{"name": n, "from": ranges[src]["from"], "to": ranges[src]["to"]} for n, src in aliases.items()]
    return {"fps": FPS, "duration": w1, "animations": anims, "tracks": t.json()}


def kid_timeline(kit):
    # A girl's big head hides a high arm: she waves with the arm out to the side.
    return character_timeline(kit, {}, (112, 96, 124))


def teacher_timeline(kit):
    # The title screen plays "HandMovement": the same wave.
    return character_timeline(kit, {"HandMovement": "Wave"}, (130, 108, 138))


# ---------------------------------------------------------------------------------------------
# Parts: ink boxes, part SVGs, the skeleton file

def part_svgs(kit, part):
    """{stem: (body, defs)} for a part and its variants, in kit coordinates."""
    out = {}
    for stem, fn in [(part.stem, part.body)] + list(part.variants.items()):
        pen = Pen(f"{stem.replace('_', '')}")
        body = fn(pen)
        out[stem] = (body, pen.defs)
    return out


def _ink_box(args):
    svg_text, pad = args
    with tempfile.TemporaryDirectory() as tmp:
        s, p = os.path.join(tmp, "p.svg"), os.path.join(tmp, "p.png")
        with open(s, "w") as f:
            f.write(svg_text)
        rsvg(s, p, 1)
        w, h, rows = read_png(p)
    bb = alpha_bbox(rows, w)
    return None if bb is None else (bb[0] - pad, bb[1] - pad, bb[2] - pad, bb[3] - pad)


def measure(kits):
    """Sets part.box (x, y, w, h) for every drawn part: the union of its pictures' ink plus the
    margin, in whole design px."""
    from concurrent.futures import ProcessPoolExecutor
    jobs, owners = [], []
    for kit in kits:
        W, H = kit.size
        pad = 80
        for _, node, _ in kit.walk():
            if isinstance(node, Part) and node.body:
                for stem, (body, defs) in part_svgs(kit, node).items():
                    jobs.append((svg_doc(body, defs, (-pad, -pad, W + 2 * pad, H + 2 * pad), "measure"), pad))
                    owners.append(node)
    with ProcessPoolExecutor() as ex:
        boxes = list(ex.map(_ink_box, jobs))
    ink = {}
    for node, bb in zip(owners, boxes):
        assert bb is not None, f"{node.name} draws nothing"
        old = ink.get(id(node), (node, bb))[1]
        ink[id(node)] = (node, (min(bb[0], old[0]), min(bb[1], old[1]), max(bb[2], old[2]), max(bb[3], old[3])))
    for node, (x0, y0, x1, y1) in ink.values():
        node.box = (x0 - MARGIN, y0 - MARGIN, x1 - x0 + 2 * MARGIN, y1 - y0 + 2 * MARGIN)


def kit_json(kit, name=None):
    """The scene file of a kit: a skeleton root the size of the standing figure, anchored
    between the soles, with bones as nodes and parts as sprites."""
    W, H = kit.size
    gx, gy = kit.ground

    def node(n, parent):
        px, py = parent.pivot
        if isinstance(n, Bone):
            return {"type": "bone", "name": n.name, "position": [n.pivot[0] - px, py - n.pivot[1]],
                    "children": [node(c, n) for c in n.children]}
        d = {"type": "sprite", "name": n.name}
        if n.box:
            x, y, w, h = n.box
            d["picture"] = f"cast/{kit.name}/{n.stem}.png"
            d["position"] = [round(x + w / 2 - px, 3), round(py - (y + h / 2), 3)]
        if not n.visible:
            d["visible"] = False
        if n.opacity != 255:
            d["opacity"] = n.opacity
        return d

    top = Bone("", (0, H))   # the root's content space: origin at the bottom left of the box
    root = {"type": "skeleton", "name": name or kit.name, "size": [W, H],
            "anchor": [round(gx / W, 6), round((H - gy) / H, 6)],
            "children": [node(kit.root, top)]}
    return {"format": 1, "root": root, "timeline": kit.timeline_fn(kit)}


def dump_json(obj):
    """JSON with one node, track or key per line."""
    nest = ("root", "timeline", "children", "tracks", "animations", "keys")

    def clean(v):
        if isinstance(v, float) and v == int(v):
            return int(v)
        if isinstance(v, list):
            return [clean(x) for x in v]
        return v

    def enc(v, ind):
        pad = "  " * ind
        if isinstance(v, dict):
            nested = [k for k in v if k in nest and isinstance(v[k], (list, dict))]
            flat = ", ".join(f'"{k}": {json.dumps(clean(v[k]))}' for k in v if k not in nested)
            if not nested:
                return "{ " + flat + " }"
            inner = ",\n".join(f'{pad}  "{k}": {enc(v[k], ind + 1)}' for k in nested)
            return "{ " + (flat + ",\n" if flat else "\n") + inner + "\n" + pad + "}"
        if isinstance(v, list) and v and isinstance(v[0], dict):
            return "[\n" + ",\n".join(pad + "  " + enc(x, ind + 1) for x in v) + "\n" + pad + "]"
        return json.dumps(clean(v))
    return enc(obj, 0) + "\n"


def write_kit(kit):
    folder = os.path.join(PICTURES, "cast", kit.name)
    os.makedirs(folder, exist_ok=True)
    written = set()
    for path, node, parent in kit.walk():
        if not (isinstance(node, Part) and node.body):
            continue
        for stem, (body, defs) in part_svgs(kit, node).items():
            note = f"{kit.name} part \"{node.name}\" on {path.rsplit('/', 1)[0]}"
            if stem != node.stem:
                note += f" (picture \"{stem}\", same canvas as \"{node.stem}\")"
            note += "; drawn in the kit's full-body design px, the viewBox crops it. Generated by tools/make_cast.py."
            with open(os.path.join(folder, stem + ".svg"), "w") as f:
                f.write(svg_doc(body, defs, node.box, note))
            written.add(stem + ".svg")
    for old in os.listdir(folder):
        if old.endswith(".svg") and old not in written:
            os.remove(os.path.join(folder, old))
    with open(os.path.join(SCENES, kit.name + ".json"), "w") as f:
        f.write(dump_json(kit_json(kit)))


KITS = [kid1, kid2, teacher]


# ---------------------------------------------------------------------------------------------
# The frame's pictures (content/pictures/misc). Round buttons: white rim, coloured face with a
# shade at the bottom and a shine at the top left, a soft shadow below, the icon in white.
# Icons are drawn for a 100 px button around its centre and resized by moving points, never by
# a scale transform, so the outline stays 4 px.

HAND_TIP = (9, 151)     # the fingertip in hand.svg
HAND_SIZE = (132, 160)


def button_svg(diameter, face, face_shade, icon, comment):
    # The picture's box is the drawn button and nothing more: the rim with the 3 px margin for its
    # outline, and below it the shadow, kept tight (9 px) so that it stays inside. The game tests
    # touches by this box, so what the child sees is what a touch hits.
    k = diameter / 100
    rim, fr = 50 * k - 2, 38 * k
    W, H = rim * 2 + 6, rim * 2 + 12
    cx, cy = W / 2, rim + 3
    at = lambda d: path_map(d, lambda x, y: (cx + x * k, cy + y * k))
    pen = Pen("b")
    fid = pen.blur(1.5)
    cid = pen.clip(ellipse_d(cx, cy, fr))
    shade = f"M0 0 H{num(W)} V{num(H)} H0 Z {ellipse_d(cx, cy - 7 * k, fr)}"
    body = (f'<g id="Button">'
            f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(rim)}" fill="{C("white")}"/>'
            f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(fr)}" fill="{face}"/>'
            f'<path clip-path="url(#{cid})" fill-rule="evenodd" fill="{face_shade}" stroke="none" d="{shade}"/>'
            f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(fr)}"/>'
            f'<path d="{at("M-26 -10 A28 28 0 0 1 -12 -26")}" stroke="{C("white")}" stroke-width="5"/></g>'
            f'<g id="Icon">{icon(at, k)}</g>')
    shadow = (f'<circle cx="{num(cx)}" cy="{num(cy + 5)}" r="{num(rim - 1)}" fill="{C("outline")}" '
              f'fill-opacity="0.35" filter="url(#{fid})"/>')
    return ("<svg xmlns=\"http://www.w3.org/2000/svg\" "
            f"width=\"{num(W)}\" height=\"{num(H)}\" viewBox=\"0 0 {num(W)} {num(H)}\">\n"
            f"  <!-- {comment} Generated by tools/make_cast.py. -->\n"
            f"  <defs>{''.join(pen.defs)}</defs>\n  {shadow}\n"
            f"  <g fill=\"none\" stroke=\"{C('outline')}\" stroke-width=\"4\" stroke-linejoin=\"round\" "
            f"stroke-linecap=\"round\">\n    {body}\n  </g>\n</svg>\n")


def icon_home(face):
    def draw(at, k):
        return (f'<path d="{at("M-26 4 L0 -20 L26 4 H18 V26 H-18 V4 Z")}" fill="{C("white")}"/>'
                f'<path d="{at("M-6 26 V11 Q-6 8 -3 8 H3 Q6 8 6 11 V26 Z")}" fill="{face}"/>')
    return draw


def icon_next(at, k):
    return f'<path d="{at("M-26 -8 H-4 V-22 L26 0 L-4 22 V8 H-26 Z")}" fill="{C("white")}"/>'


def icon_sound_on(at, k):
    waves = at("M7 -10 A14 14 0 0 1 7 10 M14 -19 A25 25 0 0 1 14 19")
    return (f'<path d="{at("M-28 -9 H-18 L-2 -22 V22 L-18 9 H-28 Z")}" fill="{C("white")}"/>'
            f'<path d="{waves}" stroke-width="14"/><path d="{waves}" stroke="{C("white")}" stroke-width="6"/>')


def icon_sound_off(at, k):
    cross = at("M-26 -24 L26 24")
    return (f'<path d="{at("M-22 -9 H-12 L4 -22 V22 L-12 9 H-22 Z")}" fill="{C("white")}"/>'
            f'<path d="{cross}" stroke-width="16"/><path d="{cross}" stroke="{C("red")}" stroke-width="8"/>')


def icon_camera(face):
    def draw(at, k):
        lens = lambda r, dx=0, dy=4: ellipse_d(dx, dy, r)
        return (f'<path d="{at("M-9 -12 L-5 -19 H7 L11 -12 Z")}" fill="{C("white")}"/>'
                f'<path d="{at(rect_d(-26, -13, 52, 34, 8))}" fill="{C("white")}"/>'
                f'<path d="{at(lens(12))}" fill="{face}"/>'
                f'<path d="{at(lens(4, -4, 0))}" fill="{C("white")}" stroke="none"/>')
    return draw


def icon_privacy(face):
    def draw(at, k):
        shield = "M0 -25 L21 -17 V-1 Q21 18 0 27 Q-21 18 -21 -1 V-17 Z"
        tick = at("M-9 0 L-2 8 L10 -8")
        return (f'<path d="{at(shield)}" fill="{C("white")}"/>'
                f'<path d="{tick}" stroke="{face}" stroke-width="7"/>')
    return draw


def hand_svg():
    x, y = HAND_TIP
    W, H = HAND_SIZE
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">
  <!-- Hint hand: a white glove pointing down-left. The fingertip (the end of the finger's axis) is
       at ({x}, {y}): anchor ({num(x / W)}, {num((H - y) / H)}) from the bottom left. Drawn pointing right with
       the tip at (0, 0), then turned 135 degrees about it; everything stays in the quarter behind
       the tip, so the tip is the point furthest down-left. Generated by tools/make_cast.py. -->
  <g id="Hand" fill="{C("white")}" stroke="{C("outline")}" stroke-width="4" stroke-linejoin="round"
     stroke-linecap="round" transform="translate({x} {y}) rotate(135)">
    <rect x="-84" y="-12" width="84" height="24" rx="12"/>
    <path d="M-60 -5 H-14" stroke="{C("whiteShade")}" stroke-width="6"/>
    <path d="M-116 -22 H-70 Q-56 -22 -56 -8 V10 H-47 A9 9 0 0 1 -47 28 H-55 A9 9 0 0 1 -55 46
             H-68 A8 8 0 0 1 -68 62 Q-84 68 -100 66 Q-118 62 -118 44 V-8 Q-118 -22 -116 -22 Z"/>
    <path d="M-68 28 H-55 M-78 46 H-66"/>
    <path d="M-96 -16 L-60 -22" stroke-width="26"/>
    <path d="M-96 -16 L-60 -22" stroke="{C("white")}" stroke-width="18"/>
    <rect x="-138" y="-30" width="28" height="100" rx="10"/>
    <path d="M-130 -22 V62" stroke="{C("whiteShade")}" stroke-width="6"/>
  </g>
</svg>
"""


def write_misc():
    folder = os.path.join(PICTURES, "misc")
    os.makedirs(folder, exist_ok=True)
    files = {
        "home.svg": button_svg(100, C("orange"), C("orangeShade"), icon_home(C("orange")), "Home button: a house, 100 px."),
        "home1.svg": button_svg(90, C("orange"), C("orangeShade"), icon_home(C("orange")), "Small home button: a house, 90 px."),
        "next.svg": button_svg(100, C("grass"), C("grassShade"), icon_next, "Next button: a right arrow, 100 px."),
        "soundOn.svg": button_svg(100, C("teal"), C("tealShade"), icon_sound_on, "Sound on: a speaker with waves, 100 px."),
        "soundOff.svg": button_svg(100, C("teal"), C("tealShade"), icon_sound_off, "Sound off: the speaker crossed out, 100 px."),
        "capture1.svg": button_svg(90, C("blue"), C("blueShade"), icon_camera(C("blue")), "Photo button: a camera, 90 px."),
        "privacybtn.svg": button_svg(90, C("purple"), C("purpleShade"), icon_privacy(C("purple")),
                                     "Privacy button: a shield with a tick, 90 px."),
        "hand.svg": hand_svg(),
        "black.svg": ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"66\" height=\"66\" viewBox=\"0 0 66 66\">\n"
                      "  <!-- Solid black square the frame stretches (x 9.8) over the band above the top edge. "
                      "Generated by tools/make_cast.py. -->\n"
                      f"  <rect width=\"66\" height=\"66\" fill=\"{C('black')}\"/>\n</svg>\n"),
    }
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


# ---------------------------------------------------------------------------------------------
# Previews: the kits placed as the engine places nodes (position, clockwise rotation, scale,
# anchor times content size), with the part PNGs of a content build, at timeline frames.

def ease(name, t):
    if name == "sineInOut":
        return 0.5 * (1 - math.cos(math.pi * t))
    if name == "quadIn":
        return t * t
    if name == "quadOut":
        return 1 - (1 - t) ** 2
    if name == "quadInOut":
        return 2 * t * t if t < 0.5 else 1 - (-2 * t + 2) ** 2 / 2
    if name == "cubicInOut":
        return 4 * t ** 3 if t < 0.5 else 1 - (-2 * t + 2) ** 3 / 2
    if name == "backOut":
        s, u = 1.70158, t - 1
        return 1 + u * u * ((s + 1) * u + s)
    if name == "step":
        return 0.0 if t < 1 else 1.0
    return t


def track_value(track, frame):
    """A track's value at a frame: held before the first and after the last key; visible,
    picture and z in steps; the rest interpolated with the ease of the earlier key."""
    keys = track["keys"]
    if frame <= keys[0]["frame"]:
        return keys[0]["value"]
    for a, b in zip(keys, keys[1:]):
        if a["frame"] <= frame < b["frame"]:
            if track["property"] in ("visible", "picture", "z"):
                return a["value"]
            t = ease(a.get("ease", "linear"), (frame - a["frame"]) / (b["frame"] - a["frame"]))
            va, vb = a["value"], b["value"]
            if isinstance(va, list):
                return [x + (y - x) * t for x, y in zip(va, vb)]
            if track["property"] == "scale" and isinstance(vb, list):
                return [va + (y - va) * t for y in vb]
            return va + (vb - va) * t
    return keys[-1]["value"]


def find_path(root, path):
    node = root
    for name in path.split("/"):
        node = next((c for c in node.get("children", []) if c.get("name") == name), None)
        if node is None:
            return None
    return node


def pose(scene, frame):
    """A copy of the scene's tree with every track's value at the frame written in."""
    root = json.loads(json.dumps(scene["root"]))
    for tr in scene.get("timeline", {}).get("tracks", []):
        node = root if tr["node"] == "" else find_path(root, tr["node"])
        if node is None:
            raise KeyError(f"track node {tr['node']} not found")
        node[tr["property"]] = track_value(tr, frame)
    return root


def mat_mul(m, n):
    a, b, c, d, e, f = m
    A, B, Cc, D, E, F = n
    return (a * A + c * B, b * A + d * B, a * Cc + c * D, b * Cc + d * D, a * E + c * F + e, b * E + d * F + f)


def local_matrix(node, size):
    x, y = node.get("position", [0, 0])
    s = node.get("scale", 1)
    sx, sy = (s, s) if not isinstance(s, list) else s
    default_anchor = [0.5, 0.5] if node["type"] in ("sprite", "bar") else [0, 0]
    ax, ay = node.get("anchor", default_anchor)
    r = -math.radians(node.get("rotation", 0))
    cs, sn = math.cos(r), math.sin(r)
    rot = (cs, sn, -sn, cs, 0, 0)
    m = (1, 0, 0, 1, x, y)
    m = mat_mul(m, rot)
    m = mat_mul(m, (sx, 0, 0, sy, 0, 0))
    return mat_mul(m, (1, 0, 0, 1, -ax * size[0], -ay * size[1]))


def compose(root, content_dir, world=(1, 0, 0, 1, 0, 0), opacity=1.0, out=None):
    """<image> elements (y up world coordinates, flipped later) for every visible sprite."""
    out = [] if out is None else out
    if root.get("visible", True) is False:
        return out
    opacity *= root.get("opacity", 255) / 255
    size = root.get("size")
    png = None
    if root["type"] == "sprite" and root.get("picture"):
        png = os.path.join(content_dir, root["picture"])
        if size is None:
            pw, ph = png_size(png)
            size = [pw / SCALE, ph / SCALE]
    size = size or [0, 0]
    m = mat_mul(world, local_matrix(root, size))
    if png and opacity > 0:
        out.append((m, size, png, opacity))
    for ch in root.get("children", []):
        compose(ch, content_dir, m, opacity, out)
    return out


_URIS = {}


def data_uri(png):
    """The PNG inlined (rsvg-convert loads no files from outside the page's folder)."""
    if png not in _URIS:
        import base64
        with open(png, "rb") as f:
            _URIS[png] = "data:image/png;base64," + base64.b64encode(f.read()).decode()
    return _URIS[png]


def images_svg(items, dx, dy, H):
    """SVG markup placing composed sprites with their bottom-left world origin at (dx, dy) of a
    y-down page of height H."""
    out = []
    for m, (w, h), png, op in items:
        flip = (1, 0, 0, -1, dx, H - dy)           # world (y up) -> page (y down)
        img = (1, 0, 0, -1, 0, h)                   # picture (y down) -> content (y up)
        t = mat_mul(mat_mul(flip, m), img)
        out.append(f'<image width="{num(w)}" height="{num(h)}" transform="matrix({" ".join(num(v) for v in t)})" '
                   f'opacity="{num(op)}" xlink:href="{data_uri(png)}"/>')
    return "\n".join(out)


def render_page(body, W, H, path, zoom=1):
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
           f'width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n{body}\n</svg>\n')
    with open(path[:-4] + ".svg", "w") as f:
        f.write(svg)
    rsvg(path[:-4] + ".svg", path, zoom)


def previews(build):
    content = os.path.join(build, "content")
    out = os.path.join(build, "cast-preview")
    os.makedirs(out, exist_ok=True)
    bg = lambda W, H, g: (f'<rect width="{W}" height="{H}" fill="#f3eee8"/>'
                          f'<rect y="{H - g}" width="{W}" height="{g}" fill="#e6dfd6"/>')
    label = lambda x, y, t: f'<text x="{x}" y="{y}" font-family="DejaVu Sans" font-size="14" fill="#4a3b52">{t}</text>'
    made = []
    scenes = {}
    for name in ("Kid1", "Kid2", "Teacher"):
        with open(os.path.join(content, "scenes", name + ".json")) as f:
            scenes[name] = json.load(f)
    # One strip per kit: rest, breath in, blink, wave (two moments), a pose with every overlay.
    for name, scene in scenes.items():
        W0, H0 = scene["root"]["size"]
        frames = [("rest (frame 0)", 0), ("breath in (60)", 60), ("blink (203)", 203),
                  ("wave up (324)", 324), ("wave (348)", 348)]
        cell = W0 + 140
        W, H, ground = cell * (len(frames) + len(PREVIEW_STATES.get(name, []))), H0 + 120, 60
        body = [bg(W, H, ground)]
        for i, (text, fr) in enumerate(frames):
            root = pose(scene, fr)
            root["position"] = [cell * i + cell / 2, ground]
            body.append(images_svg(compose(root, content), 0, 0, H))
            body.append(label(cell * i + 20, 24, text))
        for j, (text, change) in enumerate(PREVIEW_STATES.get(name, [])):
            root = pose(scene, 0)
            for part, props in change.items():
                find_name(root, part).update(props)
            root["position"] = [cell * (len(frames) + j) + cell / 2, ground]
            body.append(images_svg(compose(root, content), 0, 0, H))
            body.append(label(cell * (len(frames) + j) + 20, 24, text))
        path = os.path.join(out, f"{name}.png")
        render_page("\n".join(body), W, H, path)
        made.append(path)
    # The cast together at rest, on one ground line, with the frame's pictures.
    W, H, ground = 1180, 900, 80
    body = [bg(W, H, ground)]
    for name, x in (("Kid1", 170), ("Kid2", 430), ("Teacher", 720)):
        root = pose(scenes[name], 0)
        root["position"] = [x, ground]
        body.append(images_svg(compose(root, content), 0, 0, H))
    misc = ["home", "next", "soundOn", "soundOff", "home1", "capture1", "privacybtn", "hand", "black"]
    for i, m in enumerate(misc):
        png = os.path.join(content, "misc", m + ".png")
        pw, ph = png_size(png)
        x, y = 900 + (i % 2) * 140, 40 + (i // 2) * 150
        body.append(f'<image x="{x}" y="{y}" width="{pw / SCALE}" height="{ph / SCALE}" xlink:href="{data_uri(png)}"/>')
        body.append(label(x, y - 6, m))
    path = os.path.join(out, "cast.png")
    render_page("\n".join(body), W, H, path)
    made.append(path)
    for p in made:
        print(p)
    return 0


def find_name(node, name):
    """The first node with that name in file order."""
    for ch in node.get("children", []):
        if ch.get("name") == name:
            return ch
        hit = find_name(ch, name)
        if hit:
            return hit
    return None


SHOW = {"visible": True, "opacity": 255}
PREVIEW_STATES = {
    "Kid1": [("spa: mud, dust, tangles", {n: SHOW for n in ("skin_0", "skin_1", "skin", "dust_1", "dust_2", "RoughHair")}),
             ("spa: foam, then drops", {n: SHOW for n in ("HairSoap", "drops")}),
             ("dress-up: cap, bag, glasses", {n: SHOW for n in ("cap", "Bag", "glasses")})],
    "Kid2": [("spa: lines, dust, pimples", {n: SHOW for n in ("Lines1", "Lines2", "dust", "dust_20", "dust_21",
                                                             "pimple", "pimple_0", "pimple_1", "pimple_2")}),
             ("spa: foam, then drops", {n: SHOW for n in ("bubble_0", "FaceDrops")}),
             ("dress-up: cap, bag, glasses", {n: SHOW for n in ("cap", "Bag", "glasses")})],
}


def print_parts(kit):
    """The kit as a table: every bone and part by path; for a drawn part its picture canvas and
    where its centre sits in the kit's px (a replacement picture uses the same canvas)."""
    print(f"{kit.name} ({kit.size[0]} x {kit.size[1]}, ground at {kit.ground}): {kit.summary}")
    for path, node, _ in kit.walk():
        if isinstance(node, Bone):
            print(f"  {path}  bone, pivot {node.pivot}")
            continue
        state = ("hidden" if not node.visible else "") + (f"opacity {node.opacity}" if node.opacity != 255 else "")
        if node.box:
            x, y, w, h = node.box
            pics = ", ".join([node.stem] + list(node.variants))
            print(f"  {path}  sprite {pics}: {num(w)} x {num(h)} centred at ({num(x + w / 2)}, {num(y + h / 2)})"
                  + (f"  [{state}]" if state else ""))
        else:
            print(f"  {path}  sprite without a picture  [{state or 'shown'}]")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--preview", metavar="BUILD", help="compose previews from BUILD/content")
    ap.add_argument("--copy", metavar="NAME=KIT", action="append", default=[],
                    help="also write a renamed copy of a kit's scene file (see --out)")
    ap.add_argument("--out", metavar="DIR", help="folder for --copy files")
    ap.add_argument("--parts", action="store_true", help="list every kit's bones and parts (writes nothing)")
    args = ap.parse_args()
    if args.preview:
        return previews(args.preview)
    kits = [k() for k in KITS]
    measure(kits)
    if args.parts:
        for kit in kits:
            print_parts(kit)
        return 0
    if args.copy:
        assert args.out, "--copy needs --out"
        by_name = {k.name: k for k in kits}
        for spec in args.copy:
            name, src_kit = spec.split("=")
            with open(os.path.join(args.out, name + ".json"), "w") as f:
                f.write(dump_json(kit_json(by_name[src_kit], name)))
        return 0
    for kit in kits:
        write_kit(kit)
        print(f"{kit.name}: {sum(1 for _, n, _ in kit.walk() if isinstance(n, Part))} parts, "
              f"{sum(1 for _, n, _ in kit.walk() if isinstance(n, Bone))} bones")
    write_misc()
    return 0


if __name__ == "__main__":
    sys.exit(main())
