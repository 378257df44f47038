#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Builds the camping cookout (Camping) on tools/scenekit: the camp site by the lake, the table
with the salad bowl, the caught fish raw and fried, and the nested scene files of the grill
(CampGrid), the camp stove (FireCamping), its pump (FirePump) and the jumping fish
(FishCamping), each with its names file (Python 3 standard library).

    python3 tools/make_camping.py                  # writes content/pictures/Camping/*.svg,
                                                   # scenes/ and names/ of the five files
    python3 tools/make_camping.py --out DIR        # the same into another content root
    python3 tools/make_camping.py --preview BUILD  # the game plays the cookout and takes
                                                   # pictures into BUILD/camping-preview

The cast are the copies "Teacher_Camp", "Kid1_Camp" and "Kid2_Camp" (tools/make_cast.py), with
the fishing stick in the girls' StickBone. Design px, origin bottom left, y up. Pictures are
drawn on one page of the camp site and cropped by their viewBox, so a picture's place is the
centre of its box. The nested files keep their root at the scene origin, unscaled, so the grill's
targets are hit where they are drawn. Output is byte-identical on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenekit import nodes, preview  # noqa: E402
from scenekit.content import C  # noqa: E402
from scenekit.generator import Generator  # noqa: E402
from scenekit.layout import around, check_targets  # noqa: E402
from scenekit.motion import pulse, throw  # noqa: E402
from scenekit.names import Names  # noqa: E402
from scenekit.shapes import cloud_d, drop  # noqa: E402
from scenekit.svg import Pen, centre, fill, limb, num, stroke  # noqa: E402
from scenekit.timeline import Timeline  # noqa: E402

GEN = Generator(__file__, __doc__)
W, H = GEN.size
PAGE = GEN.page
py, pt, drect, dellipse, poly = PAGE.y, PAGE.pt, PAGE.rect, PAGE.ellipse, PAGE.poly
r3 = nodes.rounded
SINE = "sineInOut"

# ---------------------------------------------------------------------------------------------
# Layout (design px, y up). Boxes are (x0, y0, x1, y1).

# The frame's buttons of this scene (home, next, sound).
BUTTONS = [(90, 885), (200, 885), (580, 885)]
LAKE = (130, 670, 235, 104)            # centre x, y, radii: the girls fish at its right edge
HORIZON = 700                          # where the far bank meets the sky
# The cast: file node, scene file, feet, scale, z. The girls swap places when the stick is
# passed (the code moves them): the one fishing stands at (371, 618) on the shore.
CAST = [("TeacherCamp", "Teacher_Camp", (464, 592), 0.4, -7),
        ("Kid1Camp", "Kid1_Camp", (371, 618), 0.47, -6),
        ("Kid2Camp", "Kid2_Camp", (561, 531), 0.47, -5)]
# Invisible tap areas: the girl with the stick, the bucket the fish goes into, the second girl.
DUMMIES = [("DummyStick", (280, 600, 412, 756)),
           ("DummyFish", (137, 226, 247, 338)),
           ("DummyGirl", (506, 470, 622, 700))]
BUCKET = (192, 270)                    # centre of the bucket drawn in the background
BOARD = (16, 236, 134, 434)            # the cutting board the caught fish lie on
PLATE = (300, 316)                     # where the fried fish are served
PAN_SPOT = (490, 298)                  # a fish frying in the pan
FISH_SIZE = (116, 90)
# Raw fish on the board (shown when landed) and their colours.
RAW = [("fish1", (75, 290), "sun"), ("YellowFish", (75, 386), "orange")]
FRIED = [("Fried1", (288, 326)), ("Fried2", (314, 306))]   # where each lands on the plate
TABLE = (-10, -10, 420, 58)            # the camp table, its top at y 50
TABLE_TOP = 50
TABLE_DROP = -190                      # the table and what is on it wait below the screen
BOWL = (356, 92)
SALADS = [("Salad1", (336, 112), "grass"), ("Salad2", (374, 110), "red")]
SPOON = (402, 118)                     # a 96 x 112 picture leaning in the bowl
SPOON_BOX = around(SPOON, 96, 112)
# The grill side (CampGrid, at the scene origin): the pan over the stove and what goes in it.
PAN = (490, 288)                       # the middle of the pan's floor
PAN_BOX = (PAN[0] - 110, PAN[1] - 28, PAN[0] + 146, PAN[1] + 26)
CONDIMENTS = [("Oil", (60, 110), (92, 120)), ("Salt", (156, 100), (92, 100)),
              ("BlackPaper", (252, 100), (92, 100)), ("Pump", (592, 150), (92, 108))]
POUR_AT = (470, 410)                   # a condiment held over the pan
# What falls from it into the pan (the bottle tilts by 120 degrees, the shakers by 150).
POURS = {"Oil": ("OilStream", "oilStream", (408, 300, 448, 390)),
         "Salt": ("SaltGrains", "saltGrains", (421, 300, 469, 368)),
         "BlackPaper": ("PepperGrains", "pepperGrains", (421, 300, 469, 368))}
GRID_AWAY = 700                        # the grill side waits this far right before it comes in
STOVE = (480, 150)                     # the stove body (400 .. 560 x 60 .. 240)
STOVE_BOX = (STOVE[0] - 84, STOVE[1] - 98, STOVE[0] + 84, STOVE[1] + 92)
FLAME = (480, 262)
PUMP = (600, 196)                      # the stove's hand pump as it pumps
PUMP_AWAY = 300
JUMP = (118, 676)                      # where the lake's fish jumps


def tinted_drop(x, y, size, colour):
    """A drop of oil or water of that colour (the shapes' drop is water blue)."""
    return drop(x, y, size).replace(C("sky"), C(colour))


doc = GEN.page_svg


def shaded_ellipse(pen, cx, cy, rx, ry, colour, shade):
    return pen.shaded(dellipse(cx, cy, rx, ry), C(colour), C(shade), drect(cx, cy - ry - 4, cx + rx + 4, cy + ry))


# ---------------------------------------------------------------------------------------------
# The camp site: sky, far bank, lake, grass, tent, trees, the bucket, the board and the plate

BG_BOX = (-10, -10, 650, 970)


def tree(pen, x, y, r):
    trunk = limb(x, py(y), x, py(y + r * 1.2), r * 0.34, C("wood"), C("woodShade"))
    crown = cloud_d(x, py(y + r * 1.5), r, r * 0.9, 7, 0.6)
    return trunk + pen.shaded(crown, C("grass"), C("grassShade"), drect(x + r * 0.2, y + r * 0.4, x + r * 1.4, y + r * 2.6))


def tent(pen):
    x, y = 560, 640
    body = poly([(x - 80, y), (x, y + 130), (x + 80, y)])
    door = poly([(x - 26, y), (x, y + 88), (x + 26, y)])
    return (pen.shaded(body, C("orange"), C("orangeShade"), poly([(x, y + 130), (x + 80, y), (x, y)]))
            + fill(door, C("outline"))
            + stroke(f"M{pt(x, y + 130)} L{pt(x, y + 148)}", C("outline"), 6)
            + fill(poly([(x, y + 148), (x + 26, y + 140), (x, y + 132)]), C("red")))


def fish_shape(pen, cx, cy, colour, shade, length=96, eye=True):
    """A fish lying on its side, head to the left: body, tail, a fin, an eye."""
    rx, ry = length * 0.36, length * 0.22
    bx = cx + length * 0.08
    tail = poly([(bx + rx - 4, cy), (bx + rx + length * 0.2, cy + ry), (bx + rx + length * 0.2, cy - ry)])
    fin = poly([(bx - 4, cy + ry - 2), (bx + 14, cy + ry + 12), (bx + 22, cy + ry - 4)])
    out = (fill(tail, C(shade)) + fill(fin, C(shade))
           + pen.shaded(dellipse(bx, cy, rx, ry), C(colour), C(shade), drect(bx - rx, cy - ry - 2, bx + rx + 2, cy - ry * 0.2)))
    if eye:
        ex, ey = bx - rx * 0.55, cy + ry * 0.25
        out += (f'<circle cx="{num(ex)}" cy="{num(py(ey))}" r="6" fill="{C("white")}"/>'
                f'<circle cx="{num(ex - 1)}" cy="{num(py(ey))}" r="3" fill="{C("pupil")}" stroke="none"/>'
                + stroke(f"M{pt(bx - rx * 0.2, cy + ry * 0.55)} Q{pt(bx, cy + ry * 0.75)} {pt(bx + rx * 0.3, cy + ry * 0.6)}",
                         C("white"), 4))
    return out


def background():
    pen = Pen("bg")
    defs = pen.defs
    defs.append(f'<linearGradient id="cSky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{C("sky")}"/>'
                f'<stop offset="1" stop-color="{C("skyLight")}"/></linearGradient>')
    defs.append(f'<linearGradient id="cLake" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{C("blue")}"/>'
                f'<stop offset="1" stop-color="{C("teal")}"/></linearGradient>')
    b = [fill(drect(-10, HORIZON, 650, 970), "url(#cSky)", ' stroke="none"')]
    b.append(fill(dellipse(292, 900, 34), C("sun")))       # peeking out behind a cloud
    for cx, cy, rx in ((340, 884, 54), (470, 800, 40)):
        b.append(fill(cloud_d(cx, py(cy), rx, rx * 0.45, 7, 0.62), C("white")))
    # The far bank: a hill line and a row of round trees.
    b.append(fill(f"M{pt(-10, HORIZON - 10)} Q{pt(160, HORIZON + 60)} {pt(330, HORIZON + 10)} "
                  f"Q{pt(500, HORIZON - 30)} {pt(650, HORIZON + 40)} V{num(py(-10))} H-10 Z", C("grassShade")))
    for x, r in ((30, 34), (96, 28), (250, 30), (300, 24)):
        b.append(tree(pen, x, HORIZON + 10, r))
    # The grass in front.
    b.append(fill(f"M{pt(-10, 620)} Q{pt(300, 660)} {pt(650, 600)} V{num(py(-10))} H-10 Z", C("grass")))
    # The lake, its shore and ripples.
    lx, ly, rx, ry = LAKE
    lake = dellipse(lx, ly, rx, ry)
    b.append(fill(dellipse(lx + 6, ly - 8, rx + 10, ry + 8), C("grassShade"), ' stroke="none"'))
    b.append(fill(lake, "url(#cLake)"))
    b.append(stroke(" ".join(f"M{pt(x - 24, y)} Q{pt(x, y + 6)} {pt(x + 24, y)}" for x, y in
                             ((60, 720), (200, 640), (150, 600), (290, 700))), C("white"), 4))
    # Camp: the tent and two trees at the right.
    b.append(tent(pen))
    b.append(tree(pen, 628, 600, 46))
    b.append(tree(pen, 420, 680, 22))
    # Stones round the shore where the girls fish.
    for x, y, r in ((330, 586, 16), (410, 596, 14), (300, 606, 12)):
        b.append(shaded_ellipse(pen, x, y, r * 1.3, r, "greyLight", "grey"))
    # A log to sit on and flowers in the grass.
    log = drect(330, 410, 470, 446, 18)
    b.append(pen.shaded(log, C("wood"), C("woodShade"), drect(330, 404, 476, 422)))
    b.append(shaded_ellipse(pen, 456, 428, 14, 18, "cream", "wood"))
    b.append(stroke(dellipse(456, 428, 6, 8), C("woodShade"), 3))
    for fx, fy, colour in ((60, 480, "pink"), (250, 470, "sun"), (600, 440, "purple"), (300, 196, "pink"),
                           (560, 60, "sun"), (150, 520, "purple")):
        b.append(stroke(f"M{pt(fx, fy - 16)} V{num(py(fy))}", C("grassShade"), 5))
        for k in range(5):
            a = k * 2 * math.pi / 5 + math.pi / 2
            b.append(f'<circle cx="{num(fx + 7 * math.cos(a))}" cy="{num(py(fy + 7 * math.sin(a)))}" r="6" fill="{C(colour)}"/>')
        b.append(f'<circle cx="{num(fx)}" cy="{num(py(fy))}" r="4" fill="{C("cream")}" stroke="none"/>')
    # The bucket the fish are landed in, the board they lie on, the plate they are served on.
    bx, by = BUCKET
    bucket = poly([(bx - 44, by + 44), (bx + 44, by + 44), (bx + 34, by - 44), (bx - 34, by - 44)])
    b.append(stroke(f"M{pt(bx - 42, by + 40)} Q{pt(bx, by + 100)} {pt(bx + 42, by + 40)}", C("outline"), 6))
    b.append(pen.shaded(bucket, C("blue"), C("blueShade"), drect(bx + 10, by - 50, bx + 50, by + 50)))
    b.append(fill(dellipse(bx, by + 44, 44, 10), C("teal")))
    b.append(stroke(f"M{pt(bx - 36, by + 10)} H{num(bx + 36)}", C("white"), 5))
    x0, y0, x1, y1 = BOARD
    b.append(pen.shaded(drect(x0, y0, x1, y1, 14), C("wood"), C("woodShade"), drect(x1 - 14, y0 - 4, x1 + 4, y1 + 4)))
    b.append(f'<circle cx="{num((x0 + x1) / 2)}" cy="{num(py(y1 - 14))}" r="6" fill="{C("woodShade")}"/>')
    px, pyy = PLATE
    b.append(shaded_ellipse(pen, px, pyy, 64, 22, "white", "whiteShade"))
    b.append(stroke(dellipse(px, pyy + 2, 46, 13), C("whiteShade"), 4))
    return doc("".join(b), defs, BG_BOX,
               "Camping site: sky with sun and clouds, far bank with trees, the lake, grass, tent, trees, "
               "shore stones, a log, flowers, the fish bucket, the cutting board and the serving plate.")


# ---------------------------------------------------------------------------------------------
# The table and what stands on it

def table_svg():
    pen = Pen("tb")
    x0, y0, x1, y1 = TABLE
    b = []
    for lx in (30, 360):
        b.append(limb(lx, py(TABLE_TOP - 8), lx, py(y0), 14, C("wood"), C("woodShade")))
    top = drect(x0 + 4, TABLE_TOP - 14, x1 - 4, TABLE_TOP + 4, 6)
    b.append(pen.shaded(top, C("wood"), C("woodShade"), drect(x0, TABLE_TOP - 16, x1, TABLE_TOP - 6)))
    b.append(stroke(f"M{pt(120, TABLE_TOP - 10)} V{num(py(TABLE_TOP))} M{pt(250, TABLE_TOP - 10)} V{num(py(TABLE_TOP))}",
                    C("woodShade"), 4))
    return doc("".join(b), pen.defs, TABLE, "Camping table: a wooden plank top on two legs.")


def bowl_svg():
    pen = Pen("bw")
    x, y = BOWL
    body = f"M{pt(x - 58, y + 24)} Q{pt(x - 54, y - 34)} {pt(x, y - 34)} Q{pt(x + 54, y - 34)} {pt(x + 58, y + 24)} Z"
    b = [pen.shaded(body, C("teal"), C("tealShade"), drect(x + 16, y - 40, x + 64, y + 30)),
         stroke(f"M{pt(x - 40, y + 4)} Q{pt(x - 36, y - 14)} {pt(x - 20, y - 20)}", C("white"), 5)]
    return doc("".join(b), pen.defs, (x - 62, y - 38, x + 62, y + 28), "Camping salad bowl.")


def salad_svg(name, at, colour):
    pen = Pen(name)
    x, y = at
    b = [fill(cloud_d(x, py(y), 24, 12, 6, 0.6), C("grass")),
         f'<circle cx="{num(x + 6)}" cy="{num(py(y + 4))}" r="8" fill="{C(colour)}"/>',
         f'<circle cx="{num(x - 10)}" cy="{num(py(y + 2))}" r="6" fill="{C("cream")}"/>']
    return doc("".join(b), pen.defs, (x - 32, y - 20, x + 32, y + 22), f"Camping {name}: lettuce, tomato and onion.")


def spoon_svg():
    pen = Pen("sp")
    x, y = SPOON
    handle = limb(x + 34, py(y + 44), x - 12, py(y - 16), 10, C("wood"), C("woodShade"))
    bowl = dellipse(x - 20, y - 28, 16, 22)
    b = [handle, f'<g transform="rotate(-36 {num(x - 20)} {num(py(y - 28))})">'
         + pen.shaded(bowl, C("wood"), C("woodShade"), drect(x - 20, y - 54, x, y)) + "</g>"]
    return doc("".join(b), pen.defs, SPOON_BOX, "Camping wooden spoon, leaning in the salad bowl.")


def raw_fish_svg(name, at, colour):
    pen = Pen(name)
    x, y = at
    return doc(fish_shape(pen, x, y, colour, colour + "Shade"), pen.defs, around(at, *FISH_SIZE),
               f"Camping {name}: a caught fish, raw.")


def fried_svg(name, at):
    pen = Pen(name)
    x, y = at
    body = fish_shape(pen, x, y, "wood", "woodShade", eye=False)
    marks = " ".join(f"M{pt(x - 16 + 16 * k, y - 14)} L{pt(x - 2 + 16 * k, y + 14)}" for k in range(3))
    return doc(body + stroke(marks, C("outline"), 5), pen.defs, around(at, *FISH_SIZE),
               f"Camping {name}: the fish fried golden brown with grill marks.")


def oil_svg():
    pen = Pen("ol")
    x, y = PAN_SPOT
    b = [fill(dellipse(x, y - 4, 78, 16), C("sun"), ' stroke="none" opacity="0.7"'),
         stroke(f"M{pt(x - 50, y)} Q{pt(x - 30, y + 6)} {pt(x - 10, y + 2)}", C("white"), 4)]
    return doc("".join(b), pen.defs, (x - 82, y - 24, x + 82, y + 16), "Camping oil shining in the pan.")


# ---------------------------------------------------------------------------------------------
# The grill side (CampGrid): the pan, the oil, salt, black pepper and the pump

def pan_svg():
    pen = Pen("pn")
    x, y = PAN
    grate = " ".join(f"M{pt(x - 96 + 24 * k, y - 24)} V{num(py(y - 10))}" for k in range(9))
    body = f"M{pt(x - 100, y + 6)} H{num(x + 100)} Q{pt(x + 96, y - 20)} {pt(x + 70, y - 20)} H{num(x - 70)} Q{pt(x - 96, y - 20)} {pt(x - 100, y + 6)} Z"
    b = [stroke(grate, C("grey"), 5),
         stroke(f"M{pt(x - 104, y - 22)} H{num(x + 104)}", C("grey"), 6),
         pen.shaded(body, C("grey"), C("outline"), drect(x - 100, y - 22, x + 100, y - 8)),
         fill(dellipse(x, y + 6, 100, 14), C("greyLight")),
         limb(x + 100, py(y + 4), x + 136, py(y + 14), 10, C("wood"), C("woodShade"))]
    return doc("".join(b), pen.defs, PAN_BOX, "Camping frying pan on the grill grate.")


def oil_bottle_svg(at, size):
    pen = Pen("ob")
    x, y = at
    w, h = size
    body = drect(x - 22, y - h / 2 + 4, x + 22, y + 14, 12)
    neck = drect(x - 9, y + 12, x + 9, y + 40, 4)
    b = [fill(neck, C("sunShade")), fill(drect(x - 11, y + 38, x + 11, y + 48, 3), C("red")),
         pen.shaded(body, C("sun"), C("sunShade"), drect(x + 8, y - h / 2, x + 26, y + 20)),
         fill(drect(x - 16, y - 26, x + 16, y - 2, 4), C("white")),
         tinted_drop(x, py(y - 14), 0.5, "sun")]
    return doc("".join(b), pen.defs, around(at, w, h), "Camping oil bottle.")


def stream_svg(box):
    x0, y0, x1, y1 = box
    x = (x0 + x1) / 2
    return doc(fill(drect(x - 5, y0 + 14, x + 5, y1, 5), C("sun"), ' stroke="none"')
               + "".join(tinted_drop(x - 10 + 10 * k, py(y0 + 12 - 4 * k), 0.4, "sun") for k in range(3)),
               [], box, "Camping oil pouring from the tilted bottle.")


def shaker_svg(name, at, size, colour, shade, cap):
    pen = Pen(name)
    x, y = at
    w, h = size
    body = drect(x - 24, y - h / 2 + 4, x + 24, y + h / 2 - 26, 14)
    top = f"M{pt(x - 24, y + h / 2 - 28)} Q{pt(x, y + h / 2 + 6)} {pt(x + 24, y + h / 2 - 28)} Z"
    holes = "".join(f'<circle cx="{num(x + dx)}" cy="{num(py(y + h / 2 - 14))}" r="2.5" fill="{C("outline")}" stroke="none"/>'
                    for dx in (-8, 0, 8))
    b = [pen.shaded(body, C(colour), C(shade), drect(x + 10, y - h / 2, x + 30, y + h / 2)),
         pen.shaded(top, C(cap), C("grey"), drect(x + 8, y + h / 2 - 30, x + 30, y + h / 2 + 8)), holes,
         stroke(f"M{pt(x - 14, y - 20)} V{num(py(y + 4))}", C("white"), 5)]
    return doc("".join(b), pen.defs, around(at, w, h), f"Camping {name} shaker.")


def grains_svg(name, box, colour):
    x0, y0, x1, y1 = box
    x = (x0 + x1) / 2
    dots = "".join(f'<circle cx="{num(x + dx)}" cy="{num(py(y1 - dy))}" r="4" fill="{C(colour)}"/>'
                   for dx, dy in ((-14, 8), (6, 16), (-4, 30), (14, 36), (-12, 46), (4, 54)))
    return doc(dots, [], box, f"Camping {name}: grains falling into the pan.")


def pump_icon_svg(at, size):
    pen = Pen("pi")
    x, y = at
    w, h = size
    barrel = drect(x - 18, y - h / 2 + 6, x + 18, y + 20, 8)
    b = [limb(x, py(y + 18), x, py(y + 40), 8, C("greyLight"), C("grey")),
         limb(x - 26, py(y + 42), x + 26, py(y + 42), 10, C("red"), C("redShade")),
         pen.shaded(barrel, C("red"), C("redShade"), drect(x + 6, y - h / 2, x + 24, y + 24)),
         stroke(f"M{pt(x - 8, y - 24)} V{num(py(y + 8))}", C("white"), 5)]
    return doc("".join(b), pen.defs, around(at, w, h), "Camping stove pump, the one to tap.")


# ---------------------------------------------------------------------------------------------
# The stove (FireCamping), its pump (FirePump) and the jumping fish (FishCamping)

def stove_svg():
    pen = Pen("st")
    x, y = STOVE
    body = drect(x - 70, y - 80, x + 70, y + 70, 14)
    b = [pen.shaded(body, C("teal"), C("tealShade"), drect(x + 40, y - 90, x + 80, y + 80)),
         fill(drect(x - 80, y + 66, x + 80, y + 88, 6), C("grey")),
         f'<circle cx="{num(x)}" cy="{num(py(y - 10))}" r="22" fill="{C("white")}"/>',
         stroke(f"M{pt(x, y - 10)} L{pt(x + 12, y + 4)}", C("red"), 5),
         fill(drect(x - 50, y - 80, x - 30, y - 94), C("grey")), fill(drect(x + 30, y - 80, x + 50, y - 94), C("grey"))]
    return doc("".join(b), pen.defs, STOVE_BOX, "Camping stove: the burner the grill stands on.")


def flame_svg():
    pen = Pen("fl")
    x, y = FLAME
    out = []
    for dx, hgt in ((-50, 40), (-16, 56), (18, 50), (52, 38)):
        outer = f"M{pt(x + dx - 16, y - 26)} Q{pt(x + dx - 20, y + hgt * 0.4)} {pt(x + dx, y + hgt - 26)} Q{pt(x + dx + 20, y + hgt * 0.4)} {pt(x + dx + 16, y - 26)} Z"
        inner = f"M{pt(x + dx - 8, y - 26)} Q{pt(x + dx - 8, y)} {pt(x + dx, y + hgt * 0.5 - 26)} Q{pt(x + dx + 8, y)} {pt(x + dx + 8, y - 26)} Z"
        out.append(fill(outer, C("orange")) + fill(inner, C("sun"), ' stroke="none"'))
    return doc("".join(out), pen.defs, (x - 74, y - 30, x + 74, y + 36), "Camping stove flames.")


def fire_pump_svg():
    pen = Pen("fp")
    x, y = PUMP
    barrel = drect(x - 20, y - 70, x + 20, y + 30, 8)
    b = [stroke(f"M{pt(x - 20, y - 60)} Q{pt(x - 50, y - 80)} {pt(x - 84, y - 60)}", C("outline"), 10),
         pen.shaded(barrel, C("red"), C("redShade"), drect(x + 8, y - 76, x + 26, y + 36)),
         fill(drect(x - 30, y - 76, x + 30, y - 64, 4), C("grey"))]
    return doc("".join(b), pen.defs, (x - 90, y - 82, x + 34, y + 36), "Camping stove pump: barrel and hose.")


def pump_handle_svg():
    x, y = PUMP
    b = [limb(x, py(y + 28), x, py(y + 66), 8, C("greyLight"), C("grey")),
         limb(x - 30, py(y + 68), x + 30, py(y + 68), 12, C("wood"), C("woodShade"))]
    return doc("".join(b), [], (x - 42, y + 22, x + 42, y + 80), "Camping stove pump handle.")


def jump_fish_svg():
    pen = Pen("jf")
    x, y = JUMP
    return doc(fish_shape(pen, x, y, "pink", "pinkShade", length=70), pen.defs, around(JUMP, 80, 50),
               "Camping lake fish, jumping.")


def splash_svg():
    x, y = JUMP
    b = [stroke(dellipse(x, y - 30, 40, 10), C("white"), 6)]
    b += [tinted_drop(x + dx, py(y - 20 + dy), 0.5, "skyLight") for dx, dy in ((-30, 10), (0, 22), (28, 12))]
    return doc("".join(b), [], (x - 48, y - 44, x + 48, y + 8), "Camping splash rings on the lake.")


# ---------------------------------------------------------------------------------------------
# Timelines: each file's animations in the order the steps play them. A node's durable state
# (where it has moved to) is held through every later animation, so a replay never undoes it.

class States:
    """Per node and property, the value it holds now; hold() keys it over a range."""

    def __init__(self, t):
        self.t, self.now = t, {}

    def set(self, node, prop, value):
        self.now[(node, prop)] = value

    def hold_all(self, a, b, skip=()):
        for (node, prop), v in self.now.items():
            if (node, prop) not in skip:
                self.t.hold(node, prop, a, b, v)


def slide_in(t, states, names, a, b, dx=0, dy=0):
    """The nodes, waiting (dx, dy) away from their places, slide in with a little overshoot."""
    for n in names:
        x, y = states.now[(n, "position")]
        rest = r3([x - dx, y - dy])
        t.run(n, "position", [(a, r3([x, y]), "backOut"), (b, rest)])
        states.set(n, "position", rest)


def pulse_range(t, states, node, a, b):
    pulse(t, node, a, b)
    states.hold_all(a, b, skip={(node, "scale")})


def move_along(t, states, node, a, path_to, lift=90, every=3, f1=40):
    start = states.now[(node, "position")]
    path = throw(start, path_to, lift, 0, f1, every, sink=0)
    for f, p in path:
        t.add(node, "position", a + f, r3(list(p)), "sineInOut" if f == 0 else None)
    states.set(node, "position", r3(list(path_to)))
    return a + f1


def camping_timeline():
    t = Timeline()
    s = States(t)
    # Rest states as the file writes them (table below the screen until it comes in).
    s.set("Table", "position", r3([centre(TABLE)[0], centre(TABLE)[1] + TABLE_DROP]))
    s.set("Bowl", "position", [BOWL[0], BOWL[1] - 5 + TABLE_DROP])
    s.set("Spoon", "position", [SPOON[0], SPOON[1] + TABLE_DROP])
    for name, at, _ in SALADS:
        s.set(name, "position", [at[0], at[1] + 1 + TABLE_DROP])
    s.set("Spoon", "rotation", 0)
    for name, at, _ in RAW:
        s.set(name, "position", list(at))
        s.set(name, "scale", [1, 1])
    for name, _ in FRIED:
        s.set(name, "position", list(PAN_SPOT))
    rest = dict(s.now)

    a, b = t.animation("TableIn", 0, 50)
    slide_in(t, s, ("Table", "Bowl", "Spoon", "Salad1", "Salad2"), a, b, dy=TABLE_DROP)
    s.hold_all(a, b, skip={(n, "position") for n in ("Table", "Bowl", "Spoon", "Salad1", "Salad2")})

    a, b = t.animation("fish1", 60, 100)
    pulse_range(t, s, "fish1", a, b)
    a, b = t.animation("fish1Move", 110, 160)
    s.hold_all(a, b, skip={("fish1", "position")})
    move_along(t, s, "fish1", a, PAN_SPOT)
    t.add("fish1", "position", b, list(PAN_SPOT))

    a, b = t.animation("Spoon", 170, 210)
    pulse_range(t, s, "Spoon", a, b)

    def spoon_salad(salad, a, b):
        # The spoon scoops the salad out of the bowl onto the fish in the pan and goes back.
        s.hold_all(a, b, skip={("Spoon", "position"), ("Spoon", "rotation"), (salad, "position")})
        sp = s.now[("Spoon", "position")]
        over = [PAN_SPOT[0] + 40, PAN_SPOT[1] + 70]
        t.run("Spoon", "position", [(0, sp, SINE), (30, over, SINE), (60, over, SINE), (b - a, sp)], a)
        t.run("Spoon", "rotation", [(0, 0, SINE), (30, -20, SINE), (42, -70, SINE), (60, -20, SINE), (b - a, 0)], a)
        sal = s.now[(salad, "position")]
        on_fish = [PAN_SPOT[0] + 4, PAN_SPOT[1] + 10]
        t.run(salad, "position", [(0, sal, SINE), (30, [over[0] - 30, over[1] - 20], "quadIn"), (48, on_fish, "backOut"),
                                  (b - a, on_fish)], a)
        s.set(salad, "position", on_fish)

    a, b = t.animation("Salad1", 220, 300)
    spoon_salad("Salad1", a, b)
    a, b = t.animation("Fried1", 310, 360)
    s.hold_all(a, b, skip={("Fried1", "position")})
    move_along(t, s, "Fried1", a, FRIED[0][1], lift=70, f1=36)
    t.add("Fried1", "position", b, list(FRIED[0][1]))

    a, b = t.animation("YellowFish", 370, 410)
    pulse_range(t, s, "YellowFish", a, b)
    a, b = t.animation("YellowFishMove", 420, 470)
    s.hold_all(a, b, skip={("YellowFish", "position")})
    move_along(t, s, "YellowFish", a, PAN_SPOT)
    t.add("YellowFish", "position", b, list(PAN_SPOT))

    a, b = t.animation("Salad2", 480, 560)
    spoon_salad("Salad2", a, b)
    a, b = t.animation("Fried2", 570, 620)
    s.hold_all(a, b, skip={("Fried2", "position")})
    move_along(t, s, "Fried2", a, FRIED[1][1], lift=70, f1=36)
    t.add("Fried2", "position", b, list(FRIED[1][1]))
    return t, rest


def grid_timeline():
    t = Timeline()
    s = States(t)
    parts = ["Pan"] + [n for n, _, _ in CONDIMENTS]
    homes = {"Pan": r3(centre(PAN_BOX)), **{n: list(at) for n, at, _ in CONDIMENTS}}
    for n in parts:
        s.set(n, "position", [homes[n][0] + GRID_AWAY, homes[n][1]])
        s.set(n, "rotation", 0)
        s.set(n, "scale", [1, 1])
    for g in ("OilStream", "SaltGrains", "PepperGrains"):
        s.set(g, "opacity", 0)
    a, b = t.animation("GridIn", 0, 50)
    s.hold_all(a, b, skip={(n, "position") for n in parts})
    for i, n in enumerate(parts):
        home = homes[n]
        t.run(n, "position", [(0, [home[0] + GRID_AWAY, home[1]], "backOut"), (36 + 3 * i, home), (b - a, home)], a)
        s.set(n, "position", home)

    def pour(node, grain, a, b, tilt, shakes):
        s.hold_all(a, b, skip={(node, "position"), (node, "rotation"), (grain, "opacity")})
        home = homes[node]
        t.run(node, "position", [(0, home, SINE), (24, list(POUR_AT), None), (b - a - 24, list(POUR_AT), SINE), (b - a, home)], a)
        keys = [(0, 0, SINE), (24, tilt, SINE)]
        f = 24
        for k in range(shakes):
            keys.append((f + 10, tilt + (18 if k % 2 == 0 else -18), SINE))
            f += 10
        keys += [(b - a - 24, tilt, SINE), (b - a, 0)]
        t.run(node, "rotation", keys, a)
        t.run(grain, "opacity", [(0, 0), (26, 0, "quadOut"), (32, 255), (b - a - 28, 255, "quadIn"), (b - a - 24, 0), (b - a, 0)], a)

    a, b = t.animation("Oil", 60, 100)
    pulse_range(t, s, "Oil", a, b)
    a, b = t.animation("PourOil", 110, 220)
    pour("Oil", "OilStream", a, b, -120, 0)
    a, b = t.animation("Salt", 230, 270)
    pulse_range(t, s, "Salt", a, b)
    a, b = t.animation("SaltPour", 280, 400)
    pour("Salt", "SaltGrains", a, b, -150, 6)
    a, b = t.animation("BlackPaper", 410, 450)
    pulse_range(t, s, "BlackPaper", a, b)
    a, b = t.animation("PaperPour", 460, 580)
    pour("BlackPaper", "PepperGrains", a, b, -150, 6)
    a, b = t.animation("Pump", 590, 630)
    pulse_range(t, s, "Pump", a, b)
    # The tapped pump gives a squeeze and stands by while the stove's own pump works.
    a, b = t.animation("PumpEmpty", 640, 670)
    s.hold_all(a, b, skip={("Pump", "scale")})
    t.run("Pump", "scale", [(0, [1, 1], "quadOut"), (8, [1.18, 0.7], "backOut"), (20, [0.9, 1.1], SINE), (30, [1, 1])], a)
    a, b = t.animation("GridOut", 680, 730)
    s.hold_all(a, b, skip={(n, "position") for n in parts})
    for i, n in enumerate(parts):
        home = homes[n]
        t.run(n, "position", [(0, home, "quadIn"), (36 + 3 * i, [home[0] + GRID_AWAY, home[1]]),
                              (b - a, [home[0] + GRID_AWAY, home[1]])], a)
    return t


def stove_timeline():
    t = Timeline()
    home = r3(centre(STOVE_BOX))
    away = [home[0] + 360, home[1]]
    flame = ("Flame", "opacity")
    a, b = t.animation("StoweIn", 0, 50)
    t.run("Stove", "position", [(0, away, "backOut"), (40, home), (b - a, home)], a)
    t.hold(*flame, a, b, 0)
    a, b = t.animation("Fire", 60, 120)
    t.hold("Stove", "position", a, b, home)
    t.run("Flame", "opacity", [(0, 255), (b - a, 255)], a)
    for f, sc in ((0, [1, 1]), (15, [1.08, 1.2]), (30, [0.96, 0.9]), (45, [1.05, 1.14]), (60, [1, 1])):
        t.add("Flame", "scale", a + f, sc, None if f == 60 else SINE)
    t.add("Flame", "scale", 0, [1, 1])
    return t


def pump_timeline():
    t = Timeline()
    away = [PUMP_AWAY, 0]
    a, b = t.animation("PumpIn", 0, 40)
    t.run("FirePumpBody", "position", [(0, away, "backOut"), (30, [0, 0]), (b - a, [0, 0])], a)
    t.hold("Handle", "position", a, b, [0, 0])
    a, b = t.animation("Pump", 50, 90)
    t.hold("FirePumpBody", "position", a, b, [0, 0])
    t.run("Handle", "position", [(0, [0, 0], SINE), (20, [0, -30], SINE), (40, [0, 0])], a)
    a, b = t.animation("PumpOut", 100, 140)
    t.run("FirePumpBody", "position", [(0, [0, 0], "quadIn"), (30, away), (b - a, away)], a)
    t.hold("Handle", "position", a, b, [0, 0])
    return t


def fish_timeline():
    """The lake's fish leaps out in an arc, turning over, and splashes back, every 2.5 s."""
    t = Timeline()
    a, b = t.animation("FishJump", 0, 150)
    x, y = JUMP
    arc = [(0, [x - 60, y - 40]), (10, [x - 46, y - 8]), (20, [x - 24, y + 36]), (30, [x, y + 52]),
           (40, [x + 24, y + 36]), (50, [x + 46, y - 8]), (60, [x + 60, y - 40]), (150, [x + 60, y - 40])]
    t.run("JumpFish", "position", [(f, [p[0] - x, p[1] - y], SINE if f in (0, 60) else None) for f, p in arc], a)
    t.run("JumpFish", "rotation", [(0, 40), (30, 0), (60, -50), (150, -50)], a)
    t.run("JumpFish", "opacity", [(0, 0, "quadOut"), (6, 255), (54, 255, "quadIn"), (60, 0), (150, 0)], a)
    t.run("Splash", "opacity", [(0, 220, "quadOut"), (20, 0), (60, 0), (62, 220, "quadOut"), (90, 0), (150, 0)], a)
    t.run("Splash", "scale", [(0, [0.6, 0.6], "quadOut"), (20, [1.3, 1.3]), (60, [0.6, 0.6], "quadOut"),
                              (90, [1.4, 1.4]), (150, [1.4, 1.4])], a)
    t.run("Splash", "position", [(0, [-60, -30]), (60, [-60, -30]), (61, [60, -30]), (150, [60, -30])], a)
    return t


# ---------------------------------------------------------------------------------------------
# The files

P = "Camping/"


def sprite_at(name, pic, box, **members):
    return nodes.sprite(name, P + pic + ".png", position=r3(centre(box)), **members)


def nested_root(name, children):
    return nodes.group(name, size=[W, H], children=children)


def check_layout():
    """Every target on screen, clear of the buttons; the fishing areas apart (a tap on the
    bucket never reaches the second girl), the cooking targets apart from each other."""
    grill = [(n, around(at, *size)) for n, at, size in CONDIMENTS]
    check_targets(DUMMIES + grill + [("Spoon", SPOON_BOX)] + [(n, around(at, *FISH_SIZE)) for n, at, _ in RAW],
                  buttons=BUTTONS)
    check_targets([("Fried", around(PAN_SPOT, *FISH_SIZE))] + grill, buttons=BUTTONS)
    for name, box in DUMMIES + grill + [("Spoon", SPOON_BOX)]:
        assert min(box[2] - box[0], box[3] - box[1]) >= 88, f"{name} is smaller than a fingertip"


def write_all(out):
    check_layout()
    def pic(name, text):
        out.text(f"pictures/{P}{name}.svg", text)

    pic("bg", background())
    pic("table", table_svg())
    pic("bowl", bowl_svg())
    for name, at, colour in SALADS:
        pic(name, salad_svg(name, at, colour))
    pic("spoon", spoon_svg())
    for name, at, colour in RAW:
        pic(name, raw_fish_svg(name, at, colour))
    for name, at in FRIED:
        pic(name, fried_svg(name, PAN_SPOT))
    pic("oil", oil_svg())
    pic("pan", pan_svg())
    oil_at, oil_size = CONDIMENTS[0][1], CONDIMENTS[0][2]
    pic("oilBottle", oil_bottle_svg(oil_at, oil_size))
    pic("oilStream", stream_svg(POURS["Oil"][2]))
    pic("salt", shaker_svg("salt", CONDIMENTS[1][1], CONDIMENTS[1][2], "white", "whiteShade", "greyLight"))
    pic("pepper", shaker_svg("pepper", CONDIMENTS[2][1], CONDIMENTS[2][2], "grey", "outline", "greyLight"))
    pic("saltGrains", grains_svg("salt", POURS["Salt"][2], "white"))
    pic("pepperGrains", grains_svg("pepper", POURS["BlackPaper"][2], "outline"))
    pic("pumpIcon", pump_icon_svg(CONDIMENTS[3][1], CONDIMENTS[3][2]))
    pic("stove", stove_svg())
    pic("flame", flame_svg())
    pic("firePump", fire_pump_svg())
    pic("pumpHandle", pump_handle_svg())
    pic("jumpFish", jump_fish_svg())
    pic("splash", splash_svg())
    out.prune(f"pictures/{P}")

    # CampGrid: the pan and the condiments, each one's pour (stream or grains) as its child in
    # the condiment's own space, where it leaves the opening.
    t = grid_timeline()
    kids = []
    for name, at, size in CONDIMENTS:
        pics_name = {"Oil": "oilBottle", "Salt": "salt", "BlackPaper": "pepper", "Pump": "pumpIcon"}[name]
        kids.append(nodes.sprite(name, P + pics_name + ".png", position=r3([at[0] + GRID_AWAY, at[1]]), z=2))
    px, ppy = r3(centre(PAN_BOX))
    kids.insert(0, nodes.sprite("Pan", P + "pan.png", position=[px + GRID_AWAY, ppy], z=1))
    for name, pic_name, box in POURS.values():
        kids.append(nodes.sprite(name, P + pic_name + ".png", position=r3(centre(box)), opacity=0, z=3))
    names = Names()
    for name, _, _ in CONDIMENTS:
        names.node(name, "sprite")
    names.animations = t.animation_names()
    out.scene("CampGrid", nodes.scene(r3(nested_root("CampGrid", kids)), r3(t.json())), names)

    # FireCamping: the stove body with its flames on top.
    t = stove_timeline()
    sx, sy = r3(centre(STOVE_BOX))
    stove = nodes.sprite("Stove", P + "stove.png", position=[sx + 360, sy], children=[
        nodes.sprite("Flame", P + "flame.png", position=[FLAME[0] - STOVE_BOX[0], FLAME[1] - STOVE_BOX[1]], opacity=0)])
    names = Names()
    names.animations = t.animation_names()
    out.scene("FireCamping", nodes.scene(r3(nested_root("FireCamping", [stove])), r3(t.json())), names)

    # FirePump: the barrel and hose, the handle that goes up and down (off to the right at rest).
    t = pump_timeline()
    body = nodes.group("FirePumpBody", position=[PUMP_AWAY, 0], children=[
        nodes.sprite("Barrel", P + "firePump.png", position=r3(centre((PUMP[0] - 90, PUMP[1] - 82, PUMP[0] + 34, PUMP[1] + 36)))),
        nodes.group("Handle", children=[nodes.sprite("HandlePic", P + "pumpHandle.png",
                                                     position=r3(centre((PUMP[0] - 42, PUMP[1] + 22, PUMP[0] + 42, PUMP[1] + 80))))],
                    z=-1)])
    names = Names()
    names.animations = t.animation_names()
    out.scene("FirePump", nodes.scene(r3(nested_root("FirePump", [body])), r3(t.json())), names)

    # FishCamping: the lake's fish and its splash, both round JUMP.
    t = fish_timeline()
    fish = nodes.group("Jumper", position=list(JUMP), children=[
        nodes.sprite("Splash", P + "splash.png", position=[0, -18], opacity=0),
        nodes.sprite("JumpFish", P + "jumpFish.png", position=[-60, -40], opacity=0, z=1)])
    names = Names()
    names.animations = t.animation_names()
    out.scene("FishCamping", nodes.scene(r3(nested_root("FishCamping", [fish])), r3(t.json())), names)

    # Camping: the site, the cast and the nested files, the tap areas, the food.
    t, rest = camping_timeline()
    names = Names()
    at = lambda n: rest[(n, "position")]
    ch = [nodes.sprite("Background", P + "bg.png", position=r3(centre(BG_BOX)), z=-10),
          nodes.embed("FishCamping", "FishCamping", z=-8)]
    for name, file, feet, scale, z in CAST:
        ch.append(nodes.embed(name, file, position=list(feet), scale=scale, z=z))
    ch += [nodes.embed("FireCamping", "FireCamping", z=-4), nodes.embed("FirePump", "FirePump", z=-3),
           nodes.embed("CampGrid", "CampGrid", z=-2),
           nodes.sprite("Table", P + "table.png", position=at("Table"), z=-1),
           nodes.sprite("Bowl", P + "bowl.png", position=at("Bowl"), z=0)]
    for name, _, _ in SALADS:
        ch.append(nodes.sprite(name, P + name + ".png", position=at(name), z={"Salad1": 4, "Salad2": 1}[name]))
    ch.append(nodes.sprite("Spoon", P + "spoon.png", position=at("Spoon"), z=6))
    ch.append(nodes.sprite("oil", P + "oil.png", position=r3(centre((PAN_SPOT[0] - 82, PAN_SPOT[1] - 24, PAN_SPOT[0] + 82, PAN_SPOT[1] + 16))),
                           visible=False, z=1))
    for name, pos, _ in RAW:
        ch.append(nodes.sprite(name, P + name + ".png", position=list(pos), visible=False, z=2))
    for name, _ in FRIED:
        ch.append(nodes.sprite(name, P + name + ".png", position=list(PAN_SPOT), opacity=0, z=3))
    for name, box in DUMMIES:
        ch.append(nodes.group(name, size=[box[2] - box[0], box[3] - box[1]], position=r3(centre(box)),
                              anchor=[0.5, 0.5], z=10))
    for name in ("Kid1Camp", "Kid2Camp"):
        names.drives(name, "position")                 # the girls swap places; the teacher stays
    names.node("TeacherCamp", "file")
    for name in ("CampGrid", "FireCamping", "FishCamping", "FirePump"):
        names.node(name, "file")
    for name, _ in DUMMIES:
        names.node(name, "node")
    names.node("Spoon", "sprite")
    for name, _, _ in RAW:
        names.drives(name, "visible")
    names.drives("oil", "visible")
    for name, _ in FRIED:
        names.drives(name, "opacity")
    names.drives("Salad1", "visible")
    names.drives("Salad2", "visible", "z")
    names.animations = t.animation_names()
    out.scene("Camping", nodes.scene(r3(nodes.group("Camping", size=[W, H], children=ch)), r3(t.json())), names)
    print("Camping: 5 scene files, 10 + 10 + 2 + 3 + 1 animations")


PLAY = GEN.script("camping_play.txt")


def previews(build):
    """The game plays the cookout (tests/scripts/camping_play.txt) and takes pictures: the
    opening, the first cast, the first fish frying, the end."""
    taps = preview.script_taps(PLAY)
    shots = [("start", taps["cast 1"] - 0.5), ("cast1_line", taps["cast 1"] + 4.0),
             ("cast1_bite", taps["cast 1"] + 7.0), ("cast1_up", taps["cast 1"] + 9.5),
             ("grill", taps["pump"] + 6.0), ("frying", taps["pump"] + 8.3),
             ("second", taps["seasoning 2"] + 5.0), ("end", taps["next"] - 0.3)]
    return GEN.play(build, PLAY, shots)


if __name__ == "__main__":
    sys.exit(GEN.main(write_all, previews, "the cookout"))
