#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Checks the cast kits, their copies and the frame's pictures for the faults that break a
scene or the style.

    python3 tools/check_cast.py            # sources: scene files, bone paths, timelines, SVGs
    python3 tools/check_cast.py BUILD      # also the pictures of BUILD/content as BUILD's game
                                           # draws them: sizes, margins, joints that must not
                                           # open, Breathing moving

What the scenes address in each kit file comes from its names file (content/names/, written by
tools/make_cast.py): the bone paths and their node types, the animations, the parts that start
out of sight and the state a scene sets at creation. Prints one line per fault and exits 1 if
there is any.
"""
import json
import math
import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ET
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_cast  # noqa: E402  (the hand's fingertip)
from scenekit import preview  # noqa: E402
from scenekit.content import CONTENT, NAMES, PICTURES, SCALE, SCENES, C  # noqa: E402
from scenekit.kit import MARGIN  # noqa: E402
from scenekit.names import read_all  # noqa: E402
from scenekit.png import png_size, read_png  # noqa: E402
from scenekit.pose import find_name, find_path, pose, track_value  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
NODE_TYPES = {"node", "bone", "skeleton", "sprite", "bar", "particle", "file"}
PROPERTIES = {"position", "scale", "rotation", "opacity", "visible", "color", "picture", "z"}
EASES = {"linear", "sineInOut", "quadIn", "quadOut", "quadInOut", "cubicInOut", "exponentialInOut",
         "bounceInOut", "backOut", "step"}
ART_PALETTE = ("8fd3ff cdeeff 7ccf5b 58a83d ffc629 e0a100 ff5a5f ff8fab 9b5de5 2ec4b6 3a86ff ff9f1c "
               "b07040 8d5a3b ffffff 4a3b52").split()

# Joints that must stay closed when bent: (bone to turn, degrees, point to test (kit px), radius).
JOINTS = {
    "Kid1": [("RightLeg2Bone", 35, (91, 440), 9), ("LeftLeg2Bone", -35, (129, 440), 9),
             ("RightFeetBone", 25, (91, 484), 8), ("FaceBone", 10, (110, 180), 7),
             ("FaceBone", -10, (110, 180), 7), ("RightSholderBone", 60, (64, 200), 9)],
    "Kid2": [("RightLeg2Bone", -35, (91, 440), 9), ("LeftLeg2Bone", 35, (129, 440), 9),
             ("LeftFeetbone", -25, (129, 484), 8), ("FaceBone", 10, (110, 180), 7),
             ("FaceBone", -10, (110, 180), 7), ("LeftSholderBone", -60, (156, 200), 9)],
    "Teacher": [("RightLeg2Bone", 35, (112, 612), 8), ("LeftLeg2Bone", -35, (148, 612), 8),
                ("FaceBone", 10, (130, 196), 7), ("FaceBone", -10, (130, 196), 7),
                ("RightSholderBone", 60, (76, 230), 9)],
}
BUTTONS = {"home": 100, "next": 100, "soundOn": 100, "soundOff": 100, "home1": 90, "capture1": 90,
           "privacybtn": 90}
SKY = "loadingSc/bg.png"   # a light backdrop the game draws behind a kit (alpha from two backdrops)
faults = []


def fault(msg):
    faults.append(msg)


def find(root, path):
    return root if path == "" else find_path(root, path)


def walk(node, path=""):
    yield path, node
    for ch in node.get("children", []):
        yield from walk(ch, f"{path}/{ch.get('name', '')}" if path else ch.get("name", ""))


def shown(root, name):
    """True if the node at that path (or the first of that name) draws: it and its ancestors
    visible, opacity above 0; None if there is none."""
    parts = name.split("/")

    def rec(node, ok, depth):
        ok = ok and node.get("visible", True) is not False and node.get("opacity", 255) > 0
        if depth == len(parts):
            return ok
        for ch in node.get("children", []):
            if len(parts) > 1 and ch.get("name") != parts[depth]:
                continue
            if len(parts) == 1 and ch.get("name") == name:
                return rec(ch, ok, 1)
            r = rec(ch, ok, depth + 1 if len(parts) > 1 else 0)
            if r is not None:
                return r
        return None
    return rec(root, True, 0)


# ---------------------------------------------------------------------------------------------
# Scene files

def check_scene(name, names):
    path = os.path.join(SCENES, name + ".json")
    try:
        with open(path) as f:
            scene = json.load(f)
    except (OSError, ValueError) as e:
        return fault(f"{name}.json: {e}")
    root = scene.get("root", {})
    if scene.get("format") != 1 or root.get("type") != "skeleton" or root.get("name") != name:
        fault(f"{name}.json: wants format 1 and a skeleton root named {name}")
    counts = {}
    for p, node in walk(root):
        if node.get("type") not in NODE_TYPES:
            fault(f"{name}: {p or 'root'} has type {node.get('type')!r}")
        for member in ("position", "anchor", "size"):
            v = node.get(member)
            if v is not None and not (isinstance(v, list) and len(v) == 2 and all(isinstance(x, (int, float)) for x in v)):
                fault(f"{name}: {p}: {member} is not two numbers")
        if node.get("type") == "bone" and any(k in node for k in ("rotation", "scale")):
            fault(f"{name}: bone {p} is turned or scaled at rest")
        pic = node.get("picture")
        if pic and not os.path.exists(os.path.join(PICTURES, pic[:-4] + ".svg")):
            fault(f"{name}: {p}: no source for picture {pic}")
        counts[node.get("name")] = counts.get(node.get("name"), 0) + 1
    for need in names["nodes"]:
        node = find(root, need["path"])
        if node is None:
            fault(f"{name}: bone path {need['path']} does not resolve")
        elif node.get("type") != need["type"]:
            fault(f"{name}: {need['path']} is a {node.get('type')}, the scenes need a {need['type']}")
    for part in names.get("hidden", []):
        if shown(root, part["node"]) is not False:
            fault(f"{name}: {part['node']} shows in the file's own look")
    # The state its scene sets at creation: what it fades in or shows must then show.
    start = json.loads(json.dumps(root))
    for change in names.get("start", []):
        props = {k: v for k, v in change.items() if k != "node"}
        node = find_name(start, change["node"])
        if node is None:
            fault(f"{name}: its scene sets {change['node']} at creation, and there is none")
            continue
        node.update(props)
    for change in names.get("start", []):
        want = change.get("visible", True) is not False and change.get("opacity", 255) > 0
        if shown(start, change["node"]) not in (want, None):
            fault(f"{name}: set as its scene starts, {change['node']} would {'not ' if want else ''}show")
    check_timeline(name, scene, root, counts, names)
    return scene


def check_timeline(name, scene, root, counts, names):
    """The timeline's tracks, keys and ranges. The kit's own animations (its names file's) are
    at rest at both ends of their ranges; a copy's scene motions (the camping's cast) are
    played one after another and may hold a pose."""
    tl = scene.get("timeline")
    if not tl:
        return fault(f"{name}: no timeline")
    if tl.get("fps") != 60:
        fault(f"{name}: timeline fps {tl.get('fps')}, wants 60")
    anims = {a["name"]: a for a in tl.get("animations", [])}
    for missing in [a for a in names["animations"] if a not in anims]:
        fault(f"{name}: no animation {missing}")
    last = 0
    for tr in tl.get("tracks", []):
        node = find(root, tr["node"])
        where = f"{name}: track {tr['node']} {tr['property']}"
        if node is None:
            fault(f"{where}: node not found")
            continue
        if "/" not in tr["node"] and counts.get(tr["node"], 0) > 1:
            fault(f"{where}: the name is not unique in the file")
        if tr["property"] not in PROPERTIES:
            fault(f"{where}: unknown property")
        frames = [k["frame"] for k in tr["keys"]]
        if frames != sorted(frames) or len(set(frames)) != len(frames):
            fault(f"{where}: keys not in order")
        for k in tr["keys"]:
            if k.get("ease", "linear") not in EASES:
                fault(f"{where}: ease {k['ease']}")
            if tr["property"] == "picture" and not os.path.exists(os.path.join(PICTURES, k["value"][:-4] + ".svg")):
                fault(f"{where}: no source for picture {k['value']}")
        if tr["property"] == "picture" and node.get("type") != "sprite":
            fault(f"{where}: picture track on a {node.get('type')}")
        last = max([last] + frames)
    if tl.get("duration", last) < max([last] + [a["to"] for a in anims.values()]):
        fault(f"{name}: duration shorter than its keys or animations")
    # Each range starts and ends at the kit's rest values: ranges play independently and
    # every loop closes without a jump.
    rest = {(t["node"], t["property"]): track_value(t, 0) for t in tl["tracks"]}
    own = KIT_ANIMATIONS.get(names["kit"], ())
    for a in (a for a in anims.values() if a["name"] in own):
        for t in tl["tracks"]:
            for f in (a["from"], a["to"]):
                if not same(track_value(t, f), rest[(t["node"], t["property"])]):
                    fault(f"{name}: {a['name']} frame {f}: {t['node']} {t['property']} is not at rest")
    # The scene's motions, in frame order, each start where the one before ended (at rest first).
    chain = sorted((a for a in anims.values() if a["name"] not in own), key=lambda a: a["from"])
    for before, a in zip([None] + chain, chain):
        for t in tl["tracks"]:
            was = rest[(t["node"], t["property"])] if before is None else track_value(t, before["to"])
            if not same(track_value(t, a["from"]), was):
                fault(f"{name}: {a['name']} starts with {t['node']} {t['property']} where "
                      f"{before['name'] if before else 'the rest pose'} did not leave it")
    b = anims.get("Breathing")
    if b:
        span = b["to"] - b["from"]
        if span % 120:
            fault(f"{name}: Breathing lasts {span} frames, not whole 2 s cycles")
        body = next((t for t in tl["tracks"] if t["node"].endswith("BodyBone") and t["property"] == "scale"), None)
        if body is None:
            fault(f"{name}: Breathing does not scale the body")
        else:
            for cyc in range(span // 120):
                peak = track_value(body, b["from"] + 120 * cyc + 60)
                if not all(1.015 <= v <= 1.03 for v in peak) or max(peak) < 1.02:
                    fault(f"{name}: breath {cyc + 1} peaks at scale {peak}, wants 2 to 3 %")
        check_neck(name, scene, b)


def same(a, b):
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(abs(x - y) < 1e-6 for x, y in zip(a, b))
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return abs(a - b) < 1e-6
    return a == b


def mat_mul(m, n):
    a, b, c, d, e, f = m
    A, B, Cc, D, E, F = n
    return (a * A + c * B, b * A + d * B, a * Cc + c * D, b * Cc + d * D, a * E + c * F + e, b * E + d * F + f)


def local_matrix(node):
    """Node to parent (y up): position, clockwise rotation, scale, anchor times content size."""
    x, y = node.get("position", [0, 0])
    s = node.get("scale", 1)
    sx, sy = (s, s) if not isinstance(s, list) else s
    w, h = node.get("size", [0, 0])
    ax, ay = node.get("anchor", [0.5, 0.5] if node["type"] in ("sprite", "bar") else [0, 0])
    r = -math.radians(node.get("rotation", 0))
    m = mat_mul((1, 0, 0, 1, x, y), (math.cos(r), math.sin(r), -math.sin(r), math.cos(r), 0, 0))
    return mat_mul(mat_mul(m, (sx, 0, 0, sy, 0, 0)), (1, 0, 0, 1, -ax * w, -ay * h))


def world_of(root, path, point=(0, 0)):
    """Where a point of a node's own space lies in the root's parent space."""
    m, node = local_matrix(root), root
    for n in path.split("/"):
        node = next(c for c in node.get("children", []) if c.get("name") == n)
        m = mat_mul(m, local_matrix(node))
    return (m[0] * point[0] + m[2] * point[1] + m[4], m[1] * point[0] + m[3] * point[1] + m[5])


def check_neck(name, scene, b):
    """Through a breath the head rides on the neck: the chin pivot and the point of the chest's
    space where the chin sits at rest move together (else a gap opens or the head sinks)."""
    rest = pose(scene, b["from"])
    face = next(p for p, n in walk(rest) if n.get("name") == "FaceBone")
    body = next(p for p, n in walk(rest) if n.get("name") == "BodyBone")
    fx, fy = find_path(rest, face)["position"]
    bx, by = find_path(rest, body)["position"]
    for f in range(b["from"], b["to"] + 1, 10):
        root = pose(scene, f)
        chin, neck = world_of(root, face), world_of(root, body, (fx - bx, fy - by))
        if math.hypot(chin[0] - neck[0], chin[1] - neck[1]) > 0.6:
            return fault(f"{name}: frame {f}: the head is {chin[1] - neck[1]:+.1f} px off the neck")


# ---------------------------------------------------------------------------------------------
# SVG sources

def check_svg(path, rel, button=None):
    text = open(path).read()
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        return fault(f"{rel}: {e}")
    vb = [float(v) for v in root.get("viewBox", "0 0 0 0").split()]
    if vb[2] != float(root.get("width", -1)) or vb[3] != float(root.get("height", -1)):
        fault(f"{rel}: width/height differ from the viewBox size")
    for tag in ("image", "text", "tspan"):
        if list(root.iter(SVG + tag)):
            fault(f"{rel}: has <{tag}>")
    for flt in root.iter(SVG + "filter"):
        if [c.tag for c in flt] != [SVG + "feGaussianBlur"] or button is None:
            fault(f"{rel}: filter other than a button's blur shadow")
    for c in set(re.findall(r"#([0-9a-fA-F]{6})\b", text)):
        if "#" + c.lower() not in PALETTE:
            fault(f"{rel}: colour #{c} is not in the palette")
    ids = {e.get("id") for e in root.iter() if e.get("id")}
    for ref in set(re.findall(r'(?:url\(#|href="#)([^)"]+)', text)) - ids:
        fault(f"{rel}: reference to missing #{ref}")
    for e in root.iter():
        for fn, args in re.findall(r"(\w+)\(([^)]*)\)", e.get("transform", "")):
            vals = [float(v) for v in re.split(r"[\s,]+", args.strip()) if v]
            if fn not in ("translate", "rotate") and not (fn == "scale" and all(abs(v) == 1 for v in vals)):
                fault(f"{rel}: transform {fn}({args}) changes the outline width")
        sw = e.get("stroke-width")
        if sw is not None and float(sw) < 4:
            fault(f"{rel}: stroke-width {sw} is a thin line")
        if e.tag in (SVG + "path", SVG + "circle", SVG + "ellipse", SVG + "rect") and e.get("fill") is None:
            if not inherits_fill(root, e) and not inside(root, e, SVG + "clipPath"):
                fault(f"{rel}: a shape with no fill set anywhere is filled black")
    top = next((g for g in root if g.tag == SVG + "g"), None)
    if top is not None and rel != "misc/black.svg":
        want = {"stroke": C("outline"), "stroke-width": "4", "stroke-linejoin": "round"}
        for k, v in want.items():
            if top.get(k) != v:
                fault(f"{rel}: the outline group has {k}={top.get(k)}, wants {v}")
    if button:
        rim = next((c for c in root.iter(SVG + "circle") if c.get("fill") == C("white")), None)
        across = 2 * (float(rim.get("r")) + 2) if rim is not None else 0
        if not (90 <= across <= 110) or abs(across - button) > 0.5:
            fault(f"{rel}: the button is {across:g} px across, wants {button}")
    return vb


def inside(root, elem, tag):
    parents = {c: p for p in root.iter() for c in p}
    e = parents.get(elem)
    while e is not None:
        if e.tag == tag:
            return True
        e = parents.get(e)
    return False


def inherits_fill(root, elem):
    parents = {c: p for p in root.iter() for c in p}
    e = elem
    while e is not None:
        if e.get("fill") is not None:
            return True
        e = parents.get(e)
    return False


# ---------------------------------------------------------------------------------------------
# Built pictures, and the kits as the game draws them

def check_built(build, scenes, svg_sizes):
    content = os.path.join(build, "content")
    for rel, (w, h) in svg_sizes.items():
        png = os.path.join(content, rel[:-4] + ".png")
        if not os.path.exists(png):
            fault(f"{rel}: not built ({png})")
            continue
        if png_size(png) != (round(w * SCALE), round(h * SCALE)):
            fault(f"{rel}: png is {png_size(png)}, wants twice {w:g} x {h:g}")
        if rel.startswith("cast/") and inked_edge(read_png(png)[2]):
            fault(f"{rel}: ink within {MARGIN - 1} px of the edge (outline cut)")
    # The hand's fingertip is its point furthest down-left (the outline's half beyond it), and
    # its outline is not cut by the picture's edge.
    hand = os.path.join(content, "misc", "hand.png")
    if os.path.exists(hand):
        w, h, rows = read_png(hand)
        tx, ty = make_cast.HAND_TIP
        reach = max((y - x) for y, r in enumerate(rows) for x, a in enumerate(r[3::4]) if a > 128)
        reach = (reach / SCALE) / math.sqrt(2)
        if abs(reach - (ty - tx) / math.sqrt(2) - 2) > 1.5:
            fault(f"misc/hand.png: the point furthest down-left is not the fingertip at {make_cast.HAND_TIP}")
        if inked_edge(rows):
            fault("misc/hand.png: ink at the picture's edge (outline cut)")
    check_drawn(build, scenes)


def inked_edge(rows):
    """True if any pixel of the outer ring (the margin less one design px) has ink."""
    ring = (MARGIN - 1) * SCALE
    edge = rows[:ring] + rows[-ring:] + [r[:ring * 4] + r[-ring * 4:] for r in rows]
    return any(any(r[3::4]) for r in edge)


class Drawn:
    """The kits of cells as the game draws them, one cell at design scale 1: the coverage of
    every screen pixel, from the same cells drawn once on black and once on a light backdrop
    (alpha = 1 - (light - black) / backdrop, on the backdrop's strongest channel)."""

    def __init__(self, build, pages, tmp):
        jobs, files = [], [os.path.join(tmp, "backdrop.png")]
        jobs.append(([], files[0], 1, SKY))
        for i, cells in enumerate(pages):
            files += [os.path.join(tmp, f"p{i}-dark.png"), os.path.join(tmp, f"p{i}-light.png")]
            jobs += [(cells, files[-2], 1, None), (cells, files[-1], 1, SKY)]
        preview.draw_many(build, jobs)
        with ProcessPoolExecutor() as ex:
            rows = [r for _, _, r in ex.map(read_png, files)]
        sky = rows[0]
        dark = sum(1 for line in sky for v in line[0::4] if v < 16)
        if dark > len(sky) * len(sky[0]) // 4 // 8:   # the backdrop is light all over
            raise SystemExit("CAST: the game did not show the stage on its loading screen "
                             f"(tools/scenekit/preview.py, at {preview.STAGE_AT} s)")
        # Per pixel, the byte of the backdrop's strongest channel (the one alpha is read from).
        self.at = [[x * 4 + max(range(3), key=lambda c: line[x * 4 + c]) for x in range(len(line) // 4)]
                   for line in sky]
        self.sky = sky
        self.pages = [(cells, rows[1 + 2 * i], rows[2 + 2 * i]) for i, cells in enumerate(pages)]
        self.boxes = [preview.layout([self.size(c) for c in cells], 1) for cells in pages]

    @staticmethod
    def size(cell):
        with open(os.path.join(SCENES, cell.file + ".json")) as f:
            return tuple(int(v) for v in json.load(f)["root"]["size"])

    def cell_rows(self, page, index):
        """The cell's coverage (0..255) as rows of its box (kit px, y down)."""
        cells, dark, light = self.pages[page]
        x0, y0, _ = self.boxes[page][index]
        w, h = self.size(cells[index])
        left, top = int(round(x0)), int(round(960 - (y0 + h)))
        out = []
        for ky in range(h):
            y = top + ky
            d, l, s, at = dark[y], light[y], self.sky[y], self.at[y][left:left + w]
            out.append([max(0, min(255, round(255 - 255 * (l[o] - d[o]) / s[o]))) if s[o] else 255 for o in at])
        return out

    def cell_pixels(self, page, index):
        """The cell's box as drawn on black: the same cell drawn anywhere gives the same bytes."""
        cells, dark, _ = self.pages[page]
        x0, y0, _ = self.boxes[page][index]
        w, h = self.size(cells[index])
        left, top = int(round(x0)), int(round(960 - (y0 + h)))
        return [bytes(dark[top + ky][left * 4:(left + w) * 4]) for ky in range(h)]


def check_drawn(build, scenes):
    """Joints stay closed when bent, and Breathing moves the figure and closes its loop, as the
    game draws the kits (two cells a screen)."""
    cells = []
    for name in JOINTS:
        for bone, deg, point, r in JOINTS[name]:
            cells.append((("joint", name, bone, deg, point, r), preview.Cell(name, frame=0, changes={bone: {"rotation": deg}})))
        b = next(a for a in scenes[name]["timeline"]["animations"] if a["name"] == "Breathing")
        for tag, f in (("b0", b["from"]), ("b1", b["from"] + 60), ("b2", b["to"])):
            cells.append((("breath", name, tag), preview.Cell(name, frame=f)))
    pages = [cells[i:i + 2] for i in range(0, len(cells), 2)]
    with tempfile.TemporaryDirectory() as tmp:
        drawn = Drawn(build, [[c for _, c in page] for page in pages], tmp)
    breaths = {}
    for p, page in enumerate(pages):
        for i, (what, _) in enumerate(page):
            rows = drawn.cell_rows(p, i)
            if what[0] == "joint":
                _, name, bone, deg, (x, y), r = what
                holes = [(dx, dy) for dx in range(-r, r + 1) for dy in range(-r, r + 1)
                         if dx * dx + dy * dy <= r * r and rows[y + dy][x + dx] < 250]
                if holes:
                    fault(f"{name}: turning {bone} by {deg} opens the joint at ({x}, {y}) ({len(holes)} px)")
            else:
                breaths[(what[1], what[2])] = rows, drawn.cell_pixels(p, i)
    for name in JOINTS:
        (rows0, first), (rows1, _), (_, last) = (breaths[(name, t)] for t in ("b0", "b1", "b2"))
        H = len(rows0)
        inked = [y for y, r in enumerate(rows0) if any(a > 0 for a in r)]
        if not inked or abs((inked[-1] + 1 - inked[0]) - H) > 0.06 * H:
            fault(f"{name}: the standing figure is {inked and inked[-1] + 1 - inked[0]} px tall, its box {H}")
        if first != last:
            fault(f"{name}: Breathing's last frame differs from its first (the loop jumps)")
        changed = sum(1 for r0, r1 in zip(rows0, rows1) for a, c in zip(r0, r1) if abs(a - c) > 64)
        if changed < 500:
            fault(f"{name}: a breath in changes only {changed} px of the figure")


# ---------------------------------------------------------------------------------------------

with open(os.path.join(CONTENT, "palette.json")) as f:
    PALETTE = {v.lower() for v in json.load(f)["colours"].values()}
for c in ART_PALETTE:
    if "#" + c not in PALETTE:
        fault(f"palette.json: lacks the art direction's #{c}")


KIT_ANIMATIONS = {}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else None
    names = {n: doc for n, doc in read_all(NAMES).items() if doc.get("kit")}
    kits = sorted({doc["kit"] for doc in names.values()})
    KIT_ANIMATIONS.update((k, names[k]["animations"]) for k in kits if k in names)
    scenes = {n: s for n, doc in names.items() if (s := check_scene(n, doc))}
    for kit in kits:
        if kit not in names:
            fault(f"{kit}: no names file for the kit itself")
    sizes = {}
    for kit in kits:
        folder = os.path.join(PICTURES, "cast", kit)
        for fn in sorted(os.listdir(folder)):
            if fn.endswith(".svg"):
                vb = check_svg(os.path.join(folder, fn), f"cast/{kit}/{fn}")
                if vb:
                    sizes[f"cast/{kit}/{fn}"] = (vb[2], vb[3])
    for name in list(BUTTONS) + ["hand", "black"]:
        path = os.path.join(PICTURES, "misc", name + ".svg")
        if not os.path.exists(path):
            fault(f"misc/{name}.svg: missing")
            continue
        vb = check_svg(path, f"misc/{name}.svg", BUTTONS.get(name))
        if vb:
            sizes[f"misc/{name}.svg"] = (vb[2], vb[3])
    bw = sizes.get("misc/black.svg", (0, 0))[0]
    if bw * 9.8 < 640:
        fault(f"misc/black.svg: {bw:g} px wide does not cover 640 at the frame's 9.8 stretch")
    if build and all(k in scenes for k in JOINTS):
        check_built(build, scenes, sizes)
    print("\n".join(faults) or f"cast OK ({len(sizes)} pictures, {len(scenes)} kit files{', drawn' if build else ''})")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
