#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Builds the farm-house spa mini-game (FarmHouseSpa) on tools/scenekit: the garden with its
pool, the spa room that slides in with its table, the tools of both treatments, the pool's
ripples (FarmHousePool) and the soaping hand (handdown), with their names files (Python 3
standard library).

    python3 tools/make_spa.py                  # writes content/pictures/FarmHouseSpa/*.svg,
                                               # scenes/ and names/ FarmHouseSpa.json,
                                               # FarmHousePool.json and handdown.json
    python3 tools/make_spa.py --out DIR        # the same into another content root
    python3 tools/make_spa.py --preview BUILD  # the game plays the spa and takes pictures
                                               # into BUILD/spa-preview

The girls are the cast's copies "Kid1Spa" and "Kid2Spa" (tools/make_cast.py) in the close-up
and the kits "Kid1" and "Kid2" in the pool. Design px, origin bottom left, y up. Pictures are
drawn on one page of the scene and cropped by their viewBox, so a picture's place is the centre
of its box. Output is byte-identical on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenekit import nodes, preview  # noqa: E402
from scenekit.content import C  # noqa: E402
from scenekit.generator import Generator  # noqa: E402
from scenekit.layout import around, check_targets  # noqa: E402
from scenekit.motion import pulse  # noqa: E402
from scenekit.names import Names  # noqa: E402
from scenekit.shapes import bubble, cloud_d, drop, star_d  # noqa: E402
from scenekit.svg import Pen, centre, fill, limb, num, stroke  # noqa: E402
from scenekit.timeline import Timeline  # noqa: E402

GEN = Generator(__file__, __doc__)
W, H = GEN.size
PAGE = GEN.page
py, pt, drect, dellipse, poly = PAGE.y, PAGE.pt, PAGE.rect, PAGE.ellipse, PAGE.poly
r3 = nodes.rounded

# ---------------------------------------------------------------------------------------------
# Layout (design px, y up)

# The garden: the pool's water (x0, y0, x1, y1) and the two girls standing in it. A girl is a
# box anchored at its bottom centre holding the kit and the water round her legs; the hint hand
# points at (146.83, 534.46) on the first and at (81.2, 386.51) on the second.
POOL = (18, 210, 452, 590)
#  name     kit     bottom centre  box        kit scale  water line (above the box's bottom)
GIRLS = [("Girl1", "Kid1", (172, 400), (124, 262), 0.5, 100),
         ("Girl2", "Kid2", (104, 250), (124, 262), 0.5, 100)]

# The close-up: the girl's face bone stands at FACE, the kit drawn FACE_SCALE times its size, so
# the skin marks lie under the points the hint hand shows.
FACE = (408, 436)
FACE_SCALE = 1.6
FACE_BONE = 342 + 8                       # the face bone above the kit's anchor, kit px
SLIDE = 700                               # the close-up waits this far to the right
TABLE_TOP = 236


def on_face(x, y):
    """A point given in the face bone's space (kit px, y up) in the scene."""
    return (FACE[0] + FACE_SCALE * x, FACE[1] + FACE_SCALE * y)


CLOSE_UP = (FACE[0], FACE[1] - FACE_SCALE * FACE_BONE)   # the close-up girls' node position

# The tools at rest: name, centre, box (w, h), who uses it ("1", "2" or "both").
TOOLS = [
    ("eyeRemover", (568, 140), (96, 130), "1"),
    ("skinRemover", (467.39, 99.21), (100, 90), "1"),
    ("soap", (93.24, 135), (96, 140), "1"),
    ("shower", (566, 340), (110, 120), "both"),
    ("towel", (268.08, 94.3), (140, 96), "both"),
    ("towel1", (268.08, 94.3), (140, 96), "both"),
    ("comb", (424.58, 174.77), (150, 90), "1"),
    ("comb1", (424.58, 174.77), (150, 90), "1"),
    ("LinesRemover", (568, 140), (100, 100), "2"),
    ("Soap_1", (93.24, 123.84), (104, 92), "2"),
    ("pimpleRemover", (467.39, 99.21), (100, 90), "2"),
]
TOOL_AT = {name: (pos, box) for name, pos, box, _ in TOOLS}
HAND_REST = (196, 214)                    # the soaping hand on the table (handdown1)
HAND_BOX = (100, 100)
DUMMY_SOAP = ((93.24, 123.84), (110, 110))

# Invisible rub areas and tap boxes: name, centre, size.
EYEBROWS = [on_face(-30, 82), on_face(30, 82)]
PIMPLES = [on_face(2, 90), on_face(46, 42), on_face(-44, 44), on_face(18, 4)]
LINES = [on_face(-34, 18), on_face(34, 18)]
DUMMIES = [
    ("HairDummy", on_face(0, 108), (210, 120)),
    ("skinDummy_0", on_face(48.5, 25.5), (64, 64)),
    ("skinDummy_1", on_face(2.5, 44), (64, 64)),
    ("skinDummy", on_face(-47.5, 19.5), (64, 64)),
    ("dummyTowel", on_face(0, 95), (220, 150)),
    ("DummyFace", on_face(0, 48), (190, 150)),
]

# The frame's buttons (centres).
BUTTONS = [(60, 885), (60, 769), (580, 885)]

# z among the root's children.
Z_GARDEN, Z_POOL, Z_GIRL1, Z_GIRL2, Z_ROOM, Z_KID, Z_TABLE, Z_TOOL, Z_HAND, Z_DUMMY = (
    0, 1, 2, 3, 20, 22, 24, 30, 40, 50)

# ---------------------------------------------------------------------------------------------
# Pictures


doc = GEN.page_svg


def garden():
    pen = Pen("gd")
    d = pen.defs
    d.append(f'<linearGradient id="gdSky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{C("sky")}"/>'
             f'<stop offset="1" stop-color="{C("skyLight")}"/></linearGradient>')
    b = [fill(drect(-10, 560, 650, 970), "url(#gdSky)", ' stroke="none"')]
    b.append(f'<circle cx="400" cy="{num(py(890))}" r="40" fill="{C("sun")}"/>')
    b.append(fill(cloud_d(220, py(890), 60, 24, 7, 0.62), C("white")))
    b.append(fill(cloud_d(570, py(780), 46, 18, 6, 0.62), C("white")))
    # Far hill and the farm house: red walls, a brown roof, white window frames, a door.
    b.append(fill(f"M{pt(-10, 600)} Q{pt(200, 700)} {pt(420, 640)} T{pt(650, 660)} V{num(py(540))} H-10 Z",
                  C("grassShade")))
    hx0, hx1, hy0, hy1 = 300, 560, 600, 740
    b.append(pen.shaded(drect(hx0, hy0, hx1, hy1), C("red"), C("redShade"), drect(hx1 - 30, hy0, hx1 + 10, hy1)))
    b.append(pen.shaded(poly([(hx0 - 24, hy1), (430, 820), (hx1 + 24, hy1)]), C("wood"), C("woodShade"),
                        poly([(430, 830), (hx1 + 30, hy1 - 4), (430, hy1 - 4)])))
    for wx in (340, 480):
        b.append(fill(drect(wx, 650, wx + 44, 700, 4), C("skyLight")))
        b.append(stroke(f"M{pt(wx + 22, 650)} V{num(py(700))} M{pt(wx, 675)} H{num(wx + 44)}", C("white"), 5))
    b.append(fill(drect(406, hy0, 454, 690, 6), C("woodShade")))
    b.append(f'<circle cx="444" cy="{num(py(644))}" r="4" fill="{C("sun")}"/>')
    # Grass, a white fence and the stone rim of the pool.
    b.append(pen.shaded(drect(-10, -10, 650, 600), C("grass"), C("grassShade"), drect(-10, -10, 650, 40)))
    posts = "".join(fill(poly([(x, 560), (x, 640), (x + 12, 652), (x + 24, 640), (x + 24, 560)]), C("white"))
                    for x in range(-6, 660, 58))
    b.append(fill(drect(-10, 586, 650, 600), C("white")) + fill(drect(-10, 620, 650, 634), C("white")) + posts)
    x0, y0, x1, y1 = POOL
    b.append(pen.shaded(drect(x0 - 16, y0 - 16, x1 + 16, y1 + 16, 40), C("greyLight"), C("grey"),
                        drect(x0 - 20, y0 - 20, x1 + 20, y0 + 4)))
    # Flowers and a lounger on the right.
    for fx, fy, col in ((500, 300, "pink"), (560, 240, "sun"), (600, 330, "purple"), (520, 170, "orange")):
        for k in range(5):
            a = k * 2 * math.pi / 5
            b.append(f'<circle cx="{num(fx + 10 * math.cos(a))}" cy="{num(py(fy + 10 * math.sin(a)))}" r="8" fill="{C(col)}"/>')
        b.append(f'<circle cx="{num(fx)}" cy="{num(py(fy))}" r="6" fill="{C("sun")}"/>')
    b.append(pen.shaded(drect(480, 420, 630, 460, 14), C("teal"), C("tealShade"), drect(480, 400, 640, 432)))
    b.append(limb(490, py(420), 478, py(380), 8, C("wood"), C("woodShade")))
    b.append(limb(620, py(420), 632, py(380), 8, C("wood"), C("woodShade")))
    b.append(pen.shaded(drect(560, 436, 616, 470, 10), C("sun"), C("sunShade"), drect(600, 430, 620, 476)))
    b.append(stroke(f"M{pt(574, 440)} V{num(py(466))} M{pt(588, 440)} V{num(py(466))}", C("white"), 4))
    # Round bushes along the front and stepping stones to the pool.
    for bx, by, r in ((70, 70, 58), (170, 50, 46), (560, 80, 62), (460, 46, 44)):
        b.append(pen.shaded(cloud_d(bx, py(by), r, r * 0.7, 6, 0.6), C("grass"), C("grassShade"),
                            drect(bx - r * 1.6, by - r, bx + r * 1.6, by - r * 0.15)))
    for sx, sy in ((300, 170), (350, 120), (330, 66)):
        b.append(pen.shaded(dellipse(sx, sy, 34, 16), C("greyLight"), C("grey"), dellipse(sx + 8, sy - 6, 34, 16)))
    return doc("".join(b), pen.defs, (-10, -10, 650, 970),
               "FarmHouseSpa garden: sky, the farm house, a fence, flowers, a lounger and the pool's stone rim.")


def water_path():
    x0, y0, x1, y1 = POOL
    return drect(x0, y0, x1, y1, 30)


def water_gradient(gid):
    """The pool's blue, deep at the back and light at the front, fixed to the page so every
    picture of water matches the pool where it lies."""
    return (f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="0" y1="{num(py(POOL[3]))}" x2="0" '
            f'y2="{num(py(POOL[1]))}"><stop offset="0" stop-color="{C("blue")}"/>'
            f'<stop offset="1" stop-color="{C("sky")}"/></linearGradient>')


def pool_water():
    pen = Pen("pw")
    pen.defs.append(water_gradient("pwWater"))
    x0, y0, x1, y1 = POOL
    b = [fill(water_path(), "url(#pwWater)")]
    b.append(stroke(f"M{pt(x0 + 40, y1 - 40)} Q{pt(x0 + 80, y1 - 30)} {pt(x0 + 120, y1 - 40)}", C("white"), 6))
    b.append(stroke(f"M{pt(x1 - 140, y0 + 50)} Q{pt(x1 - 100, y0 + 60)} {pt(x1 - 60, y0 + 50)}", C("white"), 6))
    return doc("".join(b), pen.defs, (x0 - 3, y0 - 3, x1 + 3, y1 + 3), "FarmHousePool water with glints.")


def ripple(i):
    cx, cy = RIPPLES[i]
    body = stroke(dellipse(cx, cy, 40, 12), C("white"), 5, ' stroke-opacity="0.8"')
    return doc(body, [], (cx - 46, cy - 18, cx + 46, cy + 18), "FarmHousePool ripple ring.")


RIPPLES = [(330, 300), (260, 470), (90, 540)]


def girl_water(name, bottom, box, line):
    """The water round a girl's legs: pool blue up to her waist with a white ripple line."""
    bx, by = bottom
    w = box[0] + 40
    x0, x1, top = bx - w / 2, bx + w / 2, by + line
    waves = f"M{pt(x0, top)} Q{pt(x0 + w / 4, top + 10)} {pt(bx, top)} T{pt(x1, top)}"
    d = waves + f" V{num(py(by - 14))} H{num(x0)} Z"
    body = fill(d, "url(#gwWater)", ' stroke="none" fill-opacity="0.88"') + stroke(waves, C("white"), 6)
    return doc(body, [water_gradient("gwWater")], (x0 - 4, by - 14, x1 + 4, top + 14),
               f"FarmHouseSpa water round {name}'s legs, shaded as the pool round it.")


ROOM_BOX = (-10, -10, 650, 970)


def spa_room():
    """The spa room behind the close-up: tiled pink wall, a round window on the garden, a
    mirror, a plant and towels on a rail."""
    pen = Pen("sr")
    b = [fill(drect(-10, -10, 650, 970), C("pink"), ' stroke="none"')]
    tiles = " ".join(f"M{pt(-10, y)} H650" for y in range(300, 970, 70))
    tiles += " " + " ".join(f"M{pt(x, 300)} V{num(py(970))}" for x in range(30, 650, 70))
    b.append(stroke(tiles, C("pinkShade"), 3))
    b.append(fill(drect(-10, -10, 650, 300), C("purple"), ' stroke="none"'))
    b.append(fill(drect(-10, 296, 650, 310), C("white")))
    wx, wy = 330, 850
    b.append(f'<circle cx="{wx}" cy="{num(py(wy))}" r="78" fill="{C("white")}"/>')
    b.append(f'<circle cx="{wx}" cy="{num(py(wy))}" r="64" fill="{C("sky")}"/>')
    b.append(fill(f"M{pt(wx - 62, wy - 20)} Q{pt(wx, wy + 20)} {pt(wx + 62, wy - 18)} L{pt(wx + 50, wy - 48)} "
                  f"Q{pt(wx, wy - 66)} {pt(wx - 50, wy - 48)} Z", C("grass"), ' stroke="none"'))
    b.append(f'<circle cx="{wx}" cy="{num(py(wy))}" r="64"/>')
    # Towel rail on the right with two rolled towels, a plant on the left.
    b.append(limb(520, py(620), 630, py(620), 8, C("greyLight"), C("grey")))
    for tx, col, sh in ((548, "teal", "tealShade"), (604, "sun", "sunShade")):
        b.append(pen.shaded(drect(tx - 22, 540, tx + 22, 620, 10), C(col), C(sh), drect(tx + 10, 530, tx + 30, 630)))
    b.append(pen.shaded(drect(24, 300, 94, 380, 10), C("orange"), C("orangeShade"), drect(74, 290, 100, 390)))
    for k, (lx, ly) in enumerate(((30, 470), (60, 500), (92, 462), (58, 440))):
        b.append(fill(f"M{pt(59, 380)} Q{pt((59 + lx) / 2 - 10, (380 + ly) / 2)} {pt(lx, ly)} "
                      f"Q{pt((59 + lx) / 2 + 14, (380 + ly) / 2)} {pt(59, 380)} Z", C("grass")))
    return doc("".join(b), pen.defs, ROOM_BOX, "FarmHouseSpa room: tiled wall, round window, plant and towel rail.")


def table():
    pen = Pen("tb")
    top = drect(-10, TABLE_TOP - 30, 650, TABLE_TOP, 10)
    b = [pen.shaded(drect(0, -10, 640, TABLE_TOP - 24), C("wood"), C("woodShade"), drect(0, -10, 640, 60))]
    b.append(stroke(" ".join(f"M{pt(x, 0)} V{num(py(TABLE_TOP - 30))}" for x in (160, 320, 480)), C("woodShade"), 4))
    b.append(pen.shaded(top, C("white"), C("whiteShade"), drect(-10, TABLE_TOP - 40, 650, TABLE_TOP - 18)))
    return doc("".join(b), pen.defs, (-10, -10, 650, TABLE_TOP + 3), "FarmHouseSpa treatment table with a white cloth.")


def tool_doc(name, body, defs, comment):
    (cx, cy), (w, h) = TOOL_AT[name] if name in TOOL_AT else (HAND_REST, HAND_BOX)
    return doc(body, defs, (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2), comment)


def tweezers():
    pen = Pen("tw")
    (cx, cy), _ = TOOL_AT["eyeRemover"]
    b = [limb(cx - 8, py(cy + 54), cx - 28, py(cy - 50), 16, C("pink"), C("pinkShade"))]
    b.append(limb(cx + 8, py(cy + 54), cx + 28, py(cy - 50), 16, C("pink"), C("pinkShade")))
    b.append(f'<circle cx="{num(cx)}" cy="{num(py(cy + 52))}" r="12" fill="{C("pinkShade")}"/>')
    b.append(stroke(f"M{pt(cx - 12, cy + 30)} L{pt(cx - 16, cy)}", C("white"), 3))
    return tool_doc("eyeRemover", "".join(b), pen.defs, "FarmHouseSpa tweezers (the eyebrow remover), tips down.")


def cream_pad():
    pen = Pen("cp")
    (cx, cy), _ = TOOL_AT["skinRemover"]
    b = [pen.shaded(dellipse(cx, cy, 44, 36), C("white"), C("whiteShade"), dellipse(cx + 12, cy - 10, 44, 36))]
    b.append(fill(cloud_d(cx, py(cy + 4), 20, 12, 5, 0.6), C("pink")))
    b.append(f'<circle cx="{num(cx - 8)}" cy="{num(py(cy + 10))}" r="4" fill="{C("white")}" stroke="none"/>')
    return tool_doc("skinRemover", "".join(b), pen.defs, "FarmHouseSpa cream pad (the skin remover) with a dab of pink cream.")


def soap_bottle():
    pen = Pen("sb")
    (cx, cy), _ = TOOL_AT["soap"]
    body = drect(cx - 34, cy - 64, cx + 34, cy + 30, 18)
    b = [fill(drect(cx - 8, cy + 30, cx + 8, cy + 48), C("white"))]
    b.append(fill(drect(cx - 8, cy + 46, cx + 30, cy + 58, 5), C("white")))
    b.append(pen.shaded(body, C("purple"), C("purpleShade"), drect(cx + 14, cy - 70, cx + 40, cy + 40)))
    b.append(bubble(cx - 6, py(cy - 14), 14) + bubble(cx + 12, py(cy - 36), 9))
    b.append(stroke(f"M{pt(cx - 22, cy + 18)} V{num(py(cy - 20))}", C("white"), 5))
    return tool_doc("soap", "".join(b), pen.defs, "FarmHouseSpa hair soap bottle with a pump.")


def soap_drip():
    (cx, cy), _ = TOOL_AT["soap"]
    body = drop(cx + 20, py(cy + 86), 1.2) + drop(cx + 26, py(cy + 120), 1.0)
    return doc(body, [], (cx + 6, cy + 66, cx + 40, cy + 140), "FarmHouseSpa soap drips from the bottle's pump.")


def soaping_hand():
    pen = Pen("sh")
    cx, cy = HAND_REST
    palm = f"M{pt(cx - 30, cy - 40)} V{num(py(cy + 6))} Q{pt(cx - 30, cy + 36)} {pt(cx - 16, cy + 36)} " \
           f"V{num(py(cy + 10))} H{num(cx - 6)} V{num(py(cy + 42))} Q{pt(cx + 2, cy + 48)} {pt(cx + 10, cy + 42)} " \
           f"V{num(py(cy + 10))} H{num(cx + 18)} V{num(py(cy + 34))} Q{pt(cx + 28, cy + 40)} {pt(cx + 34, cy + 30)} " \
           f"V{num(py(cy - 40))} Z"
    b = [pen.shaded(palm, C("teal"), C("tealShade"), drect(cx + 16, cy - 50, cx + 40, cy + 50))]
    b.append(fill(drect(cx - 34, cy - 48, cx + 38, cy - 30, 6), C("white")))
    b.append(fill(cloud_d(cx, py(cy + 40), 30, 12, 6, 0.6), C("white")))
    b.append(bubble(cx - 28, py(cy + 44), 7) + bubble(cx + 30, py(cy + 48), 6))
    return tool_doc("handdown1", "".join(b), pen.defs, "FarmHouseSpa soaping glove with foam on its fingers.")


def shower_head():
    pen = Pen("sw")
    (cx, cy), _ = TOOL_AT["shower"]
    b = [limb(cx + 22, py(cy - 50), cx + 4, py(cy + 8), 16, C("greyLight"), C("grey"))]
    head = dellipse(cx - 10, cy + 24, 40, 28)
    b.append(pen.shaded(head, C("greyLight"), C("grey"), dellipse(cx + 2, cy + 14, 40, 28)))
    b.append(fill(dellipse(cx - 14, cy + 18, 26, 14), C("white")))
    holes = "".join(f'<circle cx="{num(cx - 14 + dx)}" cy="{num(py(cy + 18 + dy))}" r="3" fill="{C("blue")}" stroke="none"/>'
                    for dx, dy in ((-12, 0), (0, 4), (12, 0), (-6, -6), (6, -6)))
    b.append(holes)
    return tool_doc("shower", "".join(b), pen.defs, "FarmHouseSpa hand shower head.")


def shower_water():
    (cx, cy), _ = TOOL_AT["shower"]
    body = "".join(drop(cx - 14 + dx, py(cy - 10 - dy), 1.1) for dx, dy in
                   ((-24, 10), (0, 0), (22, 12), (-12, 44), (12, 40), (-30, 70), (2, 80), (28, 70)))
    return doc(body, [], (cx - 60, cy - 110, cx + 30, cy), "FarmHouseSpa shower spray.")


def towel_picture():
    pen = Pen("tl")
    (cx, cy), _ = TOOL_AT["towel"]
    d = drect(cx - 64, cy - 40, cx + 64, cy + 40, 14)
    b = [pen.shaded(d, C("teal"), C("tealShade"), drect(cx - 70, cy - 46, cx + 70, cy - 20))]
    b.append(fill(drect(cx - 64, cy + 6, cx + 64, cy + 20), C("white")))
    b.append(stroke(f"M{pt(cx - 50, cy + 30)} H{num(cx + 50)}", C("white"), 4))
    return tool_doc("towel", "".join(b), pen.defs, "FarmHouseSpa folded towel with a white stripe.")


def comb_picture():
    pen = Pen("cb")
    (cx, cy), _ = TOOL_AT["comb"]
    spine = drect(cx - 70, cy + 6, cx + 70, cy + 30, 10)
    teeth = " ".join(f"M{pt(x, cy + 8)} V{num(py(cy - 26))}" for x in range(int(cx - 60), int(cx + 64), 12))
    b = [stroke(teeth, C("outline"), 10), stroke(teeth, C("orange"), 4)]
    b.append(pen.shaded(spine, C("orange"), C("orangeShade"), drect(cx - 80, cy, cx + 80, cy + 14)))
    return tool_doc("comb", "".join(b), pen.defs, "FarmHouseSpa wide comb.")


def wipe_picture():
    pen = Pen("wp")
    (cx, cy), _ = TOOL_AT["LinesRemover"]
    d = drect(cx - 40, cy - 34, cx + 40, cy + 34, 16)
    b = [pen.shaded(d, C("blue"), C("blueShade"), drect(cx + 20, cy - 40, cx + 46, cy + 40))]
    b.append(fill(drect(cx - 40, cy + 8, cx + 40, cy + 34, 16), C("white")))
    b.append(fill(star_d(cx - 4, py(cy - 10), 14, 6), C("sun")))
    return tool_doc("LinesRemover", "".join(b), pen.defs, "FarmHouseSpa cleansing sponge (the line remover).")


def face_soap():
    pen = Pen("fs")
    (cx, cy), _ = TOOL_AT["Soap_1"]
    d = drect(cx - 44, cy - 30, cx + 44, cy + 24, 20)
    b = [pen.shaded(d, C("pink"), C("pinkShade"), drect(cx - 50, cy - 36, cx + 50, cy - 14))]
    b.append(fill(cloud_d(cx, py(cy + 26), 34, 12, 6, 0.6), C("white")))
    b.append(bubble(cx - 24, py(cy + 36), 7) + bubble(cx + 28, py(cy + 38), 6))
    return tool_doc("Soap_1", "".join(b), pen.defs, "FarmHouseSpa face soap bar with foam on top.")


def cream_tube():
    pen = Pen("ct")
    (cx, cy), _ = TOOL_AT["pimpleRemover"]
    d = f"M{pt(cx - 46, cy - 36)} H{num(cx + 18)} L{pt(cx + 32, cy - 12)} V{num(py(cy + 12))} " \
        f"L{pt(cx + 18, cy + 36)} H{num(cx - 46)} Z"
    b = [pen.shaded(d, C("white"), C("whiteShade"), drect(cx - 50, cy - 42, cx + 40, cy - 16))]
    b.append(stroke(f"M{pt(cx - 46, cy - 30)} V{num(py(cy + 30))}", C("whiteShade"), 6))
    b.append(pen.shaded(drect(cx + 30, cy - 12, cx + 46, cy + 12, 3), C("red"), C("redShade"), drect(cx + 40, cy - 14, cx + 50, cy + 14)))
    b.append(fill(drect(cx - 30, cy - 16, cx + 8, cy + 16, 8), C("teal")))
    b.append(fill(star_d(cx - 11, py(cy), 10, 4), C("white")))
    return tool_doc("pimpleRemover", "".join(b), pen.defs, "FarmHouseSpa spot cream tube (the pimple remover).")


PICTURES = {
    "garden": garden, "poolWater": pool_water, "spaRoom": spa_room, "table": table,
    "tweezers": tweezers, "creamPad": cream_pad, "soapBottle": soap_bottle, "soapDrip": soap_drip,
    "soapingHand": soaping_hand, "shower": shower_head, "showerWater": shower_water,
    "towel": towel_picture, "comb": comb_picture, "wipe": wipe_picture, "faceSoap": face_soap,
    "creamTube": cream_tube,
}
TOOL_PICTURE = {"eyeRemover": "tweezers", "skinRemover": "creamPad", "soap": "soapBottle", "shower": "shower",
                "towel": "towel", "towel1": "towel", "comb": "comb", "comb1": "comb", "LinesRemover": "wipe",
                "Soap_1": "faceSoap", "pimpleRemover": "creamTube"}


def pic(name):
    return f"FarmHouseSpa/{name}.png"


# ---------------------------------------------------------------------------------------------
# The main timeline: each animation holds the stage of its phase (the pool; the first girl's
# close-up; the second girl's), and moves only what its name says.

# What the code sets itself, so no track may key it.
DRAGGED = {"skinRemover", "towel1", "comb1", "Soap_1"}
USERS = {name: who for name, _, _, who in TOOLS}


def stage(t, a, b, phase, skip=()):
    """Holds the phase's pose from a to b; skip: (node, property) the animation keys itself."""
    inside = phase != "pool"
    held = {
        ("SpaBack", "position"): [320 + (0 if inside else SLIDE), 480],
        ("Table", "position"): [320 + (0 if inside else SLIDE), 0],
        ("Kid1Spa", "position"): [CLOSE_UP[0] + (0 if phase == "girl1" else SLIDE), CLOSE_UP[1]],
        ("Kid2Spa", "position"): [CLOSE_UP[0] + (0 if phase == "girl2" else SLIDE), CLOSE_UP[1]],
        ("Girl1", "scale"): [1, 1],
        ("handdown", "opacity"): 255 if phase == "girl1" else 0,
        ("soap/SoapDrip", "opacity"): 0,
        ("shower/ShowerWater", "opacity"): 0,
    }
    for name, pos, _, who in TOOLS:
        shown = inside and (who == "both" or phase == f"girl{who}")
        held[(name, "opacity")] = 255 if shown else 0
        held[(name, "scale")] = [1, 1]
        if name not in DRAGGED:
            held[(name, "position")] = list(pos)
            held[(name, "rotation")] = 0
    for key, value in held.items():
        if key not in skip:
            t.hold(key[0], key[1], a, b, value)


def slide(t, a, b, phase_from, phase_to):
    """The close-up sliding in (pool to a girl) or out (a girl to the pool)."""
    keyed = set()
    n = b - a
    girl = phase_to if phase_to != "pool" else phase_from
    inside = phase_to != "pool"
    x_from, x_to = (320 + SLIDE, 320) if inside else (320, 320 + SLIDE)
    for node, y in (("SpaBack", 480), ("Table", 0)):
        t.run(node, "position", [(0, [x_from, y], "quadOut" if inside else "quadIn"), (n, [x_to, y])], at=a)
        keyed.add((node, "position"))
    kid = "Kid1Spa" if girl == "girl1" else "Kid2Spa"
    kx_from, kx_to = (CLOSE_UP[0] + SLIDE, CLOSE_UP[0]) if inside else (CLOSE_UP[0], CLOSE_UP[0] + SLIDE)
    t.run(kid, "position", [(0, [kx_from, CLOSE_UP[1]], "quadOut" if inside else "quadIn"),
                           (n, [kx_to, CLOSE_UP[1]])], at=a)
    keyed.add((kid, "position"))
    # The tools lie still while the table moves: they show once it is in place and are gone
    # before it leaves.
    who = girl[-1]
    fade = [(0, 0), (n * 3 // 4, 0, "quadOut"), (n, 255)] if inside else [(0, 255, "quadIn"), (n // 4, 0), (n, 0)]
    for name, _, _, user in TOOLS:
        if user in (who, "both"):
            t.run(name, "opacity", fade, at=a)
            keyed.add((name, "opacity"))
    if who == "1":
        t.run("handdown", "opacity", fade, at=a)
        keyed.add(("handdown", "opacity"))
    stage(t, a, b, phase_to if inside else phase_from, skip=keyed)


def tool_trip(t, a, name, target, keys, phase, also=()):
    """A tool's move from its rest to target and back: keys [(frame, (dx, dy), rotation,
    scale)] relative to the target, from the start of the animation."""
    rest, _ = TOOL_AT[name]
    end = keys[-1][0] + 30
    t.add(name, "position", a, list(rest), "quadInOut")
    t.add(name, "rotation", a, 0, "quadInOut")
    t.add(name, "scale", a, [1, 1], "quadInOut")
    for f, (dx, dy), rot, s in keys:
        t.add(name, "position", a + f, r3([target[0] + dx, target[1] + dy]), "sineInOut")
        t.add(name, "rotation", a + f, rot, "sineInOut")
        t.add(name, "scale", a + f, [s, s], "sineInOut")
    t.add(name, "position", a + end, list(rest))
    t.add(name, "rotation", a + end, 0)
    t.add(name, "scale", a + end, [1, 1])
    stage(t, a, a + end, phase, skip={(name, "position"), (name, "rotation"), (name, "scale"), *also})
    return a + end


def spa_timeline():
    t = Timeline()
    cur = [0]

    def anim(name, length, fn):
        a = cur[0]
        b = fn(a, a + length)
        b = a + length if b is None else b
        t.animation(name, a, b)
        cur[0] = b + 10
        return a, b

    def cue(node, phase):
        def fn(a, b):
            pulse(t, node, a, b)
            stage(t, a, b, phase, skip={(node, "scale")})
        return fn

    def still(phase):
        return lambda a, b: stage(t, a, b, phase)

    anim("Blinking", 60, cue("Girl1", "pool"))
    anim("TableIn", 60, lambda a, b: slide(t, a, b, "pool", "girl1"))
    # The skin steps hold the close-up still at frame 190.
    assert cur[0] <= 185
    stage(t, 185, 195, "girl1")
    cur[0] = 200
    anim("btn1", 50, cue("eyeRemover", "girl1"))
    anim("btn2", 50, cue("skinRemover", "girl1"))
    for n, brow in (("eyeRemoverMove", EYEBROWS[0]), ("eyeRemoverMove2", EYEBROWS[1])):
        tip = (10, 60)   # the tips reach the brow 0.8 s in and pinch it
        anim(n, 0, lambda a, b, brow=brow, tip=tip: tool_trip(
            t, a, "eyeRemover", brow, [(40, tip, 0, 1), (48, (tip[0], tip[1] - 8), 0, 0.94), (56, tip, 0, 1)],
            "girl1"))
    anim("btn6", 50, cue("soap", "girl1"))

    def soap_move(a, b):
        hair = on_face(30, 150)
        keys = [(40, (0, 0), -150, 1), (420, (0, 0), -150, 1)]
        end = tool_trip(t, a, "soap", hair, keys, "girl1", also={("soap/SoapDrip", "opacity")})
        t.run("soap/SoapDrip", "opacity", [(0, 0), (40, 0), (50, 255), (410, 255), (420, 0), (end - a, 0)], at=a)
        return end
    # The bottle stays tipped over the hair while the six drops fall.
    anim("soapMove", 0, soap_move)
    anim("btn5", 50, cue("shower", "girl1"))

    def shower_move(target):
        def fn(a, b):
            keys = [(40, (0, 0), -30, 1), (350, (0, 0), -30, 1)]
            end = tool_trip(t, a, "shower", target, keys, PHASE[0], also={("shower/ShowerWater", "opacity")})
            t.run("shower/ShowerWater", "opacity", [(0, 0), (60, 0), (70, 255), (340, 255), (350, 0), (end - a, 0)], at=a)
            return end
        return fn
    PHASE = ["girl1"]
    anim("showerMove", 0, shower_move(on_face(52, 196)))
    anim("btn4", 50, cue("towel", "girl1"))
    anim("btn3", 50, cue("comb", "girl1"))
    anim("empty", 10, still("girl1"))
    anim("TableOut", 60, lambda a, b: slide(t, a, b, "girl1", "pool"))
    # The second girl.
    anim("TableIn_2", 60, lambda a, b: slide(t, a, b, "pool", "girl2"))
    anim("blink1", 50, cue("LinesRemover", "girl2"))
    for n, line, wipe in (("LinesRemove1", LINES[0], 120), ("LinesRemove2", LINES[1], 84)):
        keys = [(30, (0, 0), 0, 1)]
        for k, f in enumerate(range(42, wipe, 12)):
            keys.append((f, (14 if k % 2 == 0 else -14, 0), 0, 1))
        keys.append((wipe, (0, 0), 0, 1))
        anim(n, 0, lambda a, b, line=line, keys=keys: tool_trip(t, a, "LinesRemover", line, keys, "girl2"))
    anim("blink2", 50, cue("Soap_1", "girl2"))
    anim("emptySoap", 10, still("girl2"))
    PHASE[0] = "girl2"
    anim("blink4", 50, cue("shower", "girl2"))
    anim("showerMove2", 0, shower_move(on_face(52, 136)))
    anim("blink5", 50, cue("towel", "girl2"))
    anim("blink3", 50, cue("pimpleRemover", "girl2"))
    for k, spot in enumerate(PIMPLES):
        tip = (-40, 0)   # the nozzle on the spot; it presses at 1 s and 1.5 s
        keys = [(50, tip, 0, 1), (60, (tip[0] + 4, 0), 0, 0.92), (70, tip, 0, 1), (88, (tip[0] + 4, 0), 0, 0.92),
                (96, tip, 0, 1)]
        anim(f"Pimple{k + 1}", 0, lambda a, b, spot=spot, keys=keys: tool_trip(t, a, "pimpleRemover", spot, keys, "girl2"))
    anim("TableOut_2", 60, lambda a, b: slide(t, a, b, "girl2", "pool"))
    return t


def hand_timeline():
    """handdown: frame 0 the glove at rest, frame 20 pressed on the hair; the loop between
    them is its cue."""
    t = Timeline()
    t.animation("handdown", 0, 40)
    for f, s, rot in ((0, 1, 0), (20, 1.12, -12), (40, 1, 0)):
        t.add("handdown1", "scale", f, [s, s], "sineInOut" if f < 40 else None)
        t.add("handdown1", "rotation", f, rot, "sineInOut" if f < 40 else None)
    return t


def pool_timeline():
    t = Timeline()
    t.animation("Pool", 0, 180)
    for i in range(len(RIPPLES)):
        name = f"ripple{i}"
        a = 60 * i
        keys = [(0, 0.6, 0), (a, 0.6, 0), (a + 10, 0.7, 220), (a + 100, 1.5, 0), (180, 1.5, 0)]
        keys = sorted({k[0]: k for k in keys}.values())
        for f, s, o in keys:
            t.add(name, "scale", f, [s, s], "quadOut" if f == a + 10 else None)
            t.add(name, "opacity", f, o)
    return t


# ---------------------------------------------------------------------------------------------
# Scene files


def spa_scene():
    check_targets([(n, around(TOOL_AT[n][0], *TOOL_AT[n][1])) for n in ("eyeRemover", "skinRemover", "soap")]
                  + [("handdown1", around(HAND_REST, *HAND_BOX)), ("towel", around(TOOL_AT["towel"][0], *TOOL_AT["towel"][1]))],
                  buttons=BUTTONS)
    check_targets([(n, around(TOOL_AT[n][0], *TOOL_AT[n][1])) for n in ("LinesRemover", "Soap_1", "pimpleRemover", "shower", "towel")],
                  buttons=BUTTONS)
    check_targets([(name, around((bx, by + box[1] / 2), *box)) for name, _, (bx, by), box, _, _ in GIRLS[:1]],
                  buttons=BUTTONS)
    names = Names()
    t = spa_timeline()
    children = [nodes.sprite("Garden", pic("garden"), position=[320, 480], z=Z_GARDEN),
                nodes.embed("FarmHousePool", "FarmHousePool", z=Z_POOL)]
    names.node("FarmHousePool", "file")
    for (name, kit, (bx, by), box, scale, line), z in zip(GIRLS, (Z_GIRL1, Z_GIRL2)):
        water = nodes.sprite("Water", pic(f"{name}Water"), position=[box[0] / 2, line / 2], z=1)
        kid = nodes.embed("Kid", kit, position=[box[0] / 2, 0], scale=scale)
        children.append(nodes.group(name, size=list(box), anchor=[0.5, 0], position=[bx, by], z=z,
                                    children=[kid, water]))
        names.drives(name, "visible")
        names.node(f"{name}/Kid", "file")   # the girl breathes in the pool: her kit's timeline
    children.append(nodes.sprite("SpaBack", pic("spaRoom"), position=[320 + SLIDE, 480], z=Z_ROOM))
    for kid in ("Kid1Spa", "Kid2Spa"):
        children.append(nodes.embed(kid, kid, position=[CLOSE_UP[0] + SLIDE, CLOSE_UP[1]], scale=FACE_SCALE,
                                    visible=False, z=Z_KID))
        names.drives(kid, "visible")
    children.append(nodes.sprite("Table", pic("table"), position=[320 + SLIDE, 0], anchor=[0.5, 0], z=Z_TABLE))
    for i, (name, pos, box, who) in enumerate(TOOLS):
        kids = []
        if name == "soap":
            kids.append(nodes.sprite("SoapDrip", pic("soapDrip"), position=[box[0] / 2 + 23, box[1] / 2 + 103],
                                     opacity=0))
        if name == "shower":
            kids.append(nodes.sprite("ShowerWater", pic("showerWater"), position=[box[0] / 2 - 15, box[1] / 2 - 55],
                                     opacity=0))
        z = Z_TOOL + i + (-5 if name in ("comb", "comb1") else 0)
        children.append(nodes.sprite(name, pic(TOOL_PICTURE[name]), position=list(pos), size=list(box), opacity=0,
                                     visible=name not in ("towel1", "comb1"), z=z, children=kids or None))
        names.node(name, "sprite")
        if name in DRAGGED:
            names.drives(name, "position")
        if name in ("towel", "towel1", "comb", "comb1"):
            names.drives(name, "visible")
    children.append(nodes.embed("handdown", "handdown", opacity=0, z=Z_HAND))
    names.node("handdown", "file")
    children.append(nodes.group("DummySoap", size=list(DUMMY_SOAP[1]), anchor=[0.5, 0.5], position=list(DUMMY_SOAP[0]),
                                z=Z_DUMMY))
    names.node("DummySoap", "any")
    for name, pos, size in DUMMIES:
        children.append(nodes.group(name, size=list(size), anchor=[0.5, 0.5], position=r3(list(pos)), z=Z_DUMMY))
        names.node(name, "any")
    names.node("Girl1", "any")
    names.node("Girl2", "any")
    names.animations = t.animation_names()
    root = nodes.group("FarmHouseSpa", size=[W, H], children=children)
    return nodes.scene(r3(root), r3(t.json())), names


def hand_scene():
    names = Names()
    t = hand_timeline()
    hand = nodes.sprite("handdown1", pic("soapingHand"), position=list(HAND_REST))
    names.node("handdown1", "sprite")
    names.drives("handdown1", "position")
    names.animations = t.animation_names()
    return nodes.scene(nodes.group("handdown", size=[W, H], children=[hand]), r3(t.json())), names


def pool_scene():
    names = Names()
    t = pool_timeline()
    kids = [nodes.sprite("water", pic("poolWater"), position=centre(POOL))]
    for i, (cx, cy) in enumerate(RIPPLES):
        kids.append(nodes.sprite(f"ripple{i}", pic(f"ripple{i}"), position=[cx, cy], scale=0.6, opacity=0))
    names.animations = t.animation_names()
    return nodes.scene(nodes.group("FarmHousePool", size=[W, H], children=kids), r3(t.json())), names


# ---------------------------------------------------------------------------------------------
# Writing and previews

def write_all(out):
    folder = "pictures/FarmHouseSpa"
    for name, fn in PICTURES.items():
        out.text(f"{folder}/{name}.svg", fn())
    for i in range(len(RIPPLES)):
        out.text(f"{folder}/ripple{i}.svg", ripple(i))
    for name, _, bottom, box, _, line in GIRLS:
        out.text(f"{folder}/{name}Water.svg", girl_water(name, bottom, box, line))
    out.prune(folder)
    out.scene("FarmHouseSpa", *spa_scene())
    out.scene("FarmHousePool", *pool_scene())
    out.scene("handdown", *hand_scene())
    print(f"FarmHouseSpa: {len(TOOLS)} tools, {len(spa_timeline().animation_names())} animations")


PLAY = GEN.script("spa_play.txt")


def previews(build):
    """The game plays the spa (tests/scripts/spa_play.txt) and takes pictures: the pool, each
    girl mid-treatment and the end."""
    taps = preview.script_taps(PLAY)
    shots = [("pool", taps["girl 1"] - 0.3), ("girl1_tools", taps["tweezers 1"] - 0.2),
             ("girl1_foam", taps["shower 1"] - 0.2), ("girl1_shower", taps["shower 1"] + 4.5),
             ("girl2_tools", taps["line remover 1"] - 0.2), ("girl2_pimple", taps["pimple 2"] + 1.2),
             ("end", taps["next"] - 0.3)]
    return GEN.play(build, PLAY, shots)


if __name__ == "__main__":
    sys.exit(GEN.main(write_all, previews, "the spa"))
