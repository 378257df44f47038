# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Shapes in the game's style that several pictures share: smooth blobs, cloud outlines,
stars, water drops and bubbles, soap foam, mud and dirt, pimples and round glasses.

Depends on svg and the palette. Each returns path data or markup for a picture's outline
group; none writes a file.
"""
import math

from .content import C
from .svg import num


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
    """A soap bubble with a glint."""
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
    """A red pimple with a glint."""
    return (f'<circle cx="{num(x)}" cy="{num(y)}" r="7" fill="{C("red")}" stroke="{C("redShade")}"/>'
            f'<circle cx="{num(x - 2)}" cy="{num(y - 2.5)}" r="2" fill="{C("white")}" stroke="none"/>')


def star_d(cx, cy, ro, ri, turn=-math.pi / 2):
    """A five-pointed star, outer and inner radius, first point up."""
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
