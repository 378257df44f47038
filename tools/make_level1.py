#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Builds the classroom packing mini-game (Level1) on tools/scenekit: the room's pictures, the
turning desk globe and the scene files Level1 and Earth with their names files (Python 3
standard library).

    python3 tools/make_level1.py                  # writes content/pictures/Level1/*.svg,
                                                  # content/pictures/Level1/earth/*.svg,
                                                  # scenes/ and names/ Level1.json and Earth.json
    python3 tools/make_level1.py --out DIR        # the same into another content root
    python3 tools/make_level1.py --preview BUILD  # the game plays the classroom and takes
                                                  # pictures into BUILD/level1-preview

The teacher in the room is the cast's copy "level1Teacher" (tools/make_cast.py), so its own
timeline drives it. Design px, origin bottom left, y up (as the engine places nodes). Pictures
are drawn on one page of the room and cropped by their viewBox, so a picture's place in the
room is the centre of its box. Output is byte-identical on every run. Colours come from
content/palette.json by name. The item pictures (Level1/items/) are drawn by hand.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenekit import nodes, preview  # noqa: E402
from scenekit.layout import around, check_targets  # noqa: E402
from scenekit.motion import pulse, throw  # noqa: E402
from scenekit.content import FPS, C  # noqa: E402
from scenekit.generator import Generator  # noqa: E402
from scenekit.names import Names  # noqa: E402
from scenekit.shapes import cloud_d, star_d  # noqa: E402
from scenekit.svg import Page, Pen, centre, ellipse_d, fill, num, stroke  # noqa: E402
from scenekit.timeline import Timeline  # noqa: E402

GEN = Generator(__file__, __doc__)
W, H = GEN.size
PAGE = GEN.page
py, pt, drect, dellipse, poly = PAGE.y, PAGE.pt, PAGE.rect, PAGE.ellipse, PAGE.poly

# ---------------------------------------------------------------------------------------------
# Layout (design px, y up). An item picture is 120 x 120; "start" is its centre lying on its
# surface (lowered by the empty margin under the drawing, so it touches the board), "packed"
# its centre in the bag at "scale" and "rot" (degrees, clockwise). The bag fills in rows:
# later items go in behind and higher, so every packed item keeps its top in view.
#
#  item     picture            surface                     start        packed      scale  rot
ITEMS = [
    ("Item1", "lunchBox",    "rug, front centre",        (250, 100), (248, 470), 0.55, -10),
    ("Item2", "waterBottle", "windowsill",               (555, 601), (392, 470), 0.55, 9),
    ("Item3", "book",        "bookcase, middle shelf",   (94, 401),  (300, 474), 0.55, -3),
    ("Item4", "pencilCase",  "floor, front right",       (565, 92),  (346, 472), 0.55, 4),
    ("Item5", "crayons",     "bookcase, top shelf",      (94, 541),  (272, 506), 0.55, -7),
    ("Item6", "apple",       "teacher's desk",           (550, 389), (370, 506), 0.55, 8),
    ("Item7", "cap",         "floor, front left",        (78, 100),  (320, 510), 0.55, 2),
    ("Item8", "sunglasses",  "rug, front right",         (392, 84),  (292, 540), 0.55, -6),
    ("Item9", "camera",      "bookcase, bottom shelf",   (94, 250),  (350, 540), 0.55, 6),
    ("Item10", "teddy",      "floor under the desk",     (550, 250), (320, 574), 0.62, 0),
]
ITEM_SIZE = 120
GLOW_REST = 0

# The school bag: both parts share one canvas, anchored at its bottom centre so a squash keeps
# it on the floor. BAG_BOX is what the items must stay clear of (body, lip and handle).
BAG_POS = (320, 196)
BAG_CANVAS = (176, 196, 464, 560)      # x0, y0, x1, y1
BAG_BOX = (190, 206, 450, 552)
LIP_Y = 451                            # the front's top edge at the middle (462 at the sides)

# The cast, standing on the floor along the wall, behind the bag (the bag hides their shins).
CAST = [("Teacher", "level1Teacher", (320, 420), 0.46, 2),
        ("Kid1", "Kid1", (226, 418), 0.46, 3),
        ("Kid2", "Kid2", (420, 416), 0.46, 4)]

# Furniture and the globe.
FLOOR_Y = 430                          # where the wall meets the floor
BOOKCASE = (4, 182, 210, 630)          # canvas; shelves' top surfaces below
SHELVES = (205, 345, 485, 620)         # bottom, middle, top shelf, the top (the globe)
DESK = (430, 184, 652, 342)            # canvas; top surface at 334, a gap under it
DESK_TOP = 334
BOARD = (150, 660, 490, 900)           # chalkboard frame
WINDOW = (470, 545, 634, 752)          # window frame; the sill's top is at 545
EARTH_POS = (156, SHELVES[3])          # bottom centre of the globe's stand

# The game's buttons (centres); nothing tappable within 20 px of a 110 px box round them.
BUTTONS = [(60, 885), (60, 769), (580, 885)]

# z among the root's children.
Z_BG, Z_FURNITURE, Z_EARTH, Z_BAG_BACK, Z_BAG_FRONT, Z_FLYING = 0, 5, 6, 10, 40, 50


def item_z(i):
    """Rest and packed z of item i (0-based): later items sit behind earlier ones in the bag."""
    return 30 - (i + 1)


# Timeline: step n (0-based) has "Item<n+1>Blink" at 200 n .. 200 n + 60 and "Item<n+1>Move"
# at 200 n + 100 .. 200 n + 160.
STEP, BLINK_LEN, MOVE_AT, MOVE_LEN = 200, 60, 100, 60


def blink_range(n):
    return STEP * n, STEP * n + BLINK_LEN


def move_range(n):
    return STEP * n + MOVE_AT, STEP * n + MOVE_AT + MOVE_LEN


# ---------------------------------------------------------------------------------------------
# Pictures of the room (drawn on the room's page)

doc = GEN.page_svg


# ---------------------------------------------------------------------------------------------
# The room's back: wall, wainscot, floor, rug, chalkboard, window with its sill

BG_BOX = (-10, -10, 650, 970)


def chalk(d, colour, width=5):
    return stroke(d, colour, width)


def board_doodles():
    """Friendly chalk drawings, no letters: a smiling sun, a cloud, a rainbow, a star, a house,
    a flower and a heart, placed where the teacher's head and the globe leave the board free."""
    out = []
    sx, sy = 204, 842                                           # sun
    rays = " ".join(f"M{pt(sx + 26 * math.cos(a), sy + 26 * math.sin(a))} "
                    f"L{pt(sx + 36 * math.cos(a), sy + 36 * math.sin(a))}"
                    for a in (k * math.pi / 4 + math.pi / 8 for k in range(8)))
    out.append(chalk(dellipse(sx, sy, 18), C("sun"), 6))
    out.append(chalk(rays, C("sun"), 6))
    out.append(chalk(f"M{pt(sx - 8, sy - 4)} Q{pt(sx, sy - 11)} {pt(sx + 8, sy - 4)}", C("sun"), 4))
    out.append(f'<circle cx="{num(sx - 6)}" cy="{num(py(sy + 4))}" r="2.5" fill="{C("sun")}" stroke="none"/>'
               f'<circle cx="{num(sx + 6)}" cy="{num(py(sy + 4))}" r="2.5" fill="{C("sun")}" stroke="none"/>')
    out.append(chalk(cloud_d(300, py(852), 34, 16, 7, 0.62), C("white")))       # cloud
    for r, col in ((44, C("red")), (36, C("sun")), (28, C("grass")), (20, C("sky"))):  # rainbow
        out.append(chalk(f"M{pt(420 - r, 808)} A{r} {r} 0 0 1 {pt(420 + r, 808)}", col, 6))
    out.append(chalk(star_d(244, py(790), 16, 7), C("sun")))                    # star
    hx, hy = 420, 690                                                              # house
    out.append(chalk(poly([(hx - 26, hy), (hx - 26, hy + 36), (hx + 26, hy + 36), (hx + 26, hy)]), C("white")))
    out.append(chalk(poly([(hx - 34, hy + 34), (hx, hy + 62), (hx + 34, hy + 34)], close=False), C("pink")))
    out.append(chalk(poly([(hx - 8, hy), (hx - 8, hy + 20), (hx + 8, hy + 20), (hx + 8, hy)], close=False), C("white")))
    fx, fy = 236, 718                                                              # flower
    out.append(chalk(f"M{pt(fx, fy - 40)} Q{pt(fx + 4, fy - 20)} {pt(fx, fy - 8)}", C("grass")))
    out.append(chalk(f"M{pt(fx + 1, fy - 28)} Q{pt(fx + 14, fy - 22)} {pt(fx + 16, fy - 12)}", C("grass")))
    for k in range(5):
        a = k * 2 * math.pi / 5 + math.pi / 2
        out.append(chalk(dellipse(fx + 11 * math.cos(a), fy + 11 * math.sin(a), 7), C("pink")))
    out.append(chalk(dellipse(fx, fy, 5), C("sun")))
    hx, hy = 454, 862                                                              # heart
    out.append(chalk(f"M{pt(hx, hy - 12)} C{pt(hx - 20, hy)} {pt(hx - 12, hy + 16)} {pt(hx, hy + 6)} "
                     f"C{pt(hx + 12, hy + 16)} {pt(hx + 20, hy)} {pt(hx, hy - 12)} Z", C("pink")))
    return "".join(out)


def background():
    pen = Pen("bg")
    defs = pen.defs
    defs.append(f'<linearGradient id="bgSky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{C("sky")}"/>'
                f'<stop offset="1" stop-color="{C("skyLight")}"/></linearGradient>')
    b = []
    # Wall and wainscot.
    b.append(fill(drect(-10, FLOOR_Y, 650, 970), C("wall"), ' stroke="none"'))
    b.append(fill(drect(-10, FLOOR_Y, 650, 520), C("wallShade"), ' stroke="none"'))
    b.append(fill(drect(-10, 516, 650, 528), C("white")))
    # Floor: planks in rows with staggered joints, the floor line and a skirting board.
    b.append(fill(drect(-10, -10, 650, FLOOR_Y), C("floor"), ' stroke="none"'))
    rows = [340, 250, 160, 70]
    b.append(stroke(" ".join(f"M{pt(-10, y)} H650" for y in rows), C("floorShade"), 4))
    joints = []
    for k, (top, bot) in enumerate(zip([FLOOR_Y] + rows, rows + [-10])):
        for x in range(60 + 110 * (k % 2), 660, 220):
            joints.append(f"M{pt(x, top)} V{num(py(bot))}")
    b.append(stroke(" ".join(joints), C("floorShade"), 4))
    b.append(fill(drect(-10, FLOOR_Y - 2, 650, FLOOR_Y + 16), C("white")))
    b.append(fill(drect(-10, FLOOR_Y - 2, 650, FLOOR_Y + 3), C("whiteShade"), ' stroke="none"'))
    b.append(stroke(f"M{pt(-10, FLOOR_Y - 2)} H650", C("outline"), 4))
    # Oval rug in front, under the bag.
    rug = dellipse(320, 128, 196, 98)
    b.append(pen.shaded(rug, C("teal"), C("tealShade"), drect(-10, -10, 650, 80)))
    b.append(stroke(dellipse(320, 128, 172, 78), C("white"), 6, ' stroke-dasharray="18 14"'))
    # Chalkboard: wooden frame, green slate with a shade along the bottom right, chalk tray.
    x0, y0, x1, y1 = BOARD
    frame = drect(x0, y0, x1, y1, 10)
    b.append(pen.shaded(frame, C("wood"), C("woodShade"), drect(x1 - 12, y0 - 10, x1 + 10, y1 + 10)))
    slate = drect(x0 + 14, y0 + 14, x1 - 14, y1 - 14, 4)
    shade = (f"M{pt(x1 - 14, y1 - 14)} V{num(py(y0 + 14))} H{num(x0 + 14)} V{num(py(y0 + 26))} "
             f"H{num(x1 - 26)} V{num(py(y1 - 14))} Z")
    b.append(pen.shaded(slate, C("board"), C("boardShade"), shade))
    b.append(board_doodles())
    b.append(fill(drect(x0 - 8, y0 - 12, x1 + 8, y0 + 2, 4), C("wood")))
    b.append(fill(drect(x0 + 190, y0 + 2, x0 + 222, y0 + 9, 3), C("white")))
    b.append(fill(drect(x0 + 232, y0 + 2, x0 + 258, y0 + 9, 3), C("sun")))
    b.append(fill(drect(x0 + 276, y0 + 2, x0 + 312, y0 + 14, 3), C("blue")))
    # Window: white frame, sky with a hill, a tree and a cloud, panes with glints, the sill.
    x0, y0, x1, y1 = WINDOW
    b.append(fill(drect(x0, y0, x1, y1, 8), C("white")))
    glass = drect(x0 + 12, y0 + 12, x1 - 12, y1 - 12)
    gid = pen.clip(glass)
    b.append(fill(glass, "url(#bgSky)", ' stroke="none"'))
    b.append(f'<g clip-path="url(#{gid})">'
             + fill(f"M{pt(x0, y0 + 40)} Q{pt(x0 + 70, y0 + 78)} {pt(x1, y0 + 52)} V{num(py(y0))} H{num(x0)} Z",
                    C("grass"))
             + stroke(f"M{pt(592, y0 + 56)} V{num(py(y0 + 150))}", C("outline"), 18)
             + stroke(f"M{pt(592, y0 + 56)} V{num(py(y0 + 150))}", C("wood"), 10)
             + pen.shaded(dellipse(592, y0 + 160, 34), C("grass"), C("grassShade"),
                          drect(600, y0 + 110, 640, y0 + 200))
             + stroke(f"M{pt(572, y0 + 170)} Q{pt(576, y0 + 184)} {pt(588, y0 + 188)}", C("white"), 5)
             + fill(cloud_d(520, py(y0 + 168), 22, 10, 6, 0.62), C("white"))
             + "</g>")
    b.append(f'<path d="{glass}"/>')
    mid = (x0 + x1) / 2
    b.append(fill(drect(mid - 5, y0 + 12, mid + 5, y1 - 12), C("white")))
    b.append(stroke(f"M{pt(x0 + 24, y1 - 48)} L{pt(x0 + 44, y1 - 28)} M{pt(mid + 14, y1 - 48)} "
                    f"L{pt(mid + 34, y1 - 28)}", C("white"), 6))
    b.append(pen.shaded(drect(x0 - 8, y0 - 14, 650, y0), C("white"), C("whiteShade"), drect(x0 - 10, y0 - 16, 660, y0 - 8)))
    return doc("".join(b), defs, BG_BOX,
               "Level1 room: wall with wainscot, wooden floor, rug, chalkboard with doodles, window and sill; "
               "660 x 980, bleeds 10 px past the design area.")


# ---------------------------------------------------------------------------------------------
# Furniture the items sit on

def book(x, base, w, h, colour, shade, lean=0):
    """A standing book, x its left edge: cover, a shade down its right side, two spine bands."""
    d = drect(x, base, x + w, base + h, 3)
    body = (fill(d, colour) + fill(drect(x + w - 5, base + 2, x + w - 2, base + h - 2), shade, ' stroke="none"')
            + f'<path d="{d}"/>'
            + stroke(f"M{pt(x + 3, base + h - 14)} H{num(x + w - 3)} M{pt(x + 3, base + 14)} H{num(x + w - 3)}",
                     C("white"), 3))
    if lean:
        return f'<g transform="rotate({lean} {num(x)} {num(py(base))})">{body}</g>'
    return body


def bookcase():
    pen = Pen("bc")
    x0, y0, x1, y1 = BOOKCASE
    left, right = x0 + 6, x1 - 8          # outer sides of the posts (12 .. 202)
    b = [fill(drect(left + 14, SHELVES[0], right - 14, SHELVES[3]), C("woodShade"))]
    # Books beside each item (the item lies at x 34 .. 154).
    shelf_books = [
        [(158, 12, 96, "red", "redShade", 0), (170, 12, 86, "blue", "blueShade", 0)],
        [(158, 12, 100, "purple", "purpleShade", 0), (170, 12, 92, "sun", "sunShade", 0)],
        [(158, 12, 90, "teal", "tealShade", 0), (170, 12, 100, "orange", "orangeShade", 0)],
    ]
    for base, books in zip(SHELVES[:3], shelf_books):
        for bx, bw, bh, c1, c2, lean in books:
            b.append(book(bx, base, bw, bh, C(c1), C(c2), lean))
    # Posts and boards, a shade on the right post and under every board.
    for px in (left, right - 14):
        d = drect(px, y0 + 6, px + 14, SHELVES[3])
        b.append(pen.shaded(d, C("wood"), C("woodShade"), drect(px + 9, y0, px + 20, y1)))
    for k, s in enumerate(SHELVES):
        thick = 17 if k == 0 else 14
        over = 6 if k == 3 else 0
        d = drect(left - over, s - thick, right + over, s, 3)
        b.append(pen.shaded(d, C("wood"), C("woodShade"), drect(left - 10, s - thick - 4, right + 10, s - thick + 5)))
    return doc("".join(b), pen.defs, BOOKCASE,
               "Level1 bookcase: three shelves with books, the globe stands on top.")


def desk():
    pen = Pen("dk")
    x0, y0, x1, y1 = DESK
    b = []
    b.append(fill(drect(470, 250, 612, DESK_TOP - 16), C("woodShade")))                # back panel
    leg = drect(446, y0 + 6, 466, DESK_TOP - 14)
    b.append(pen.shaded(leg, C("wood"), C("woodShade"), drect(459, y0, 470, y1)))
    ped = drect(612, y0 + 6, 652, DESK_TOP - 14)                                       # drawers
    b.append(pen.shaded(ped, C("wood"), C("woodShade"), drect(612, y0, 660, y0 + 20)))
    b.append(f'<path d="M{pt(612, 262)} H652"/>')
    for ky in (292, 226):
        b.append(f'<circle cx="632" cy="{num(py(ky))}" r="6" fill="{C("sun")}"/>')
    top = drect(436, DESK_TOP - 16, 652, DESK_TOP, 4)
    b.append(pen.shaded(top, C("wood"), C("woodShade"), drect(430, DESK_TOP - 22, 660, DESK_TOP - 10)))
    return doc("".join(b), pen.defs, DESK, "Level1 teacher's desk: a top, a leg and drawers, room for a teddy under it.")


# ---------------------------------------------------------------------------------------------
# The school bag: the back (drawn behind packed items) and the front (drawn in front of them)

def bag_back():
    pen = Pen("bb")
    b = []
    handle = f"M{pt(292, 522)} C{pt(292, 560)} {pt(348, 560)} {pt(348, 522)}"
    b.append(stroke(handle, C("outline"), 18) + stroke(handle, C("redShade"), 10))
    back = f"M{pt(200, 230)} V{num(py(468))} Q{pt(200, 530)} {pt(320, 532)} Q{pt(440, 530)} {pt(440, 468)} V{num(py(230))} Z"
    b.append(pen.shaded(back, C("red"), C("redShade"), drect(412, 200, 460, 560)))
    inner = f"M{pt(214, 452)} Q{pt(214, 512)} {pt(320, 516)} Q{pt(426, 512)} {pt(426, 452)} Z"
    b.append(fill(inner, C("bagInside")))
    return doc("".join(b), pen.defs, BAG_CANVAS,
               "Level1 school bag, back half: handle, back panel and the dark inside; packed items go in front of it.")


def bag_front():
    pen = Pen("bf")
    b = []
    body = (f"M{pt(190, 462)} Q{pt(320, 440)} {pt(450, 462)} V{num(py(236))} Q{pt(450, 206)} {pt(420, 206)} "
            f"H220 Q{pt(190, 206)} {pt(190, 236)} Z")
    shade = (f"M{pt(424, 470)} H470 V{num(py(190))} H150 V{num(py(226))} H{num(424)} Z")
    b.append(pen.shaded(body, C("red"), C("redShade"), shade))
    lip = f"M{pt(194, 460)} Q{pt(320, 438)} {pt(446, 460)}"
    b.append(stroke(lip, C("outline"), 16) + stroke(lip, C("sun"), 8))
    b.append(stroke(f"M{pt(440, 458)} L{pt(446, 426)}", C("outline"), 12) +
             stroke(f"M{pt(440, 458)} L{pt(446, 426)}", C("sun"), 5))
    # Side straps down to the bottom corners.
    for x in (214, 426):
        s = f"M{pt(x, 448)} V{num(py(226))}"
        b.append(stroke(s, C("outline"), 18) + stroke(s, C("redShade"), 10))
    pocket = drect(240, 232, 400, 352, 26)
    b.append(pen.shaded(pocket, C("sun"), C("sunShade"), drect(372, 220, 420, 360)))
    flap = f"M{pt(240, 318)} Q{pt(240, 352)} {pt(266, 352)} H374 Q{pt(400, 352)} {pt(400, 318)} Q{pt(320, 304)} {pt(240, 318)} Z"
    b.append(fill(flap, C("sunShade")))
    b.append(fill(star_d(320, py(276), 26, 12), C("white")))
    return doc("".join(b), pen.defs, BAG_CANVAS,
               "Level1 school bag, front half: body, zipped lip, straps and a pocket with a star; drawn over packed items.")


# ---------------------------------------------------------------------------------------------
# The desk globe (Earth.json): a stand, a brass half-ring and a turning globe

EARTH_SIZE = (150, 150)                # the Earth root's content box; stand foot at the bottom
GLOBE_C, GLOBE_R = (75, 88), 48        # sphere centre and radius in that box
RING_R = 57
TILT = math.radians(20)                # the axis leans right by this much
TIP = math.radians(18)                 # and its north end towards the viewer
EARTH_FRAMES = 24
EARTH_STEP = 8                         # timeline frames per globe picture: a turn in 3.2 s

# Chunky continents: (longitude, latitude) centre, size in degrees, wobble phase.
CONTINENTS = [((-100, 42), 30, 0.3), ((-62, -16), 24, 1.7), ((18, 6), 28, 2.9), ((22, 50), 15, 0.9),
              ((96, 44), 32, 4.1), ((134, -24), 15, 5.3)]


EARTH_PAGE = Page(EARTH_SIZE[1])   # the globe's pictures are drawn on the Earth box's page
ep = EARTH_PAGE.pt


def axis_vectors():
    u = (math.sin(TILT), math.cos(TILT))        # north along the axis, on screen
    v = (math.cos(TILT), -math.sin(TILT))       # the right-hand side of the axis
    return u, v


def sphere_point(lon, lat, turn):
    """Screen (x, y up, z towards the viewer) of a point on the unit globe turned by turn."""
    lo, la = math.radians(lon) + turn, math.radians(lat)
    x, y, z = math.cos(la) * math.sin(lo), math.sin(la), math.cos(la) * math.cos(lo)
    y, z = y * math.cos(TIP) - z * math.sin(TIP), y * math.sin(TIP) + z * math.cos(TIP)
    u, v = axis_vectors()
    return x * v[0] + y * u[0], x * v[1] + y * u[1], z


def continent_path(spec, turn, cx, cy, r):
    """The visible part of a continent as a page path, or None: points behind the globe are
    pushed onto its rim, so the outline follows the rim where the land goes round the back."""
    (lon0, lat0), size, phase = spec
    pts, seen = [], False
    n = 72
    for k in range(n):
        a = 2 * math.pi * k / n
        rr = size * (1 + 0.2 * math.sin(3 * a + phase) + 0.1 * math.sin(5 * a + 2 * phase))
        lat = lat0 + rr * math.sin(a)
        lon = lon0 + rr * math.cos(a) / math.cos(math.radians(lat0))
        x, y, z = sphere_point(lon, lat, turn)
        if z > 0:
            seen = True
        else:
            ln = math.hypot(x, y) or 1
            x, y = x / ln, y / ln
        pts.append((cx + r * x, cy + r * y))
    if not seen:
        return None
    return "M" + " L".join(f"{num(x)} {num(EARTH_SIZE[1] - y)}" for x, y in pts) + " Z"


def globe_svg(k):
    turn = 2 * math.pi * k / EARTH_FRAMES
    cx, cy = GLOBE_C
    r = GLOBE_R
    pen = Pen("g")
    sphere = ellipse_d(cx, EARTH_SIZE[1] - cy, r)
    sid = pen.clip(sphere)
    # The shade: the sphere minus a circle shifted up-left (light from the top left).
    crescent = f"M0 0 H150 V150 H0 Z {ellipse_d(cx - 10, EARTH_SIZE[1] - cy - 10, r)}"
    cid = pen.clip(crescent)
    pen.defs[-1] = pen.defs[-1].replace("<path ", '<path clip-rule="evenodd" ')
    b = [fill(sphere, C("blue"))]
    lands = [d for d in (continent_path(s, turn, cx, cy, r) for s in CONTINENTS) if d]
    inner = [f'<path clip-path="url(#{cid})" fill-rule="evenodd" d="{crescent}" fill="{C("blueShade")}" stroke="none"/>']
    for d in lands:
        inner.append(fill(d, C("grass"), ' stroke="none"'))
        inner.append(f'<g clip-path="url(#{cid})">' + fill(d, C("grassShade"), ' stroke="none"') + "</g>")
        inner.append(stroke(d, C("outline"), 3))
    b.append(f'<g clip-path="url(#{sid})">' + "".join(inner) + "</g>")
    b.append(f'<path d="{sphere}"/>')
    b.append(stroke(f"M{ep(cx - 34, cy + 12)} Q{ep(cx - 30, cy + 30)} {ep(cx - 14, cy + 38)}", C("white"), 6))
    box = (cx - r - 5, cy - r - 5, cx + r + 5, cy + r + 5)
    view = EARTH_PAGE.box(box)
    return GEN.svg("".join(b), pen.defs, view,
                   f"Desk globe, picture {k + 1} of {EARTH_FRAMES}: turned {num(360 * k / EARTH_FRAMES)} degrees "
                   "about its tilted axis."), box


def ring_points():
    """The brass half-ring: from the south pole round the globe's right side to the north pole."""
    u, v = axis_vectors()
    cx, cy = GLOBE_C
    out = []
    for k in range(0, 37):
        a = math.pi * k / 36
        ax, bx = -math.cos(a), math.sin(a)
        out.append((cx + RING_R * (ax * u[0] + bx * v[0]), cy + RING_R * (ax * u[1] + bx * v[1])))
    return out


def ring_svg():
    pts = ring_points()
    d = "M" + " L".join(ep(x, y) for x, y in pts)
    (sx, sy), (nx, ny) = pts[0], pts[-1]
    b = [stroke(d, C("outline"), 16), stroke(d, C("sun"), 8),
         stroke(d, C("sunShade"), 3, ' transform="translate(1.5 1.5)"')]
    for x, y in ((sx, sy), (nx, ny)):
        b.append(f'<circle cx="{num(x)}" cy="{num(EARTH_SIZE[1] - y)}" r="6" fill="{C("sun")}"/>')
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    box = (math.floor(min(xs)) - 11, math.floor(min(ys)) - 11, math.ceil(max(xs)) + 11, math.ceil(max(ys)) + 11)
    view = EARTH_PAGE.box(box)
    return GEN.svg("".join(b), [], view, "Desk globe's brass half-ring with the axis caps."), box


def stand_svg():
    """The wooden foot and the stem up to the lowest point of the ring."""
    pts = ring_points()
    lx, ly = min(pts, key=lambda p: p[1])
    stem = f"M{ep(75, 14)} L{ep(lx, ly)}"
    pen = Pen("st")
    foot = f"M{ep(42, 3)} H108 Q{ep(112, 3)} {ep(110, 8)} L{ep(96, 18)} H54 L{ep(40, 8)} Q{ep(38, 3)} {ep(42, 3)} Z"
    b = [stroke(stem, C("outline"), 16), stroke(stem, C("wood"), 8),
         pen.shaded(foot, C("wood"), C("woodShade"), f"M0 {num(EARTH_SIZE[1] - 9)} H150 V150 H0 Z")]
    box = (35, 0, 115, math.ceil(ly) + 10)
    view = EARTH_PAGE.box(box)
    return GEN.svg("".join(b), pen.defs, view, "Desk globe's wooden stand."), box


def earth_scene(ring_box, stand_box, globe_box):
    def at(box):
        return [round((box[0] + box[2]) / 2, 3), round((box[1] + box[3]) / 2, 3)]
    pic = lambda k: f"Level1/earth/earth{k:02d}.png"
    root = nodes.group("Earth", size=EARTH_SIZE, anchor=[0.5, 0], children=[
        nodes.sprite("Stand", "Level1/earth/stand.png", position=at(stand_box)),
        nodes.sprite("Globe", pic(0), position=at(globe_box), z=1),
        nodes.sprite("Ring", "Level1/earth/ring.png", position=at(ring_box), z=2),
    ])
    t = Timeline()
    last = EARTH_FRAMES * EARTH_STEP
    for k in range(EARTH_FRAMES + 1):
        t.add("Globe", "picture", k * EARTH_STEP, pic(k % EARTH_FRAMES))
    t.animation("Earth", 0, last)
    names = Names()
    names.animations = t.animation_names()
    return nodes.scene(root, t.json()), names


# ---------------------------------------------------------------------------------------------
# Level1.json: nodes and the timeline

def check_layout():
    """The start poses keep the rules the game's screen needs; a broken table stops the tool."""
    check_targets([(name, around(start, ITEM_SIZE)) for name, _, _, start, *_ in ITEMS],
                  buttons=BUTTONS, keep_clear=[("the bag", BAG_BOX)])


r3 = nodes.rounded


def flight_path(start, slot):
    """The throw: straight up off the surface, over to above the bag, and down past the slot
    into the bag. Returns [(frame offset, (x, y))] from the lift-off to the deepest point."""
    return throw(start, slot, 230, 4, 47)


def level_scene():
    check_layout()
    t = Timeline()
    glow = lambda name: name + "Glow"
    bag_parts = ["BagBack", "BagFront"]

    def static(i, state, a, b):
        name, _, _, start, slot, ps, rot = ITEMS[i]
        if state == "packed":
            pos, sc, ro = list(slot), [ps, ps], rot
        else:
            pos, sc, ro = list(start), [1, 1], 0
        t.hold(name, "position", a, b, pos)
        t.hold(name, "scale", a, b, sc)
        t.hold(name, "rotation", a, b, ro)
        t.hold(name, "z", a, b, item_z(i))
        t.hold(glow(name), "opacity", a, b, GLOW_REST)
        t.hold(glow(name), "scale", a, b, [1, 1])

    def blink(i, a, b):
        name, _, _, start, _, _, _ = ITEMS[i]
        t.hold(name, "position", a, b, list(start))
        t.hold(name, "rotation", a, b, 0)
        t.hold(name, "z", a, b, item_z(i))
        pulse(t, name, a, b, glow=glow(name))   # the one to tap shines

    def move(i, a, b):
        name, _, _, start, slot, ps, rot = ITEMS[i]
        path = flight_path(start, slot)
        t.add(name, "position", a, list(start))
        for f, p in path:
            t.add(name, "position", a + f, r3(p), "quadOut" if f == path[-1][0] else None)
        t.add(name, "position", a + 54, list(slot))
        t.add(name, "position", b, list(slot))
        for f, s, e in ((0, [1, 1], "quadOut"), (3, [1.16, 0.84], "quadInOut"), (7, [0.92, 1.1], "sineInOut"),
                        (11, [1, 1], "sineInOut"), (36, [ps, ps], "quadIn"), (44, [ps * 0.92, ps * 1.1], "quadOut"),
                        (48, [ps * 1.14, ps * 0.86], "backOut"), (55, [ps, ps], None), (60, [ps, ps], None)):
            t.add(name, "scale", a + f, r3(s), e)
        lean = 12 if slot[0] >= start[0] else -12
        for f, v, e in ((0, 0, None), (11, 0, "sineInOut"), (30, lean, "sineInOut"), (48, rot, None), (60, rot, None)):
            t.add(name, "rotation", a + f, v, e)
        # Fly above everything; go in between the bag's halves once clear above the packed ones.
        half = ITEM_SIZE * ps / 2
        drop = next(f for f, p in path if f > 20 and p[1] < slot[1] + 2 * half + 4)
        t.add(name, "z", a, Z_FLYING)
        t.add(name, "z", a + drop, item_z(i))
        t.add(name, "z", b, item_z(i))
        t.add(glow(name), "opacity", a, 200, "quadOut")
        t.add(glow(name), "opacity", a + 8, 0)
        t.add(glow(name), "opacity", b, 0)
        t.add(glow(name), "scale", a, [0.9, 0.9])
        t.add(glow(name), "scale", b, [1, 1])
        for part in bag_parts:
            for f, s, e in ((0, [1, 1], None), (47, [1, 1], "quadOut"), (50, [1.03, 0.97], "sineInOut"),
                            (55, [0.99, 1.01], "sineInOut"), (60, [1, 1], None)):
                t.add(part, "scale", a + f, s, e)

    for n in range(len(ITEMS)):
        for kind, (a, b) in (("Blink", blink_range(n)), ("Move", move_range(n))):
            t.animation(f"{ITEMS[n][0]}{kind}", a, b)
            for i in range(len(ITEMS)):
                if i < n:
                    static(i, "packed", a, b)
                elif i > n:
                    static(i, "start", a, b)
                elif kind == "Blink":
                    blink(i, a, b)
                else:
                    move(i, a, b)
            if kind == "Blink":
                for part in bag_parts:
                    t.hold(part, "scale", a, b, [1, 1])

    # What the classroom's code looks up: the cast and the globe (their own timelines run on
    # them) and the ten items it taps; it plays the item animations and drives nothing itself.
    names = Names()
    children = [nodes.sprite("Background", "Level1/bg.png", position=[320, 480], z=Z_BG)]
    for name, file, pos, scale, z in CAST:
        children.append(nodes.embed(name, file, position=pos, scale=scale, z=z))
        names.node(name, "file")
    children.append(nodes.sprite("Bookcase", "Level1/bookcase.png", position=centre(BOOKCASE), z=Z_FURNITURE))
    children.append(nodes.sprite("Desk", "Level1/desk.png", position=centre(DESK), z=Z_FURNITURE))
    children.append(nodes.embed("Earth", "Earth", position=EARTH_POS, z=Z_EARTH))
    names.node("Earth", "file")
    bx0, by0, bx1, by1 = BAG_CANVAS
    for name, pic, z in (("BagBack", "bagBack", Z_BAG_BACK), ("BagFront", "bagFront", Z_BAG_FRONT)):
        children.append(nodes.sprite(name, f"Level1/{pic}.png", position=BAG_POS,
                                     anchor=[round((BAG_POS[0] - bx0) / (bx1 - bx0), 6), 0], z=z))
    for i, (name, pic, _, start, _, _, _) in enumerate(ITEMS):
        glow = nodes.sprite(name + "Glow", "Level1/items/glow.png", position=[ITEM_SIZE / 2, ITEM_SIZE / 2],
                            z=-1, opacity=GLOW_REST)
        children.append(nodes.sprite(name, f"Level1/items/{pic}.png", position=start, z=item_z(i), children=[glow]))
        names.node(name, "sprite")
    names.animations = t.animation_names()
    root = nodes.group("Level1", size=[W, H], children=children)
    timeline = t.json(duration=move_range(len(ITEMS) - 1)[1])
    return nodes.scene(r3(root), r3(timeline)), names


# ---------------------------------------------------------------------------------------------
# Writing and previews

def write_all(out):
    folder, earth = "pictures/Level1", "pictures/Level1/earth"
    out.text(f"{folder}/bg.svg", background())
    out.text(f"{folder}/bookcase.svg", bookcase())
    out.text(f"{folder}/desk.svg", desk())
    out.text(f"{folder}/bagBack.svg", bag_back())
    out.text(f"{folder}/bagFront.svg", bag_front())
    globe_box = None
    for k in range(EARTH_FRAMES):
        text, globe_box = globe_svg(k)
        out.text(f"{earth}/earth{k:02d}.svg", text)
    ring_text, ring_box = ring_svg()
    stand_text, stand_box = stand_svg()
    out.text(f"{earth}/ring.svg", ring_text)
    out.text(f"{earth}/stand.svg", stand_text)
    out.prune(earth)
    out.scene("Earth", *earth_scene(ring_box, stand_box, globe_box))
    out.scene("Level1", *level_scene())
    print(f"Level1: {len(ITEMS)} items, {2 * len(ITEMS)} animations; Earth: {EARTH_FRAMES} pictures")


PLAY = GEN.script("classroom_play.txt")


def previews(build):
    """The game plays the classroom (tests/scripts/classroom_play.txt) and takes pictures: the
    room as it opens, item 1 shining, four flights at five moments, the packed bag."""
    taps = preview.script_taps(PLAY)
    flight = lambda n, f: taps[f"item {n}"] + f / FPS
    shots = [("start", taps["item 1"] - 0.2), ("blink1", taps["item 1"] - 0.5)]
    for n in (1, 3, 5, 10):
        shots += [(f"move{n}_{f:02d}", flight(n, f)) for f in (6, 20, 32, 40, 48)]
    shots.append(("end", taps["next"] - 0.6))
    return GEN.play(build, PLAY, shots)


if __name__ == "__main__":
    sys.exit(GEN.main(write_all, previews, "the classroom"))
