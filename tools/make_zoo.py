#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Builds the zoo visit (Zoo) on tools/scenekit: the zoo with its three enclosures, the
standing and close-up giraffe, lion and elephant, the three feeding panels, the bird, the
elephant's ball, and their names files (Python 3 standard library).

    python3 tools/make_zoo.py                  # writes content/pictures/Zoo/**.svg,
                                               # content/pictures/Glass/*.svg and the scene
                                               # and names files listed in FILES below
    python3 tools/make_zoo.py --out DIR        # the same into another content root
    python3 tools/make_zoo.py --preview BUILD  # the game plays tests/scripts/zoo_play.txt and
                                               # takes pictures into BUILD/zoo-preview

Scene files: Zoo (embeds everything), Ziraf, Lion, Elephant (standing), Ziraf1, Lion1,
Elephant1 (close-ups), ZooZiraf, ZooLion, ZooElephant (panels), ZooBird, ZooBall; the girls
are the cast's Kid1 and Kid2 and the clouds the menu's Cloud. The panels lie at the origin,
unscaled, so their space is the scene's. Each picture is drawn on its own page (y down) and
placed by its centre (design px, y up). Output is byte-identical on every run.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenekit import nodes, preview  # noqa: E402
from scenekit.content import C  # noqa: E402
from scenekit.generator import Generator  # noqa: E402
from scenekit.layout import around, check_targets  # noqa: E402
from scenekit.motion import pulse, throw  # noqa: E402
from scenekit.names import Names  # noqa: E402
from scenekit.shapes import cloud_d, star_d  # noqa: E402
from scenekit.svg import Pen, ellipse_d, fill, limb, num, rect_d, stroke  # noqa: E402
from scenekit.timeline import Timeline  # noqa: E402

GEN = Generator(__file__, __doc__)
W, H = GEN.size
r3 = nodes.rounded

# ---------------------------------------------------------------------------------------------
# Layout (design px, y up)

BUTTONS = [(90, 885), (200, 885), (580, 885)]
# Standing animals: file, bottom centre, scale; the spot's box covers the animal.
#  animal      file        feet        scale  spot      spot box
STANDING = [("Ziraf", "Ziraf", (150, 430), 0.62, "Dummy1", (70, 430, 250, 700)),
            ("Lion", "Lion", (480, 440), 0.62, "Dummy2", (385, 440, 590, 620)),
            ("Elephant", "Elephant", (330, 170), 0.7, "Dummy3", (200, 170, 470, 400))]
GIRLS = [("Kid1Zoo", "Kid1", (75, 40), 0.33), ("Kid2Zoo", "Kid2", (575, 40), 0.33)]
PANEL = (20, 40, 620, 820)            # the board of every panel
CELLS = [(110, 170), (250, 170), (390, 170), (530, 170)]   # the four things to give
CELL = 120
# Two columns inside the board's frame (its inner edge at x 594), clear of the elephant's back.
GLASS_CELLS = [(452, 680), (548, 680), (452, 570), (548, 570), (452, 460), (548, 460)]
GLASS_SCALE = 0.92                    # the cards' scale in the grid: 92 px boxes
GLASS_CELL = 92
TICK = (520, 330)
WORN = (214.94, 533.39)               # where the flying glass lands (the elephant's eyes)
BALLOON_SPOT = (195, 365)             # the trunk's tip
# The balloon spot's box: the balloon the elephant holds (drawn around (132, 448)) and the
# trunk's tip holding it; the hint hand's fingertip goes on the balloon.
BALLOON_BOX = (80, 264, 250, 510)
# Close-ups: file, bottom centre in the panel, scale.
CLOSE = {"Ziraf1": ((250, 250), 1.25), "Lion1": ((260, 330), 1.25)}

Z_BG, Z_ANIMAL, Z_GIRL, Z_POINTER, Z_PANEL = 0, 5, 8, 12, 30

# ---------------------------------------------------------------------------------------------
# Pictures: each on its own page, y down, 4 px outline from the document's group


def doc(w, h, body, defs, comment):
    return GEN.svg(body, defs, (0, 0, w, h), comment)


def ell(cx, cy, rx, ry=None):
    return ellipse_d(cx, cy, rx, ry)


def circle(cx, cy, r, colour, extra=""):
    return f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}" fill="{colour}"{extra}/>'


def eye(x, y, r=9):
    return (circle(x, y, r, C("white")) + circle(x + 1, y + 1, r * 0.55, C("pupil"), ' stroke="none"')
            + circle(x - 1.5, y - 2, r * 0.2, C("white"), ' stroke="none"'))


def background():
    pen = Pen("bg")
    pen.defs.append(f'<linearGradient id="zooSky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{C("sky")}"/>'
                    f'<stop offset="1" stop-color="{C("skyLight")}"/></linearGradient>')
    b = [fill(rect_d(0, 0, 660, 420), "url(#zooSky)", ' stroke="none"')]
    b.append(fill(cloud_d(330, 420, 380, 40, 9, 0.5), C("grassShade")))           # far bushes
    b.append(fill(rect_d(0, 420, 660, 560), C("grass"), ' stroke="none"'))
    b.append(stroke("M0 420 H660", C("outline"), 4))
    # Three enclosures: sandy ground, a wooden fence along the front.
    for x0, top, x1, bot, ground in ((30, 410, 280, 545, "cream"), (360, 420, 620, 545, "cream"),
                                     (160, 640, 500, 830, "cream")):
        b.append(pen.shaded(ell((x0 + x1) / 2, (top + bot) / 2, (x1 - x0) / 2, (bot - top) / 2), C(ground),
                            C("sunShade"), rect_d(x0, bot - 24, x1 - x0, 40)))
        posts = "".join(f"M{num(x)} {num(bot - 56)} V{num(bot + 8)} " for x in range(int(x0) + 20, int(x1), 46))
        b.append(stroke(posts, C("outline"), 18) + stroke(posts, C("wood"), 10))
        rails = f"M{num(x0 + 10)} {num(bot - 40)} H{num(x1 - 10)} M{num(x0 + 10)} {num(bot - 14)} H{num(x1 - 10)}"
        b.append(stroke(rails, C("outline"), 14) + stroke(rails, C("woodShade"), 6))
    # A path winding to the front, a pond, and a tree between the giraffe's and the lion's
    # enclosures (in neither, so it hides no animal).
    b.append(fill("M250 980 Q300 880 260 840 Q220 800 330 780 L400 790 Q320 820 360 860 Q400 920 380 980 Z",
                  C("sun")))
    b.append(pen.shaded(ell(560, 700, 70, 30), C("blue"), C("blueShade"), rect_d(490, 710, 150, 40)))
    b.append(limb(320, 560, 320, 380, 22, C("wood"), C("woodShade")))
    b.append(pen.shaded(cloud_d(320, 330, 70, 56, 7, 0.55), C("grass"), C("grassShade"),
                        rect_d(320, 320, 90, 90)))
    return doc(660, 980, "".join(b), pen.defs,
               "Zoo: sky, grass, three fenced enclosures, a path, a pond and a tree; 660 x 980.")


def giraffe_parts():
    """Giraffe on a 260 x 420 page: body, tail, closed lids, open mouth."""
    pen = Pen("gb")
    b = []
    for x in (78, 108, 160, 188):
        b.append(limb(x, 270, x, 410, 18, C("sun"), C("sunShade")))
    b.append(limb(176, 250, 206, 84, 40, C("sun"), C("sunShade")))               # neck
    b.append(pen.shaded(ell(132, 250, 92, 50), C("sun"), C("sunShade"), rect_d(40, 262, 190, 60)))
    b.append(stroke("M198 62 L192 28 M222 62 L224 28", C("outline"), 12) + stroke("M198 62 L192 28 M222 62 L224 28", C("woodShade"), 5))
    b.append(circle(192, 26, 8, C("woodShade")) + circle(224, 26, 8, C("woodShade")))
    b.append(pen.shaded(ell(214, 76, 44, 30), C("sun"), C("sunShade"), rect_d(170, 88, 100, 30)))
    b.append(fill(ell(246, 84, 14, 12), C("orange")))                             # snout
    for x, y, r in ((96, 232, 14), (136, 222, 12), (170, 246, 13), (116, 264, 11), (72, 258, 9),
                    (188, 190, 10), (196, 150, 9), (204, 114, 8)):
        b.append(fill(ell(x, y, r, r * 0.8), C("orange"), ' stroke="none"'))
    b.append(eye(206, 70))
    b.append(circle(234, 92, 3, C("outline"), ' stroke="none"'))
    body = doc(260, 420, "".join(b), pen.defs, "Giraffe: body, neck, head, spots.")
    tail = doc(50, 90, limb(40, 6, 16, 66, 6, C("sun"), C("sunShade")) + fill(ell(14, 74, 9, 14), C("woodShade")),
               [], "Giraffe's tail with its tuft.")
    lids = doc(30, 30, fill(ell(15, 15, 11), C("sun")) + stroke("M5 16 Q15 22 25 16", C("outline"), 4), [],
               "Giraffe's closed eye.")
    mouth = doc(36, 30, fill(ell(18, 15, 14, 11), C("mouth")) + fill(ell(18, 20, 8, 4), C("pink"), ' stroke="none"'),
                [], "Giraffe's open mouth, chewing.")
    # Part centres on the 260 x 420 page (y down) and the tail's joint.
    return {"body": (body, (130, 210)), "tail": (tail, (43, 250)), "lids": (lids, (206, 70)),
            "mouth": (mouth, (244, 98))}


def lion_parts():
    """Lion on a 320 x 260 page: body, tail, closed lids, open mouth."""
    pen = Pen("lb")
    b = []
    for x in (70, 100, 180, 208):
        b.append(limb(x, 160, x, 246, 20, C("orange"), C("orangeShade")))
    b.append(pen.shaded(ell(140, 160, 100, 52), C("orange"), C("orangeShade"), rect_d(40, 172, 200, 60)))
    b.append(pen.shaded(cloud_d(224, 96, 72, 70, 11, 0.55), C("woodShade"), C("wood"), rect_d(150, 30, 70, 60)))
    b.append(pen.shaded(ell(226, 100, 44, 42), C("sun"), C("sunShade"), rect_d(190, 116, 90, 40)))
    b.append(circle(196, 66, 10, C("sun")) + circle(256, 66, 10, C("sun")))         # ears
    b.append(eye(210, 94) + eye(244, 94))
    b.append(fill(ell(227, 114, 9, 6), C("woodShade")))
    b.append(circle(204, 118, 5, C("pink"), ' stroke="none"') + circle(250, 118, 5, C("pink"), ' stroke="none"'))
    body = doc(320, 260, "".join(b), pen.defs, "Lion: body, mane, face.")
    tail = doc(70, 90, stroke("M62 70 Q30 70 20 24", C("outline"), 14) + stroke("M62 70 Q30 70 20 24", C("orange"), 6)
               + fill(ell(18, 18, 12, 14), C("woodShade")), [], "Lion's tail with its tuft.")
    lids = doc(70, 26, fill(ell(17, 13, 12), C("sun")) + fill(ell(51, 13, 12), C("sun"))
               + stroke("M7 14 Q17 20 27 14 M41 14 Q51 20 61 14", C("outline"), 4), [], "Lion's closed eyes.")
    mouth = doc(40, 30, fill(ell(20, 15, 15, 11), C("mouth")) + fill(ell(20, 20, 9, 4), C("pink"), ' stroke="none"'),
                [], "Lion's open mouth, chewing.")
    return {"body": (body, (160, 130)), "tail": (tail, (38, 165)), "lids": (lids, (227, 94)),
            "mouth": (mouth, (227, 132))}


def elephant_parts():
    """Elephant on a 340 x 320 page, its head three-quarter front on the left: body, trunk,
    tail, closed lids. Eyes at (115, 105) and (165, 105) on the page."""
    pen = Pen("eb")
    b = []
    for x in (170, 210, 270, 300):
        b.append(limb(x, 210, x, 306, 30, C("grey"), C("greyLight")))
    b.append(pen.shaded(ell(236, 190, 96, 76), C("grey"), C("greyLight"), rect_d(140, 210, 200, 70)))
    for cx in (66, 214):
        b.append(pen.shaded(ell(cx, 118, 50, 64), C("grey"), C("greyLight"), rect_d(cx - 10, 140, 70, 60)))
        b.append(fill(ell(cx, 120, 32, 44), C("pink"), ' stroke="none"'))
    b.append(pen.shaded(ell(140, 120, 70, 66), C("grey"), C("greyLight"), rect_d(100, 150, 120, 50)))
    b.append(eye(115, 105, 10) + eye(165, 105, 10))
    b.append(circle(100, 140, 7, C("pink"), ' stroke="none"') + circle(180, 140, 7, C("pink"), ' stroke="none"'))
    body = doc(340, 320, "".join(b), pen.defs, "Elephant: body, head with two big ears, no trunk.")
    trunk_d = "M30 8 Q24 80 30 120 Q34 146 56 140"
    trunk = doc(70, 160, stroke(trunk_d, C("outline"), 40) + stroke(trunk_d, C("grey"), 32)
                + stroke("M42 20 Q38 80 42 116", C("greyLight"), 6), [], "Elephant's trunk, curled up at the tip.")
    tail = doc(40, 80, limb(30, 6, 14, 60, 6, C("grey"), C("greyLight")) + fill(ell(12, 66, 7, 10), C("outline")),
               [], "Elephant's tail.")
    lids = doc(90, 30, fill(ell(20, 15, 13), C("grey")) + fill(ell(70, 15, 13), C("grey"))
               + stroke("M8 16 Q20 23 32 16 M58 16 Q70 23 82 16", C("outline"), 4), [], "Elephant's closed eyes.")
    return {"body": (body, (170, 160)), "trunk": (trunk, (140, 228)), "tail": (tail, (322, 186)),
            "lids": (lids, (140, 105))}


GROUND = 336   # the panels' ground, up to where the close-up animals stand


def board(colour, shade):
    pen = Pen("pb")
    x0, y0, x1, y1 = PANEL
    w, h = x1 - x0, y1 - y0
    b = [pen.shaded(rect_d(6, 6, w - 12, h - 12, 40), C("wood"), C("woodShade"), rect_d(w - 40, 0, 40, h)),
         pen.shaded(rect_d(26, 26, w - 52, h - 52, 28), C(colour), C(shade), rect_d(26, h - GROUND, w, GROUND))]
    return doc(w, h, "".join(b), pen.defs, f"A panel's board: wooden frame, {colour} sky, {shade} ground.")


def cell_card():
    return doc(100, 100, fill(rect_d(6, 6, 88, 88, 18), C("white")) + fill(rect_d(10, 64, 80, 26, 14), C("whiteShade"), ' stroke="none"'),
               [], "A white card under one pair of glasses.")


def food(name):
    """One thing to give on a 120 x 120 page."""
    pen = Pen(name[:2])
    b = []
    if name == "grapes":
        b.append(limb(60, 18, 64, 34, 4, C("woodShade"), C("wood")))
        for x, y in ((44, 44), (64, 42), (84, 46), (52, 62), (74, 62), (62, 80), (42, 78), (82, 80), (62, 98)):
            b.append(circle(x, y, 13, C("purple")) + circle(x - 4, y - 4, 3, C("white"), ' stroke="none"'))
        b.append(fill("M66 30 Q86 14 98 28 Q82 38 66 30 Z", C("grass")))
    elif name == "burger":
        b.append(pen.shaded("M18 60 Q18 22 60 22 Q102 22 102 60 Z", C("orange"), C("orangeShade"), rect_d(60, 20, 50, 40)))
        b.append(fill(rect_d(14, 60, 92, 10, 5), C("grass")) + fill(rect_d(16, 70, 88, 14, 7), C("woodShade")))
        b.append(fill(rect_d(20, 84, 80, 16, 8), C("orange")))
        b.append("".join(circle(x, y, 2.5, C("cream"), ' stroke="none"') for x, y in ((40, 38), (60, 32), (78, 40))))
    elif name == "donut":
        b.append(fill(ell(60, 62, 44, 36), C("orange")))
        b.append(fill("M20 56 Q30 26 60 26 Q92 26 100 56 Q90 70 78 60 Q70 72 58 64 Q44 74 38 62 Q28 70 20 56 Z", C("pink")))
        b.append(fill(ell(60, 56, 14, 9), C("white")))
        b.append("".join(stroke(f"M{x} {y} l6 -3", C(c), 4) for x, y, c in ((36, 46, "blue"), (80, 42, "sun"), (58, 36, "teal"))))
    elif name == "cone":
        b.append(fill("M34 52 L60 112 L86 52 Z", C("orange")))
        b.append(stroke("M44 64 L78 64 M50 80 L72 80", C("orangeShade"), 4))
        b.append(fill(cloud_d(60, 44, 28, 20, 6, 0.5), C("pink")))
        b.append(circle(60, 18, 8, C("red")))
    elif name == "juice":
        b.append(pen.shaded("M32 30 L40 108 H80 L88 30 Z", C("orange"), C("orangeShade"), rect_d(66, 20, 30, 100)))
        b.append(stroke("M32 30 H88", C("white"), 6) + stroke("M70 34 L86 6", C("red"), 6))
        b.append(circle(88, 34, 12, C("sun")))
    elif name == "cookies":
        for x, y in ((46, 50), (74, 74), (52, 86)):
            b.append(fill(ell(x, y, 26, 24), C("wood")))
            b.append("".join(circle(x + dx, y + dy, 3.5, C("woodShade"), ' stroke="none"')
                             for dx, dy in ((-8, -6), (7, -2), (-2, 9))))
    elif name == "pizza":
        b.append(fill("M60 108 L16 26 Q60 6 104 26 Z", C("sun")))
        b.append(fill("M16 26 Q60 6 104 26 L100 36 Q60 16 20 36 Z", C("orange")))
        b.append("".join(circle(x, y, 8, C("red")) for x, y in ((48, 44), (72, 46), (60, 72))))
    elif name == "strawberry":
        b.append(pen.shaded("M60 110 Q20 84 24 50 Q30 32 60 36 Q90 32 96 50 Q100 84 60 110 Z", C("red"), C("redShade"),
                            rect_d(64, 30, 40, 90)))
        b.append(fill("M40 38 L60 20 L80 38 L60 46 Z", C("grass")))
        b.append("".join(circle(x, y, 2.5, C("sun"), ' stroke="none"') for x, y in ((44, 60), (62, 70), (78, 58), (54, 88), (70, 90))))
    elif name == "jug":
        b.append(pen.shaded("M36 20 H84 L92 108 H28 Z", C("skyLight"), C("sky"), rect_d(70, 10, 40, 110)))
        b.append(fill("M33 60 H87 L92 108 H28 Z", C("orange"), ' stroke="none"') + '<path d="M36 20 H84 L92 108 H28 Z"/>')
        b.append(stroke("M88 36 Q112 50 90 80", C("outline"), 12) + stroke("M88 36 Q112 50 90 80", C("skyLight"), 5))
    elif name == "juice1":
        b.append(fill("M40 50 L46 108 H74 L80 50 Z", C("orange")) + stroke("M40 50 H80", C("white"), 6))
    elif name == "glasses":
        b.append(glasses_body(0, 60, 60, "purple", "round"))
    elif name == "ball":
        b.append(ball_body(60, 60, 44))
    elif name == "balloon":
        b.append(stroke("M60 80 Q52 96 62 116", C("outline"), 3))
        b.append(pen.shaded(ell(60, 46, 34, 40), C("red"), C("redShade"), rect_d(64, 6, 40, 90)))
        b.append(fill("M54 84 L66 84 L60 92 Z", C("red")))
        b.append(stroke("M44 28 Q48 18 58 14", C("white"), 6))
    elif name == "frisbee":
        b.append(pen.shaded(ell(60, 62, 48, 22), C("teal"), C("tealShade"), rect_d(10, 66, 100, 30)))
        b.append(stroke(ell(60, 58, 30, 11), C("white"), 4))
    return doc(120, 120, "".join(b), pen.defs, f"Zoo panel item: {name}.")


def ball_body(cx, cy, r):
    parts = (f'<path d="M{num(cx - r)} {num(cy)} A{num(r)} {num(r)} 0 0 1 {num(cx + r)} {num(cy)} Z" fill="{C("red")}"/>'
             f'<path d="M{num(cx - r)} {num(cy)} A{num(r)} {num(r)} 0 0 0 {num(cx + r)} {num(cy)} Z" fill="{C("blue")}"/>')
    return (parts + fill(rect_d(cx - r, cy - 7, 2 * r, 14), C("sun"))
            + f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}"/>'
            + stroke(f"M{num(cx - r * 0.6)} {num(cy - r * 0.45)} Q{num(cx - r * 0.4)} {num(cy - r * 0.75)} "
                     f"{num(cx - r * 0.05)} {num(cy - r * 0.8)}", C("white"), 6))


# Six pairs of glasses a child tells apart: frame colour and lens shape.
GLASSES = [("red", "round"), ("blue", "square"), ("pink", "heart"), ("sun", "star"),
           ("teal", "oval"), ("purple", "cat")]


def lens_d(shape, x, y, r):
    if shape == "round":
        return ell(x, y, r)
    if shape == "square":
        return rect_d(x - r, y - r * 0.85, 2 * r, 1.7 * r, 6)
    if shape == "oval":
        return ell(x, y, r * 1.15, r * 0.7)
    if shape == "star":
        return star_d(x, y, r * 1.25, r * 0.62)
    if shape == "heart":
        return (f"M{num(x)} {num(y + r)} C{num(x - r * 1.6)} {num(y)} {num(x - r)} {num(y - r * 1.3)} "
                f"{num(x)} {num(y - r * 0.5)} C{num(x + r)} {num(y - r * 1.3)} {num(x + r * 1.6)} {num(y)} {num(x)} {num(y + r)} Z")
    return (f"M{num(x - r * 1.2)} {num(y - r * 0.8)} Q{num(x)} {num(y - r * 0.6)} {num(x + r * 1.1)} {num(y - r * 0.5)} "
            f"Q{num(x + r)} {num(y + r * 0.9)} {num(x)} {num(y + r * 0.8)} Q{num(x - r)} {num(y + r * 0.6)} "
            f"{num(x - r * 1.2)} {num(y - r * 0.8)} Z")


def glasses_body(x0, cy, half, colour, shape):
    """A pair of glasses centred on (x0 + half, cy), lenses half * 0.5 apart from the middle."""
    cx, r = x0 + half, half * 0.36
    lx, rx = cx - half * 0.5, cx + half * 0.5
    b = stroke(f"M{num(lx + r)} {num(cy - 2)} Q{num(cx)} {num(cy - 10)} {num(rx - r)} {num(cy - 2)}", C("outline"), 11)
    b += stroke(f"M{num(lx + r)} {num(cy - 2)} Q{num(cx)} {num(cy - 10)} {num(rx - r)} {num(cy - 2)}", C(colour), 5)
    for x in (lx, rx):
        d = lens_d(shape, x, cy, r)
        b += f'<path d="{d}" fill="{C("skyLight")}" fill-opacity="0.6" stroke-width="12"/>'
        b += f'<path d="{d}" stroke="{C(colour)}" stroke-width="6"/>'
        b += stroke(f"M{num(x - r * 0.5)} {num(cy - r * 0.1)} Q{num(x - r * 0.45)} {num(cy - r * 0.5)} {num(x - r * 0.1)} {num(cy - r * 0.55)}",
                    C("white"), 4)
    return b


def glass_picture(i):
    colour, shape = GLASSES[i]
    return doc(130, 70, glasses_body(5, 36, 60, colour, shape), [],
               f"Glasses {i + 1} for the elephant: {colour} frame, {shape} lenses.")


def tick():
    pen = Pen("tk")
    return doc(100, 100, pen.shaded(ell(50, 50, 44), C("grass"), C("grassShade"), rect_d(50, 50, 60, 60))
               + stroke("M28 52 L44 68 L74 34", C("outline"), 18) + stroke("M28 52 L44 68 L74 34", C("white"), 10),
               pen.defs, "The green tick that confirms the glasses.")


def pointer():
    d = "M40 100 L40 30 L18 30 L50 2 L82 30 L60 30 L60 100 Z"
    return doc(100, 104, fill(d, C("sun")) + fill("M52 30 L60 30 L60 100 L52 100 Z", C("sunShade"), ' stroke="none"')
               + f'<path d="{d}"/>', [], "A big yellow arrow pointing down at the animal to visit (drawn up, turned).")


def bird(k):
    wing = "M30 30 Q44 2 60 26" if k == 0 else "M30 30 Q44 56 60 34"
    return doc(90, 60, fill(ell(40, 34, 26, 14), C("blue")) + fill(ell(66, 26, 12), C("blue")) + eye(68, 24, 4)
               + fill("M76 26 L88 30 L76 33 Z", C("orange")) + fill(wing + " Z", C("blueShade")), [],
               f"A blue bird, wings {'up' if k == 0 else 'down'}.")


# ---------------------------------------------------------------------------------------------
# Scene files


def part_sprite(name, picture, centre, page_h, **members):
    """A sprite at a part's centre on a page of that height, in the file's space (y up)."""
    x, y = centre
    return nodes.sprite(name, picture, position=[x, page_h - y], **members)


SINE = "sineInOut"
# The animals' motions: length in frames, then (part, property, keys) for each part it moves;
# the parts it leaves alone rest meanwhile.
ANIMAL_MOTIONS = {
    "Blink": (180, [("Lids", "visible", [(0, False), (150, True), (160, False), (180, False)])]),
    "Tale": (60, [("Tail", "rotation", [(0, 0, SINE), (15, 22, SINE), (45, -22, SINE), (60, 0)])]),
    # Chewing: the mouth opens and shuts twice, the eyes shut with delight.
    "Face": (40, [("Mouth", "scale", [(0, [1, 0.2], SINE), (10, [1.6, 1.5], SINE), (20, [1, 0.2], SINE),
                                      (30, [1.6, 1.4], SINE), (40, [1, 0.2])]),
                  ("Lids", "visible", [(0, True), (40, True)])]),
    "Trunk": (120, [("Trunk", "rotation", [(0, 0, SINE), (30, 12, SINE), (90, -12, SINE), (120, 0)])]),
    # The throw: the trunk swings back, then up and over.
    "Trunk1": (60, [("Trunk", "rotation", [(0, 0, "quadOut"), (20, 30, "backOut"), (34, -120, SINE), (60, 0)])]),
}


def animal_file(name, kind, size, parts, anims, names):
    """One animal's file: the body and its moving parts, with Blink (and for close-ups Tale,
    Face, Trunk, Trunk1). Its root stands on its bottom centre."""
    w, h = size
    folder = f"Zoo/{kind}"
    t = Timeline()
    tail_anchor = {"giraffe": [0.8, 0.93], "lion": [0.88, 0.22], "elephant": [0.75, 0.93]}[kind]
    children = [part_sprite("Tail", f"{folder}/tail.png", parts["tail"][1], h, anchor=tail_anchor, z=-1),
                part_sprite("Body", f"{folder}/body.png", parts["body"][1], h)]
    if "trunk" in parts:
        tx, ty = parts["trunk"][1]
        children.append(nodes.sprite("Trunk", f"{folder}/trunk.png", position=[tx - 5, h - (ty - 72)],
                                     anchor=[0.43, 0.95], z=1))
    if "mouth" in parts:
        children.append(part_sprite("Mouth", f"{folder}/mouth.png", parts["mouth"][1], h, scale=[1, 0.2], z=1))
    children.append(part_sprite("Lids", f"{folder}/lids.png", parts["lids"][1], h, visible=False, z=2))
    movers = [n["name"] for n in children if n["name"] != "Body"]

    def rest(a, b, skip=()):
        for m in movers:
            if m in skip:
                continue
            if m == "Lids":
                t.hold(m, "visible", a, b, False)
            elif m == "Mouth":
                t.hold(m, "scale", a, b, [1, 0.2])
            else:
                t.hold(m, "rotation", a, b, 0)

    at = 0
    for anim in anims:
        length, tracks = ANIMAL_MOTIONS[anim]
        a, b = t.animation(anim, at, at + length)
        rest(a, b, skip=[part for part, _, _ in tracks])
        for part, prop, keys in tracks:
            t.run(part, prop, keys, at)
        at = t.anims[-1]["to"] + 10
    names.animations = t.animation_names()
    root = nodes.group(name, size=[w, h], anchor=[0.5, 0], children=children)
    return nodes.scene(r3(root), r3(t.json()))


def zoo_scene(names):
    check_targets([(spot, box) for _, _, _, _, spot, box in STANDING], buttons=BUTTONS)
    t = Timeline()
    children = [nodes.sprite("Background", "Zoo/bg.png", position=[320, 470], z=Z_BG),
                nodes.embed("Cloud", "Cloud", position=[0, 20], z=1),
                nodes.embed("ZooBird", "ZooBird", z=2)]
    for animal, file, feet, scale, spot, box in STANDING:
        children.append(nodes.embed(animal, file, position=list(feet), scale=scale, z=Z_ANIMAL))
        children.append(nodes.group(spot, size=[box[2] - box[0], box[3] - box[1]], position=[box[0], box[1]]))
        names.node(animal, "file")
        names.node(spot, "node")
    for girl, file, feet, scale in GIRLS:
        children.append(nodes.embed(girl, file, position=list(feet), scale=scale, z=Z_GIRL))
    children.append(nodes.sprite("Pointer", "Zoo/pointer.png", position=[0, 0], rotation=180, opacity=0, z=Z_POINTER))
    for panel in ("ZooZiraf", "ZooLion", "ZooElephant"):
        children.append(nodes.embed(panel, panel, visible=False, z=Z_PANEL))
        names.node(panel, "file")
        names.drives(panel, "visible")
    # Frame 0: no pointer; "PointN" bobs the arrow above spot N.
    t.hold("Pointer", "opacity", 0, 5, 0)
    t.hold("Pointer", "position", 0, 5, [0, 0])
    at = 10
    for n, (_, _, _, _, spot, box) in enumerate(STANDING):
        a, b = t.animation(f"Point{n + 1}", at, at + 60)
        x, top = (box[0] + box[2]) / 2, box[3] + 60
        t.hold("Pointer", "opacity", a, b, 255)
        t.run("Pointer", "position", [(0, [x, top], "sineInOut"), (30, [x, top - 24], "sineInOut"), (60, [x, top])], a)
        at = b + 10
    names.animations = t.animation_names()
    root = nodes.group("Zoo", size=[W, H], children=children)
    return nodes.scene(r3(root), r3(t.json()))


def hold_all(t, states, a, b):
    for node, props in states.items():
        for prop, value in props.items():
            t.hold(node, prop, a, b, value)


def feeding_panel(name, close, kind, foods, extras, names):
    """A giraffe or lion panel: the board, the close-up animal, four foods in a row. GridIn
    pops them in; "<Food>" pulses the live one; "<Food>Move" throws it into the mouth."""
    cfile = close
    (fx, fy), scale = CLOSE[cfile]
    parts = giraffe_parts() if kind == "giraffe" else lion_parts()
    page_h = 420 if kind == "giraffe" else 260
    page_w = 260 if kind == "giraffe" else 320
    mx, my = parts["mouth"][1]
    mouth = (fx + (mx - page_w / 2) * scale, fy + (page_h - my) * scale)
    check_targets([(f, around(CELLS[i], CELL)) for i, (f, _) in enumerate(foods)], buttons=BUTTONS)
    x0, y0, x1, y1 = PANEL
    children = [nodes.sprite("Board", f"Zoo/board_{kind}.png", position=[(x0 + x1) / 2, (y0 + y1) / 2]),
                nodes.embed(cfile, cfile, position=[fx, fy], scale=scale, z=2)]
    names.node(cfile, "file")
    for ename, pic, at in extras:
        children.append(nodes.sprite(ename, f"Zoo/items/{pic}.png", position=list(at), z=1))
        names.node(ename, "sprite")
    for i, (f, pic) in enumerate(foods):
        children.append(nodes.sprite(f, f"Zoo/items/{pic}.png", position=list(CELLS[i]), scale=0, z=5 + i))
        names.node(f, "sprite")
    t = Timeline()

    def state(eaten, live=None):
        out = {}
        for i, (f, _) in enumerate(foods):
            if f == live:
                continue
            gone = i < eaten
            out[f] = {"position": list(CELLS[i]), "scale": [1, 1], "opacity": 0 if gone else 255, "rotation": 0}
        return out

    a, b = t.animation("GridIn", 0, 50)
    for i, (f, _) in enumerate(foods):
        s = a + 6 * i
        t.run(f, "scale", [(0, [0, 0], "backOut"), (24, [1, 1]), (b - s, [1, 1])], s)
        if s > a:
            t.add(f, "scale", a, [0, 0])
        t.hold(f, "position", a, b, list(CELLS[i]))
        t.hold(f, "opacity", a, b, 255)
        t.hold(f, "rotation", a, b, 0)
    at = 60
    for i, (f, _) in enumerate(foods):
        a, b = t.animation(f, at, at + 60)
        hold_all(t, state(i, live=f), a, b)
        pulse(t, f, a, b, top=1.15)
        t.hold(f, "position", a, b, list(CELLS[i]))
        t.hold(f, "opacity", a, b, 255)
        t.hold(f, "rotation", a, b, 0)
        a, b = t.animation(f + "Move", at + 70, at + 130)
        hold_all(t, state(i, live=f), a, b)
        path = throw(CELLS[i], mouth, 120, 0, 44, sink=0)
        t.add(f, "position", a, list(CELLS[i]))
        for k, p in path[1:]:
            t.add(f, "position", a + k, r3(list(p)))
        t.add(f, "position", b, r3(list(mouth)))
        t.run(f, "scale", [(0, [1, 1], "quadOut"), (6, [1.2, 0.85], "sineInOut"), (14, [1, 1], "sineInOut"),
                           (44, [0.45, 0.45], "quadIn"), (60, [0.1, 0.1])], a)
        t.run(f, "opacity", [(0, 255), (44, 255, "quadIn"), (56, 0), (60, 0)], a)
        t.run(f, "rotation", [(0, 0, "sineInOut"), (44, 20 if mouth[0] > CELLS[i][0] else -20), (60, 0)], a)
        at += 140
    names.animations = t.animation_names()
    root = nodes.group(name, size=[W, H], children=children)
    return nodes.scene(r3(root), r3(t.json()))


TOYS = [("Glasses", "glasses"), ("Ball", "ball"), ("Baloon", "balloon"), ("Frisbee", "frisbee")]
# The elephant panel's frames: the pause after the tick shows frame 155 (the grid put away).
EL_FRAMES = {"GridIn": (0, 40), "Glasses": (41, 100), "GlassGridIn": (101, 150), "Ball": (200, 260),
             "Empty": (270, 330), "Baloon": (340, 400), "BaloonIn": (410, 470), "BaloonMove": (480, 660),
             "Frisbee": (670, 730), "FrisbeeMove": (740, 980)}
BALLOON_HELD = ((140, 430), 1.4, -25)     # position, scale, rotation once handed over
ELEPHANT_AT = (WORN[0] - 140 + 170, WORN[1] - (320 - 105))


def elephant_panel(names):
    check_targets([(f, around(CELLS[i], CELL)) for i, (f, _) in enumerate(TOYS)], buttons=BUTTONS)
    check_targets([(f"G{i + 1}", around(c, GLASS_CELL)) for i, c in enumerate(GLASS_CELLS)]
                  + [("tick", around(TICK, 100))], buttons=BUTTONS)
    x0, y0, x1, y1 = PANEL
    children = [nodes.sprite("Board", "Zoo/board_elephant.png", position=[(x0 + x1) / 2, (y0 + y1) / 2]),
                nodes.embed("Elephant1", "Elephant1", position=r3(list(ELEPHANT_AT)), z=2),
                nodes.embed("ZooBall", "ZooBall", z=8),
                nodes.group("Dummy4", size=[BALLOON_BOX[2] - BALLOON_BOX[0], BALLOON_BOX[3] - BALLOON_BOX[1]],
                            position=[BALLOON_BOX[0], BALLOON_BOX[1]])]
    names.node("Elephant1", "file")
    names.node("ZooBall", "file")
    names.node("Dummy4", "node")
    names.drives("ZooBall", "visible")
    for i, (toy, pic) in enumerate(TOYS):
        children.append(nodes.sprite(toy, f"Zoo/items/{pic}.png", position=list(CELLS[i]), scale=0, z=5))
        names.node(toy, "sprite")
    for i, c in enumerate(GLASS_CELLS):
        children.append(nodes.sprite(f"G{i + 1}", "Zoo/items/card.png", position=list(c), scale=0, z=5, children=[
            nodes.sprite("Glass", f"Glass/{i + 1}.png", position=[50, 50], scale=0.7)]))
        names.node(f"G{i + 1}", "sprite")
    children.append(nodes.sprite("tick", "Zoo/items/tick.png", position=list(TICK), visible=False, z=6))
    children.append(nodes.sprite("selectedGlass", "Glass/1.png", visible=False, z=20))
    children.append(nodes.sprite("replacedGlass", "Glass/1.png", position=list(WORN), visible=False, z=9))
    names.node("tick", "sprite")
    names.drives("tick", "visible", "scale")
    names.drives("selectedGlass", "visible", "picture", "position")
    names.drives("replacedGlass", "visible", "picture")
    t = Timeline()
    used_after = {"Glasses": "Ball", "Ball": "Empty", "Baloon": "BaloonIn", "Frisbee": "FrisbeeMove"}
    order = list(EL_FRAMES)

    def toy_state(toy, anim):
        """Where a toy is during an animation: in its cell, gone (used), or away (balloon)."""
        i = [n for n, _ in TOYS].index(toy)
        k = order.index(anim)
        gone_from = order.index(used_after[toy])
        if toy == "Baloon" and order.index("BaloonIn") <= k < order.index("BaloonMove"):
            pos, sc, rot = BALLOON_HELD
            return {"position": list(pos), "scale": [sc, sc], "opacity": 255, "rotation": rot}
        hidden = k >= gone_from or anim == "GlassGridIn"
        return {"position": list(CELLS[i]), "scale": [1, 1], "opacity": 0 if hidden else 255, "rotation": 0}

    def cells(a, b, shown):
        for i in range(6):
            t.hold(f"G{i + 1}", "scale", a, b, [GLASS_SCALE] * 2 if shown else [0, 0])

    for anim, (a, b) in EL_FRAMES.items():
        t.animation(anim, a, b)
        moving = {"Baloon": "Baloon", "Glasses": "Glasses", "Ball": "Ball", "Frisbee": "Frisbee",
                  "BaloonIn": "Baloon", "BaloonMove": "Baloon", "FrisbeeMove": "Frisbee", "GridIn": None,
                  "GlassGridIn": None, "Empty": None}[anim]
        for toy, _ in TOYS:
            if toy == moving or anim == "GridIn":
                continue
            hold_all(t, {toy: toy_state(toy, anim)}, a, b)
        if anim == "GlassGridIn":
            for i in range(6):
                g, s = f"G{i + 1}", a + 4 * i
                full = [GLASS_SCALE] * 2
                t.run(g, "scale", [(0, [0, 0], "backOut"), (20, full), (b - s, full)], s)
                if s > a:
                    t.add(g, "scale", a, [0, 0])
            # The grid is put away just after; the tick's pause shows that still frame.
            cells(b + 2, 160, False)
            for toy, _ in TOYS:
                still = toy_state(toy, "Ball")
                still["opacity"] = 0 if toy == "Glasses" else 255
                hold_all(t, {toy: still}, b + 2, 160)
            continue
        cells(a, b, False)
        if anim == "GridIn":
            for i, (toy, _) in enumerate(TOYS):
                s = a + 5 * i
                keys = [(0, [0, 0], "backOut"), (22, [1, 1]), (b - s, [1, 1])]
                t.run(toy, "scale", keys, s)
                if s > a:
                    t.add(toy, "scale", a, [0, 0])
                t.hold(toy, "position", a, b, list(CELLS[i]))
                t.hold(toy, "opacity", a, b, 255)
                t.hold(toy, "rotation", a, b, 0)
        elif anim in ("Glasses", "Ball", "Baloon", "Frisbee"):
            i = [n for n, _ in TOYS].index(anim)
            pulse(t, anim, a, b, top=1.15)
            t.hold(anim, "position", a, b, list(CELLS[i]))
            t.hold(anim, "opacity", a, b, 255)
            t.hold(anim, "rotation", a, b, 0)
        elif anim == "BaloonIn":
            pos, sc, rot = BALLOON_HELD
            for k, p in throw(CELLS[2], pos, 80, 0, 40, sink=0):
                t.add("Baloon", "position", a + k, r3(list(p)), "sineInOut" if k == 0 else None)
            t.add("Baloon", "position", b, list(pos))
            t.run("Baloon", "scale", [(0, [1, 1], "sineInOut"), (40, [sc * 1.08, sc * 1.08], "backOut"), (50, [sc, sc]), (60, [sc, sc])], a)
            t.run("Baloon", "rotation", [(0, 0, "sineInOut"), (40, rot), (60, rot)], a)
            t.hold("Baloon", "opacity", a, b, 255)
        elif anim == "BaloonMove":
            pos, sc, rot = BALLOON_HELD
            t.run("Baloon", "position", [(0, list(pos), "quadIn"), (60, [pos[0] + 40, pos[1] + 160], "sineInOut"),
                                         (120, [pos[0] - 20, pos[1] + 340], "sineInOut"), (170, [pos[0] + 60, 1080]),
                                         (180, [pos[0] + 60, 1080])], a)
            t.run("Baloon", "rotation", [(0, rot, "sineInOut"), (60, 10, "sineInOut"), (120, -15, "sineInOut"), (180, 5)], a)
            t.hold("Baloon", "scale", a, b, [sc, sc])
            t.hold("Baloon", "opacity", a, b, 255)
        elif anim == "FrisbeeMove":
            tip = (BALLOON_SPOT[0] + 10, BALLOON_SPOT[1] + 20)
            path = throw(CELLS[3], tip, 100, 0, 50, sink=0)
            for k, p in path:
                t.add("Frisbee", "position", a + k, r3(list(p)))
            far = [(120, list(tip), "quadIn"), (160, [420, 700], "quadOut"), (200, [700, 820]), (240, [700, 820])]
            t.run("Frisbee", "position", far, a)
            t.run("Frisbee", "rotation", [(0, 0), (50, 360), (120, 360), (240, 1440)], a)
            t.hold("Frisbee", "scale", a, b, [1, 1])
            t.hold("Frisbee", "opacity", a, b, 255)
    names.animations = t.animation_names()
    root = nodes.group("ZooElephant", size=[W, H], children=children)
    return nodes.scene(r3(root), r3(t.json()))


def ball_scene(names):
    """The ball the elephant plays with: ten bounces on the trunk's tip, then it rests."""
    tip = (BALLOON_SPOT[0] + 20, BALLOON_SPOT[1] + 50)
    t = Timeline()
    a, b = t.animation("Ball", 0, 600)
    keys = []
    for k in range(10):
        f = 60 * k
        x = tip[0] + (30 if k % 2 else -30)
        keys += [(f, [tip[0], tip[1]], "quadOut"), (f + 30, [x, tip[1] + 200 + 10 * (k % 3)], "quadIn")]
    keys.append((600, list(tip)))
    t.run("BallToy", "position", keys)
    t.run("BallToy", "rotation", [(0, 0), (600, 1800)])
    names.animations = t.animation_names()
    root = nodes.group("ZooBall", size=[W, H], children=[
        nodes.sprite("BallToy", "Zoo/items/ball.png", position=list(tip), scale=0.8)])
    return nodes.scene(r3(root), r3(t.json()))


def bird_scene(names):
    t = Timeline()
    frames = ("Zoo/bird1.png", "Zoo/bird2.png")
    a, b = t.animation("Bird", 0, 480)
    t.run("Bird", "position", [(0, [-60, 800], "sineInOut"), (240, [320, 860], "sineInOut"), (480, [720, 790])])
    for k in range(0, 481, 12):
        t.add("Bird", "picture", k, frames[(k // 12) % 2])
    a, b = t.animation("Bird2", 500, 980)
    t.run("Bird", "position", [(0, [720, 720], "sineInOut"), (240, [300, 780], "sineInOut"), (480, [-80, 740])], a)
    t.run("Bird", "scale", [(0, [-1, 1]), (480, [-1, 1])], a)
    t.hold("Bird", "scale", 0, 480, [1, 1])
    for k in range(0, 481, 12):
        t.add("Bird", "picture", a + k, frames[(k // 12) % 2])
    names.animations = t.animation_names()
    root = nodes.group("ZooBird", size=[W, H], children=[
        nodes.sprite("Bird", frames[0], position=[-60, 800])])
    return nodes.scene(r3(root), r3(t.json()))


# ---------------------------------------------------------------------------------------------
# Writing and previews

GIRAFFE_FOODS = [("Grapes", "grapes"), ("Burger", "burger"), ("Donet", "donut"), ("Cone", "cone")]
LION_FOODS = [("Juice", "juice"), ("Cookies", "cookies"), ("Pizza", "pizza"), ("Strawbry", "strawberry")]
LION_EXTRAS = [("Jug", "jug", (470, 420)), ("Juice1", "juice1", (540, 410))]


def write_all(out):
    z = "pictures/Zoo"
    out.text(f"{z}/bg.svg", background())
    out.text(f"{z}/pointer.svg", pointer())
    for k in range(2):
        out.text(f"{z}/bird{k + 1}.svg", bird(k))
    kinds = {"giraffe": (giraffe_parts(), (260, 420)), "lion": (lion_parts(), (320, 260)),
             "elephant": (elephant_parts(), (340, 320))}
    for kind, (parts, _) in kinds.items():
        for part, (text, _) in parts.items():
            out.text(f"{z}/{kind}/{part}.svg", text)
    out.text(f"{z}/board_giraffe.svg", board("sky", "grass"))
    out.text(f"{z}/board_lion.svg", board("skyLight", "sun"))
    out.text(f"{z}/board_elephant.svg", board("skyLight", "grass"))
    for pic in ("grapes", "burger", "donut", "cone", "juice", "cookies", "pizza", "strawberry", "jug", "juice1",
                "glasses", "ball", "balloon", "frisbee"):
        out.text(f"{z}/items/{pic}.svg", food(pic))
    out.text(f"{z}/items/card.svg", cell_card())
    out.text(f"{z}/items/tick.svg", tick())
    for i in range(len(GLASSES)):
        out.text(f"pictures/Glass/{i + 1}.svg", glass_picture(i))
    for folder in (z, f"{z}/items", f"{z}/giraffe", f"{z}/lion", f"{z}/elephant", "pictures/Glass"):
        out.prune(folder)

    files = [
        ("Ziraf", "giraffe", ["Blink"]), ("Lion", "lion", ["Blink"]), ("Elephant", "elephant", ["Blink"]),
        ("Ziraf1", "giraffe", ["Blink", "Tale", "Face"]), ("Lion1", "lion", ["Blink", "Tale", "Face"]),
        ("Elephant1", "elephant", ["Trunk", "Blink", "Tale", "Trunk1"]),
    ]
    for name, kind, anims in files:
        names = Names()
        parts, size = kinds[kind]
        out.scene(name, animal_file(name, kind, size, parts, anims, names), names)
    for name, build in (("ZooBall", ball_scene), ("ZooBird", bird_scene), ("ZooElephant", elephant_panel),
                        ("Zoo", zoo_scene)):
        names = Names()
        out.scene(name, build(names), names)
    names = Names()
    out.scene("ZooZiraf", feeding_panel("ZooZiraf", "Ziraf1", "giraffe", GIRAFFE_FOODS, [], names), names)
    names = Names()
    out.scene("ZooLion", feeding_panel("ZooLion", "Lion1", "lion", LION_FOODS, LION_EXTRAS, names), names)
    print("Zoo: 12 scene files (with the cast's Kid1, Kid2 and the menu's Cloud the zoo uses 15), 6 glasses")


PLAY = GEN.script("zoo_play.txt")


def previews(build):
    """The game plays the zoo (tests/scripts/zoo_play.txt) and takes pictures: the zoo, the
    giraffe eating, the elephant in its glasses, the balloon, and the end."""
    taps = preview.script_taps(PLAY)
    shots = [("zoo", taps["giraffe spot"] - 0.5), ("giraffe_panel", taps["grapes"] - 0.3),
             ("giraffe_eating", taps["grapes"] + 3.0), ("lion_eating", taps["juice"] + 3.0),
             ("glass_grid", taps["glass 3"] - 0.3), ("elephant_glasses", taps["tick"] - 0.3),
             ("ball", taps["ball"] + 6.0), ("balloon", taps["balloon spot"] - 0.3),
             ("frisbee", taps["frisbee"] + 3.5), ("end", taps["next"] - 0.3)]
    return GEN.play(build, PLAY, shots)


if __name__ == "__main__":
    sys.exit(GEN.main(write_all, previews, "the zoo"))
