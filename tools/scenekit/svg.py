# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""SVG text in the game's style: numbers, paths, the pen that collects a picture's clips and
blurs, three-stroke limbs, the picture document with its outline group, and a y-up page.

Depends on content (the outline colour). It writes text only; it measures or renders nothing.
Recipes (ART.md): the outline (4 px, round joins, no fill) is set once on the root group; a
part is its fill, a rough shade clipped to it, then its outline again on top.
"""
import math
import re

from .content import C, DESIGN


def num(v):
    """Short decimal text for a coordinate."""
    v = round(float(v), 3)
    return str(int(v)) if v == int(v) else ("%.3f" % v).rstrip("0").rstrip(".")


def ellipse_d(cx, cy, rx, ry=None):
    """An ellipse (a circle without ry) as a path of two arcs."""
    ry = rx if ry is None else ry
    return (f"M{num(cx - rx)} {num(cy)} a{num(rx)} {num(ry)} 0 1 0 {num(2 * rx)} 0 "
            f"a{num(rx)} {num(ry)} 0 1 0 {num(-2 * rx)} 0 Z")


def rect_d(x, y, w, h, r=0):
    """A rectangle, corners rounded by r, as a path."""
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
    """Collects the defs of one picture (clip paths and blurs with ids unique in it)."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.defs = []
        self.n = 0

    def clip(self, d):
        """A clip path of d; returns its id."""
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
        """A soft Gaussian blur (shadows only); returns its id."""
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


def fill(d, colour, extra=""):
    """A filled path (outlined by the picture's outline group unless extra says otherwise)."""
    return f'<path d="{d}" fill="{colour}"{extra}/>'


def stroke(d, colour, width, extra=""):
    """A stroked path of that colour and width."""
    return f'<path d="{d}" stroke="{colour}" stroke-width="{num(width)}"{extra}/>'


def lines(markup):
    """One element per line, for readable diffs."""
    return markup.replace("><", ">\n    <")


def svg_doc(body, defs, box, comment):
    """A picture: viewBox box (x, y, w, h) at its design size, the comment, the defs, and the
    body inside the outline group."""
    x, y, w, h = box
    return ("<svg xmlns=\"http://www.w3.org/2000/svg\" "
            f"width=\"{num(w)}\" height=\"{num(h)}\" viewBox=\"{num(x)} {num(y)} {num(w)} {num(h)}\">\n"
            f"  <!-- {comment} -->\n"
            + (f"  <defs>\n    {lines(''.join(defs))}\n  </defs>\n" if defs else "")
            + f"  <g fill=\"none\" stroke=\"{C('outline')}\" stroke-width=\"4\" "
              "stroke-linejoin=\"round\" stroke-linecap=\"round\">\n"
            + f"    {lines(body)}\n  </g>\n</svg>\n")


class Page:
    """Drawing in scene space (design px, y up) on a y-down picture page of this height: the
    pictures of one scene share the page and are cropped by their viewBox, so a picture's
    place in the scene is the centre of its box."""

    def __init__(self, height=DESIGN[1]):
        self.height = height

    def y(self, y):
        """Page y of a design y."""
        return self.height - y

    def pt(self, x, y):
        """'x y' of a design point on the page."""
        return f"{num(x)} {num(self.y(y))}"

    def rect(self, x0, y0, x1, y1, r=0):
        """A rectangle given in design px (y up), as a page-space path."""
        return rect_d(x0, self.y(y1), x1 - x0, y1 - y0, r)

    def ellipse(self, cx, cy, rx, ry=None):
        return ellipse_d(cx, self.y(cy), rx, ry)

    def poly(self, points, close=True):
        d = "M" + " L".join(self.pt(x, y) for x, y in points)
        return d + (" Z" if close else "")

    def box(self, box):
        """viewBox (x, y, w, h) of a design box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box
        return (x0, self.y(y1), x1 - x0, y1 - y0)


def centre(box):
    """The centre [x, y] of a box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    return [(x0 + x1) / 2, (y0 + y1) / 2]
