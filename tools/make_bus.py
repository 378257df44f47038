#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Builds the school bus and its two mini-games on tools/scenekit: the bus drawing (shared by the
loading screen, the clean-up and the departure), the clean-up (CleanUp with its AirPump and Light
files) and the departure (Departure with its Bus, Bird1 and Pool files; the clouds are the main
menu's Cloud file), with their names files (Python 3 standard library).

    python3 tools/make_bus.py              # writes content/pictures/Bus/*.svg,
                                           # content/pictures/loadingSc/bus.svg, scenes/ and names/
    python3 tools/make_bus.py --out DIR    # the same into another content root
    python3 tools/make_bus.py --preview BUILD
                                           # BUILD/bus-preview/sheet.png: the pictures as the
                                           # build drew them

Design px, origin bottom left, y up. The bus is drawn once in its own frame (560 x 260, y down,
facing right); its parts are cropped from that frame by their boxes, so a part's place on the bus
is the centre of its box. Output is byte-identical on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenekit import nodes  # noqa: E402
from scenekit.content import FPS, C  # noqa: E402
from scenekit.generator import Generator  # noqa: E402
from scenekit.layout import around, check_targets  # noqa: E402
from scenekit.motion import pulse  # noqa: E402
from scenekit.names import Names  # noqa: E402
from scenekit.shapes import cloud_d, mud  # noqa: E402
from scenekit.svg import Pen, ellipse_d, fill, num, path_map, rect_d, stroke  # noqa: E402
from scenekit.timeline import Timeline  # noqa: E402

GEN = Generator(__file__, __doc__)
W, H = GEN.size
PAGE = GEN.page
r3 = nodes.rounded

# ---------------------------------------------------------------------------------------------
# The bus in its own frame (y down, 560 x 260, facing right).
BUS_W, BUS_H = 560, 260
BODY_D = ("M42 16 H394 Q412 16 418 32 L444 106 H518 Q546 106 548 134 L550 200 Q550 222 528 222 "
          "H38 Q14 222 14 200 V42 Q14 16 42 16 Z")
REAR_TYRE, FRONT_TYRE, TYRE_R = (120, 222), (470, 222), 38
DOOR_BOX = (348, 34, 396, 206)         # x0, y0, x1, y1 in the bus frame (y down)
HEADLIGHT = (536, 152)
TEXT_BOX = (26, 106, 338, 146)         # the white band the school's name is painted on
SCHOOL = "BRINDLEMOOR SCHOOL"

# Scene placement of the bus frame: its top-left corner in scene px (y up).
CLEAN_BUS = (40, 530)


def on_bus(frame_pt, origin=CLEAN_BUS):
    """Scene point (y up) of a point of the bus frame placed with its top-left at origin."""
    return [origin[0] + frame_pt[0], origin[1] - frame_pt[1]]


def bus_doc(body, defs, box, comment):
    x0, y0, x1, y1 = box
    return GEN.svg(body, defs, (x0, y0, x1 - x0, y1 - y0), comment)


def tyre(cx, cy, r=TYRE_R):
    spokes = " ".join(f"M{num(cx)} {num(cy)} L{num(cx + (r - 16) * math.cos(a))} {num(cy + (r - 16) * math.sin(a))}"
                      for a in (k * math.pi / 3 for k in range(6)))
    return (fill(ellipse_d(cx, cy, r), C("grey")) + fill(ellipse_d(cx, cy, r - 14), C("whiteShade"))
            + stroke(spokes, C("greyLight"), 4) + fill(ellipse_d(cx, cy, 7), C("outline")))


def body_parts(with_door=True, with_front=True, lit=True, text=True):
    """The bus drawing; the parts the games change can be left out."""
    pen = Pen("bus")
    cid = pen.clip(BODY_D)
    b = [fill(BODY_D, C("sun"), ' stroke="none"'),
         f'<g clip-path="url(#{cid})" stroke="none">'
         + fill(rect_d(0, 188, 560, 40), C("sunShade"))
         + fill(rect_d(0, 156, 444, 8), C("outline")) + fill(rect_d(0, 176, 444, 6), C("outline"))
         + fill(rect_d(TEXT_BOX[0], TEXT_BOX[1], TEXT_BOX[2] - TEXT_BOX[0], TEXT_BOX[3] - TEXT_BOX[1], 8), C("white"))
         + "</g>",
         f'<path d="{BODY_D}"/>',
         stroke("M30 48 Q30 30 46 28", C("white"), 6),
         fill("M64 222 A56 56 0 0 1 176 222 Z", C("outline")),
         fill("M414 222 A56 56 0 0 1 526 222 Z", C("outline"))]
    for x in (36, 114, 192, 270):
        b.append(fill(rect_d(x, 38, 64, 58, 10), C("skyLight")))
        b.append(stroke(f"M{x + 12} 84 L{x + 26} 50", C("white"), 6))
    b.append(fill("M404 36 H412 Q416 36 418 40 L436 98 H404 Z", C("skyLight")))
    b.append(fill(rect_d(8, 100, 14, 26, 6), C("red")))
    b.append(fill(rect_d(522, 196, 34, 22, 9), C("greyLight")))
    b.append(fill(rect_d(6, 196, 30, 22, 9), C("greyLight")))
    b.append(fill(ellipse_d(*HEADLIGHT, 17), C("greyLight")))     # the lamp's socket
    b.append(tyre(*REAR_TYRE))
    if with_door:
        b.append(door())
    if with_front:
        b.append(tyre(*FRONT_TYRE))
    if lit:
        b.append(headlight_lit())
    if text:
        b.append(school_text())
    return b, pen.defs


def door(open_=0.0):
    """The folding door; open_ 0 is shut, 1 folded back against the front."""
    x0, y0, x1, y1 = DOOR_BOX
    w = (x1 - x0) * (1 - 0.8 * open_)
    inner = fill(rect_d(x0, y0, x1 - x0, y1 - y0, 8), C("outline"), ' stroke="none" fill-opacity="0.75"') if open_ else ""
    return (inner + fill(rect_d(x1 - w, y0, w, y1 - y0, 8), C("sun"))
            + fill(rect_d(x1 - w + 7, y0 + 10, max(w - 14, 4), 64, 5), C("skyLight"))
            + fill(rect_d(x1 - w + 7, y0 + 88, max(w - 14, 4), 72, 5), C("skyLight")))


def headlight_lit():
    return (fill(ellipse_d(*HEADLIGHT, 15), C("cream"))
            + fill(ellipse_d(HEADLIGHT[0] - 5, HEADLIGHT[1] - 5, 4), C("white"), ' stroke="none"'))


# The school's name in stroked capitals (cap height 22, baseline 0, y down), so no font is
# involved: each letter's path and its width.
LETTERS = {
    "B": ("M0 0 V-22 H8 Q14 -22 14 -16.5 Q14 -11 8 -11 H0 M8 -11 H9 Q15.5 -11 15.5 -5.5 Q15.5 0 9 0 H0 Z", 16),
    "R": ("M0 0 V-22 H8 Q14.5 -22 14.5 -16 Q14.5 -10 8 -10 H0 M7 -10 L14.5 0", 15),
    "I": ("M0 0 V-22", 0),
    "N": ("M0 0 V-22 L15 0 V-22", 15),
    "D": ("M0 0 V-22 H6 Q16 -22 16 -11 Q16 0 6 0 Z", 16),
    "L": ("M0 -22 V0 H12", 12),
    "E": ("M13 -22 H0 V0 H13 M0 -11 H10", 13),
    "M": ("M0 0 V-22 L9 -8 L18 -22 V0", 18),
    "O": ("M9 -22 C-3 -22 -3 0 9 0 C21 0 21 -22 9 -22 Z", 18),
    "S": ("M14 -19 Q11 -22 7 -22 Q1 -22 1 -16.5 Q1 -11 7.5 -11 Q14 -11 14 -5.5 Q14 0 7 0 Q2.5 0 0 -3", 14),
    "C": ("M15 -18.5 Q12.5 -22 8.5 -22 Q0 -22 0 -11 Q0 0 8.5 0 Q12.5 0 15 -3.5", 15),
    "H": ("M0 0 V-22 M15 0 V-22 M0 -11 H15", 15),
}
LETTER_GAP, WORD_GAP, NARROW = 6.5, 12, 0.72  # letters are narrowed to fit the band


def school_text():
    """The name centred on the white band, as blue strokes."""
    words = SCHOOL.split(" ")
    width = sum(sum(LETTERS[c][1] * NARROW for c in w) + LETTER_GAP * (len(w) - 1) for w in words) + WORD_GAP * (len(words) - 1)
    x0, y0, x1, y1 = TEXT_BOX
    x, base = (x0 + x1 - width) / 2, y1 - 9
    parts = []
    for k, w in enumerate(words):
        for i, c in enumerate(w):
            d, cw = LETTERS[c]
            parts.append(path_map(d, lambda px, py, ox=x: (px * NARROW + ox, py + base)))
            x += cw * NARROW + (LETTER_GAP if i + 1 < len(w) else 0)
        x += WORD_GAP
    return stroke(" ".join(parts), C("blue"), 4.5)


def bus_picture(comment, **parts):
    body, defs = body_parts(**parts)
    return bus_doc("".join(body), defs, (0, 0, BUS_W, BUS_H), comment)


def crop(markup, defs, box, comment):
    return bus_doc(markup, defs, box, comment)


def box_centre(box):
    return ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)


# ---------------------------------------------------------------------------------------------
# Clean-up layout (scene px, y up)

TRAY_Y = 62
TOOLS = [  # name, picture, tray position, tray scale
    ("btn1", "duster", (89.25, 61.99), 0.45),
    ("btn2", "cloth", (199.42, 61.26), 0.5),
    ("btn3", "sponge", (316.8, 58.27), 0.5),
    ("btn4", "brush", (440.4, 61.17), 0.5),
]
TOOL_SIZE = 200
SWITCH_POS = (560, 62)
TEXT_CENTRE = on_bus(box_centre(TEXT_BOX))
SPIDER_POS = on_bus((70, 62))
DUST_POS = on_bus((224, 68))
COLOR_POS = on_bus((300, 186))
TYRE_POS = on_bus((FRONT_TYRE[0], FRONT_TYRE[1] + TYRE_R + 4))   # bottom centre (it squashes onto the ground)
HEADLIGHT_POS = on_bus(HEADLIGHT)
PUMP_POS = (590, 200)          # parked; it comes in from the right
PUMP_AWAY = (780, 200)
PANEL_POS = (350, 690)         # the headlight's inside, shown large
WIRE1_AT, WIRE1_JOINED = (-120, -40), (-50, 14)   # panel space
WIRE2_AT, WIRE2_JOINED = (120, -40), (50, 14)
SWITCH_AT = (0, -76)
SOCKET_AT = (0, 40)
BUS_IN_FROM = -720              # how far left the bus starts


def panel_pt(p):
    return [PANEL_POS[0] + p[0], PANEL_POS[1] + p[1]]


# What the child taps or picks up, and where the hint hand points for each (scene px).
CLEAN_TARGETS = [(n, around(pos, TOOL_SIZE * s)) for n, _, pos, s in TOOLS] + [
    ("btn5", around(SWITCH_POS, 96)),
    ("AirPump", around(PUMP_POS, 100, 150)),
    ("HeadLight", around(HEADLIGHT_POS, 96)),
    ("btnWire", around(panel_pt(WIRE1_AT), 100)),
    ("btnWire1", around(panel_pt(WIRE2_AT), 100)),
    ("btnOn", around(panel_pt(SWITCH_AT), 100)),
]
BUTTONS = [(60, 885), (60, 769), (580, 885)]


def check_clean_layout():
    tray = [t for t in CLEAN_TARGETS if t[0].startswith("btn") and t[0][3:].isdigit()]
    check_targets(tray, BUTTONS)
    check_targets([t for t in CLEAN_TARGETS if t not in tray], BUTTONS)


# ---------------------------------------------------------------------------------------------
# Clean-up pictures (each in its own small frame, y down)

def pic(body, defs, w, h, comment):
    return GEN.svg(body, defs, (0, 0, w, h), comment)


def clean_background():
    pen = Pen("cbg")
    b = [fill(rect_d(0, 0, W, H), C("sky"), ' stroke="none"'),
         fill(rect_d(0, 0, W, 300), C("skyLight"), ' stroke="none"')]
    # The school: brick-red front, white windows, a roof and a clock; the yard wall below.
    b.append(pen.shaded(rect_d(70, 250, 500, 360), C("wall"), C("wallShade"), rect_d(70, 540, 500, 80)))
    b.append(fill("M50 252 L320 120 L590 252 Z", C("red")))
    b.append(fill(ellipse_d(320, 200, 34), C("white")) + stroke("M320 200 V178 M320 200 L336 208", C("outline"), 4))
    for x in (100, 200, 380, 480):
        for y in (300, 420):
            b.append(fill(rect_d(x, y, 60, 70, 6), C("skyLight")))
            b.append(stroke(f"M{x + 30} {y} V{y + 70} M{x} {y + 35} H{x + 60}", C("white"), 4))
    b.append(fill(rect_d(280, 430, 80, 180, 6), C("wood")))
    b.append(fill(cloud_d(140, 90, 60, 26, 7), C("white")) + fill(cloud_d(520, 70, 50, 22, 6), C("white")))
    # The yard: asphalt, a green verge, the tray's shelf.
    b.append(fill(rect_d(-4, 610, W + 8, 360), C("greyLight")))
    b.append(fill(rect_d(-4, 600, W + 8, 16), C("grass")))
    b.append(fill(rect_d(-4, 830, W + 8, 140), C("grass"), ' stroke="none"'))
    return pic("".join(b), pen.defs, W, H, "Clean-up: the school yard.")


def grid_picture():
    """Parking-bay lines painted on the yard, under the bus."""
    lines = " ".join(f"M{x} 10 L{x - 30} 110" for x in range(40, 640, 140))
    return pic(stroke(lines, C("white"), 8, ' stroke-opacity="0.9"') + stroke("M0 110 H640", C("white"), 8),
               [], 640, 120, "Clean-up: parking bay lines.")


def tray_picture():
    pen = Pen("tray")
    d = rect_d(8, 8, 604, 104, 20)
    return pic(pen.shaded(d, C("wood"), C("woodShade"), rect_d(0, 80, 640, 40)), pen.defs, 620, 120, "Clean-up: the tool tray.")


def glow_picture(name, r=96):
    return GEN.svg(f'<circle cx="{r}" cy="{r}" r="{r - 4}" fill="{C("cream")}" fill-opacity="0.8" stroke="none"/>'
                   f'<circle cx="{r}" cy="{r}" r="{r - 14}" fill="{C("white")}" fill-opacity="0.7" stroke="none"/>',
                   [], (0, 0, 2 * r, 2 * r), f"Clean-up: the halo under a tool to pick up ({name}).")


def duster():
    pen = Pen("du")
    feathers = "".join(fill(f"M100 110 Q{num(100 + 80 * math.cos(a))} {num(110 - 80 * math.sin(a))} "
                            f"{num(100 + 92 * math.cos(a))} {num(96 - 92 * math.sin(a))} "
                            f"Q{num(100 + 60 * math.cos(a) + 18)} {num(110 - 60 * math.sin(a))} 100 110 Z",
                            C(("pink", "purple", "orange", "red", "pink", "purple", "orange")[k]))
                       for k, a in enumerate(math.radians(d) for d in (30, 55, 75, 95, 115, 135, 155)))
    handle = fill(rect_d(88, 106, 24, 86, 10), C("wood"))
    return pic(feathers + handle + fill(rect_d(82, 100, 36, 18, 6), C("sunShade")), pen.defs, 200, 200, "Clean-up: the feather duster (tool 1).")


def cloth():
    pen = Pen("cl")
    d = "M30 60 Q60 40 100 56 Q140 70 172 50 L170 150 Q138 168 100 152 Q62 138 32 156 Z"
    stripes = stroke("M40 80 Q100 96 164 76 M38 110 Q100 126 166 106 M36 138 Q100 150 166 134", C("white"), 8)
    return pic(pen.shaded(d, C("blue"), C("blueShade"), rect_d(0, 130, 200, 70)) + stripes, pen.defs, 200, 200,
               "Clean-up: the cloth (tool 2).")


def sponge():
    pen = Pen("sp")
    d = rect_d(34, 56, 132, 92, 22)
    holes = "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="{C("sunShade")}" stroke="none"/>'
                    for x, y, r in ((62, 84, 8), (104, 76, 6), (140, 96, 9), (80, 120, 7), (126, 128, 6)))
    bubbles = "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="{C("white")}"/>' for x, y, r in ((54, 44, 12), (86, 36, 9), (150, 46, 14)))
    return pic(pen.shaded(d, C("sun"), C("sunShade"), rect_d(0, 126, 200, 40)) + holes + bubbles, pen.defs, 200, 200,
               "Clean-up: the sponge (tool 3).")


def brush(comment):
    pen = Pen("br")
    handle = "M150 30 L176 56 L108 124 L82 98 Z"
    ferrule = "M82 98 L108 124 L92 140 L66 114 Z"
    tip = "M66 114 L92 140 Q70 178 24 178 Q24 134 66 114 Z"
    return pic(fill(handle, C("red")) + fill(ferrule, C("greyLight")) + fill(tip, C("blue")), pen.defs, 200, 200, comment)


def spider():
    """A spider on its web, hanging in the bus's rear corner."""
    c, r = (60, 60), 56
    spokes = " ".join(f"M60 60 L{num(60 + r * math.cos(a))} {num(60 + r * math.sin(a))}" for a in (k * math.pi / 4 for k in range(8)))
    rings = " ".join(
        "M" + " L".join(f"{num(60 + rr * math.cos(a))} {num(60 + rr * math.sin(a))}" for a in (k * math.pi / 4 for k in range(9)))
        for rr in (16, 32, 48))
    legs = " ".join(f"M{num(c[0])} {num(c[1] + 8)} q{s * 18} -14 {s * 26} 4" for s in (-1, 1)) + " " + \
        " ".join(f"M{num(c[0])} {num(c[1] + 12)} q{s * 16} 4 {s * 22} 18" for s in (-1, 1))
    return pic(stroke(spokes + " " + rings, C("white"), 3) + stroke(legs, C("outline"), 5)
               + fill(ellipse_d(60, 68, 14, 12), C("black")) + fill(ellipse_d(60, 54, 9), C("black"))
               + fill(ellipse_d(56, 52, 3), C("white"), ' stroke="none"') + fill(ellipse_d(64, 52, 3), C("white"), ' stroke="none"'),
               [], 120, 120, "Clean-up: the spider in its web.")


def dust():
    blobs = "".join(fill(cloud_d(x, y, rx, ry, 6, 0.6), C("woodShade"), ' fill-opacity="0.55" stroke="none"')
                    for x, y, rx, ry in ((50, 40, 40, 22), (120, 34, 46, 24), (190, 44, 36, 20), (90, 58, 30, 14)))
    specks = "".join(f'<circle cx="{x}" cy="{y}" r="3" fill="{C("woodShade")}" stroke="none"/>' for x, y in ((30, 20), (160, 18), (210, 60), (70, 70)))
    return pic(blobs + specks, [], 240, 84, "Clean-up: grey dust over the windows.")


def colour_patch():
    pen = Pen("mu")
    return pic(mud(pen, 80, 40, 28) + mud(pen, 130, 34, 16) + mud(pen, 36, 46, 12), pen.defs, 170, 80,
               "Clean-up: a patch of mud on the bus's side.")


def text_picture():
    x0, y0, x1, y1 = TEXT_BOX
    return bus_doc(school_text(), [], (x0, y0, x1, y1), "The school's name painted on the bus.")


def body_picture():
    body, defs = body_parts(with_door=True, with_front=False, lit=False, text=False)
    return bus_doc("".join(body), defs, (0, 0, BUS_W, BUS_H), "The school bus before its clean-up: no front tyre, no lamp, no name.")


def tyre_picture():
    cx, cy = FRONT_TYRE
    return bus_doc(tyre(cx, cy), [], (cx - TYRE_R - 4, cy - TYRE_R - 4, cx + TYRE_R + 4, cy + TYRE_R + 4), "The bus's front tyre.")


def dead_lamp():
    cx, cy = HEADLIGHT
    return bus_doc(fill(ellipse_d(cx, cy, 15), C("grey")) + stroke(f"M{cx - 7} {cy - 7} L{cx + 7} {cy + 7}", C("outline"), 3)
                   + f'<circle cx="{cx}" cy="{cy}" r="44" stroke="{C("white")}" stroke-width="5" stroke-dasharray="10 8"/>',
                   [], (cx - 48, cy - 48, cx + 48, cy + 48), "The dead headlight, ringed so it can be tapped.")


def lit_lamp():
    cx, cy = HEADLIGHT
    return bus_doc(headlight_lit(), [], (cx - 20, cy - 20, cx + 20, cy + 20), "The headlight, lit.")


def lamp_glow():
    return GEN.svg(f'<circle cx="60" cy="60" r="56" fill="{C("cream")}" fill-opacity="0.55" stroke="none"/>'
                   f'<circle cx="60" cy="60" r="34" fill="{C("sun")}" fill-opacity="0.5" stroke="none"/>',
                   [], (0, 0, 120, 120), "The headlight's glow.")


def pump_switch():
    pen = Pen("sw")
    return pic(pen.shaded(rect_d(8, 8, 80, 80, 16), C("red"), C("redShade"), rect_d(0, 64, 96, 40))
               + fill(ellipse_d(48, 48, 22), C("white")), pen.defs, 96, 96, "Clean-up: the pump switch box.")


def switch_lever():
    return pic(fill(rect_d(4, 0, 12, 36, 5), C("outline")) + fill(ellipse_d(10, 4, 9), C("sun")), [], 20, 44, "A switch lever.")


def pump_body():
    pen = Pen("pu")
    d = rect_d(24, 40, 52, 104, 14)
    return pic(pen.shaded(d, C("blue"), C("blueShade"), rect_d(56, 0, 40, 150))
               + fill(rect_d(10, 138, 80, 12, 5), C("grey"))
               + fill(ellipse_d(50, 80, 14), C("white")) + stroke("M50 80 L58 72", C("red"), 3),
               pen.defs, 100, 150, "The air pump.")


def pump_handle():
    return pic(fill(rect_d(44, 20, 12, 40, 4), C("greyLight")) + fill(rect_d(14, 8, 72, 16, 8), C("red")), [], 100, 60,
               "The air pump's handle.")


HOSE_BOX = (486, 196, 576, 320)


def hose():
    """From the pump's side down and round to the tyre's valve (drawn in scene px)."""
    d = f"M{PAGE.pt(560, 226)} C{PAGE.pt(536, 204)} {PAGE.pt(496, 214)} {PAGE.pt(506, 300)}"
    return GEN.page_svg(stroke(d, C("outline"), 10) + stroke(d, C("grey"), 5), [], HOSE_BOX,
                        "The air pump's hose to the tyre.")


def panel():
    pen = Pen("pa")
    d = rect_d(8, 8, 384, 244, 30)
    return pic(pen.shaded(d, C("white"), C("whiteShade"), rect_d(0, 210, 400, 60))
               + f'<circle cx="200" cy="92" r="58" fill="{C("greyLight")}"/>', pen.defs, 400, 260,
               "Inside the headlight: the lamp's socket and its wires, drawn large.")


def bulb(lit):
    glass = C("sun") if lit else C("white")
    rays = stroke(" ".join(f"M{num(40 + 34 * math.cos(a))} {num(36 + 34 * math.sin(a))} L{num(40 + 44 * math.cos(a))} {num(36 + 44 * math.sin(a))}"
                           for a in (k * math.pi / 4 for k in range(8))), C("sunShade"), 5) if lit else ""
    crack = "" if lit else ""
    return pic(fill(ellipse_d(40, 36, 26), glass) + fill(rect_d(28, 58, 24, 20, 4), C("greyLight")) + rays + crack, [], 80, 84,
               "A new bulb, lit." if lit else "A new bulb.")


def old_bulb():
    return pic(fill(ellipse_d(40, 36, 26), C("grey")) + stroke("M26 24 L40 40 L34 50 M44 18 L48 34", C("outline"), 3)
               + fill(rect_d(28, 58, 24, 20, 4), C("woodShade")), [], 80, 84, "The old, broken bulb.")


WIRE_SHIFT = 46    # a wire's picture centre lies this far outwards of its plug's tap spot


def wire(colour, flip):
    """A loose cable curling in from the panel's side, with its brass plug at the inner end."""
    x = (lambda v: 200 - v) if flip else (lambda v: v)
    d = f"M{x(4)} 58 C{x(40)} 78 {x(70)} 10 {x(110)} 30 S{x(150)} 44 {x(176)} 40"
    plug = rect_d(min(x(172), x(190)), 30, 18, 20, 4)
    prongs = stroke(f"M{x(190)} 35 H{x(197)} M{x(190)} 45 H{x(197)}", C("greyLight"), 4)
    return pic(stroke(d, C("outline"), 16) + stroke(d, colour, 9) + prongs + fill(plug, C("sunShade")), [],
               200, 80, "A loose wire with its plug.")


def wire_at(p, side):
    return [p[0] + side * WIRE_SHIFT, p[1]]


def on_switch():
    pen = Pen("on")
    return pic(pen.shaded(rect_d(10, 10, 80, 80, 18), C("grass"), C("grassShade"), rect_d(0, 64, 100, 40))
               + fill(ellipse_d(50, 50, 20), C("white")) + stroke("M50 36 V50 M40 42 A14 14 0 1 0 60 42", C("grassShade"), 4),
               pen.defs, 100, 100, "The on-switch.")


def target_glow(name):
    return glow_picture(name, 60)


# ---------------------------------------------------------------------------------------------
# Clean-up scene files

def t_(s):
    return round(s * FPS)


def rest_elsewhere(t, node, prop, value):
    """Holds value in every animation that does not key node's prop itself, so no range
    interpolates between two others' keys (a halo left half lit)."""
    keyed = [k["frame"] for k in t.keys.get((node, prop), [])]
    for anim in t.anims:
        a, b = anim["from"], anim["to"]
        if not any(a <= f <= b for f in keyed):
            t.hold(node, prop, a, b, value)


def clean_scene():
    t, names = Timeline(), Names()
    ch = []
    add = ch.append

    def sprite(name, picture, pos, z, look=True, **m):
        add(nodes.sprite(name, picture and f"Bus/{picture}.png", position=pos, z=z, **m))
        if look:
            names.node(name, "sprite")

    sprite("Background", "yard", [320, 480], 0, look=False)
    sprite("Grid", "grid", [320, 270], 1, look=False, opacity=0)
    sprite("Tray", "tray", [320, TRAY_Y], 30, look=False, opacity=0)
    # The bus's parts, each a child of the root; MoveIn brings them all in together.
    moving = []

    def bus_part(name, picture, pos, z, **m):
        sprite(name, picture, [pos[0] + BUS_IN_FROM, pos[1]], z, **m)
        moving.append((name, pos))

    bus_part("Bus", "body", on_bus((BUS_W / 2, BUS_H / 2)), 10)
    bus_part("Tyre", "tyre", TYRE_POS, 11, anchor=[0.5, 0], scale=[1, 0.7])
    bus_part("Text", "text", TEXT_CENTRE, 12, opacity=0)
    bus_part("Color", "mud", COLOR_POS, 13)
    bus_part("Dust1", "dust", DUST_POS, 13)
    bus_part("Spider1", "spider", SPIDER_POS, 13)
    bus_part("LightShadow", "lampGlow", HEADLIGHT_POS, 12, visible=False)
    bus_part("HeadLight1", "lampLit", HEADLIGHT_POS, 13, visible=False)
    bus_part("HeadLight", "lampDead", HEADLIGHT_POS, 14, children=[
        nodes.sprite("HeadLightGlow", "Bus/targetGlow.png", position=[48, 48], z=-1, opacity=0)])
    names.drives("Text", "opacity")
    for n in ("Spider1", "Dust1", "Color"):
        names.drives(n, "opacity")
    names.drives("HeadLight", "visible")
    names.drives("HeadLight1", "visible")
    names.drives("LightShadow", "visible")
    # The air pump (its own file drives its handle) and its hose.
    add(nodes.embed("AirPump", "AirPump", position=PUMP_AWAY, z=20))
    names.node("AirPump", "file")
    sprite("Hose", "hose", [(HOSE_BOX[0] + HOSE_BOX[2]) / 2, (HOSE_BOX[1] + HOSE_BOX[3]) / 2], 19, look=False, opacity=0)
    # The headlight's inside, large (its own file drives the wires, the switch and the bulb).
    add(nodes.embed("Light", "Light", position=list(PANEL_POS), z=40, scale=0, opacity=0))
    names.node("Light", "file")
    sprite("OldBulb", "oldBulb", panel_pt(SOCKET_AT), 41, look=False, opacity=0)
    for name, at in (("btnWire", WIRE1_AT), ("btnWire1", WIRE2_AT), ("btnOn", SWITCH_AT)):
        add(nodes.sprite(name, None, position=panel_pt(at), size=[100, 100], z=42))
        names.node(name, "sprite")
    # The tray's tools, each with its halo; the brush that paints.
    for i, (name, picture, pos, s) in enumerate(TOOLS):
        glow = nodes.sprite(f"{name}Glow", "Bus/toolGlow.png", position=[TOOL_SIZE / 2, TOOL_SIZE / 2], z=-1, opacity=0,
                            scale=1.1)
        sprite(name, picture, list(pos), 31 + i, scale=s, children=[glow], opacity=0)
        if i < 3:
            names.drives(name, "position", "scale")
        else:
            names.drives(name, "visible")
    sprite("Brush", "brush", [440, 160], 50, visible=False)
    names.drives("Brush", "visible", "position")
    sprite("btn5", "switch", list(SWITCH_POS), 35, opacity=0, children=[
        nodes.sprite("btn5Lever", "Bus/lever.png", position=[48, 60], anchor=[0.5, 0.1], rotation=-30),
        nodes.sprite("btn5Glow", "Bus/targetGlow.png", position=[48, 48], z=-1, opacity=0)])

    fades = ["Grid", "Tray", "btn1", "btn2", "btn3", "btn4", "btn5"]
    a, b = t.animation("grid", 0, t_(2))
    for k, n in enumerate(fades):
        t.run(n, "opacity", [(a + 6 * k, 0, "quadOut"), (a + 6 * k + 40, 255), (b, 255)])
    a, b = t.animation("MoveIn", t_(2.2), t_(5.2))
    for n, pos in moving:
        t.run(n, "position", [(a, [pos[0] + BUS_IN_FROM, pos[1]], "quadOut"), (a + t_(2.4), [pos[0] + 8, pos[1]], "sineInOut"),
                              (b, list(pos))])
    # The animations lie in the order they are first played, so a later one never shows a
    # state that has not happened yet: each highlight ("btn1" ... "btn6", the live tool's halo,
    # the pump switch, the headlight) is followed by its "Empty"; the pump's come between the
    # switch and the headlight.
    at = t_(6)

    def highlight(i):
        nonlocal at
        glow = f"btn{i}Glow" if i < 6 else "HeadLightGlow"
        a, b = t.animation(f"btn{i}", at, at + 50)
        if i <= 4:
            t.run(glow, "opacity", [(a, 120, "sineInOut"), ((a + b) // 2, 255, "sineInOut"), (b, 120)])
            t.run(glow, "scale", [(a, [1.0, 1.0], "sineInOut"), ((a + b) // 2, [1.25, 1.25], "sineInOut"), (b, [1.0, 1.0])])
        elif i == 5:
            pulse(t, "btn5", a, b, glow="btn5Glow")
        else:
            pulse(t, "HeadLight", a, b, top=1.18, glow="HeadLightGlow")
        a, b = t.animation(f"btn{i}Empty", b + 10, b + 20)
        t.run(glow, "opacity", [(a, 0), (b, 0)])
        if i == 5:
            t.hold("btn5", "scale", a, b, [1, 1])
            t.run("btn5Lever", "rotation", [(a, -30, "backOut"), (b, 30)])
        if i == 6:
            t.hold("HeadLight", "scale", a, b, [1, 1])
        at = b + 10

    for i in range(1, 6):
        highlight(i)
    # The pump rolls in and its hose finds the tyre.
    a, b = t.animation("Pump", at, at + t_(1.2))
    t.run("AirPump", "position", [(a, list(PUMP_AWAY), "backOut"), (a + t_(0.8), list(PUMP_POS)), (b, list(PUMP_POS))])
    t.run("Hose", "opacity", [(a, 0), (a + t_(0.8), 0, "quadOut"), (b, 255)])
    at = b + 10
    a, b = t.animation("Tyre", at, at + t_(1.6))
    t.run("Tyre", "scale", [(a, [1, 0.7], "sineInOut"), (a + t_(1.2), [1.06, 1.08], "sineInOut"), (b, [1, 1])])
    t.hold("Hose", "opacity", a, b, 255)
    t.hold("AirPump", "position", a, b, list(PUMP_POS))
    at = b + 10
    a, b = t.animation("PumpOut", at, at + t_(0.8))
    t.run("AirPump", "position", [(a, list(PUMP_POS), "quadIn"), (b, list(PUMP_AWAY))])
    t.run("Hose", "opacity", [(a, 255, "quadOut"), (a + t_(0.3), 0), (b, 0)])
    t.hold("Tyre", "scale", a, b, [1, 1])
    at = b + 10
    a, b = t.animation("btn", at, at + t_(0.5))
    t.run("HeadLight", "scale", [(a, [1, 1], "quadOut"), (a + t_(0.25), [1.3, 1.3], "backOut"), (b, [1, 1])])
    t.run("HeadLightGlow", "opacity", [(a, 0, "quadOut"), (a + t_(0.25), 255), (b, 160)])
    at = b + 10
    highlight(6)
    # The headlight opens large; the old bulb pops out of its socket and falls away.
    a, b = t.animation("Light", at, at + t_(1.4))
    t.run("Light", "scale", [(a, 0, "backOut"), (a + t_(0.4), 1), (b, 1)])
    t.run("Light", "opacity", [(a, 0, "quadOut"), (a + t_(0.2), 255), (b, 255)])
    ob = panel_pt(SOCKET_AT)
    t.run("OldBulb", "opacity", [(a, 0), (a + t_(0.3), 255), (a + t_(1.1), 255, "quadIn"), (b, 0)])
    t.run("OldBulb", "position", [(a, ob), (a + t_(0.5), ob, "quadOut"), (a + t_(0.8), [ob[0] + 60, ob[1] + 90], "quadIn"),
                                  (b, [ob[0] + 170, ob[1] - 120])])
    t.run("OldBulb", "rotation", [(a, 0), (a + t_(0.5), 0), (b, 200)])
    t.hold("HeadLight", "scale", a, b, [1, 1])
    at = b + 10
    a, b = t.animation("bulbOut", at, at + t_(0.6))
    t.run("Light", "scale", [(a, 1, "quadIn"), (b, 0)])
    t.run("Light", "opacity", [(a, 255), (a + t_(0.4), 255, "quadIn"), (b, 0)])
    t.hold("OldBulb", "opacity", a, b, 0)
    for glow in [f"btn{i}Glow" for i in range(1, 6)] + ["HeadLightGlow"]:
        rest_elsewhere(t, glow, "opacity", 0)
    names.animations = t.animation_names()
    root = nodes.group("CleanUp", size=[W, H], children=ch)
    return nodes.scene(r3(root), r3(t.json())), names


def airpump_scene():
    t, names = Timeline(), Names()
    root = nodes.group("AirPump", size=[100, 150], anchor=[0.5, 0.5], children=[
        nodes.sprite("Handle", "Bus/pumpHandle.png", position=[50, 150], z=0),
        nodes.sprite("Body", "Bus/pump.png", position=[50, 75], z=1),
    ])
    a, b = t.animation("Airpump", 0, 30)
    t.run("Handle", "position", [(a, [50, 150], "sineInOut"), (a + 15, [50, 112], "sineInOut"), (b, [50, 150])])
    a, b = t.animation("Empty", 40, 50)
    t.hold("Handle", "position", a, b, [50, 150])
    names.animations = t.animation_names()
    return nodes.scene(r3(root), r3(t.json())), names


def light_scene():
    t, names = Timeline(), Names()

    def rel(p):
        """A wire's picture centre for its plug's spot (the two wires lie left and right)."""
        return wire_at(p, -1 if p[0] < 0 else 1)

    def at(p):
        return [p[0], p[1]]
    root = nodes.group("Light", children=[
        nodes.sprite("Panel", "Bus/panel.png", position=[0, 0], z=0),
        nodes.sprite("Bulb", "Bus/bulb.png", position=at(SOCKET_AT), z=1),
        nodes.sprite("BulbLit", "Bus/bulbLit.png", position=at(SOCKET_AT), z=2, opacity=0, scale=1),
        nodes.sprite("Wire1", "Bus/wire1.png", position=wire_at(WIRE1_AT, -1), z=3),
        nodes.sprite("Wire2", "Bus/wire2.png", position=wire_at(WIRE2_AT, 1), z=3),
        nodes.sprite("Switch", "Bus/onSwitch.png", position=at(SWITCH_AT), z=3, children=[
            nodes.sprite("SwitchGlow", "Bus/targetGlow.png", position=[50, 50], z=-1, opacity=0)]),
    ])

    def wires(a, b, w1, w2):
        t.hold("Wire1", "position", a, b, rel(w1))
        t.hold("Wire2", "position", a, b, rel(w2))

    a, b = t.animation("ani1", 0, t_(0.5))
    t.run("Wire1", "position", [(a, rel(WIRE1_AT), "backOut"), (b, rel(WIRE1_JOINED))])
    t.hold("Wire2", "position", a, b, rel(WIRE2_AT))
    a, b = t.animation("ani2", t_(0.6), t_(1.1))
    t.run("Wire2", "position", [(a, rel(WIRE2_AT), "backOut"), (b, rel(WIRE2_JOINED))])
    t.hold("Wire1", "position", a, b, rel(WIRE1_JOINED))
    # ani3 replaces ani2 at once: its first frames bring the second wire home, then the
    # on-switch glows to be tapped (the loop repeats only the glow).
    a, b = t.animation("ani3", t_(1.2), t_(2.2))
    wires(a, b, WIRE1_JOINED, WIRE2_JOINED)
    t.run("SwitchGlow", "opacity", [(a, 80, "sineInOut"), ((a + b) // 2, 255, "sineInOut"), (b, 80)])
    t.run("Switch", "scale", [(a, [1, 1], "sineInOut"), ((a + b) // 2, [1.12, 1.12], "sineInOut"), (b, [1, 1])])
    a, b = t.animation("LightEmpty", t_(2.3), t_(2.4))
    wires(a, b, WIRE1_JOINED, WIRE2_JOINED)
    t.hold("SwitchGlow", "opacity", a, b, 0)
    t.hold("Switch", "scale", a, b, [1, 1])
    a, b = t.animation("bulb", t_(2.5), t_(3.5))
    wires(a, b, WIRE1_JOINED, WIRE2_JOINED)
    t.hold("SwitchGlow", "opacity", a, b, 0)
    t.run("BulbLit", "opacity", [(a, 0, "quadOut"), (a + t_(0.4), 255), (b, 255)])
    t.run("BulbLit", "scale", [(a, [0.8, 0.8], "backOut"), (a + t_(0.5), [1.15, 1.15], "sineInOut"), (b, [1, 1])])
    rest_elsewhere(t, "SwitchGlow", "opacity", 0)
    names.animations = t.animation_names()
    return nodes.scene(r3(root), r3(t.json())), names


# ---------------------------------------------------------------------------------------------
# Departure (scene px, y up)

DEP_BUS = (300, 390)            # the Bus node's centre at the stop
DEP_BUS_FROM = (-340, 390)
ROAD = (180, 300)               # the road's band, bottom and top
DOOR_CENTRE = [DEP_BUS[0] - BUS_W / 2 + (DOOR_BOX[0] + DOOR_BOX[2]) / 2, DEP_BUS[1] + BUS_H / 2 - (DOOR_BOX[1] + DOOR_BOX[3]) / 2]
CAST = [("Kid1", "Kid1", (70, 150), 0.3), ("Kid2", "Kid2", (140, 146), 0.3), ("Teacher", "Teacher", (215, 142), 0.27)]
SKY_LEN = 23.0
POOL_POS = (520, 120)


def dep_background():
    """The ground in front: grass, the road, the kerb and the bus stop (the sky is its own node)."""
    pen = Pen("dbg")
    b = [fill(rect_d(-4, H - 470, W + 8, 474), C("grass"))]
    b.append(fill(rect_d(-4, H - ROAD[1], W + 8, ROAD[1] - ROAD[0]), C("grey")))
    b.append(stroke(" ".join(f"M{x} {H - (ROAD[0] + ROAD[1]) / 2} h46" for x in range(10, 640, 90)), C("white"), 8))
    b.append(fill(rect_d(-4, H - ROAD[0], W + 8, 22), C("greyLight")))
    return pic("".join(b), pen.defs, W, H, "Departure: the sunny road.")


STOP_BOX = (4, 150, 64, 350)


def stop_sign():
    """The bus stop's pole with its round sign, on the kerb in front of the bus."""
    x0, y0, x1, y1 = STOP_BOX
    cx = (x0 + x1) / 2
    body = (fill(PAGE.rect(cx - 5, y0 + 4, cx + 5, y1 - 50), C("greyLight"))
            + fill(PAGE.ellipse(cx, y1 - 30, 26), C("red")) + fill(PAGE.ellipse(cx, y1 - 30, 15), C("white"))
            + fill(PAGE.rect(cx - 4, y1 - 40, cx + 4, y1 - 20, 2), C("blue")))
    return GEN.page_svg(body, [], STOP_BOX, "Departure: the bus stop.")


def sky_picture():
    """The sky down to the far hills (scene y 440 to 960)."""
    b = [fill(rect_d(0, 0, W, 520), C("sky"), ' stroke="none"'),
         fill("M-4 470 Q160 400 330 450 Q480 390 644 440 V524 H-4 Z", C("grass")),
         fill("M-4 500 Q200 450 420 496 Q540 470 644 496 V524 H-4 Z", C("grassShade"), ' stroke="none" fill-opacity="0.5"')]
    return pic("".join(b), [], W, 520, "Departure: the sky and the far hills.")


def dusk_picture():
    return GEN.svg(f'<defs><linearGradient id="dk" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{C("orange")}" stop-opacity="0"/>'
                   f'<stop offset="0.75" stop-color="{C("pink")}"/><stop offset="1" stop-color="{C("pink")}" stop-opacity="0"/></linearGradient></defs>'
                   f'<rect x="0" y="0" width="{W}" height="420" fill="url(#dk)" stroke="none"/>', [], (0, 0, W, 420),
                   "Departure: the warm light of the day going on.")


def sun_picture():
    rays = " ".join(f"M{num(70 + 46 * math.cos(a))} {num(70 + 46 * math.sin(a))} L{num(70 + 62 * math.cos(a))} {num(70 + 62 * math.sin(a))}"
                    for a in (k * math.pi / 6 for k in range(12)))
    return pic(stroke(rays, C("sunShade"), 7) + fill(ellipse_d(70, 70, 38), C("sun")), [], 140, 140, "Departure: the sun.")


def bird_picture(wing):
    dy = -18 if wing == "up" else 16
    return pic(fill(ellipse_d(40, 34, 22, 13), C("blue")) + fill(ellipse_d(62, 28, 10), C("blue"))
               + fill("M70 27 L82 31 L70 34 Z", C("orange")) + fill(ellipse_d(64, 26, 2.5), C("outline"))
               + fill(f"M30 30 Q40 {30 + dy} 54 30 Z", C("blueShade")), [], 90, 64, f"Departure: a bird, wings {wing}.")


def pond_picture():
    pen = Pen("po")
    d = ellipse_d(90, 40, 84, 32)
    return pic(pen.shaded(d, C("skyLight"), C("sky"), rect_d(0, 44, 180, 40)), pen.defs, 180, 80, "Departure: a little pond.")


def ripple_picture():
    return pic(f'<ellipse cx="40" cy="16" rx="36" ry="12" stroke="{C("white")}" stroke-width="4"/>', [], 80, 32, "A ripple.")


def dep_bus_body():
    body, defs = body_parts(with_door=False)
    return bus_doc("".join(body), defs, (0, 0, BUS_W, BUS_H), "The school bus, clean and lit, its door left out.")


def door_picture(open_):
    x0, y0, x1, y1 = DOOR_BOX
    return bus_doc(door(open_), [], (x0 - 2, y0 - 2, x1 + 2, y1 + 2), "The bus's door, open." if open_ else "The bus's door, shut.")


def indicator_picture():
    return GEN.svg(f'<circle cx="30" cy="30" r="26" fill="{C("orange")}" fill-opacity="0.6" stroke="none"/>'
                   f'<circle cx="30" cy="30" r="11" fill="{C("orange")}" stroke="{C("outline")}" stroke-width="3"/>',
                   [], (0, 0, 60, 60), "The bus's blinking light.")


def bus_file():
    """The departure's bus: body, door (open, then shut by "Door"), the blinking light."""
    t, names = Timeline(), Names()
    dx0, dy0, dx1, dy1 = DOOR_BOX
    door_pos = [(dx0 + dx1) / 2, BUS_H - (dy0 + dy1) / 2]
    blink_pos = [24, BUS_H - 90]
    root = nodes.group("Bus", size=[BUS_W, BUS_H], anchor=[0.5, 0.5], children=[
        nodes.sprite("Body", "Bus/depBody.png", position=[BUS_W / 2, BUS_H / 2], z=0),
        nodes.sprite("DoorOpen", "Bus/doorOpen.png", position=door_pos, z=1),
        nodes.sprite("Door", "Bus/door.png", position=door_pos, z=2, opacity=0),
        nodes.sprite("Blink", "Bus/indicator.png", position=blink_pos, z=3, opacity=0),
        nodes.sprite("Blink2", "Bus/indicator.png", position=[HEADLIGHT[0], BUS_H - HEADLIGHT[1]], z=3, opacity=0),
    ])
    a, b = t.animation("Blink", 0, 40)
    for n in ("Blink", "Blink2"):
        t.run(n, "opacity", [(a, 255, "step"), (a + 20, 0, "step"), (b, 255)])
    t.hold("Door", "opacity", a, b, 0)
    a, b = t.animation("Empty", 50, 60)
    for n in ("Blink", "Blink2"):
        t.hold(n, "opacity", a, b, 0)
    a, b = t.animation("Door", 70, 70 + t_(0.6))
    t.run("Door", "opacity", [(a, 0, "quadOut"), (a + t_(0.3), 255), (b, 255)])
    t.run("DoorOpen", "opacity", [(a, 255), (a + t_(0.3), 255), (b, 0)])
    t.run("Door", "scale", [(a, [0.3, 1], "backOut"), (b, [1, 1])])
    for n in ("Blink", "Blink2"):
        t.hold(n, "opacity", a, b, 0)
    names.animations = t.animation_names()
    return nodes.scene(r3(root), r3(t.json())), names


def bird_file():
    t, names = Timeline(), Names()
    root = nodes.group("Bird1", children=[
        nodes.sprite("Bird", "Bus/birdUp.png", position=[-60, 760], z=0)])
    a, b = t.animation("Bird1", 0, t_(12))
    t.run("Bird", "position", [(a, [-60, 760], "sineInOut"), (a + t_(4), [220, 820], "sineInOut"), (a + t_(8), [470, 740], "sineInOut"),
                               (b, [720, 800])])
    for k in range(0, b + 1, 12):
        t.add("Bird", "picture", k, "Bus/birdUp.png" if (k // 12) % 2 == 0 else "Bus/birdDown.png")
    names.animations = t.animation_names()
    return nodes.scene(r3(root), r3(t.json())), names


def pool_file():
    t, names = Timeline(), Names()
    root = nodes.group("Pool", children=[
        nodes.sprite("Pond", "Bus/pond.png", position=[0, 0], z=0),
        nodes.sprite("Ripple1", "Bus/ripple.png", position=[-20, 0], z=1, opacity=0),
        nodes.sprite("Ripple2", "Bus/ripple.png", position=[30, 6], z=1, opacity=0),
    ])
    a, b = t.animation("Pool", 0, t_(2))
    for n, d in (("Ripple1", 0), ("Ripple2", t_(1))):
        keys_s = [(a + d, [0.3, 0.3], "quadOut"), (a + d + t_(1), [1.3, 1.3])]
        keys_o = [(a + d, 255, "quadIn"), (a + d + t_(1), 0)]
        if d:
            keys_s.insert(0, (a, [0.3, 0.3]))
            keys_o.insert(0, (a, 0))
        else:
            keys_s.append((b, [1.3, 1.3]))
            keys_o.append((b, 0))
        t.run(n, "scale", keys_s)
        t.run(n, "opacity", keys_o)
    names.animations = t.animation_names()
    return nodes.scene(r3(root), r3(t.json())), names


def departure_scene():
    t, names = Timeline(), Names()
    ch = [nodes.sprite("Background", "Bus/road.png", position=[320, 480], z=0)]
    ch.insert(0, nodes.group("Sky", z=1, children=[
        nodes.sprite("SkyBack", "Bus/sky.png", position=[320, 700], z=0),
        nodes.sprite("Sun", "Bus/sun.png", position=[110, 560], z=1),
        nodes.sprite("Dusk", "Bus/dusk.png", position=[320, 750], z=2, opacity=0),
        nodes.embed("Pool", "Pool", position=list(POOL_POS), z=3)]))
    names.node("Sky", "node")
    names.node("Sky/Pool", "file")
    # The ground's picture leaves the sky's band clear; the pond lies on the grass in front.
    ch.append(nodes.embed("Cloud", "Cloud", z=2))
    names.node("Cloud", "file")
    ch.append(nodes.embed("Bird1", "Bird1", z=3))
    names.node("Bird1", "file")
    ch.append(nodes.embed("Bus", "Bus", position=list(DEP_BUS_FROM), z=5))
    ch.append(nodes.sprite("Stop", "Bus/stop.png", position=[(STOP_BOX[0] + STOP_BOX[2]) / 2, (STOP_BOX[1] + STOP_BOX[3]) / 2], z=6))
    names.node("Bus", "file")
    for name, file, pos, s in CAST:
        ch.append(nodes.embed(name, file, position=list(pos), scale=s, z=8))

    a, b = t.animation("Wait", 0, t_(2) - 10)
    t.run("Sun", "position", [(a, [110, 540], "sineInOut"), (b, [110, 570])])
    for name, _, pos, _ in CAST:
        t.hold(name, "position", a, b, list(pos))
    t.hold("Bus", "position", a, b, list(DEP_BUS_FROM))
    a, b = t.animation("BusIn", t_(2), t_(5))
    t.run("Bus", "position", [(a, list(DEP_BUS_FROM), "quadOut"), (a + t_(2.4), [DEP_BUS[0] + 10, DEP_BUS[1]], "sineInOut"),
                              (b, list(DEP_BUS))])
    t.hold("Sun", "position", a, b, [110, 570])
    a, b = t.animation("Sky", t_(5.5), t_(5.5 + SKY_LEN))
    t.hold("Bus", "position", a, b, list(DEP_BUS))
    t.run("Sun", "position", [(a, [110, 570], "sineInOut"), (b, [520, 660])])
    t.run("Dusk", "opacity", [(a, 0, "sineInOut"), (a + t_(12), 150, "sineInOut"), (b, 70)])
    t.run("SkyBack", "color", [(a, "#ffffff", "sineInOut"), (a + t_(12), "#ffe8c8", "sineInOut"), (b, "#ffffff")])
    # Each walks to the door with a little bob, climbs the step and disappears inside.
    door = DOOR_CENTRE
    for k, (name, _, pos, s) in enumerate(CAST):
        start = a + t_(1 + 6.5 * k)
        keys = [(a, list(pos))]
        walk = t_(4.5)
        steps = 9
        for i in range(steps + 1):
            f = start + walk * i // steps
            x = pos[0] + (door[0] - 6 - pos[0]) * i / steps
            y = pos[1] + (8 if i % 2 else 0)
            keys.append((f, [round(x, 1), y], "sineInOut"))
        # Two steps up into the doorway, a little smaller as they go in, then out of sight.
        keys.append((start + walk + t_(0.4), [door[0], pos[1] + 50], "quadOut"))
        keys.append((start + walk + t_(0.8), [door[0] + 2, pos[1] + 90], "quadOut"))
        keys.append((start + walk + t_(1.2), [door[0] + 6, pos[1] + 110]))
        keys.append((b, [door[0] + 6, pos[1] + 110]))
        t.run(name, "position", keys)
        t.run(name, "opacity", [(a, 255), (start + walk + t_(0.7), 255, "quadIn"), (start + walk + t_(1.2), 0), (b, 0)])
        t.run(name, "scale", [(a, s), (start + walk, s, "quadOut"), (start + walk + t_(1.2), s * 0.8), (b, s * 0.8)])
    names.animations = t.animation_names()
    root = nodes.group("Departure", size=[W, H], children=ch)
    return nodes.scene(r3(root), r3(t.json())), names


# ---------------------------------------------------------------------------------------------

def write_all(out):
    check_clean_layout()
    f = "pictures/Bus"
    out.text("pictures/loadingSc/bus.svg", bus_picture("School bus, side view, facing right, clean and lit."))
    pictures = {
        "yard": clean_background(), "grid": grid_picture(), "tray": tray_picture(),
        "toolGlow": glow_picture("tools", TOOL_SIZE // 2), "targetGlow": target_glow("targets"),
        "duster": duster(), "cloth": cloth(), "sponge": sponge(),
        "brush": brush("Clean-up: the paint brush (tool 4)."),
        "spider": spider(), "dust": dust(), "mud": colour_patch(), "text": text_picture(),
        "body": body_picture(), "tyre": tyre_picture(), "lampDead": dead_lamp(), "lampLit": lit_lamp(),
        "lampGlow": lamp_glow(), "switch": pump_switch(), "lever": switch_lever(), "pump": pump_body(),
        "pumpHandle": pump_handle(), "hose": hose(), "panel": panel(), "bulb": bulb(False), "bulbLit": bulb(True),
        "oldBulb": old_bulb(), "wire1": wire(C("red"), False), "wire2": wire(C("blue"), True), "onSwitch": on_switch(),
        "road": dep_background(), "stop": stop_sign(), "sky": sky_picture(), "dusk": dusk_picture(), "sun": sun_picture(),
        "birdUp": bird_picture("up"), "birdDown": bird_picture("down"), "pond": pond_picture(), "ripple": ripple_picture(),
        "depBody": dep_bus_body(), "door": door_picture(0), "doorOpen": door_picture(1), "indicator": indicator_picture(),
    }
    for name, text in pictures.items():
        out.text(f"{f}/{name}.svg", text)
    out.prune(f)
    for name, build in (("CleanUp", clean_scene), ("AirPump", airpump_scene), ("Light", light_scene),
                        ("Departure", departure_scene), ("Bus", bus_file), ("Bird1", bird_file), ("Pool", pool_file)):
        scene, names = build()
        out.scene(name, scene, names)


if __name__ == "__main__":
    sys.exit(GEN.main(write_all))
