#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Builds the dress-up mini-game (DressUP) on tools/scenekit: the dressing room, both girls on
their stage, the category bar, the item strip, the rate popup and the game-done panel, and the
ten categories of twelve items drawn from templates (Python 3 standard library).

    python3 tools/make_dressup.py                 # writes content/pictures/DressUp/**.svg and
                                                  # scenes/ and names/ DressUP, DressUPgirls,
                                                  # game_done, rateUS
    python3 tools/make_dressup.py --out DIR       # the same into another content root
    python3 tools/make_dressup.py --preview BUILD # BUILD/dressup-preview/: the game's pictures
                                                  # of both girls dressed (the scripted play);
                                                  # BUILD/dressup-items.png: every item;
                                                  # BUILD/dressup-wardrobeN.png: girl N's
                                                  # items, big over small

An item's big picture is drawn in the girl kit's own px on the canvas of the bone sprite it
replaces, grown evenly about that sprite's centre, so it lands exactly where the old picture
was. Each category is a table of twelve (shape, colour, accent, pattern) rows over at least
eight shapes, each shape drawn once; girl 2's shapes are her own. The small picture of the
strip is the same drawing on a card in the girl's light colour (a bag's strap cut short).
Output is byte-identical on every run.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import subprocess  # noqa: E402

from scenekit import cast, nodes, preview  # noqa: E402
from scenekit.content import REPO, C  # noqa: E402
from scenekit.generator import Generator  # noqa: E402
from concurrent.futures import ProcessPoolExecutor  # noqa: E402

from scenekit.names import Names  # noqa: E402
from scenekit.png import ink_box  # noqa: E402
from scenekit.shapes import star_d  # noqa: E402
from scenekit.svg import Pen, ellipse_d, limb, num, path_map, rect_d  # noqa: E402
from scenekit.timeline import Timeline  # noqa: E402
from scenekit.words import N_, Text, catalogues  # noqa: E402
from scenekit.words import folder as language_folder  # noqa: E402

GEN = Generator(__file__, __doc__)
# The rate popup's question to the grown-up, under its five stars and over its two buttons.
RATE_QUESTION = Text(N_("Do you like this game? Rate it in the store."), (30, 170, 380, 62), 28, 17, 2, 0)
W, H = GEN.size
PAGE = GEN.page
ITEMS = 12

# The garland over the mirror.
GARLAND = ["red", "blue", "sun", "teal", "pink", "purple", "orange", "grass"]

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
CARD = {1: "wall", 2: "skyLight"}        # each girl's card colour, unlike her items' fills
CARD_TOP = {"bag": 250}                  # a bag's card shows its strap from here down (kit px)

# The categories: (girl, what, kit part the item replaces).
CATEGORIES = [(1, "shirt", "shirt"), (1, "cap", "cap"), (1, "bag", "Bag"), (1, "glasses", "glasses"),
              (1, "shoe", "LeftShoe"), (2, "dress", "Dress"), (2, "cap", "cap"), (2, "bag", "Bag"),
              (2, "glasses", "glasses"), (2, "shoe", "LeftShoe")]
# The item each category button shows.
ICON_ITEM = [0, 2, 5, 1, 0, 4, 0, 6, 5, 1]
# How far each kind's canvas grows about the part's centre (half-width, half-height, kit px).
CANVAS = {"shirt": (64, 94), "dress": (84, 132), "cap": (106, 80), "cap2": (106, 120), "bag": (74, 100),
          "glasses": (84, 44), "shoe": (44, 54)}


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
# The wardrobe: each category a table of (shape, colour, accent, pattern); each shape is drawn
# once below, in the girl kit's px (y down), in the colours its row gives.

# The shade drawn with each fill colour.
SHADE = {"red": "redShade", "blue": "blueShade", "sun": "sunShade", "teal": "tealShade",
         "pink": "pinkShade", "purple": "purpleShade", "orange": "orangeShade", "grass": "grassShade",
         "wood": "woodShade", "white": "whiteShade", "cream": "wallShade", "sky": "blueShade",
         "skyLight": "sky", "pupil": "kid1Hair", "whiteShade": "sky"}


class Look:
    """One item's colours (hex) and pattern, handed to its shape."""

    def __init__(self, colour, accent, pattern, box):
        self.name, self.fill, self.shade = colour, C(colour), C(SHADE[colour])
        self.acc, self.acc_shade = C(accent), C(SHADE.get(accent, accent))
        self.pattern, self.box = pattern, box


def fl(d, colour, extra=""):
    return f'<path d="{d}" fill="{colour}"{extra}/>'


def bare(d, colour):
    return f'<path d="{d}" fill="{colour}" stroke="none"/>'


def rope(d, colour, w=6):
    """A band of colour with the outline on both sides (a strap, a lace, a frame)."""
    return f'<path d="{d}" stroke-width="{w + 6}"/><path d="{d}" stroke="{colour}" stroke-width="{w}"/>'


def dot(x, y, r, colour, stroke=True):
    return f'<circle cx="{num(x)}" cy="{num(y)}" r="{num(r)}" fill="{colour}"' + ("" if stroke else ' stroke="none"') + "/>"


def glint(d):
    return f'<path d="{d}" stroke="{C("white")}" stroke-width="4"/>'


def pattern(pen, d, look):
    """The look's pattern clipped to a shape, its outline drawn again over it."""
    if look.pattern == "plain":
        return ""
    x, y, w, h = look.box
    ink = look.acc
    out = ""
    if look.pattern == "dots":
        for i in range(int(w // 22) + 2):
            for j in range(int(h // 22) + 2):
                out += dot(x + i * 22 + (11 if j % 2 else 0), y + j * 22, 5, ink, False)
    elif look.pattern == "stripes":
        for j in range(int(h // 20) + 2):
            out += bare(rect_d(x - 4, y + j * 20, w + 8, 8), ink)
    else:
        for i in range(int(w // 34) + 2):
            for j in range(int(h // 34) + 2):
                out += bare(star_d(x + i * 34 + (17 if j % 2 else 0), y + j * 34, 9, 4), ink)
    return f'<g clip-path="url(#{pen.clip(d)})" stroke="none">{out}</g><path d="{d}"/>'


def cloth(pen, d, look, shade_d):
    """A piece in the look's fill with its shade and pattern."""
    return pen.shaded(d, look.fill, look.shade, shade_d) + pattern(pen, d, look)


def flower(x, y, r, petal, middle):
    return "".join(dot(x + r * math.cos(a * math.pi / 3), y + r * math.sin(a * math.pi / 3), r * 0.75, petal)
                   for a in range(6)) + dot(x, y, r * 0.7, middle)


def bow(x, y, s, colour, shade):
    wing = f"M{x} {y} C{x - 14 * s} {y - 16 * s} {x - 26 * s} {y - 10 * s} {x - 24 * s} {y} C{x - 26 * s} {y + 12 * s} {x - 12 * s} {y + 14 * s} {x} {y} Z"
    wing2 = path_map(wing, lambda px, py: (2 * x - px, py))
    return fl(wing, colour) + fl(wing2, colour) + dot(x, y, 5 * s, shade)


# --- girl 1's tops (over her teal skirt, which covers them below y 296) ----------------------

TOP = cast.KID_TOP
TOP_SHADE = rect_d(148, 180, 30, 150)


def top_tee(pen, k):
    heart = "M110 270 C84 252 88 230 102 232 C106 232 110 236 110 240 C110 236 114 232 118 232 C132 230 136 252 110 270 Z"
    return cloth(pen, TOP, k, TOP_SHADE) + fl(heart, k.acc) + fl("M96 184 Q110 206 124 184", "none")


def top_blouse(pen, k):
    collar = ("M110 196 Q96 214 80 206 Q72 196 80 184 Q96 192 110 196 Z "
              "M110 196 Q124 214 140 206 Q148 196 140 184 Q124 192 110 196 Z")
    return (cloth(pen, TOP, k, TOP_SHADE) + fl(collar, k.acc) + '<path d="M110 200 V296"/>'
            + "".join(dot(118, y, 5, k.acc) for y in (226, 250, 274)))


def top_hoodie(pen, k):
    hood = "M70 188 Q110 236 150 188 Q152 170 136 168 Q110 204 84 168 Q68 170 70 188 Z"
    pocket = "M72 296 L80 262 H140 L148 296 Z"
    strings = "M100 206 V236 M120 206 V236"
    return (cloth(pen, TOP, k, TOP_SHADE) + fl(pocket, k.shade) + fl(hood, k.shade)
            + rope(strings, k.acc, 4) + dot(100, 240, 5, k.acc) + dot(120, 240, 5, k.acc))


def top_stripes(pen, k):
    stripes = "".join(bare(rect_d(40, y, 140, 12), k.acc) for y in (206, 236, 266))
    return (pen.shaded(TOP, k.fill, k.shade, TOP_SHADE)
            + f'<g clip-path="url(#{pen.clip(TOP)})">{stripes}</g><path d="{TOP}"/>'
            + fl("M96 184 Q110 206 124 184 L120 182 Q110 196 100 182 Z", k.acc))


def top_sailor(pen, k):
    collar = "M76 186 L96 184 L110 222 L124 184 L144 186 L150 214 L128 220 L110 250 L92 220 L70 214 Z"
    tie = "M110 236 L96 262 L110 256 L124 262 Z"
    return (cloth(pen, TOP, k, TOP_SHADE) + fl(collar, C("white"))
            + rope("M76 210 L92 214 L110 240 L128 214 L144 210", k.acc, 4) + fl(tie, k.acc))


def top_tank(pen, k):
    tank = ("M82 186 L94 184 Q110 220 126 184 L138 186 L142 210 Q160 216 162 236 L168 314 Q168 322 160 322 H60 "
            "Q52 322 52 314 L58 236 Q60 216 78 210 Z")
    return (fl(TOP, C("kid1Skin")) + bare(rect_d(96, 182, 28, 14), C("kid1SkinShade"))
            + cloth(pen, tank, k, TOP_SHADE) + flower(110, 262, 10, k.acc, C("sun")))


def top_cardigan(pen, k):
    tee = "M92 184 Q110 206 128 184 L132 300 H88 Z"
    side = "M96 182 Q100 240 108 300"
    return (cloth(pen, TOP, k, TOP_SHADE) + fl(tee, k.acc) + f'<path d="{side} M124 182 Q120 240 112 300"/>'
            + "".join(dot(94, y, 5, C("white")) for y in (226, 252, 278))
            + fl(rect_d(64, 262, 22, 18, 4), k.shade))


def top_sweater(pen, k):
    heart = "M110 278 C76 254 82 224 100 226 C106 226 110 232 110 238 C110 232 114 226 120 226 C138 224 144 254 110 278 Z"
    rib = "M94 184 Q110 204 126 184 L132 188 Q110 216 88 188 Z"
    return (cloth(pen, TOP, k, TOP_SHADE) + fl(rib, k.shade) + fl(heart, k.acc)
            + glint("M94 238 Q96 232 102 232"))


def top_ruffle(pen, k):
    frill = ("M78 188 Q84 206 96 200 Q100 214 110 210 Q120 214 124 200 Q136 206 142 188 "
             "Q126 196 122 186 Q110 200 98 186 Q94 196 78 188 Z")
    return (cloth(pen, TOP, k, TOP_SHADE) + fl(frill, k.acc)
            + "".join(fl(f"M{x} 240 q8 10 16 0", "none") for x in (72, 102, 132)))


TOPS = {"tee": (top_tee, "short"), "blouse": (top_blouse, "puff"), "hoodie": (top_hoodie, "long"),
        "stripes": (top_stripes, "long"), "sailor": (top_sailor, "short"), "tank": (top_tank, "none"),
        "cardigan": (top_cardigan, "long"), "sweater": (top_sweater, "long"), "ruffle": (top_ruffle, "puff")}


def sleeve_arm(side, cut, k):
    """A girl-1 arm in the sleeve of a top (none, short, puff or long), on the kit arm's canvas."""
    px, py = cast.KID_SHOULDER[side]
    skin, shade = C("kid1Skin"), C("kid1SkinShade")
    rot = 8 if side == "R" else -8
    x0 = px - 17
    out = limb(px, py, px, 306, 24, skin, shade, shade_w=8) + dot(px, 312, 15, skin)
    if cut == "long":
        out = (limb(px, py, px, 292, 28, k.fill, k.shade, shade_w=8) + dot(px, 312, 15, skin)
               + fl(rect_d(px - 16, 282, 32, 14, 6), k.acc))
    elif cut == "short":
        out += fl(cast.KID_SLEEVE[side], k.fill)
    elif cut == "puff":
        out += fl(f"M{x0 - 4} 200 Q{x0 - 6} 176 {px} 176 Q{px + 23} 176 {px + 21} 200 Q{px + 20} 228 {px} 226 "
                  f"Q{x0 - 2} 228 {x0 - 4} 200 Z", k.fill) + rope(f"M{x0} 222 Q{px} 230 {px + 17} 222", k.acc, 4)
    else:
        out += fl(f"M{px - 12} 190 Q{px} 180 {px + 12} 190", "none")
    return f'<g transform="rotate({rot} {px} {py})">{out}</g>'


# --- girl 2's dresses (over her blue T-shirt: her sleeves stay blue) --------------------------

BODICE = "M64 208 Q64 198 76 196 Q110 204 144 196 Q156 198 156 208 L160 300 H60 Z"
DRESS_SHADE = "M150 180 L210 180 L210 430 L150 430 Z"
COLLAR = ("M110 193 Q100 208 86 202 Q78 194 84 184 Q98 190 110 193 Z "
          "M110 193 Q120 208 134 202 Q142 194 136 184 Q122 190 110 193 Z")


def tee2():
    return fl(TOP, C("blue")) + f'<path d="M96 184 Q110 200 124 184"/>'


def skirt(hem_y, spread, wave=0):
    """A skirt from the waist (y 292) to hem_y, flaring by spread on each side."""
    l, r = 58 - spread, 162 + spread
    if not wave:
        return f"M62 292 H158 L{r} {hem_y - 8} Q{r + 2} {hem_y} {r - 10} {hem_y} H{l + 10} Q{l - 2} {hem_y} {l} {hem_y - 8} Z"
    n = 6
    step = (r - l) / n
    hem = "".join(f" Q{num(r - step * (i + 0.5))} {hem_y + wave} {num(r - step * (i + 1))} {hem_y}" for i in range(n))
    return f"M62 292 H158 L{r} {hem_y}{hem} Z"


def dress_pinafore(pen, k):
    bib = "M80 226 Q80 218 88 218 H132 Q140 218 140 226 L146 300 H74 Z"
    return (tee2() + rope("M84 222 L76 186 M136 222 L144 186", k.fill, 8)
            + cloth(pen, bib, k, DRESS_SHADE) + cloth(pen, skirt(384, 14), k, DRESS_SHADE)
            + fl(rect_d(96, 232, 28, 24, 6), k.acc) + dot(84, 230, 5, C("white")) + dot(136, 230, 5, C("white"))
            + fl(rect_d(64, 320, 30, 26, 6), k.acc))


def dress_party(pen, k):
    tiers = skirt(400, 28, 10)
    return (tee2() + cloth(pen, BODICE, k, DRESS_SHADE) + fl(tiers, k.shade) + cloth(pen, skirt(372, 16, 10), k, DRESS_SHADE)
            + fl(rect_d(58, 286, 104, 16, 6), k.acc) + bow(110, 294, 1.1, k.acc, k.acc_shade)
            + "".join(dot(x, y, 4, C("white"), False) for x, y in ((76, 330), (120, 344), (148, 322), (92, 360), (60, 386), (164, 388))))


def dress_sun(pen, k):
    body = "M72 214 Q110 224 148 214 L160 300 L190 396 Q192 404 182 404 H38 Q28 404 30 396 L60 300 Z"
    return (tee2() + rope("M78 214 L84 188 M142 214 L136 188", k.fill, 4) + cloth(pen, body, k, DRESS_SHADE)
            + "".join(flower(x, 384, 7, C("white"), k.acc) for x in (58, 94, 130, 164)))


def dress_princess(pen, k):
    gown = "M62 292 H158 Q170 340 186 404 Q190 416 178 416 H42 Q30 416 34 404 Q50 340 62 292 Z"
    return (tee2() + cloth(pen, BODICE, k, DRESS_SHADE) + cloth(pen, gown, k, DRESS_SHADE)
            + fl("M62 292 Q110 330 158 292 Q150 360 110 372 Q70 360 62 292 Z", k.acc)
            + fl(rect_d(60, 284, 100, 14, 6), k.shade) + dot(110, 290, 8, C("white")))


def dress_tutu(pen, k):
    zig = "M52 292 " + "".join(f"L{56 + 8 * i} {344 if i % 2 else 330}" for i in range(14)) + " L166 292 Z"
    zig2 = path_map(zig, lambda x, y: (x, y + 10 if y > 300 else y))
    return (tee2() + cloth(pen, BODICE, k, DRESS_SHADE) + fl(zig2, k.shade) + fl(zig, k.fill)
            + "".join(dot(x, 254, 5, C("white")) for x in (90, 110, 130)))


def dress_sailor(pen, k):
    pleats = "".join(f'<path d="M{x} 300 L{x + (x - 110) * 0.25} 380"/>' for x in (78, 94, 110, 126, 142))
    return (tee2() + cloth(pen, BODICE, k, DRESS_SHADE) + cloth(pen, skirt(384, 18), k, DRESS_SHADE) + pleats
            + fl("M76 196 L110 240 L144 196 L150 224 L110 262 L70 224 Z", C("white"))
            + rope("M74 214 L110 250 L146 214", k.acc, 4) + fl("M110 250 L98 276 L110 270 L122 276 Z", k.acc))


def dress_tiered(pen, k):
    return (tee2() + cloth(pen, BODICE, k, DRESS_SHADE)
            + fl(skirt(400, 30), k.shade) + fl(skirt(366, 18), k.acc) + cloth(pen, skirt(334, 6), k, DRESS_SHADE)
            + rope("M36 398 H184", C("white"), 3))


def dress_buttons(pen, k):
    aline = "M70 200 Q110 210 150 200 L186 396 Q188 404 178 404 H42 Q32 404 34 396 Z"
    return (tee2() + cloth(pen, aline, k, DRESS_SHADE) + fl(COLLAR, C("white"))
            + "".join(dot(110, y, 7, k.acc) for y in (232, 264, 296, 328))
            + fl(rect_d(52, 330, 30, 26, 6), k.shade) + fl(rect_d(138, 330, 30, 26, 6), k.shade))


DRESSES = {"pinafore": dress_pinafore, "party": dress_party, "sundress": dress_sun, "princess": dress_princess,
           "tutu": dress_tutu, "sailor": dress_sailor, "tiered": dress_tiered, "buttons": dress_buttons}


# --- hair pieces: girl 1's head top at y 22, girl 2's curls at y 20 and wide to x 18..202 ----

def hat_cap(pen, k):
    top = 14
    crown = f"M30 {top + 62} C30 {top - 6} 190 {top - 6} 190 {top + 62} Z"
    brim = (f"M22 {top + 60} Q110 {top + 44} 198 {top + 60} Q204 {top + 74} 188 {top + 78} "
            f"Q110 {top + 64} 32 {top + 78} Q16 {top + 74} 22 {top + 60} Z")
    return (cloth(pen, crown, k, rect_d(150, top - 20, 60, 100)) + fl(brim, k.acc) + dot(110, top + 6, 7, k.acc)
            + glint(f"M52 {top + 44} Q60 {top + 26} 78 {top + 18}"))


def hat_bow(pen, k):
    y = 34
    wing = f"M110 {y} C84 {y - 52} 34 {y - 38} 40 {y + 4} C44 {y + 40} 90 {y + 32} 110 {y} Z"
    wing2 = path_map(wing, lambda x, yy: (220 - x, yy))
    return (cloth(pen, wing, k, rect_d(40, y + 6, 80, 40)) + cloth(pen, wing2, k, rect_d(110, y + 6, 80, 40))
            + fl(ellipse_d(110, y, 14, 16), k.acc))


def hat_flowerband(pen, k):
    band = "M32 90 C40 18 180 18 188 90 L174 92 C166 36 54 36 46 92 Z"
    return (cloth(pen, band, k, rect_d(140, 10, 60, 90)) + flower(146, 38, 13, k.acc, C("sun"))
            + flower(176, 62, 9, C("white"), k.acc))


def hat_beanie(pen, k):
    crown = "M28 84 C26 0 194 0 192 84 Z"
    rib = rect_d(22, 70, 176, 30, 12)
    return (cloth(pen, crown, k, rect_d(150, 0, 60, 90)) + fl(rib, k.acc)
            + "".join(f'<path d="M{x} 74 V96"/>' for x in range(42, 190, 20))
            + flower(110, 2, 0, k.acc, k.acc) + dot(110, 6, 16, k.acc) + glint("M58 52 Q66 34 84 28"))


def hat_crown(pen, k):
    d = "M40 84 L34 26 L72 56 L110 10 L148 56 L186 26 L180 84 Z"
    return (cloth(pen, d, k, rect_d(140, 0, 60, 90)) + fl(rect_d(38, 72, 144, 18, 6), k.shade)
            + "".join(dot(x, y, 7, k.acc) for x, y in ((34, 26), (110, 10), (186, 26)))
            + fl(ellipse_d(110, 58, 10, 12), k.acc) + glint("M58 62 L56 48"))


def hat_bunny(pen, k):
    ear = "M64 60 C40 20 44 -6 60 -6 C78 -6 84 24 86 54 Z"
    inner = "M66 48 C52 22 54 6 62 6 C70 6 74 24 76 46 Z"
    ear2, inner2 = (path_map(d, lambda x, y: (220 - x, y)) for d in (ear, inner))
    band = "M32 94 C40 22 180 22 188 94 L176 96 C166 42 54 42 44 96 Z"
    return (cloth(pen, ear, k, rect_d(78, -10, 20, 80)) + cloth(pen, ear2, k, rect_d(150, -10, 20, 80))
            + fl(inner, k.acc) + fl(inner2, k.acc) + fl(band, k.fill))


def hat_party(pen, k):
    cone = "M62 70 L110 -6 L158 70 Q110 84 62 70 Z"
    stripes = "".join(bare(f"M{60 + i * 30} 90 L{110 + i * 4} -8 L{120 + i * 4} -8 L{76 + i * 30} 90 Z", k.acc) for i in range(-1, 4))
    return (pen.shaded(cone, k.fill, k.shade, "M120 -10 L170 80 L130 90 Z")
            + f'<g clip-path="url(#{pen.clip(cone)})" stroke="none">{stripes}</g><path d="{cone}"/>'
            + dot(110, -4, 9, C("white")) + rope("M62 72 Q110 86 158 72", C("white"), 5))


def hat_sun(pen, k):
    brim = ellipse_d(110, 62, 100, 26)
    crown = "M56 64 C56 6 164 6 164 64 Q110 76 56 64 Z"
    return (cloth(pen, brim, k, rect_d(110, 64, 110, 30)) + cloth(pen, crown, k, rect_d(140, 0, 40, 80))
            + fl("M58 46 Q110 58 162 46 L164 62 Q110 74 56 62 Z", k.acc) + flower(150, 50, 8, C("white"), C("sun")))


def hat_pigtail(pen, k):
    """Two big flowers over the pigtail bobbles."""
    return "".join(flower(x, 74, 16, k.fill, k.acc) + glint(f"M{x - 24} 62 Q{x - 20} 54 {x - 12} 52") for x in (40, 180))


def hat_beret(pen, k):
    d = "M24 66 C10 30 70 6 120 8 C176 10 210 40 190 66 Q110 82 24 66 Z"
    return (cloth(pen, d, k, rect_d(150, 0, 70, 80)) + fl(rect_d(40, 62, 140, 14, 7), k.shade)
            + fl("M116 8 L120 -6 L126 8 Z", k.fill) + glint("M50 40 Q64 26 88 20"))


def hat2_flowercrown(pen, k):
    ring = "M26 96 C30 30 190 30 194 96"
    return (rope(ring, C("grass"), 6) + "".join(flower(x, y, 15, k.fill, k.acc) for x, y in
                                                ((34, 78), (66, 40), (110, 26), (154, 40), (186, 78))))


def hat2_boater(pen, k):
    brim = ellipse_d(110, 50, 104, 24)
    crown = "M50 52 V10 Q50 -6 66 -6 H154 Q170 -6 170 10 V52 Q110 64 50 52 Z"
    return (cloth(pen, brim, k, rect_d(110, 50, 110, 30)) + cloth(pen, crown, k, rect_d(140, -10, 40, 70))
            + fl("M50 28 Q110 40 170 28 V46 Q110 58 50 46 Z", k.acc)
            + fl("M170 38 L196 60 L182 66 Z", k.acc))


def hat2_earmuffs(pen, k):
    return (rope("M34 112 C20 0 200 0 186 112", k.acc, 8)
            + "".join(fl(ellipse_d(x, 118, 22, 28), k.fill) + bare(ellipse_d(x + 5, 124, 11, 15), k.shade) for x in (30, 190)))


def hat2_cone(pen, k):
    cone = "M74 58 L110 -40 L146 58 Q110 70 74 58 Z"
    veil = "M110 -38 Q160 -10 190 90 Q176 96 168 78 Q150 30 110 -30 Z"
    return (fl(veil, k.acc, ' fill-opacity="0.85"') + cloth(pen, cone, k, "M116 -44 L156 60 L124 70 Z")
            + rope("M74 58 Q110 72 146 58", k.acc, 5) + dot(110, -38, 7, C("sun"))
            + "".join(fl(star_d(x, y, 7, 3), C("sun")) for x, y in ((102, 20), (118, 40))))


def hat2_earflaps(pen, k):
    d = "M20 86 C18 -10 202 -10 200 86 L196 120 Q182 134 170 118 L168 88 H52 L50 118 Q38 134 24 120 Z"
    return (cloth(pen, d, k, rect_d(150, -10, 60, 140)) + fl(rect_d(26, 66, 168, 22, 10), k.acc)
            + rope("M36 126 L32 150 M184 126 L188 150", k.acc, 3) + dot(32, 152, 7, k.acc) + dot(188, 152, 7, k.acc)
            + "".join(f'<path d="M{x} 30 l8 8 l-8 8 l-8 -8 Z" fill="{k.acc}"/>' for x in (70, 110, 150)))


def hat2_chef(pen, k):
    puff = "M52 70 C20 60 24 10 60 18 C66 -14 100 -18 110 4 C124 -18 158 -12 160 18 C196 10 200 60 168 70 Z"
    return (cloth(pen, puff, k, rect_d(150, -20, 60, 90)) + fl(rect_d(52, 60, 116, 30, 8), k.fill)
            + fl(rect_d(52, 72, 116, 10, 4), k.acc))


def hat2_unicorn(pen, k):
    horn = "M96 34 L110 -16 L124 34 Z"
    band = "M26 96 C32 22 188 22 194 96 L180 98 C172 44 48 44 40 98 Z"
    return (cloth(pen, band, k, rect_d(150, 10, 60, 90)) + fl(horn, C("sun"))
            + rope("M100 20 L120 12 M104 4 L116 0", C("sunShade"), 2)
            + "".join(fl(f"M{x - 18} 44 L{x} 14 L{x + 18} 44 Z", k.fill) for x in (62, 158))
            + flower(76, 58, 7, k.acc, C("white")) + flower(144, 58, 7, k.acc, C("white")))


def hat2_butterflies(pen, k):
    def fly(x, y, s):
        w = f"M{x} {y} C{x - 24 * s} {y - 26 * s} {x - 30 * s} {y + 4 * s} {x} {y} C{x - 22 * s} {y + 22 * s} {x - 4 * s} {y + 24 * s} {x} {y} Z"
        return fl(w, k.fill) + fl(path_map(w, lambda px, py: (2 * x - px, py)), k.fill) + fl(ellipse_d(x, y, 4, 11), k.acc)
    return fly(60, 66, 1.7) + fly(160, 58, 1.7) + fly(110, 14, 1.5)


def hat2_witch(pen, k):
    brim = ellipse_d(110, 62, 96, 18)
    cone = "M60 62 Q92 30 110 -18 Q134 8 160 62 Z"
    return (cloth(pen, brim, k, rect_d(110, 62, 110, 30)) + cloth(pen, cone, k, rect_d(126, -20, 60, 90))
            + fl("M66 50 Q110 62 154 50 L158 60 Q110 72 62 60 Z", k.acc)
            + "".join(fl(star_d(x, y, 9, 4), C("sun")) for x, y in ((96, 30), (124, 12))))


def hat2_mouse(pen, k):
    band = "M26 96 C32 22 188 22 194 96 L180 98 C172 44 48 44 40 98 Z"
    return (fl(band, k.fill) + "".join(fl(ellipse_d(x, 22, 30, 30), k.fill) + bare(ellipse_d(x, 24, 16, 16), k.shade)
                                       for x in (46, 174)) + bow(110, 34, 1.4, k.acc, k.acc_shade))


HATS = {"cap": hat_cap, "bow": hat_bow, "flowerband": hat_flowerband, "beanie": hat_beanie, "crown": hat_crown,
        "bunny": hat_bunny, "party": hat_party, "sunhat": hat_sun, "pigtails": hat_pigtail, "beret": hat_beret,
        "flowercrown": hat2_flowercrown, "boater": hat2_boater, "earmuffs": hat2_earmuffs, "cone": hat2_cone,
        "earflaps": hat2_earflaps, "chef": hat2_chef, "unicorn": hat2_unicorn, "butterflies": hat2_butterflies,
        "witch": hat2_witch, "mouse": hat2_mouse}


# --- bags: the strap from the right shoulder (72, 190) down to the left hip -------------------

def strap(k, to=(128, 296), frm=(72, 190)):
    return rope(f"M{frm[0]} {frm[1]} L{to[0]} {to[1]}", k.shade, 7)


def bag_satchel(pen, k):
    body = rect_d(104, 290, 64, 52, 12)
    return (strap(k) + cloth(pen, body, k, rect_d(154, 280, 30, 70))
            + fl("M104 306 Q104 290 118 290 H154 Q168 290 168 306 V316 Q136 330 104 316 Z", k.acc)
            + dot(136, 322, 6, C("white")))


def bag_purse(pen, k):
    return (strap(k) + cloth(pen, ellipse_d(136, 318, 32, 28), k, rect_d(150, 280, 30, 70))
            + rope("M112 304 Q136 294 160 304", k.acc, 4) + dot(136, 300, 6, k.acc))


def bag_heart(pen, k):
    d = "M136 350 C94 322 98 286 120 288 C130 289 136 298 136 306 C136 298 142 289 152 288 C174 286 178 322 136 350 Z"
    return strap(k, (134, 292)) + cloth(pen, d, k, rect_d(146, 280, 40, 80)) + glint("M114 300 Q116 294 122 294")


def bag_teddy(pen, k):
    return (strap(k) + fl(ellipse_d(112, 296, 11), k.fill) + fl(ellipse_d(160, 296, 11), k.fill)
            + cloth(pen, ellipse_d(136, 318, 30, 28), k, rect_d(152, 280, 30, 70))
            + fl(ellipse_d(136, 328, 13, 10), k.acc) + dot(136, 324, 4, C("pupil"), False)
            + dot(125, 310, 4, C("pupil"), False) + dot(147, 310, 4, C("pupil"), False))


def bag_star(pen, k):
    d = star_d(136, 318, 34, 17)
    return strap(k, (132, 290)) + cloth(pen, d, k, rect_d(150, 280, 40, 80)) + dot(136, 320, 7, k.acc)


def bag_tote(pen, k):
    body = "M100 292 H172 L166 348 H106 Z"
    return (rope("M116 294 Q116 262 136 262 Q156 262 156 294", k.shade, 5) + strap(k, (120, 290))
            + cloth(pen, body, k, rect_d(150, 280, 40, 80)) + flower(136, 320, 9, k.acc, C("white")))


def bag_lunchbox(pen, k):
    return (rope("M122 296 V284 H150 V296", k.shade, 5) + strap(k, (122, 292))
            + cloth(pen, rect_d(100, 294, 72, 50, 8), k, rect_d(156, 280, 30, 70))
            + fl(rect_d(100, 294, 72, 14, 6), k.acc) + dot(136, 326, 8, C("white")))


def bag_strawberry(pen, k):
    d = "M136 352 C104 332 100 298 116 294 Q136 288 156 294 C172 298 168 332 136 352 Z"
    leaf = "M116 296 L126 284 L136 294 L146 284 L156 296 Q136 304 116 296 Z"
    return (strap(k, (134, 290)) + cloth(pen, d, k, rect_d(150, 280, 40, 80)) + fl(leaf, C("grass"))
            + "".join(dot(x, y, 3, C("cream"), False) for x, y in ((124, 312), (146, 312), (136, 326), (126, 336), (146, 336))))


def bag_duffle(pen, k):
    body = "M98 312 Q98 292 118 292 H154 Q174 292 174 312 V330 Q174 346 158 346 H114 Q98 346 98 330 Z"
    return (rope("M118 294 Q136 270 154 294", k.shade, 5) + strap(k, (110, 296))
            + cloth(pen, body, k, rect_d(156, 280, 30, 70)) + rope("M102 318 H170", k.acc, 5)
            + fl(ellipse_d(98, 319, 6, 18), k.acc) + fl(ellipse_d(174, 319, 6, 18), k.acc))


LOW = ((96, 300), (74, 194))   # girl 2's long strap: her bag hangs on her skirt


def bag2_basket(pen, k):
    body = "M96 306 H176 L168 346 Q166 352 158 352 H114 Q106 352 104 346 Z"
    weave = "".join(f'<path d="M{x} 308 L{x - 2} 350"/>' for x in (116, 136, 156))
    return (rope("M104 306 Q136 250 168 306", k.shade, 5) + cloth(pen, body, k, rect_d(156, 300, 30, 60))
            + f'<g clip-path="url(#{pen.clip(body)})">{weave}<path d="M96 328 H176"/></g>'
            + flower(110, 304, 8, C("white"), k.acc) + flower(130, 300, 7, k.acc, C("sun")))


def bag2_cat(pen, k):
    face_d = "M104 314 L106 286 L122 298 H150 L166 286 L168 314 Q168 348 136 348 Q104 348 104 314 Z"
    return (strap(k, *LOW) + cloth(pen, face_d, k, rect_d(150, 280, 30, 80))
            + dot(124, 316, 4, C("pupil"), False) + dot(148, 316, 4, C("pupil"), False)
            + fl("M132 326 H140 L136 331 Z", k.acc) + f'<path d="M108 330 H122 M150 330 H164"/>')


def bag2_shell(pen, k):
    d = "M100 340 Q96 292 136 288 Q176 292 172 340 Q136 352 100 340 Z"
    ribs = "".join(f'<path d="M136 344 L{x} {300 if abs(x - 136) < 30 else 314}"/>' for x in (108, 122, 136, 150, 164))
    return strap(k, (100, 304), LOW[1]) + cloth(pen, d, k, rect_d(150, 280, 30, 80)) + ribs + fl(rect_d(128, 338, 16, 12, 4), k.acc)


def bag2_ladybug(pen, k):
    return (strap(k, (112, 298), LOW[1]) + dot(136, 296, 14, C("pupil"))
            + cloth(pen, ellipse_d(136, 324, 32, 28), k, rect_d(152, 290, 30, 70)) + '<path d="M136 298 V352"/>'
            + "".join(dot(x, y, 6, k.acc, False) for x, y in ((120, 314), (152, 314), (122, 338), (150, 338))))


def bag2_flower(pen, k):
    return (strap(k, *LOW) + flower(136, 322, 20, k.fill, k.acc) + glint("M110 304 Q112 298 118 296"))


def bag2_cloud(pen, k):
    d = ("M106 346 Q88 346 90 328 Q90 312 106 312 Q108 292 128 294 Q138 280 154 290 Q172 292 170 310 "
         "Q184 314 182 330 Q180 346 166 346 Z")
    return strap(k, (110, 304), LOW[1]) + cloth(pen, d, k, rect_d(160, 280, 30, 80)) + dot(118, 330, 5, k.acc, False) + dot(160, 330, 5, k.acc, False)


def bag2_rainbow(pen, k):
    arc = "M92 348 A44 44 0 0 1 180 348 H164 A28 28 0 0 0 108 348 Z"
    mid = "M100 348 A36 36 0 0 1 172 348 H164 A28 28 0 0 0 108 348 Z"
    return (strap(k, (96, 340), LOW[1]) + cloth(pen, arc, k, rect_d(160, 296, 30, 60)) + bare(mid, k.acc)
            + f'<path d="{arc}"/>' + fl(ellipse_d(100, 348, 12, 7), C("white")) + fl(ellipse_d(172, 348, 12, 7), C("white")))


def bag2_apple(pen, k):
    d = "M136 300 C120 288 96 296 100 320 C104 344 124 352 136 346 C148 352 168 344 172 320 C176 296 152 288 136 300 Z"
    return (strap(k, (124, 296), LOW[1]) + cloth(pen, d, k, rect_d(150, 290, 30, 70))
            + rope("M136 300 Q138 290 144 284", C("wood"), 3) + fl("M140 292 Q152 280 162 288 Q152 298 140 292 Z", C("grass"))
            + glint("M110 312 Q112 304 120 302"))


def bag2_bucket(pen, k):
    body = "M104 300 H168 L164 346 Q162 352 154 352 H118 Q110 352 108 346 Z"
    return (strap(k, (110, 300), LOW[1]) + cloth(pen, body, k, rect_d(152, 296, 30, 60))
            + fl(rect_d(100, 294, 72, 14, 6), k.acc) + rope("M136 306 L128 322 M136 306 L144 322", k.acc, 3)
            + dot(128, 324, 4, k.acc) + dot(144, 324, 4, k.acc))


BAGS = {"satchel": bag_satchel, "purse": bag_purse, "heart": bag_heart, "teddy": bag_teddy, "star": bag_star,
        "tote": bag_tote, "lunchbox": bag_lunchbox, "strawberry": bag_strawberry, "duffle": bag_duffle,
        "basket": bag2_basket, "cat": bag2_cat, "shell": bag2_shell, "ladybug": bag2_ladybug, "flower": bag2_flower,
        "cloud": bag2_cloud, "rainbow": bag2_rainbow, "apple": bag2_apple, "bucket": bag2_bucket}


# --- glasses, on the eyes at (80, 116) and (140, 116) ------------------------------------------

EYES = cast.KID_EYES


def frames(shapes, k, lens=None, opacity=0.0, bridge=True):
    """Two frames (one path each), a bridge, the temples and a glint per lens."""
    (x1, y), (x2, _) = EYES
    out = "".join(bare(d, lens) .replace('stroke="none"', f'stroke="none" fill-opacity="{opacity}"') for d in shapes) if lens else ""
    if bridge:
        out += rope(f"M{x1 + 20} {y - 4} Q110 {y - 12} {x2 - 20} {y - 4}", k.fill, 5)
    out += rope(f"M{x1 - 22} {y - 6} L{x1 - 34} {y - 10} M{x2 + 22} {y - 6} L{x2 + 34} {y - 10}", k.fill, 5)
    out += "".join(rope(d, k.fill, 5) for d in shapes)
    return out + "".join(glint(f"M{x - 12} {y - 4} Q{x - 11} {y - 11} {x - 4} {y - 13}") for x in (x1, x2))


def each_eye(fn):
    return [fn(x, y) for x, y in EYES]


def gl_round(pen, k):
    return frames(each_eye(lambda x, y: ellipse_d(x, y, 23)), k, C("skyLight"), 0.4)


def gl_square(pen, k):
    return frames(each_eye(lambda x, y: rect_d(x - 25, y - 19, 50, 38, 8)), k)


def gl_heart(pen, k):
    return frames(each_eye(lambda x, y: f"M{x} {y + 22} C{x - 34} {y} {x - 26} {y - 26} {x - 10} {y - 20} "
                                        f"C{x - 4} {y - 18} {x} {y - 12} {x} {y - 8} C{x} {y - 12} {x + 4} {y - 18} "
                                        f"{x + 10} {y - 20} C{x + 26} {y - 26} {x + 34} {y} {x} {y + 22} Z"), k, k.acc, 0.45)


def gl_star(pen, k):
    return frames(each_eye(lambda x, y: star_d(x, y + 2, 30, 17)), k, k.acc, 0.35)


def gl_cateye(pen, k):
    return frames(each_eye(lambda x, y: (f"M{x - 26} {y - 14} Q{x} {y - 10} {x + 24} {y - 18} Q{x + 26} {y + 18} {x} {y + 18} "
                                         f"Q{x - 24} {y + 18} {x - 26} {y - 14} Z") if x > 110 else
                           (f"M{x + 26} {y - 14} Q{x} {y - 10} {x - 24} {y - 18} Q{x - 26} {y + 18} {x} {y + 18} "
                            f"Q{x + 24} {y + 18} {x + 26} {y - 14} Z")), k)


def gl_sunnies(pen, k):
    return frames(each_eye(lambda x, y: ellipse_d(x, y + 2, 25, 21)), k, C("pupil"), 0.85)


def gl_flower(pen, k):
    out = frames(each_eye(lambda x, y: ellipse_d(x, y, 19)), k)
    for x, y in EYES:
        out += "".join(dot(x + 24 * math.cos(a * math.pi / 4), y + 24 * math.sin(a * math.pi / 4), 6, k.acc) for a in range(8))
    return out


def gl_goggles(pen, k):
    (x1, y), (x2, _) = EYES
    return (rope(f"M{x1 - 40} {y - 4} L{x1 - 26} {y - 2} M{x2 + 26} {y - 2} L{x2 + 40} {y - 4}", k.acc, 10)
            + "".join(fl(ellipse_d(x, y, 26, 22), k.fill) + bare(ellipse_d(x, y, 17, 14), C("skyLight"))
                      + f'<path d="{ellipse_d(x, y, 17, 14)}"/>' + glint(f"M{x - 10} {y - 4} Q{x - 8} {y - 10} {x - 2} {y - 11}")
                      for x in (x1, x2)) + rope(f"M{x1 + 26} {y} H{x2 - 26}", k.fill, 6))


def gl2_oval(pen, k):
    return frames(each_eye(lambda x, y: ellipse_d(x, y, 26, 17)), k, C("pink"), 0.3)


def gl2_hexagon(pen, k):
    return frames(each_eye(lambda x, y: " ".join([f"M{x - 24} {y}", f"L{x - 12} {y - 20}", f"L{x + 12} {y - 20}",
                                                  f"L{x + 24} {y}", f"L{x + 12} {y + 20}", f"L{x - 12} {y + 20} Z"])), k)


def gl2_butterfly(pen, k):
    return frames(each_eye(lambda x, y: (f"M{x} {y + 16} C{x - 30} {y + 24} {x - 34} {y - 24} {x - 4} {y - 20} "
                                         f"C{x + 22} {y - 26} {x + 30} {y + 10} {x} {y + 16} Z") if x < 110 else
                           (f"M{x} {y + 16} C{x + 30} {y + 24} {x + 34} {y - 24} {x + 4} {y - 20} "
                            f"C{x - 22} {y - 26} {x - 30} {y + 10} {x} {y + 16} Z")), k, k.acc, 0.4)


def gl2_cloud(pen, k):
    return frames(each_eye(lambda x, y: (f"M{x - 20} {y + 14} Q{x - 32} {y + 4} {x - 20} {y - 6} Q{x - 16} {y - 22} {x} {y - 16} "
                                         f"Q{x + 16} {y - 24} {x + 20} {y - 6} Q{x + 32} {y + 4} {x + 20} {y + 14} Z")), k, C("white"), 0.5)


def gl2_browline(pen, k):
    (x1, y), (x2, _) = EYES
    out = "".join(rope(ellipse_d(x, y + 2, 22, 18), C("outline"), 1) for x in (x1, x2))
    out += "".join(fl(f"M{x - 26} {y - 4} Q{x - 24} {y - 20} {x} {y - 20} Q{x + 24} {y - 20} {x + 26} {y - 4} Q{x} {y - 10} {x - 26} {y - 4} Z",
                      k.fill) for x in (x1, x2))
    return out + rope(f"M{x1 + 24} {y - 10} H{x2 - 24} M{x1 - 26} {y - 8} L{x1 - 36} {y - 10} M{x2 + 26} {y - 8} L{x2 + 36} {y - 10}", k.fill, 5)


def gl2_visor(pen, k):
    d = "M44 104 Q44 92 58 92 H162 Q176 92 176 104 V124 Q176 140 160 140 Q134 140 120 128 Q110 122 100 128 Q86 140 60 140 Q44 140 44 124 Z"
    return (rope("M38 108 L42 110 M178 110 L182 108", k.acc, 8) + fl(d, k.fill)
            + bare("M54 102 H166 V124 Q166 132 158 132 Q136 132 124 122 Q110 114 96 122 Q84 132 62 132 Q54 132 54 124 Z", k.acc)
            + glint("M62 110 L74 104 M68 120 L86 108"))


def gl2_3d(pen, k):
    (x1, y), (x2, _) = EYES
    return (bare(rect_d(x1 - 24, y - 18, 48, 36, 6), C("red")) + bare(rect_d(x2 - 24, y - 18, 48, 36, 6), C("blue"))
            + frames([rect_d(x - 24, y - 18, 48, 36, 6) for x in (x1, x2)], k))


def gl2_mask(pen, k):
    d = ("M40 110 Q42 88 72 90 Q96 92 110 104 Q124 92 148 90 Q178 88 180 110 Q182 136 150 138 Q124 138 110 124 "
         "Q96 138 70 138 Q38 136 40 110 Z")
    holes = f"{ellipse_d(80, 116, 15, 12)} {ellipse_d(140, 116, 15, 12)}"
    return (fl("M40 104 Q24 90 30 78 Q44 84 52 94 Z", k.acc) + fl("M180 104 Q196 90 190 78 Q176 84 168 94 Z", k.acc)
            + f'<path d="{d} {holes}" fill="{k.fill}" fill-rule="evenodd"/>'
            + "".join(dot(x, y, 3, C("white"), False) for x, y in ((58, 102), (162, 102), (110, 116))))


def gl2_owl(pen, k):
    return frames(each_eye(lambda x, y: ellipse_d(x, y, 27)), k, None) + "".join(
        rope(ellipse_d(x, y, 27), k.acc, 2) for x, y in EYES)


GLASSES = {"round": gl_round, "square": gl_square, "heart": gl_heart, "star": gl_star, "cateye": gl_cateye,
           "sunnies": gl_sunnies, "flower": gl_flower, "goggles": gl_goggles,
           "oval": gl2_oval, "hexagon": gl2_hexagon, "butterfly": gl2_butterfly, "cloud": gl2_cloud,
           "browline": gl2_browline, "visor": gl2_visor, "3d": gl2_3d, "mask": gl2_mask, "owl": gl2_owl}


# --- shoes, seen from the side: the left foot's toe points to the picture's right (the right
# shoe is its mirror); the ankle at (129, 486), the sole at y 512 -------------------------------

SOLE = 512
SHOE_SHADE = "M100 500 H180 V530 H100 Z"


def sole(x0, x1, colour, h=7):
    return fl(f"M{x0} {SOLE - h} H{x1 - 4} Q{x1 + 2} {SOLE - h} {x1} {SOLE - 2} Q{x1 - 2} {SOLE + 2} {x1 - 8} {SOLE + 2} H{x0 + 2} Q{x0 - 2} {SOLE + 2} {x0} {SOLE - h} Z", colour)


def foot():
    return fl("M116 508 V482 H140 Q150 494 160 500 Q166 508 158 510 Z", C("kid1Skin"))


def sh_trainer(pen, k):
    d = "M114 506 V482 Q114 474 124 474 L136 474 Q144 486 158 492 Q168 496 166 506 Z"
    return (cloth(pen, d, k, SHOE_SHADE) + sole(112, 168, C("white"), 8)
            + rope("M134 480 L140 476 M140 486 L146 482", C("white"), 3) + fl("M118 484 Q128 492 126 500", "none"))


def sh_snowboot(pen, k):
    d = "M114 506 V456 H144 V482 Q162 488 164 500 V506 Z"
    return (cloth(pen, d, k, SHOE_SHADE) + sole(112, 166, k.shade, 8)
            + fl("M110 458 Q110 444 120 446 Q128 440 136 446 Q146 440 148 450 Q152 462 140 464 H116 Q108 464 110 458 Z", k.acc))


def sh_sandal(pen, k):
    return (foot() + sole(112, 166, k.shade, 6) + rope("M118 500 Q138 486 156 500", k.fill, 6)
            + rope("M120 488 H140", k.fill, 6) + rope("M122 488 V504", k.fill, 5) + dot(120, 488, 5, k.acc))


def sh_maryjane(pen, k):
    d = "M114 506 V490 Q114 484 122 484 Q140 482 156 492 Q168 498 166 506 Z"
    return (fl("M116 488 V480 H140 V488 Z", C("white")) + cloth(pen, d, k, SHOE_SHADE) + sole(112, 168, k.shade, 5)
            + rope("M122 486 L142 482", k.fill, 4) + dot(142, 482, 4, k.acc) + glint("M150 494 Q156 496 160 500"))


def sh_welly(pen, k):
    d = "M112 506 V446 Q112 440 118 440 H142 Q148 440 148 446 V484 Q166 490 166 502 V506 Z"
    return (cloth(pen, d, k, SHOE_SHADE) + sole(110, 168, C("outline"), 6) + fl(rect_d(110, 440, 40, 10, 4), k.acc)
            + glint("M120 456 V476") + dot(136, 470, 6, k.acc))


def sh_hightop(pen, k):
    d = "M114 506 V466 Q114 462 120 462 H140 Q144 470 144 484 Q164 488 166 500 V506 Z"
    return (cloth(pen, d, k, SHOE_SHADE) + sole(112, 168, C("white"), 9) + fl(ellipse_d(126, 484, 8), C("white"))
            + fl(star_d(126, 484, 6, 3), k.acc) + rope("M138 470 L146 472 M140 478 L148 480", C("white"), 3)
            + fl("M152 494 Q160 494 164 500 L166 504 H150 Z", C("white")))


def sh_bunny(pen, k):
    d = "M112 506 Q110 478 136 478 Q166 478 168 500 V506 Z"
    ears = "M140 484 Q118 470 112 456 Q128 456 146 480 Z M146 482 Q132 462 132 448 Q146 454 152 480 Z"
    return (fl(ears, k.fill) + fl("M138 478 Q124 468 120 462 Q130 464 140 476 Z", k.acc)
            + cloth(pen, d, k, SHOE_SHADE) + sole(112, 168, k.shade, 4) + dot(156, 492, 3, C("pupil"), False)
            + dot(166, 498, 4, k.acc) + dot(112, 494, 6, C("white")))


def sh_ballet(pen, k):
    d = "M114 506 V494 Q114 488 122 488 Q142 486 158 494 Q168 500 166 506 Z"
    return (rope("M120 488 L138 468 M138 488 L120 468", k.acc, 4) + cloth(pen, d, k, SHOE_SHADE)
            + sole(112, 168, k.shade, 4) + bow(140, 490, 0.45, k.acc, k.acc_shade))


def sh_loafer(pen, k):
    d = "M114 506 V486 Q114 480 122 480 Q138 480 150 488 Q166 494 166 506 Z"
    return (cloth(pen, d, k, SHOE_SHADE) + sole(112, 168, C("woodShade"), 7) + fl(rect_d(136, 486, 18, 8, 3), k.acc)
            + dot(145, 490, 3, C("sun"), False))


def sh2_princess(pen, k):
    d = "M114 506 V492 Q114 486 122 486 Q142 486 156 494 Q168 500 166 506 Z"
    return (cloth(pen, d, k, SHOE_SHADE) + fl("M114 506 L110 514 H120 L122 506 Z", k.shade) + sole(120, 168, k.shade, 4)
            + bow(146, 492, 0.6, k.acc, k.acc_shade) + glint("M120 494 Q124 490 130 490"))


def sh2_cowboy(pen, k):
    d = "M112 506 V452 L118 446 L130 452 L142 446 L146 452 V484 Q170 488 174 504 V506 Z"
    return (cloth(pen, d, k, SHOE_SHADE) + fl("M112 506 L110 514 H124 L124 506 Z", k.shade) + sole(124, 174, k.shade, 4)
            + fl(star_d(129, 472, 9, 4), k.acc) + '<path d="M146 492 Q156 494 162 498"/>')


def sh2_flipflop(pen, k):
    return (foot() + sole(110, 168, k.fill, 8) + rope("M136 504 Q128 490 120 490 M136 504 Q146 492 152 496", k.acc, 5)
            + flower(136, 496, 4, C("white"), C("sun")))


def sh2_moonboot(pen, k):
    d = "M108 508 Q104 470 116 456 Q130 446 146 456 Q152 474 152 482 Q172 486 172 500 Q172 510 160 510 Z"
    return (cloth(pen, d, k, SHOE_SHADE) + sole(106, 174, k.shade, 8)
            + "".join(f'<path d="M{x} 458 Q{x - 2} 474 {x} 490"/>' for x in (122, 136)) + dot(160, 496, 5, k.acc))


def sh2_skate(pen, k):
    d = "M116 496 V458 H142 V480 Q162 484 164 494 V496 Z"
    return (cloth(pen, d, k, SHOE_SHADE) + fl(rect_d(110, 494, 60, 10, 4), k.shade)
            + "".join(dot(x, 510, 7, k.acc) + dot(x, 510, 2, C("white"), False) for x in (122, 158))
            + rope("M132 464 L142 466 M134 472 L144 474", C("white"), 3) + fl("M164 496 Q172 494 172 502 H164 Z", k.acc))


def sh2_clog(pen, k):
    d = "M126 502 Q124 476 148 474 Q170 474 172 502 Z"
    return (foot() + fl(rect_d(110, 500, 64, 10, 3), C("wood")) + fl(rect_d(112, 508, 16, 7, 2), C("woodShade"))
            + fl(rect_d(152, 508, 18, 7, 2), C("woodShade"))
            + cloth(pen, d, k, SHOE_SHADE) + flower(150, 488, 6, k.acc, C("white")))


def sh2_hiker(pen, k):
    d = "M114 504 V462 H144 V482 Q164 486 166 498 V504 Z"
    return (cloth(pen, d, k, SHOE_SHADE) + fl(f"M112 502 H168 V508 Q168 514 160 514 H118 Q112 514 112 508 Z", C("woodShade"))
            + "".join(f'<path d="M{x} 512 V506"/>' for x in (124, 136, 148, 160))
            + rope("M140 466 L148 468 M140 474 L148 476 M140 482 L150 484", k.acc, 3) + fl(rect_d(112, 458, 34, 8, 4), k.acc))


def sh2_slipon(pen, k):
    d = "M114 506 V488 Q114 482 122 482 Q144 482 158 492 Q168 498 166 506 Z"
    stripes = "".join(bare(rect_d(110, y, 64, 4), k.acc) for y in (490, 498))
    return (cloth(pen, d, k, SHOE_SHADE) + f'<g clip-path="url(#{pen.clip(d)})">{stripes}</g><path d="{d}"/>'
            + fl(rect_d(112, 504, 56, 9, 4), C("cream")))


def sh2_frog(pen, k):
    d = "M112 506 V448 Q112 442 118 442 H142 Q148 442 148 448 V482 Q168 488 168 500 V506 Z"
    return (cloth(pen, d, k, SHOE_SHADE) + sole(110, 170, C("outline"), 6) + dot(150, 482, 8, C("white"))
            + dot(162, 486, 7, C("white")) + dot(152, 482, 3, C("pupil"), False) + dot(163, 486, 3, C("pupil"), False)
            + '<path d="M150 498 Q158 502 166 498"/>')


SHOES = {"trainer": sh_trainer, "snowboot": sh_snowboot, "sandal": sh_sandal, "maryjane": sh_maryjane, "welly": sh_welly,
         "hightop": sh_hightop, "bunny": sh_bunny, "ballet": sh_ballet, "loafer": sh_loafer,
         "princess": sh2_princess, "cowboy": sh2_cowboy, "flipflop": sh2_flipflop, "moonboot": sh2_moonboot,
         "skate": sh2_skate, "clog": sh2_clog, "hiker": sh2_hiker, "slipon": sh2_slipon, "frog": sh2_frog}


# The ten categories' items, in strip order: (shape, colour, accent, pattern). Girl 1 starts in
# a red tee, no hat, no bag, no glasses and purple shoes; girl 2 in a blue tee with a pink
# skirt and red shoes. Hair pieces on girl 2's auburn curls are pale (or very dark) to stand out.
WARDROBE = {
    1: [("hoodie", "sun", "red", "plain"), ("tee", "blue", "white", "plain"), ("stripes", "white", "blue", "plain"),
        ("sailor", "sky", "red", "plain"), ("tank", "pink", "white", "dots"), ("blouse", "white", "pink", "plain"),
        ("cardigan", "purple", "white", "plain"), ("sweater", "grass", "red", "plain"), ("ruffle", "orange", "white", "plain"),
        ("tee", "teal", "sun", "stars"), ("stripes", "red", "white", "plain"), ("hoodie", "pink", "purple", "dots")],
    2: [("bow", "red", "white", "dots"), ("cap", "blue", "sun", "plain"), ("flowerband", "pink", "white", "plain"),
        ("beanie", "teal", "white", "plain"), ("crown", "sun", "red", "plain"), ("bunny", "white", "pink", "plain"),
        ("party", "purple", "sun", "plain"), ("sunhat", "sun", "red", "plain"), ("pigtails", "sun", "red", "plain"),
        ("beret", "red", "white", "plain"), ("bow", "sky", "white", "stars"), ("cap", "orange", "white", "stripes")],
    3: [("purse", "purple", "white", "dots"), ("satchel", "sun", "orange", "plain"), ("heart", "pink", "white", "plain"),
        ("teddy", "wood", "cream", "plain"), ("star", "sun", "red", "plain"), ("tote", "sky", "pink", "plain"),
        ("lunchbox", "blue", "red", "plain"), ("strawberry", "red", "white", "plain"), ("duffle", "purple", "sun", "plain"),
        ("satchel", "grass", "sun", "plain"), ("heart", "red", "white", "dots"), ("tote", "orange", "blue", "stripes")],
    4: [("round", "red", "white", "plain"), ("square", "blue", "white", "plain"), ("heart", "pink", "red", "plain"),
        ("star", "sun", "orange", "plain"), ("cateye", "purple", "white", "plain"), ("sunnies", "teal", "white", "plain"),
        ("flower", "grass", "pink", "plain"), ("goggles", "orange", "sky", "plain"), ("round", "wood", "white", "plain"),
        ("square", "red", "white", "plain"), ("heart", "sky", "purple", "plain"), ("star", "pink", "sun", "plain")],
    5: [("trainer", "sky", "red", "plain"), ("snowboot", "wood", "white", "plain"), ("sandal", "teal", "sun", "plain"),
        ("maryjane", "red", "sun", "plain"), ("welly", "sun", "blue", "plain"), ("hightop", "blue", "red", "plain"),
        ("bunny", "pink", "white", "plain"), ("ballet", "pink", "white", "plain"), ("loafer", "wood", "red", "plain"),
        ("trainer", "grass", "orange", "plain"), ("welly", "red", "white", "dots"), ("hightop", "orange", "blue", "plain")],
    6: [("party", "purple", "sun", "plain"), ("pinafore", "red", "sun", "plain"), ("sundress", "sun", "pink", "plain"),
        ("princess", "pink", "white", "plain"), ("tutu", "teal", "white", "plain"), ("sailor", "white", "red", "plain"),
        ("tiered", "orange", "sun", "plain"), ("buttons", "grass", "white", "plain"), ("sundress", "sky", "white", "dots"),
        ("pinafore", "purple", "pink", "dots"), ("party", "red", "white", "plain"), ("buttons", "sun", "red", "stripes")],
    7: [("flowercrown", "white", "pink", "plain"), ("boater", "cream", "red", "plain"), ("earmuffs", "white", "purple", "plain"),
        ("cone", "white", "pink", "plain"), ("earflaps", "white", "teal", "plain"), ("chef", "white", "red", "plain"),
        ("unicorn", "white", "purple", "plain"), ("butterflies", "cream", "purple", "plain"), ("witch", "pupil", "purple", "plain"),
        ("mouse", "pupil", "red", "plain"), ("boater", "white", "blue", "plain"), ("earmuffs", "cream", "teal", "plain")],
    8: [("basket", "wood", "red", "plain"), ("cat", "white", "pink", "plain"), ("shell", "sky", "pink", "plain"),
        ("ladybug", "red", "pupil", "plain"), ("flower", "sun", "orange", "plain"), ("cloud", "white", "pink", "plain"),
        ("rainbow", "red", "sun", "plain"), ("apple", "grass", "red", "plain"), ("bucket", "teal", "white", "plain"),
        ("cat", "purple", "white", "plain"), ("flower", "white", "pink", "plain"), ("bucket", "orange", "sun", "dots")],
    9: [("oval", "red", "white", "plain"), ("hexagon", "teal", "white", "plain"), ("butterfly", "purple", "pink", "plain"),
        ("cloud", "sky", "white", "plain"), ("browline", "wood", "white", "plain"), ("visor", "sun", "orange", "plain"),
        ("3d", "white", "white", "plain"), ("mask", "pink", "purple", "plain"), ("owl", "orange", "sun", "plain"),
        ("oval", "blue", "white", "plain"), ("hexagon", "pink", "white", "plain"), ("butterfly", "teal", "sun", "plain")],
    10: [("princess", "pink", "white", "plain"), ("cowboy", "wood", "sun", "plain"), ("flipflop", "sun", "pink", "plain"),
         ("moonboot", "white", "purple", "plain"), ("skate", "purple", "sun", "plain"), ("clog", "sky", "red", "plain"),
         ("hiker", "orange", "red", "plain"), ("slipon", "blue", "white", "plain"), ("frog", "grass", "sun", "plain"),
         ("princess", "purple", "sun", "plain"), ("cowboy", "red", "white", "plain"), ("slipon", "teal", "sun", "plain")],
}
SHAPES = {"shirt": {n: f for n, (f, _) in TOPS.items()}, "dress": DRESSES, "cap": HATS, "bag": BAGS,
          "glasses": GLASSES, "shoe": SHOES}


def check_wardrobe():
    """Each category: twelve different rows over at least eight of its kind's shapes; no shape
    worn by both girls."""
    worn = {1: set(), 2: set()}
    for cat, (girl, kind, _) in enumerate(CATEGORIES, start=1):
        rows = WARDROBE[cat]
        shapes = {r[0] for r in rows}
        assert len(rows) == ITEMS and len(set(rows)) == ITEMS, f"category {cat}: {ITEMS} different rows"
        assert len(shapes) >= 8 and shapes <= SHAPES[kind].keys(), f"category {cat}: 8 shapes of {kind}"
        worn[girl] |= {(kind, s) for s in shapes}
    assert not worn[1] & worn[2], f"shapes both girls wear: {sorted(worn[1] & worn[2])}"


def item_look(cat, n, box):
    shape, colour, accent, pat = WARDROBE[cat][n]
    return shape, Look(colour, accent, pat, box)


def item_body(cat, n, pen, box):
    _, kind, _ = CATEGORIES[cat - 1]
    shape, look = item_look(cat, n, box)
    return SHAPES[kind][shape](pen, look)


def right_shoe(cat, n, pen, box):
    """The right shoe: the left one mirrored about the girl's middle (x 110)."""
    return f'<g transform="matrix(-1 0 0 1 220 0)">{item_body(cat, n, pen, box)}</g>'


# ---------------------------------------------------------------------------------------------
# Buttons, icons and panels (design px, each picture its own canvas)

def button(body, defs=(), size=BUTTON, rim="white", face="cream"):
    r = size / 2 - 4
    c = size / 2
    return (f'<circle cx="{num(c + 3)}" cy="{num(c + 4)}" r="{num(r - 2)}" fill="{C("outline")}" fill-opacity="0.25" stroke="none"/>'
            f'<circle cx="{num(c)}" cy="{num(c)}" r="{num(r)}" fill="{C(face)}"/>'
            f'<circle cx="{num(c)}" cy="{num(c)}" r="{num(r - 5)}" stroke="{C(rim)}" stroke-width="5"/>' + body)


def fitted(markup, defs, box, target, at=(0, 0), crop=False):
    """Markup drawn in another canvas, fitted into a square of side target at `at` (a nested
    picture: the whole drawing shows whatever its own size, or only the box if crop)."""
    x, y, w, h = box
    return (f'<svg x="{num(at[0])}" y="{num(at[1])}" width="{num(target)}" height="{num(target)}" '
            f'viewBox="{num(x)} {num(y)} {num(w)} {num(h)}" overflow="{"hidden" if crop else "visible"}">'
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
        out += f'<path d="M{x} 40 L{x + 42} 40 L{x + 21} 84 Z" fill="{C(GARLAND[i])}"/>'
    out += f'<path d="M0 40 Q320 56 640 40" stroke-width="5"/>'
    return GEN.svg(out, [], (0, 0, W, H), "DressUp room.")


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
    bb = ink_box(GEN.svg(body, defs, page, "measure"), INK_PAD)
    return (bb[0] + x, bb[1] + y, bb[2] + x, bb[3] + y)


def card_boxes(jobs, top=None):
    """For each (body, defs, canvas): the square around the drawing's ink (a little margin),
    so that every small picture fills its card whatever its canvas; ink above top (kit px) is
    left out."""
    with ProcessPoolExecutor() as ex:
        inks = list(ex.map(_ink, jobs))
    out = []
    for x0, y0, x1, y1 in inks:
        y0 = max(y0, top) if top is not None else y0
        side = max(x1 - x0, y1 - y0) + 8
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        out.append((round(cx - side / 2, 3), round(cy - side / 2, 3), round(side, 3), round(side, 3)))
    return out


def write_all(out):
    check_wardrobe()
    folder = "pictures/DressUp"
    out.text(f"{folder}/bg.svg", background())
    small_box = (0, 0, SMALL, SMALL)
    for c, (girl, kind, part_name) in enumerate(CATEGORIES, start=1):
        kit = kit_of(girl)
        box = canvas(kit, part_name, kind + "2" if girl == 2 and kind + "2" in CANVAS else kind)
        sub = f"{folder}/Appleditem{c}"
        drawn = []
        for n in range(ITEMS):
            pen = Pen(f"i{c}n{n}")
            drawn.append((item_body(c, n, pen, box), pen.defs, box))
        top = CARD_TOP.get(kind)
        for n, ((body, defs, _), ink) in enumerate(zip(drawn, card_boxes(drawn, top))):
            note = f"DressUp category {c} ({kind} of girl {girl}) item {n} on the canvas of \"{part_name}\""
            out.text(f"{sub}/{n}.svg", GEN.svg(body, defs, box, f"{note}."))
            card = (f'<path d="{rect_d(4, 4, SMALL - 8, SMALL - 8, 24)}" fill="{C(CARD[girl])}"/>'
                    + fitted(body, defs, ink, SMALL - 28, (14, 14), crop=top is not None))
            out.text(f"{sub}/Small/{n}.svg", GEN.svg(card, [], small_box, f"{note}, small."))
        out.prune(sub)
        out.prune(f"{sub}/Small")
        # The category button shows one telling item (the five of a girl in five colours).
        pen = Pen(f"b{c}")
        icon = fitted(item_body(c, ICON_ITEM[c - 1], pen, box), pen.defs, box, 74, (13, 13))
        out.text(f"{folder}/category{c}.svg", GEN.svg(button(icon, face="sky" if girl == 2 else "pink"), [],
                                                       (0, 0, BUTTON, BUTTON), f"DressUp category {c}."))
    # Girl 1's sleeves (the right arm shows the "left_arm" pictures, as the scene asks) and the
    # second shoes.
    kid1, kid2 = kit_of(1), kit_of(2)
    for n in range(ITEMS):
        for side, sub, kitpart in (("R", "left_arm", "RightSholder"), ("L", "right_arm", "LeftSholder")):
            pen = Pen(f"a{side}{n}")
            shape, look = item_look(1, n, part(kid1, kitpart).box)
            body = sleeve_arm(side, TOPS[shape][1], look)
            out.text(f"{folder}/{sub}/{n}.svg", GEN.svg(body, pen.defs, part(kid1, kitpart).box,
                                                         f"DressUp girl 1 {kitpart} with the sleeve of shirt {n}."))
        for girl, kit, sub in ((1, kid1, "shoe_g1"), (2, kid2, "shoe_g2")):
            box = canvas(kit, "RightShoe", "shoe")
            pen = Pen(f"s{girl}{n}")
            out.text(f"{folder}/{sub}/{n}.svg", GEN.svg(right_shoe(5 if girl == 1 else 10, n, pen, box), pen.defs, box,
                                                         f"DressUp girl {girl} right shoe {n}."))
    for sub in ("left_arm", "right_arm", "shoe_g1", "shoe_g2"):
        out.prune(f"{folder}/{sub}")
    for girl in (1, 2):
        out.text(f"{folder}/switch{girl}.svg", GEN.svg(face(girl), [], (0, 0, BUTTON, BUTTON),
                                                       f"DressUp switch to girl {girl}."))
    out.text(f"{folder}/next.svg", GEN.svg(arrow(1), [], (0, 0, BUTTON, BUTTON), "DressUp next page."))
    out.text(f"{folder}/prev.svg", GEN.svg(arrow(-1), [], (0, 0, BUTTON, BUTTON), "DressUp previous page."))
    out.text(f"{folder}/strip.svg", GEN.svg(panel(580, 150, "cream", "orange"), [], (0, 0, 580, 150),
                                            "DressUp item strip."))
    out.text(f"{folder}/home.svg", GEN.svg(house(), [], (0, 0, BUTTON, BUTTON), "DressUp home."))
    out.text(f"{folder}/reply.svg", GEN.svg(replay(), [], (0, 0, BUTTON, BUTTON), "DressUp play again."))
    out.text(f"{folder}/back.svg", GEN.svg(arrow(-1).replace(C("orange"), C("purple")), [], (0, 0, BUTTON, BUTTON),
                                           "DressUp dress again."))
    out.text(f"{folder}/rate.svg", GEN.svg(button(big_star(50, 50, 32)), [], (0, 0, BUTTON, BUTTON),
                                           "DressUp rate the game."))
    c = BUTTON / 2
    later = f'<path d="M{c - 16} {c - 16} L{c + 16} {c + 16} M{c + 16} {c - 16} L{c - 16} {c + 16}" stroke-width="14"/>' \
            f'<path d="M{c - 16} {c - 16} L{c + 16} {c + 16} M{c + 16} {c - 16} L{c - 16} {c + 16}" stroke="{C("red")}" stroke-width="7"/>'
    out.text(f"{folder}/later.svg", GEN.svg(button(later), [], (0, 0, BUTTON, BUTTON), "DressUp later."))
    rate_art = panel(440, 360, "cream", "sun") + "".join(big_star(80 + 70 * i, 120, 30) for i in range(5))
    for tr in catalogues():
        here = language_folder(tr.lang, folder)
        out.text(f"{here}/ratePanel.svg", GEN.svg(rate_art + RATE_QUESTION.draw(tr, C("outline")), [], (0, 0, 440, 360),
                                                  "DressUp rate popup."))
        if tr.lang != "en":
            out.prune(here)
    # The panel with a smiling star rising over its top edge (the board is 520 x 250).
    done_art = (f'<g transform="translate(0 70)">{panel(520, 250, "cream", "purple")}</g>'
                + big_star(260, 72, 66) + big_star(110, 112, 26, "pink") + big_star(410, 112, 26, "teal")
                + f'<path d="M238 88 Q260 106 282 88" stroke-width="6"/>'
                + "".join(f'<circle cx="{x}" cy="72" r="7" fill="{C("pupil")}" stroke="none"/>' for x in (245, 275)))
    out.text(f"{folder}/donePanel.svg", GEN.svg(done_art, [], (0, 0, 520, 320), "DressUp all dressed."))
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


PLAY = GEN.script("dressup_play.txt")


SHEET_TILE = 110


def wardrobe_sheet(build, girl, png):
    """One girl's five categories: each a row of the twelve big pictures over a row of the
    twelve small ones, drawn by rsvg-convert from the built pictures."""
    content = os.path.join(build, "content", "DressUp")
    t = SHEET_TILE
    body, y = [], 10
    for c, (g, kind, _) in enumerate(CATEGORIES, start=1):
        if g != girl:
            continue
        body.append(f'<text x="10" y="{y + 18}" font-size="18" fill="{C("outline")}">{c}: {kind}</text>')
        y += 26
        for row, sub in ((0, ""), (1, "Small/")):
            for n in range(ITEMS):
                path = os.path.join(content, f"Appleditem{c}", f"{sub}{n}.png")
                with open(path, "rb") as f:
                    w, h = struct.unpack(">II", f.read(24)[16:24])
                k = min((t - 10) / w, (t - 10) / h)
                x0, y0 = 10 + n * t, y + row * t
                body.append(f'<rect x="{x0 + 2}" y="{y0 + 2}" width="{t - 4}" height="{t - 4}" rx="8" fill="{C("wall")}"/>')
                body.append(f'<image x="{num(x0 + (t - w * k) / 2)}" y="{num(y0 + (t - h * k) / 2)}" width="{num(w * k)}" '
                            f'height="{num(h * k)}" xlink:href="{os.path.relpath(path, build)}"/>')
        y += 2 * t + 10
    width = 20 + ITEMS * t
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{width}" '
           f'height="{y}" font-family="DejaVu Sans"><rect width="{width}" height="{y}" fill="{C("white")}"/>'
           + "".join(body) + "</svg>")
    # rsvg-convert reads pictures only below the sheet's own folder: the sheet lives in BUILD.
    src = os.path.join(build, f"dressup-wardrobe{girl}.svg")
    with open(src, "w", encoding="utf-8") as f:
        f.write(svg)
    subprocess.run(["rsvg-convert", "-o", png, src], check=True)
    return png


def previews(build):
    """The game plays tests/scripts/dressup_play.txt: pictures of girl 1 and girl 2 dressed,
    the rate popup, the game-done panel (BUILD/dressup-preview/); and BUILD/dressup-items.png,
    a contact sheet of every dress-up picture."""
    taps = preview.script_taps(PLAY)
    shots = [("opening", taps["category 1: shirts"] - 0.3), ("strip", taps["next page"] + 0.3),
             ("rate", taps["later"] - 0.2), ("girl1", taps["switch to girl 2"] - 0.2),
             ("girl2", taps["category 10: shoes"] - 0.2), ("done", taps["reply"] - 0.2)]
    GEN.play(build, PLAY, shots)
    items = os.path.join(build, "content", "DressUp")
    sheet = os.path.join(build, "dressup-items.png")
    subprocess.run([sys.executable, os.path.join(REPO, "tools", "contact_sheet.py"), items, sheet], check=True)
    print(sheet)
    for girl in (1, 2):
        print(wardrobe_sheet(build, girl, os.path.join(build, f"dressup-wardrobe{girl}.png")))
    return 0


if __name__ == "__main__":
    sys.exit(GEN.main(write_all, previews, "the dress-up"))
