#!/usr/bin/env python3
"""Builds the dress-up mini-game (DressUP) on tools/scenekit: the dressing room, both girls on
their stage, the category bar, the item strip, the rate popup and the game-done panel, and the
ten categories of twelve items drawn from templates (Python 3 standard library).

    python3 tools/make_dressup.py                 # writes content/pictures/DressUp/**.svg and
                                                  # scenes/ and names/ DressUP, DressUPgirls,
                                                  # game_done, rateUS
    python3 tools/make_dressup.py --out DIR       # the same into another content root
    python3 tools/make_dressup.py --preview BUILD # BUILD/dressup-preview/: the game's pictures
                                                  # of both girls dressed (the scripted play);
                                                  # BUILD/dressup-items.png: every item

An item's big picture is drawn in the girl kit's own px on the canvas of the bone sprite it
replaces, grown evenly about that sprite's centre, so it lands exactly where the old picture
was. Item n of a category has colour n, cut n div 4 and pattern n mod 4, so no two items of a
category look alike. The small picture of the strip is the same drawing on a white card.
Output is byte-identical on every run.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import subprocess  # noqa: E402

from scenekit import cast, nodes, preview  # noqa: E402
from scenekit.content import REPO, C, Output  # noqa: E402
from concurrent.futures import ProcessPoolExecutor  # noqa: E402

from scenekit.names import Names  # noqa: E402
from scenekit.png import ink_box  # noqa: E402
from scenekit.shapes import star_d  # noqa: E402
from scenekit.svg import Page, Pen, ellipse_d, num, rect_d, svg_doc  # noqa: E402
from scenekit.timeline import Timeline  # noqa: E402
from scenekit.words import N_, Text, catalogues  # noqa: E402
from scenekit.words import folder as language_folder  # noqa: E402

TOOL = "tools/make_dressup.py"
# The rate popup's question to the grown-up, under its five stars and over its two buttons.
RATE_QUESTION = Text(N_("Do you like this game? Rate it in the store."), (30, 170, 380, 62), 28, 17, 2, 0)
W, H = 640, 960
PAGE = Page(H)
ITEMS = 12

# Item colours: item n has colour n (fill, shade).
COLOURS = [("red", "redShade"), ("blue", "blueShade"), ("sun", "sunShade"), ("teal", "tealShade"),
           ("pink", "pinkShade"), ("purple", "purpleShade"), ("orange", "orangeShade"),
           ("grass", "grassShade"), ("white", "whiteShade"), ("wood", "woodShade"),
           ("sky", "blueShade"), ("outline", "pupil")]
PATTERNS = ("plain", "dots", "stripes", "stars")

# Layout (design px, y up). The girls stand on the stage at GIRL_AT (their ground point); the
# category bar is a column on the right, the switches on the left, the strip at the bottom.
GIRL_AT = (300, 215)
GIRL_OUT = {"left": (-260, 215), "right": (900, 215)}
BTN_X, BTN_YS = 572, (770, 660, 550, 440, 330)
SWITCHES = {"girlSelectiobtn1": (66, 600), "girlSelectiobtn2": (66, 470)}
GRID_AT = (0, 40)                        # the strip's node; its slots are fixed in its space
SLOTS = [(105, 55), (265.17, 55), (435.9, 55)]
ARROWS = {"girdbtn1": (578, 108), "girdbtn2": (578, 8)}   # next page above previous page
BUTTON = 100                             # round buttons, white rim
SMALL = 140                              # a small picture's card

# The categories: (girl, what, kit part the item replaces).
CATEGORIES = [(1, "shirt", "shirt"), (1, "cap", "cap"), (1, "bag", "Bag"), (1, "glasses", "glasses"),
              (1, "shoe", "LeftShoe"), (2, "dress", "Dress"), (2, "cap", "cap"), (2, "bag", "Bag"),
              (2, "glasses", "glasses"), (2, "shoe", "LeftShoe")]
# The item each category button shows.
ICON_ITEM = [0, 2, 5, 1, 3, 4, 9, 6, 5, 7]
# How far each kind's canvas grows about the part's centre (half-width, half-height, kit px).
CANVAS = {"shirt": (64, 94), "dress": (76, 132), "cap": (104, 62), "bag": (70, 96),
          "glasses": (64, 30), "shoe": (36, 54)}


def kit_of(girl):
    return cast.kits()["Kid1" if girl == 1 else "Kid2"]


def part(kit, name):
    return next(n for _, n in kit.parts() if n.name == name)


def canvas(kit, name, kind):
    """The canvas (x, y, w, h) of an item replacing the part: the part's centre, grown."""
    x, y, w, h = part(kit, name).box
    cx, cy = x + w / 2, y + h / 2
    hw, hh = CANVAS[kind]
    hw, hh = max(hw, w / 2), max(hh, h / 2)
    return (round(cx - hw, 3), round(cy - hh, 3), round(2 * hw, 3), round(2 * hh, 3))


# ---------------------------------------------------------------------------------------------
# Patterns over a shape (clipped to it)

def pattern(pen, d, kind, n, box):
    if kind == "plain":
        return ""
    x, y, w, h = box
    cid = pen.clip(d)
    ink = C("white") if COLOURS[n][0] not in ("white", "sun", "sky") else C(COLOURS[(n + 5) % 12][0])
    out = ""
    if kind == "dots":
        for i in range(int(w // 22) + 2):
            for j in range(int(h // 22) + 2):
                out += f'<circle cx="{num(x + i * 22 + (11 if j % 2 else 0))}" cy="{num(y + j * 22)}" r="5" fill="{ink}"/>'
    elif kind == "stripes":
        for j in range(int(h // 20) + 2):
            out += f'<path d="{rect_d(x - 4, y + j * 20, w + 8, 8)}" fill="{ink}"/>'
    else:
        for i in range(int(w // 34) + 2):
            for j in range(int(h // 34) + 2):
                out += f'<path d="{star_d(x + i * 34 + (17 if j % 2 else 0), y + j * 34, 9, 4)}" fill="{ink}"/>'
    return f'<g clip-path="url(#{cid})" stroke="none">{out}</g><path d="{d}"/>'


def dressed(pen, d, n, box, shade_d):
    fill, shade = COLOURS[n]
    return pen.shaded(d, C(fill), C(shade), shade_d) + pattern(pen, d, PATTERNS[n % 4], n, box)


# ---------------------------------------------------------------------------------------------
# The item templates, in kit px (y down). Each returns markup for item n.

def shirt(pen, n, box):
    cut = n // 4
    d = cast.KID_TOP
    if cut == 1:   # a short top with a wavy hem
        d = ("M96 182 Q110 202 124 182 L146 185 Q160 187 162 204 L166 292 Q152 304 138 292 Q124 304 110 292 "
             "Q96 304 82 292 Q68 304 54 292 L58 204 Q60 187 74 185 Z")
    elif cut == 2:  # a long tunic
        d = ("M96 182 Q110 202 124 182 L146 185 Q160 187 162 204 L172 330 Q172 338 164 338 H56 "
             "Q48 338 48 330 L58 204 Q60 187 74 185 Z")
    out = dressed(pen, d, n, box, rect_d(148, 180, 30, 170))
    if cut == 0:
        out += f'<path d="{star_d(110, 252, 17, 8)}" fill="{C("white")}"/>'
    elif cut == 2:
        out += f'<path d="M110 200 V320"/>' + "".join(
            f'<circle cx="118" cy="{y}" r="4" fill="{C("white")}"/>' for y in (224, 254, 284))
    return out


def dress(pen, n, box):
    cut = n // 4
    top = cast.KID_TOP
    skirt = cast.KID_SKIRT
    if cut == 1:  # a long bell skirt
        skirt = "M62 296 H158 L190 408 Q192 418 180 418 H40 Q28 418 30 408 Z"
    elif cut == 2:  # a frilled skirt
        skirt = ("M62 296 H158 L176 372 Q182 392 164 392 Q150 404 136 392 Q122 404 110 392 Q98 404 84 392 "
                 "Q70 404 56 392 Q38 392 44 372 Z")
    fill, shade = COLOURS[n]
    # A pinafore over girl 2's blue top, so that her blue sleeves belong to every dress.
    out = pen.shaded(top, C("blue"), C("blueShade"), rect_d(148, 180, 30, 150))
    collar = ("M110 193 Q100 208 86 202 Q78 194 84 184 Q98 190 110 193 Z "
              "M110 193 Q120 208 134 202 Q142 194 136 184 Q122 190 110 193 Z")
    out += f'<path d="{collar}" fill="{C("white")}"/>'
    bib = "M80 230 Q80 222 88 222 H132 Q140 222 140 230 L146 300 H74 Z"
    out += (f'<path d="M84 224 L76 186 M136 224 L144 186" stroke-width="14"/>'
            f'<path d="M84 224 L76 186 M136 224 L144 186" stroke="{C(fill)}" stroke-width="7"/>')
    out += dressed(pen, bib, n, box, rect_d(124, 216, 30, 90))
    out += dressed(pen, skirt, n, box, "M150 296 L200 296 L200 420 L160 420 Z")
    belt = COLOURS[(n + 4) % 12][0]
    out += f'<path d="{rect_d(58, 290, 104, 14, 6)}" fill="{C(belt)}"/>'
    out += f'<path d="M110 297 L94 288 L94 306 Z M110 297 L126 288 L126 306 Z" fill="{C(belt)}"/>'
    return out


def cap(pen, n, box, top):
    cut = n // 4
    fill, shade = COLOURS[n]
    if cut == 0:  # a sun cap
        crown = f"M30 {top + 62} C30 {top - 6} 190 {top - 6} 190 {top + 62} Z"
        brim = (f"M22 {top + 60} Q110 {top + 44} 198 {top + 60} Q204 {top + 74} 188 {top + 78} "
                f"Q110 {top + 64} 32 {top + 78} Q16 {top + 74} 22 {top + 60} Z")
        return (dressed(pen, crown, n, box, rect_d(150, top - 20, 60, 100))
                + f'<path d="{brim}" fill="{C(shade)}"/><circle cx="110" cy="{top + 6}" r="7" fill="{C(fill)}"/>')
    if cut == 1:  # a big bow on top of the head
        y = top + 24
        wing = f"M110 {y} C84 {y - 56} 30 {y - 40} 38 {y + 6} C44 {y + 44} 90 {y + 34} 110 {y} Z"
        wing2 = f"M110 {y} C136 {y - 56} 190 {y - 40} 182 {y + 6} C176 {y + 44} 130 {y + 34} 110 {y} Z"
        return (dressed(pen, wing, n, box, rect_d(40, y + 6, 80, 40))
                + dressed(pen, wing2, n, box, rect_d(100, y + 6, 80, 40))
                + f'<circle cx="110" cy="{y}" r="13" fill="{C(shade)}"/>')
    # a headband with a flower
    band = f"M32 {top + 76} C40 {top + 4} 180 {top + 4} 188 {top + 76} L174 {top + 78} C166 {top + 22} 54 {top + 22} 46 {top + 78} Z"
    fx, fy = 150, top + 26
    petals = "".join(f'<circle cx="{num(fx + 14 * dx)}" cy="{num(fy + 14 * dy)}" r="11" fill="{C("white")}"/>'
                     for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    return (dressed(pen, band, n, box, rect_d(140, top, 60, 90)) + petals
            + f'<circle cx="{fx}" cy="{fy}" r="9" fill="{C("sun")}"/>')


def bag(pen, n, box):
    cut = n // 4
    fill, shade = COLOURS[n]
    strap = (f'<path d="M72 190 L126 298" stroke-width="16"/>'
             f'<path d="M72 190 L126 298" stroke="{C(shade)}" stroke-width="8"/>')
    if cut == 0:    # a satchel with a flap
        body = rect_d(104, 290, 64, 52, 12)
        return (strap + dressed(pen, body, n, box, rect_d(154, 280, 30, 70))
                + f'<path d="M104 306 Q104 290 118 290 H154 Q168 290 168 306 V316 Q136 330 104 316 Z" fill="{C(shade)}"/>'
                + f'<circle cx="136" cy="322" r="6" fill="{C("white")}"/>')
    if cut == 1:    # a round purse
        body = ellipse_d(136, 318, 32, 28)
        return (strap + dressed(pen, body, n, box, rect_d(150, 280, 30, 70))
                + f'<path d="M112 302 Q136 292 160 302" stroke="{C("white")}" stroke-width="4"/>')
    # a heart bag
    body = "M136 348 C96 322 100 288 120 290 C130 291 136 300 136 306 C136 300 142 291 152 290 C172 288 176 322 136 348 Z"
    return strap + dressed(pen, body, n, box, rect_d(146, 280, 40, 80))


def glasses(pen, n, box, eyes, frame_y=None):
    cut = n // 4
    fill, _ = COLOURS[n]
    (x1, y), (x2, _) = eyes
    style = PATTERNS[n % 4]
    lens = {"plain": None, "dots": C("skyLight"), "stripes": C(COLOURS[(n + 3) % 12][0]), "stars": C("pupil")}[style]
    opacity = {"plain": 0, "dots": 0.55, "stripes": 0.45, "stars": 0.8}[style]
    r = 23
    if cut == 0:
        shapes = [ellipse_d(x, y, r) for x in (x1, x2)]
    elif cut == 1:
        shapes = [rect_d(x - r - 2, y - r + 4, 2 * r + 4, 2 * r - 8, 10) for x in (x1, x2)]
    else:   # hearts
        shapes = [f"M{x} {y + 22} C{x - 34} {y} {x - 26} {y - 26} {x - 10} {y - 20} C{x - 4} {y - 18} {x} {y - 12} {x} {y - 8} "
                  f"C{x} {y - 12} {x + 4} {y - 18} {x + 10} {y - 20} C{x + 26} {y - 26} {x + 34} {y} {x} {y + 22} Z"
                  for x in (x1, x2)]
    out = ""
    if lens:
        out += "".join(f'<path d="{d}" fill="{lens}" fill-opacity="{opacity}" stroke="none"/>' for d in shapes)
    bridge = f"M{x1 + r} {y - 2} Q{(x1 + x2) / 2} {y - 9} {x2 - r} {y - 2}"
    temples = f"M{x1 - r} {y - 3} L{x1 - r - 12} {y - 7} M{x2 + r} {y - 3} L{x2 + r + 12} {y - 7}"
    out += f'<path d="{bridge} {temples}" stroke-width="11"/><path d="{bridge} {temples}" stroke="{C(fill)}" stroke-width="5"/>'
    out += "".join(f'<path d="{d}" stroke-width="11"/><path d="{d}" stroke="{C(fill)}" stroke-width="5"/>' for d in shapes)
    if style == "stars":
        out += "".join(f'<path d="{star_d(x - 10, y - 8, 6, 3)}" fill="{C("white")}" stroke="none"/>' for x in (x1, x2))
    else:
        out += "".join(f'<path d="M{x - 13} {y - 4} Q{x - 12} {y - 12} {x - 4} {y - 14}" stroke="{C("white")}" stroke-width="4"/>'
                       for x in (x1, x2))
    return out


def shoe(pen, n, box, side):
    cut = n // 4
    fill, shade = COLOURS[n]
    x0 = 62 if side == "R" else 108
    d = cast.KID_SHOE[side]
    if cut == 1:   # a boot up the shin
        d = (f"M{x0 + 8} 512 H{x0 + 42} Q{x0 + 50} 512 {x0 + 50} 504 Q{x0 + 50} 484 {x0 + 40} 478 L{x0 + 40} 452 "
             f"H{x0 + 10} L{x0 + 10} 480 Q{x0} 486 {x0} 504 Q{x0} 512 {x0 + 8} 512 Z")
    out = dressed(pen, d, n, box, rect_d(x0 + 34, 440, 30, 80))
    if cut == 2:   # a strap shoe with a button
        out += (f'<path d="M{x0 + 6} 490 Q{x0 + 26} 480 {x0 + 46} 490" stroke-width="11"/>'
                f'<path d="M{x0 + 6} 490 Q{x0 + 26} 480 {x0 + 46} 490" stroke="{C(shade)}" stroke-width="5"/>'
                f'<circle cx="{x0 + 40}" cy="488" r="4" fill="{C("white")}"/>')
    out += f'<path d="M{x0 + 4} 508 H{x0 + 46}" stroke="{C("white")}" stroke-width="4"/>'
    return out


def item_body(cat, n, pen, box):
    girl, kind, _ = CATEGORIES[cat - 1]
    if kind == "shirt":
        return shirt(pen, n, box)
    if kind == "dress":
        return dress(pen, n, box)
    if kind == "cap":
        return cap(pen, n, box, 14 if girl == 1 else 4)
    if kind == "bag":
        return bag(pen, n, box)
    if kind == "glasses":
        return glasses(pen, n, box, cast.KID_EYES)
    return shoe(pen, n, box, "L")


def sleeve_arm(side, n, skin, shade):
    """A girl-1 arm with the sleeve of shirt n (the kit's arm drawing, another sleeve)."""
    fill, sh = COLOURS[n]
    return cast.kid_arm(side, skin, shade, C(fill), C(sh), {}).body


# ---------------------------------------------------------------------------------------------
# Buttons, icons and panels (design px, each picture its own canvas)

def button(body, defs=(), size=BUTTON, rim="white", face="cream"):
    r = size / 2 - 4
    c = size / 2
    return (f'<circle cx="{num(c + 3)}" cy="{num(c + 4)}" r="{num(r - 2)}" fill="{C("outline")}" fill-opacity="0.25" stroke="none"/>'
            f'<circle cx="{num(c)}" cy="{num(c)}" r="{num(r)}" fill="{C(face)}"/>'
            f'<circle cx="{num(c)}" cy="{num(c)}" r="{num(r - 5)}" stroke="{C(rim)}" stroke-width="5"/>' + body)


def fitted(markup, defs, box, target, at=(0, 0)):
    """Markup drawn in another canvas, fitted into a square of side target at `at` (a nested
    picture: the whole drawing shows whatever its own size)."""
    x, y, w, h = box
    return (f'<svg x="{num(at[0])}" y="{num(at[1])}" width="{num(target)}" height="{num(target)}" '
            f'viewBox="{num(x)} {num(y)} {num(w)} {num(h)}" overflow="visible">'
            + (f"<defs>{''.join(defs)}</defs>" if defs else "")
            + f'<g fill="none" stroke="{C("outline")}" stroke-width="4" stroke-linejoin="round" stroke-linecap="round">'
            + markup + "</g></svg>")


def arrow(direction):
    s = 1 if direction > 0 else -1
    c = BUTTON / 2
    d = (f"M{num(c - 18 * s)} {num(c - 10)} H{num(c)} V{num(c - 24)} L{num(c + 24 * s)} {num(c)} "
         f"L{num(c)} {num(c + 24)} V{num(c + 10)} H{num(c - 18 * s)} Z")
    return button(f'<path d="{d}" fill="{C("orange")}"/>')


def face(girl):
    """A small face of a girl for her switch button."""
    skin = C("kid1Skin") if girl == 1 else C("kid2Skin")
    hair = C("kid1Hair") if girl == 1 else C("kid2Hair")
    c = BUTTON / 2
    hair_d = (f"M{c - 30} {c + 6} C{c - 34} {c - 34} {c + 34} {c - 34} {c + 30} {c + 6} "
              f"Q{c + 16} {c - 16} {c} {c - 14} Q{c - 16} {c - 16} {c - 30} {c + 6} Z")
    extra = ""
    if girl == 1:
        extra = "".join(f'<circle cx="{c + dx}" cy="{c + 4}" r="9" fill="{hair}"/>' for dx in (-34, 34))
    else:
        extra = "".join(f'<circle cx="{c + dx}" cy="{c + dy}" r="9" fill="{hair}"/>' for dx, dy in ((-30, 12), (30, 12), (-32, -4), (32, -4)))
    eyes = "".join(f'<circle cx="{c + dx}" cy="{c + 2}" r="4" fill="{C("pupil")}" stroke="none"/>' for dx in (-10, 10))
    return button(extra + f'<circle cx="{c}" cy="{c + 4}" r="26" fill="{skin}"/>' + f'<path d="{hair_d}" fill="{hair}"/>'
                  + eyes + f'<path d="M{c - 8} {c + 14} Q{c} {c + 20} {c + 8} {c + 14}"/>'
                  + "".join(f'<circle cx="{c + dx}" cy="{c + 12}" r="4" fill="{C("pink")}" stroke="none"/>' for dx in (-17, 17)),
                  face="sky" if girl == 2 else "pink")


def panel(w, h, colour="cream", edge="purple"):
    return (f'<path d="{rect_d(10, 14, w - 16, h - 20, 36)}" fill="{C("outline")}" fill-opacity="0.25" stroke="none"/>'
            f'<path d="{rect_d(4, 4, w - 16, h - 20, 36)}" fill="{C(colour)}"/>'
            f'<path d="{rect_d(16, 16, w - 40, h - 44, 26)}" stroke="{C(edge)}" stroke-width="6"/>')


def house():
    c = BUTTON / 2
    d = f"M{c - 22} {c + 22} V{c - 2} H{c - 30} L{c} {c - 28} L{c + 30} {c - 2} H{c + 22} V{c + 22} Z"
    return button(f'<path d="{d}" fill="{C("red")}"/><path d="{rect_d(c - 7, c + 4, 14, 18, 3)}" fill="{C("wood")}"/>')


def replay():
    c = BUTTON / 2
    d = f"M{c + 20} {c - 12} A24 24 0 1 0 {c + 22} {c + 10}"
    return button(f'<path d="{d}" stroke-width="16"/><path d="{d}" stroke="{C("teal")}" stroke-width="8"/>'
                  f'<path d="M{c + 28} {c - 30} L{c + 30} {c - 4} L{c + 6} {c - 10} Z" fill="{C("teal")}"/>')


def big_star(cx, cy, r, colour="sun"):
    return f'<path d="{star_d(cx, cy, r, r * 0.5)}" fill="{C(colour)}"/>'


def background():
    out = (f'<defs><linearGradient id="wall" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{C("pink")}"/>'
           f'<stop offset="1" stop-color="{C("cream")}"/></linearGradient></defs>')
    out += f'<path d="M-10 -10 H650 V700 H-10 Z" fill="url(#wall)" stroke="none"/>'
    for i in range(9):   # wallpaper stripes
        out += f'<path d="{rect_d(i * 80 + 20, -10, 30, 710)}" fill="{C("white")}" fill-opacity="0.25" stroke="none"/>'
    out += f'<path d="M-10 690 H650 V970 H-10 Z" fill="{C("wood")}"/>'
    for x in range(0, 640, 90):
        out += f'<path d="M{x} 694 L{x - 40} 970" stroke="{C("woodShade")}" stroke-width="4"/>'
    out += f'<ellipse cx="{GIRL_AT[0]}" cy="{PAGE.y(GIRL_AT[1])}" rx="170" ry="46" fill="{C("purple")}"/>'
    out += f'<ellipse cx="{GIRL_AT[0]}" cy="{PAGE.y(GIRL_AT[1]) - 6}" rx="140" ry="32" stroke="{C("white")}" stroke-width="5"/>'
    # a mirror and a garland
    out += (f'<path d="{rect_d(140, 110, 320, 420, 150)}" fill="{C("sunShade")}"/>'
            f'<path d="{rect_d(160, 130, 280, 380, 130)}" fill="{C("skyLight")}"/>'
            f'<path d="M200 200 L250 150 M210 250 L300 160" stroke="{C("white")}" stroke-width="10"/>')
    for i in range(8):
        x = 20 + i * 85
        out += f'<path d="M{x} 40 L{x + 42} 40 L{x + 21} 84 Z" fill="{C(COLOURS[i][0])}"/>'
    out += f'<path d="M0 40 Q320 56 640 40" stroke-width="5"/>'
    return svg_doc(out, [], (0, 0, W, H), f"DressUp room. Generated by {TOOL}.")


# ---------------------------------------------------------------------------------------------
# Scene files

def pulse_track(t, node, a, b):
    t.run(node, "scale", [(a, 1, "sineInOut"), ((a + b) // 2, 1.12, "sineInOut"), (b, 1)])


def dress_up_scene():
    t, names = Timeline(), Names()
    children = [nodes.sprite("Background", "DressUp/bg.png", position=[320, 480], z=-2),
                nodes.embed("GirlBg", "DressUPgirls", position=[0, 0], z=0)]
    names.node("GirlBg", "file")
    for name, pos in SWITCHES.items():
        girl = 2 if name.endswith("1") else 1
        children.append(nodes.sprite(name, f"DressUp/switch{girl}.png", position=list(pos), z=3))
        names.node(name, "sprite")
        names.drives(name, "opacity", "visible")   # dimmed while asleep, hidden for the photo
    btns = []
    for c in range(1, 11):
        y = BTN_YS[(c - 1) % 5]
        btns.append(nodes.sprite(f"btn{c}", f"DressUp/category{c}.png", position=[BTN_X, y],
                                 visible=None if c <= 5 else False))
        names.node(f"grid_btn/btn{c}", "sprite")
        names.drives(f"grid_btn/btn{c}", "visible", "scale")
    children.append(nodes.group("grid_btn", children=btns, z=3))
    names.drives("grid_btn", "visible")
    grid = [nodes.sprite("strip", "DressUp/strip.png", position=[300, 55], z=0)]
    for name, pos in ARROWS.items():
        grid.append(nodes.sprite(name, f"DressUp/{'next' if name.endswith('1') else 'prev'}.png", position=list(pos), z=1))
        names.node(f"grid/{name}", "sprite")
    children.append(nodes.group("grid", children=grid, position=list(GRID_AT), visible=False, z=4))
    names.drives("grid", "visible")
    children.append(nodes.embed("rateUs", "rateUS", visible=False, z=8))
    names.node("rateUs", "file")
    names.drives("rateUs", "visible", "scale")
    children.append(nodes.embed("gamedone", "game_done", visible=False, z=9))
    names.node("gamedone", "file")
    names.drives("gamedone", "visible")
    # btns_ready: the girl switches swell in turn, a soft call to swap.
    a, b = t.animation("btns_ready", 0, 120)
    pulse_track(t, "girlSelectiobtn1", a, a + 60)
    t.add("girlSelectiobtn1", "scale", b, 1)
    t.add("girlSelectiobtn2", "scale", a, 1)
    pulse_track(t, "girlSelectiobtn2", a + 60, b)
    names.animations = t.animation_names()
    root = nodes.group("DressUP", size=[W, H], children=children)
    return nodes.scene(root, t.json()), names


def girls_scene():
    t, names = Timeline(), Names()
    g1, g2 = list(GIRL_AT), list(GIRL_OUT["right"])
    children = [nodes.embed("Girl1", "DressUpGirl1", position=g1, z=1),
                nodes.embed("Girl2", "DressUpGirl2", position=g2, z=1)]
    names.node("Girl1", "file")
    names.node("Girl2", "file")

    def swap(name, out_girl, in_girl, out_to, start):
        a, b = t.animation(name, start, start + 60)
        t.run(out_girl, "position", [(a, list(GIRL_AT), "quadIn"), (a + 30, list(GIRL_OUT[out_to]))])
        t.add(out_girl, "position", b, list(GIRL_OUT[out_to]))
        back = "right" if out_to == "left" else "left"
        t.add(in_girl, "position", a, list(GIRL_OUT[back]))
        t.run(in_girl, "position", [(a + 20, list(GIRL_OUT[back]), "backOut"), (b, list(GIRL_AT))])
        t.run(in_girl, "scale", [(a, 1), (a + 20, 1), (b - 6, [1.04, 0.96], "sineInOut"), (b, 1)])
        t.hold(out_girl, "scale", a, b, 1)

    swap("girl2_in", "Girl1", "Girl2", "left", 0)
    swap("girl1_in", "Girl2", "Girl1", "right", 80)
    # The second switch starts all three; this last one plays: girl 2 goes, girl 1 comes back.
    swap("BoyCome", "Girl2", "Girl1", "right", 160)
    names.animations = t.animation_names()
    root = nodes.group("DressUPgirls", size=[W, H], children=children)
    return nodes.scene(root, t.json()), names


def panel_scene(name, child_name, buttons, art, board_at):
    """A popup file: a panel picture and its buttons, brought in by "ani1" (the panel grows in
    with an overshoot, then the buttons pop up one after another)."""
    t, names = Timeline(), Names()
    kids = [nodes.sprite("board", art, position=list(board_at), z=0)]
    for bname, pic, pos in buttons:
        kids.append(nodes.sprite(bname, pic, position=list(pos), z=1))
    a, b = t.animation("ani1", 0, 60)
    t.run("board", "scale", [(a, 0.2, "backOut"), (a + 24, 1)])
    t.add("board", "scale", b, 1)
    for i, (bname, _, _) in enumerate(buttons):
        s = a + 20 + 8 * i
        t.add(bname, "scale", a, 0.01)
        t.run(bname, "scale", [(s, 0.01, "backOut"), (s + 16, 1)])
        if s + 16 < b:
            t.add(bname, "scale", b, 1)
    if child_name:
        inner = [nodes.group(child_name, children=kids)]
        prefix = child_name + "/"
    else:
        inner, prefix = kids, ""
    for bname, _, _ in buttons:
        names.node(prefix + bname, "sprite")
    names.animations = t.animation_names()
    root = nodes.group(name, size=[W, H], children=inner)
    return nodes.scene(root, t.json()), names


INK_PAD = 40


def _ink(job):
    body, defs, box = job
    x, y, w, h = box
    page = (x - INK_PAD, y - INK_PAD, w + 2 * INK_PAD, h + 2 * INK_PAD)
    bb = ink_box(svg_doc(body, defs, page, "measure"), INK_PAD)
    return (bb[0] + x, bb[1] + y, bb[2] + x, bb[3] + y)


def card_boxes(jobs):
    """For each (body, defs, canvas): the square around the drawing's ink (a little margin),
    so that every small picture fills its card whatever its canvas."""
    with ProcessPoolExecutor() as ex:
        inks = list(ex.map(_ink, jobs))
    out = []
    for x0, y0, x1, y1 in inks:
        side = max(x1 - x0, y1 - y0) + 8
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        out.append((round(cx - side / 2, 3), round(cy - side / 2, 3), round(side, 3), round(side, 3)))
    return out


def write_all(out):
    folder = "pictures/DressUp"
    out.text(f"{folder}/bg.svg", background())
    small_box = (0, 0, SMALL, SMALL)
    for c, (girl, kind, part_name) in enumerate(CATEGORIES, start=1):
        kit = kit_of(girl)
        box = canvas(kit, part_name, kind)
        sub = f"{folder}/Appleditem{c}"
        drawn = []
        for n in range(ITEMS):
            pen = Pen(f"i{c}n{n}")
            drawn.append((item_body(c, n, pen, box), pen.defs, box))
        for n, ((body, defs, _), ink) in enumerate(zip(drawn, card_boxes(drawn))):
            note = f"DressUp category {c} ({kind} of girl {girl}) item {n} on the canvas of \"{part_name}\""
            out.text(f"{sub}/{n}.svg", svg_doc(body, defs, box, f"{note}. Generated by {TOOL}."))
            card = (f'<path d="{rect_d(4, 4, SMALL - 8, SMALL - 8, 24)}" fill="{C("white")}"/>'
                    + fitted(body, defs, ink, SMALL - 28, (14, 14)))
            out.text(f"{sub}/Small/{n}.svg", svg_doc(card, [], small_box, f"{note}, small. Generated by {TOOL}."))
        out.prune(sub)
        out.prune(f"{sub}/Small")
        # The category button shows one telling item (the five of a girl in five colours).
        pen = Pen(f"b{c}")
        icon = fitted(item_body(c, ICON_ITEM[c - 1], pen, box), pen.defs, box, 74, (13, 13))
        out.text(f"{folder}/category{c}.svg", svg_doc(button(icon, face="sky" if girl == 2 else "pink"), [],
                                                       (0, 0, BUTTON, BUTTON), f"DressUp category {c}. Generated by {TOOL}."))
    # Girl 1's sleeves (the right arm shows the "left_arm" pictures, as the scene asks) and the
    # second shoes.
    kid1, kid2 = kit_of(1), kit_of(2)
    for n in range(ITEMS):
        for side, sub, kitpart in (("R", "left_arm", "RightSholder"), ("L", "right_arm", "LeftSholder")):
            pen = Pen(f"a{side}{n}")
            body = sleeve_arm(side, n, C("kid1Skin"), C("kid1SkinShade"))(pen)
            out.text(f"{folder}/{sub}/{n}.svg", svg_doc(body, pen.defs, part(kid1, kitpart).box,
                                                         f"DressUp girl 1 {kitpart} with the sleeve of shirt {n}. Generated by {TOOL}."))
        for girl, kit, sub in ((1, kid1, "shoe_g1"), (2, kid2, "shoe_g2")):
            box = canvas(kit, "RightShoe", "shoe")
            pen = Pen(f"s{girl}{n}")
            out.text(f"{folder}/{sub}/{n}.svg", svg_doc(shoe(pen, n, box, "R"), pen.defs, box,
                                                         f"DressUp girl {girl} right shoe {n}. Generated by {TOOL}."))
    for sub in ("left_arm", "right_arm", "shoe_g1", "shoe_g2"):
        out.prune(f"{folder}/{sub}")
    for girl in (1, 2):
        out.text(f"{folder}/switch{girl}.svg", svg_doc(face(girl), [], (0, 0, BUTTON, BUTTON),
                                                       f"DressUp switch to girl {girl}. Generated by {TOOL}."))
    out.text(f"{folder}/next.svg", svg_doc(arrow(1), [], (0, 0, BUTTON, BUTTON), f"DressUp next page. Generated by {TOOL}."))
    out.text(f"{folder}/prev.svg", svg_doc(arrow(-1), [], (0, 0, BUTTON, BUTTON), f"DressUp previous page. Generated by {TOOL}."))
    out.text(f"{folder}/strip.svg", svg_doc(panel(580, 150, "cream", "orange"), [], (0, 0, 580, 150),
                                            f"DressUp item strip. Generated by {TOOL}."))
    out.text(f"{folder}/home.svg", svg_doc(house(), [], (0, 0, BUTTON, BUTTON), f"DressUp home. Generated by {TOOL}."))
    out.text(f"{folder}/reply.svg", svg_doc(replay(), [], (0, 0, BUTTON, BUTTON), f"DressUp play again. Generated by {TOOL}."))
    out.text(f"{folder}/back.svg", svg_doc(arrow(-1).replace(C("orange"), C("purple")), [], (0, 0, BUTTON, BUTTON),
                                           f"DressUp dress again. Generated by {TOOL}."))
    out.text(f"{folder}/rate.svg", svg_doc(button(big_star(50, 50, 32)), [], (0, 0, BUTTON, BUTTON),
                                           f"DressUp rate the game. Generated by {TOOL}."))
    c = BUTTON / 2
    later = f'<path d="M{c - 16} {c - 16} L{c + 16} {c + 16} M{c + 16} {c - 16} L{c - 16} {c + 16}" stroke-width="14"/>' \
            f'<path d="M{c - 16} {c - 16} L{c + 16} {c + 16} M{c + 16} {c - 16} L{c - 16} {c + 16}" stroke="{C("red")}" stroke-width="7"/>'
    out.text(f"{folder}/later.svg", svg_doc(button(later), [], (0, 0, BUTTON, BUTTON), f"DressUp later. Generated by {TOOL}."))
    rate_art = panel(440, 360, "cream", "sun") + "".join(big_star(80 + 70 * i, 120, 30) for i in range(5))
    for tr in catalogues():
        here = language_folder(tr.lang, folder)
        out.text(f"{here}/ratePanel.svg", svg_doc(rate_art + RATE_QUESTION.draw(tr, C("outline")), [], (0, 0, 440, 360),
                                                  f"DressUp rate popup. Generated by {TOOL}."))
        if tr.lang != "en":
            out.prune(here)
    # The panel with a smiling star rising over its top edge (the board is 520 x 250).
    done_art = (f'<g transform="translate(0 70)">{panel(520, 250, "cream", "purple")}</g>'
                + big_star(260, 72, 66) + big_star(110, 112, 26, "pink") + big_star(410, 112, 26, "teal")
                + f'<path d="M238 88 Q260 106 282 88" stroke-width="6"/>'
                + "".join(f'<circle cx="{x}" cy="72" r="7" fill="{C("pupil")}" stroke="none"/>' for x in (245, 275)))
    out.text(f"{folder}/donePanel.svg", svg_doc(done_art, [], (0, 0, 520, 320), f"DressUp all dressed. Generated by {TOOL}."))
    out.prune(folder)

    out.scene("DressUP", *dress_up_scene())
    out.scene("DressUPgirls", *girls_scene())
    out.scene("rateUS", *panel_scene("rateUS", "screen_1", [("rateBtn", "DressUp/rate.png", (250, 420)),
                                                           ("laterBtn", "DressUp/later.png", (390, 420))],
                                     "DressUp/ratePanel.png", (320, 520)))
    # Low on the stage, over the floor: the dressed girl stays in view above it.
    out.scene("game_done", *panel_scene("game_done", None, [("home", "DressUp/home.png", (190, 115)),
                                                           ("reply", "DressUp/reply.png", (320, 115)),
                                                           ("back", "DressUp/back.png", (450, 115))],
                                        "DressUp/donePanel.png", (320, 170)))
    print(f"DressUP: {len(CATEGORIES)} categories of {ITEMS} items")


PLAY = os.path.join(REPO, "tests", "scripts", "dressup_play.txt")


def previews(build):
    """The game plays tests/scripts/dressup_play.txt: pictures of girl 1 and girl 2 dressed,
    the rate popup, the game-done panel (BUILD/dressup-preview/); and BUILD/dressup-items.png,
    a contact sheet of every dress-up picture."""
    taps = preview.script_taps(PLAY)
    out = os.path.join(build, "dressup-preview")
    shots = [("opening", taps["category 1: shirts"] - 0.3), ("strip", taps["next page"] + 0.3),
             ("rate", taps["later"] - 0.2), ("girl1", taps["switch to girl 2"] - 0.2),
             ("girl2", taps["category 10: shoes"] - 0.2), ("done", taps["reply"] - 0.2)]
    for path in preview.play(build, PLAY, [(t, os.path.join(out, f"{label}.png")) for label, t in shots]):
        print(path)
    items = os.path.join(build, "content", "DressUp")
    sheet = os.path.join(build, "dressup-items.png")
    subprocess.run([sys.executable, os.path.join(REPO, "tools", "contact_sheet.py"), items, sheet], check=True)
    print(sheet)
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", metavar="DIR", help="content root to write into (default: content/)")
    ap.add_argument("--preview", metavar="BUILD", help="pictures of the dress-up drawn by BUILD's game")
    args = ap.parse_args()
    if args.preview:
        return previews(args.preview)
    write_all(Output(args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
