#!/usr/bin/env python3
"""Checks the cast kits and the frame's pictures for the faults that break a scene or the style.

    python3 tools/check_cast.py            # sources: scene files, bone paths, timelines, SVGs
    python3 tools/check_cast.py BUILD      # also the rendered pictures of BUILD/content: sizes,
                                           # margins, joints that must not open, Breathing moving

Prints one line per fault and exits 1 if there is any.
"""
import json
import math
import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_cast as mc  # noqa: E402  (shared geometry, PNG reading, composition)

SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}"
KITS = ("Kid1", "Kid2", "Teacher")
NODE_TYPES = {"node", "bone", "skeleton", "sprite", "bar", "particle", "file"}
PROPERTIES = {"position", "scale", "rotation", "opacity", "visible", "color", "picture", "z"}
EASES = {"linear", "sineInOut", "quadIn", "quadOut", "quadInOut", "cubicInOut", "exponentialInOut",
         "bounceInOut", "backOut", "step"}
ART_PALETTE = ("8fd3ff cdeeff 7ccf5b 58a83d ffc629 e0a100 ff5a5f ff8fab 9b5de5 2ec4b6 3a86ff ff9f1c "
               "b07040 8d5a3b ffffff 4a3b52").split()

# Every path the scenes address below a kit's root, with the node type it must have (a part
# whose picture a scene swaps must be a sprite). Spellings are the scenes' own.
LEGS_KID1 = "CentrBone/LegsBone/LeftLeg1Bone/LeftLeg2Bone/LeftFeetBone/LeftShoeBone/LeftShoe"
LEGS_KID2 = "CentrBone/LegsBone/LeftLeg1Bone/LeftLeg2Bone/LeftFeetbone/LeftShoeBone/LeftShoe"
ARMS = {"CentrBone/BodyBone/RightSholderBone/RightSholder": "sprite",
        "CentrBone/BodyBone/LeftSholderBone/LeftSholder": "sprite"}
REQUIRED = {
    "Kid1": {
        "CentrBone/BodyBone/ShirtBone/shirt": "sprite",
        "CentrBone/FaceBone/HairsBone/cap": "sprite",
        "CentrBone/BodyBone/StripBone/BagBone/Bag": "sprite",
        "CentrBone/FaceBone/EyeBrosBone/glasses": "sprite",
        LEGS_KID1: "sprite",
        "CentrBone/LegsBone/RightLeg1Bone/RightLeg2Bone/RightFeetBone/RightShoe/RightShoe": "sprite",
        **ARMS,
        "CentrBone/BodyBone/StickBone/FishStick": "sprite",
        "CentrBone/BodyBone/StickBone/FishStick1": "sprite",
        "CentrBone/BodyBone/StickBone/Fish1": "sprite",
        "CentrBone/FaceBone/EyeBrosBone/eyeBro": "sprite",
        "CentrBone/FaceBone/EyeBrosBone/eyeBro_1": "sprite",
        "CentrBone/FaceBone/skin_0": "sprite", "CentrBone/FaceBone/skin_1": "sprite",
        "CentrBone/FaceBone/skin": "sprite",
        "CentrBone/FaceBone/HairsBone/HairSoap": "sprite",
        "CentrBone/FaceBone/HairsBone/dust_1": "sprite", "CentrBone/FaceBone/HairsBone/dust_2": "sprite",
        "CentrBone/FaceBone/HairsBone/RoughHair": "sprite",
        "CentrBone/FaceBone/drops": "sprite",
    },
    "Kid2": {
        "CentrBone/BodyBone/DressBone/Dress": "sprite",
        "CentrBone/FaceBone/HairsBone/cap": "sprite",
        "CentrBone/BodyBone/StripBone/BagBone/Bag": "sprite",
        "CentrBone/FaceBone/glasses": "sprite",
        LEGS_KID2: "sprite",
        "CentrBone/LegsBone/RightLeg1Bone/RightLeg2Bone/RightFeetBone/RightShoeBone/RightShoe": "sprite",
        **ARMS,
        "CentrBone/BodyBone/StickBone/FishStick2": "sprite",
        "CentrBone/BodyBone/StickBone/FishStick21": "sprite",
        "CentrBone/BodyBone/StickBone/Fish2": "sprite",
        **{f"CentrBone/FaceBone/{n}": "sprite" for n in
           ("pimple", "pimple_0", "pimple_1", "pimple_2", "Lines1", "Lines2", "dust", "dust_20", "dust_21",
            "FaceDrops")},
        "CentrBone/FaceBone/BubblesBone/bubble_0": "sprite",
    },
    "Teacher": {
        "CentrBone/BodyBone": "bone", "CentrBone/FaceBone/HairsBone": "bone",
        "CentrBone/FaceBone/EyeBrosBone": "bone", "CentrBone/FaceBone/glasses": "sprite",
        "CentrBone/LegsBone/LeftLeg1Bone/LeftLeg2Bone/LeftFeetBone/LeftShoeBone/LeftShoe": "sprite",
        "CentrBone/LegsBone/RightLeg1Bone/RightLeg2Bone/RightFeetBone/RightShoeBone/RightShoe": "sprite",
        **ARMS,
    },
}
ANIMATIONS = {"Kid1": {"Breathing", "Blink", "Wave"}, "Kid2": {"Breathing", "Blink", "Wave"},
              "Teacher": {"Breathing", "Blink", "Wave", "HandMovement"}}
# The look of the kit as it stands: scene-specific layers hidden. Then the state a scene sets at
# creation when it embeds the kit, and what must then show (True) or stay hidden (False).
OVERLAYS = {
    "Kid1": ["skin_0", "skin_1", "skin", "HairSoap", "dust_1", "dust_2", "RoughHair", "drops", "cap", "Bag",
             "glasses", "FishStick", "FishStick1", "Fish1"],
    "Kid2": ["pimple", "pimple_0", "pimple_1", "pimple_2", "Lines1", "Lines2", "dust", "dust_20", "dust_21",
             "FaceDrops", "bubble_0", "cap", "Bag", "glasses", "FishStick2", "FishStick21", "Fish2"],
    "Teacher": [],
}
SCENE_START = {
    "Kid1": ({"skin_0": {"opacity": 255}, "skin_1": {"opacity": 255}, "skin": {"opacity": 255},
              "HairSoap": {"opacity": 0}, "dust_1": {"visible": True}, "dust_2": {"visible": True},
              "RoughHair": {"opacity": 255}, "drops": {"opacity": 0}},
             {"skin_0": True, "skin_1": True, "skin": True, "dust_1": True, "dust_2": True, "RoughHair": True,
              "HairSoap": False, "drops": False}),
    "Kid2": ({**{n: {"opacity": 255} for n in ("pimple", "pimple_0", "pimple_1", "pimple_2", "Lines1", "Lines2",
                                                "dust", "dust_20", "dust_21")},
              "FaceDrops": {"opacity": 0}, "bubble_0": {"opacity": 0}},
             {"pimple": True, "Lines1": True, "dust_21": True, "FaceDrops": False, "bubble_0": False}),
}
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
faults = []


def fault(msg):
    faults.append(msg)


def find(root, path):
    return root if path == "" else mc.find_path(root, path)


def walk(node, path=""):
    yield path, node
    for ch in node.get("children", []):
        yield from walk(ch, f"{path}/{ch.get('name', '')}" if path else ch.get("name", ""))


def shown(root, name):
    """True if the first node of that name draws: it and its ancestors visible, opacity above 0."""
    def rec(node, ok):
        ok = ok and node.get("visible", True) is not False and node.get("opacity", 255) > 0
        if node.get("name") == name:
            return ok
        for ch in node.get("children", []):
            r = rec(ch, ok)
            if r is not None:
                return r
        return None
    return rec(root, True)


# ---------------------------------------------------------------------------------------------
# Scene files

def check_scene(name):
    path = os.path.join(mc.SCENES, name + ".json")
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
        if pic and not os.path.exists(os.path.join(mc.PICTURES, pic[:-4] + ".svg")):
            fault(f"{name}: {p}: no source for picture {pic}")
        counts[node.get("name")] = counts.get(node.get("name"), 0) + 1
    for p, want in REQUIRED[name].items():
        node = find(root, p)
        if node is None:
            fault(f"{name}: bone path {p} does not resolve")
        elif node.get("type") != want:
            fault(f"{name}: {p} is a {node.get('type')}, the scenes need a {want}")
    for part in OVERLAYS[name]:
        if shown(root, part) is not False:
            fault(f"{name}: {part} shows in the kit's own look")
    if name in SCENE_START:
        changes, expect = SCENE_START[name]
        start = json.loads(json.dumps(root))
        for part, props in changes.items():
            mc.find_name(start, part).update(props)
        for part, want in expect.items():
            if shown(start, part) != want:
                fault(f"{name}: embedded in its scene, {part} would {'not ' if want else ''}show")
    check_timeline(name, scene, root, counts)
    return scene


def check_timeline(name, scene, root, counts):
    tl = scene.get("timeline")
    if not tl:
        return fault(f"{name}: no timeline")
    if tl.get("fps") != 60:
        fault(f"{name}: timeline fps {tl.get('fps')}, wants 60")
    anims = {a["name"]: a for a in tl.get("animations", [])}
    for missing in ANIMATIONS[name] - set(anims):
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
            if tr["property"] == "picture" and not os.path.exists(os.path.join(mc.PICTURES, k["value"][:-4] + ".svg")):
                fault(f"{where}: no source for picture {k['value']}")
        if tr["property"] == "picture" and node.get("type") != "sprite":
            fault(f"{where}: picture track on a {node.get('type')}")
        last = max([last] + frames)
    if tl.get("duration", last) < max([last] + [a["to"] for a in anims.values()]):
        fault(f"{name}: duration shorter than its keys or animations")
    # Each range starts and ends at the kit's rest values: ranges play independently and
    # every loop closes without a jump.
    rest = {(t["node"], t["property"]): mc.track_value(t, 0) for t in tl["tracks"]}
    for a in anims.values():
        for t in tl["tracks"]:
            for f in (a["from"], a["to"]):
                if not same(mc.track_value(t, f), rest[(t["node"], t["property"])]):
                    fault(f"{name}: {a['name']} frame {f}: {t['node']} {t['property']} is not at rest")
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
                peak = mc.track_value(body, b["from"] + 120 * cyc + 60)
                if not all(1.015 <= v <= 1.03 for v in peak) or max(peak) < 1.02:
                    fault(f"{name}: breath {cyc + 1} peaks at scale {peak}, wants 2 to 3 %")
        check_neck(name, scene, b)


def same(a, b):
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(abs(x - y) < 1e-6 for x, y in zip(a, b))
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return abs(a - b) < 1e-6
    return a == b


def world_of(root, path, point=(0, 0)):
    """Where a point of a node's own space lies in the root's parent space."""
    m, node = mc.local_matrix(root, root.get("size", [0, 0])), root
    for n in path.split("/"):
        node = next(c for c in node.get("children", []) if c.get("name") == n)
        m = mc.mat_mul(m, mc.local_matrix(node, node.get("size", [0, 0])))
    return (m[0] * point[0] + m[2] * point[1] + m[4], m[1] * point[0] + m[3] * point[1] + m[5])


def check_neck(name, scene, b):
    """Through a breath the head rides on the neck: the chin pivot and the point of the chest's
    space where the chin sits at rest move together (else a gap opens or the head sinks)."""
    rest = mc.pose(scene, b["from"])
    face = next(p for p, n in walk(rest) if n.get("name") == "FaceBone")
    body = next(p for p, n in walk(rest) if n.get("name") == "BodyBone")
    fx, fy = mc.find_path(rest, face)["position"]
    bx, by = mc.find_path(rest, body)["position"]
    for f in range(b["from"], b["to"] + 1, 10):
        root = mc.pose(scene, f)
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
        want = {"stroke": mc.C("outline"), "stroke-width": "4", "stroke-linejoin": "round"}
        for k, v in want.items():
            if top.get(k) != v:
                fault(f"{rel}: the outline group has {k}={top.get(k)}, wants {v}")
    if button:
        rim = next((c for c in root.iter(SVG + "circle") if c.get("fill") == mc.C("white")), None)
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
# Rendered pictures

def check_built(build, scenes, svg_sizes):
    content = os.path.join(build, "content")
    for rel, (w, h) in svg_sizes.items():
        png = os.path.join(content, rel[:-4] + ".png")
        if not os.path.exists(png):
            fault(f"{rel}: not built ({png})")
            continue
        if mc.png_size(png) != (round(w * mc.SCALE), round(h * mc.SCALE)):
            fault(f"{rel}: png is {mc.png_size(png)}, wants twice {w:g} x {h:g}")
        if rel.startswith("cast/") and inked_edge(mc.read_png(png)[2]):
            fault(f"{rel}: ink within {mc.MARGIN - 1} px of the edge (outline cut)")
    # The hand's fingertip is its point furthest down-left (the outline's half beyond it), and
    # its outline is not cut by the picture's edge.
    hand = os.path.join(content, "misc", "hand.png")
    if os.path.exists(hand):
        w, h, rows = mc.read_png(hand)
        tx, ty = mc.HAND_TIP
        reach = max((y - x) for y, r in enumerate(rows) for x, a in enumerate(r[3::4]) if a > 128)
        reach = (reach / mc.SCALE) / math.sqrt(2)
        if abs(reach - (ty - tx) / math.sqrt(2) - 2) > 1.5:
            fault(f"misc/hand.png: the point furthest down-left is not the fingertip at {mc.HAND_TIP}")
        if inked_edge(rows):
            fault("misc/hand.png: ink at the picture's edge (outline cut)")
    with tempfile.TemporaryDirectory() as tmp:
        for name, scene in scenes.items():
            check_joints(name, scene, content, tmp)
            check_breathing(name, scene, content, tmp)


def inked_edge(rows):
    """True if any pixel of the outer ring (the margin less one design px) has ink."""
    ring = (mc.MARGIN - 1) * mc.SCALE
    edge = rows[:ring] + rows[-ring:] + [r[:ring * 4] + r[-ring * 4:] for r in rows]
    return any(any(r[3::4]) for r in edge)


def render(root, content, tmp, tag, pad=60):
    """Renders a posed kit at scale 1 with its ground point at (pad + W/2, pad); returns the
    alpha lookup in kit px (y down)."""
    W, H = root["size"]
    gx, gy = root["anchor"][0] * W, root["anchor"][1] * H
    root = dict(root, position=[pad + gx, pad + gy])
    PW, PH = W + 2 * pad, H + 2 * pad
    png = os.path.join(tmp, tag + ".png")
    mc.render_page(mc.images_svg(mc.compose(root, content), 0, 0, PH), PW, PH, png)
    w, h, rows = mc.read_png(png)

    def alpha(x, y):   # kit px, y down: the kit's box sits at (pad, pad)
        px, py = int(round(x + pad)), int(round(y + pad))
        return rows[py][px * 4 + 3] if 0 <= px < w and 0 <= py < h else 0
    return alpha, rows


def check_joints(name, scene, content, tmp):
    for bone, deg, (x, y), r in JOINTS[name]:
        root = mc.pose(scene, 0)
        node = mc.find_name(root, bone)
        node["rotation"] = deg
        alpha, _ = render(root, content, tmp, f"{name}-{bone}")
        holes = [(x + dx, y + dy) for dx in range(-r, r + 1) for dy in range(-r, r + 1)
                 if dx * dx + dy * dy <= r * r and alpha(x + dx, y + dy) < 250]
        if holes:
            fault(f"{name}: turning {bone} by {deg} opens the joint at ({x}, {y}) ({len(holes)} px)")


def check_breathing(name, scene, content, tmp):
    b = next(a for a in scene["timeline"]["animations"] if a["name"] == "Breathing")
    _, rows0 = render(mc.pose(scene, b["from"]), content, tmp, f"{name}-b0")
    _, rows1 = render(mc.pose(scene, b["from"] + 60), content, tmp, f"{name}-b1")
    _, rows2 = render(mc.pose(scene, b["to"]), content, tmp, f"{name}-b2")
    W, H = scene["root"]["size"]
    bb = mc.alpha_bbox(rows0, len(rows0[0]) // 4)
    if bb is None or abs((bb[3] - bb[1]) - H) > 0.06 * H:
        fault(f"{name}: the standing figure is {bb and bb[3] - bb[1]} px tall, its box {H}")
    if rows0 != rows2:
        fault(f"{name}: Breathing's last frame differs from its first (the loop jumps)")
    changed = sum(1 for r0, r1 in zip(rows0, rows1) for a, c in zip(r0[3::4], r1[3::4]) if abs(a - c) > 64)
    if changed < 500:
        fault(f"{name}: a breath in changes only {changed} px of the figure")


# ---------------------------------------------------------------------------------------------

with open(os.path.join(mc.CONTENT, "palette.json")) as f:
    PALETTE = {v.lower() for v in json.load(f)["colours"].values()}
for c in ART_PALETTE:
    if "#" + c not in PALETTE:
        fault(f"palette.json: lacks the art direction's #{c}")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else None
    scenes = {n: s for n in KITS if (s := check_scene(n))}
    sizes = {}
    for kit in KITS:
        folder = os.path.join(mc.PICTURES, "cast", kit)
        for fn in sorted(os.listdir(folder)):
            if fn.endswith(".svg"):
                vb = check_svg(os.path.join(folder, fn), f"cast/{kit}/{fn}")
                if vb:
                    sizes[f"cast/{kit}/{fn}"] = (vb[2], vb[3])
    for name in list(BUTTONS) + ["hand", "black"]:
        path = os.path.join(mc.PICTURES, "misc", name + ".svg")
        if not os.path.exists(path):
            fault(f"misc/{name}.svg: missing")
            continue
        vb = check_svg(path, f"misc/{name}.svg", BUTTONS.get(name))
        if vb:
            sizes[f"misc/{name}.svg"] = (vb[2], vb[3])
    bw = sizes.get("misc/black.svg", (0, 0))[0]
    if bw * 9.8 < 640:
        fault(f"misc/black.svg: {bw:g} px wide does not cover 640 at the frame's 9.8 stretch")
    if build:
        check_built(build, scenes, sizes)
    print("\n".join(faults) or f"cast OK ({len(sizes)} pictures, {len(scenes)} kits{', rendered' if build else ''})")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
