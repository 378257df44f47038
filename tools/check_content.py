#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Checks the built content as the game will look it up.

    check_content.py --content ROOT [--code SOURCE_DIR] [--budget-mb 40]

- every scene file under ROOT/scenes parses as JSON, and every picture, particle file and
  embedded scene file it names exists (node members "picture", "particle", "file" and the
  values of "picture" tracks);
- every particle file under ROOT parses as a property list with the keys the engine needs, and
  its textureFileName exists;
- every content name written as a whole string literal in the game's C++ code (SOURCE_DIR/host,
  kit, promo, menus, scenes, platform/desktop and app; the engine layer engine/ is left out) exists: literals ending in .png,
  .mp3 or .plist, and scene files passed to loadTimeline("X") or to a scene reader's
  load("X"). "%d", "%s" or "{}" in a literal match any text. A line marked with the comment
  `// not content` (a file written or downloaded at run time) is skipped;
- the dress-up's wardrobe reads at a glance: each small picture against its card, and each big
  picture against what it lies on in the girl's start outfit (the visible sprites drawn below
  the one it replaces), has a contrast of at least 3:1 (WCAG) on its outline or its main fill;
  and no two of its pictures are the same picture;
- the whole content root stays under the size budget.

Names are found as the game finds them: under ROOT, then the search paths below. Each fault is
one line naming the file that names it and what was looked for; the exit code is 1 if there is
any fault.
"""
import argparse
import collections
import fnmatch
import hashlib
import json
import os
import plistlib
import re
import sys
import xml.parsers.expat

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenekit.png import read_png  # noqa: E402

SEARCH_PATHS = ["", "Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"]
CODE_DIRS = ["host", "kit", "promo", "menus", "scenes", "platform/desktop", "app"]
NOT_CONTENT = "// not content"  # the marker; any line comment saying "not content" counts
NOT_CONTENT_RE = re.compile(r"//.*\bnot content\b")
PARTICLE_NUMBERS = ["maxParticles", "particleLifespan", "startParticleSize"]


class Content:
    def __init__(self, root):
        self.root = root
        self.files = set()  # every file, relative to root, with '/'
        for d, _, names in os.walk(root):
            for n in names:
                self.files.add(os.path.relpath(os.path.join(d, n), root).replace(os.sep, "/"))

    def find(self, name):
        """The relative path the game would load for this name, or None."""
        name = name.replace("\\", "/")
        for sp in SEARCH_PATHS:
            candidate = os.path.normpath(os.path.join(sp, name)).replace(os.sep, "/")
            if candidate in self.files:
                return candidate
        return None

    def find_pattern(self, pattern):
        """Some file matching a name with wildcards ('*'), through the search paths."""
        for sp in SEARCH_PATHS:
            full = os.path.normpath(os.path.join(sp, pattern)).replace(os.sep, "/")
            if any(fnmatch.fnmatchcase(f, full) for f in self.files):
                return True
        return False

    def looked(self, name):
        return (f"looked for {name} in the content root and in " +
                ", ".join(sp + "/" for sp in SEARCH_PATHS if sp))


def scene_file_name(base):
    return base if base.endswith(".json") else base + ".json"


def check_scene(content, rel, faults):
    path = os.path.join(content.root, rel)
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except json.JSONDecodeError as e:
        faults.append(f"{rel}:{e.lineno}:{e.colno}: not valid JSON: {e.msg}")
        return
    except (OSError, UnicodeDecodeError) as e:
        faults.append(f"{rel}: cannot be read: {e}")
        return
    if not isinstance(doc, dict) or not isinstance(doc.get("root"), dict):
        faults.append(f"{rel}: no \"root\" node object")
        return

    def need(kind, name, where, lookup):
        if not isinstance(name, str) or not name:
            faults.append(f"{rel}: {where}: {kind} name is not a text")
        elif content.find(lookup) is None:
            faults.append(f"{rel}: {where}: {kind} \"{name}\" is missing "
                          f"({content.looked(lookup)})")

    def walk(node, path):
        if not isinstance(node, dict):
            faults.append(f"{rel}: {path}: a child is not a node object")
            return
        here = path + "/" + str(node.get("name", "")) if path else str(node.get("name", ""))
        where = f"node \"{here}\""
        if "picture" in node:
            need("picture", node["picture"], where, node["picture"])
        if "particle" in node:
            need("particle file", node["particle"], where, node["particle"])
        if "file" in node:
            name = node["file"]
            need("scene file", name, where, scene_file_name(name) if isinstance(name, str) else "")
        for child in node.get("children", []) if isinstance(node.get("children"), list) else []:
            walk(child, here)

    walk(doc["root"], "")
    timeline = doc.get("timeline")
    tracks = timeline.get("tracks", []) if isinstance(timeline, dict) else []
    for track in tracks if isinstance(tracks, list) else []:
        if not isinstance(track, dict) or track.get("property") != "picture":
            continue
        for key in track.get("keys", []) if isinstance(track.get("keys"), list) else []:
            if isinstance(key, dict) and "value" in key:
                need("picture", key["value"], f"picture track of \"{track.get('node', '')}\" "
                     f"at frame {key.get('frame', '?')}", key["value"])


def check_plist(content, rel, faults):
    try:
        with open(os.path.join(content.root, rel), "rb") as f:
            doc = plistlib.load(f)
    except (plistlib.InvalidFileException, xml.parsers.expat.ExpatError, ValueError,
            OSError) as e:
        faults.append(f"{rel}: not a readable property list: {e}")
        return
    if not isinstance(doc, dict):
        faults.append(f"{rel}: the property list is not a dict")
        return
    for key in PARTICLE_NUMBERS:
        v = doc.get(key)
        if isinstance(v, bool) or not isinstance(v, (int, float)):
            faults.append(f"{rel}: {key} is missing or not a number")
    life = doc.get("particleLifespan")
    if isinstance(life, (int, float)) and life <= 0 and "emissionRate" not in doc:
        faults.append(f"{rel}: particleLifespan must be above 0 (the emission rate is "
                      "maxParticles / particleLifespan)")
    if doc.get("emitterType", 0) not in (0, 1):
        faults.append(f"{rel}: emitterType must be 0 (gravity) or 1 (radial)")
    texture = doc.get("textureFileName")
    if not isinstance(texture, str) or not texture:
        faults.append(f"{rel}: textureFileName is missing")
        return
    # As the engine does: the name as written, else next to the plist.
    beside = os.path.join(os.path.dirname(rel), texture).replace(os.sep, "/")
    if content.find(texture) is None and content.find(beside) is None:
        faults.append(f"{rel}: texture \"{texture}\" is missing ({content.looked(texture)}, "
                      f"{beside})")


def strip_comments(text):
    """C++ text with comments blanked (newlines kept), strings and characters left alone."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(text[i:j])
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
CONTENT_EXT = (".png", ".mp3", ".plist")
# loadTimeline("X"), or load("X") on something named *scene* or *reader*; X the whole argument.
SCENE_CALL = re.compile(r'(?:\bloadTimeline|\b\w*(?:scene|reader)\w*(?:\(\))?\s*(?:\.|->)\s*load)'
                        r'\s*\(\s*"([^"\\\n]+)"\s*[,)]', re.IGNORECASE)
WILDCARD = re.compile(r"%[-0-9]*[dius]|\{\}")


def check_code(content, source, faults):
    checked = 0
    for top in CODE_DIRS:
        for d, dirs, files in os.walk(os.path.join(source, top)):
            rel_d = os.path.relpath(d, source)
            dirs.sort()
            for f in sorted(files):
                if not f.endswith((".cpp", ".h", ".hpp", ".cc")):
                    continue
                rel = os.path.join(rel_d, f)
                with open(os.path.join(source, rel), encoding="utf-8", errors="replace") as fh:
                    raw = fh.read()
                raw_lines = raw.split("\n")
                code = strip_comments(raw)
                for lineno, line in enumerate(code.split("\n"), 1):
                    if NOT_CONTENT_RE.search(raw_lines[lineno - 1]):
                        continue
                    names = []
                    for m in LITERAL.finditer(line):
                        text = m.group(1)
                        before = line[:m.start()].rstrip()
                        after = line[m.end():].lstrip()
                        # Only whole names: not a piece glued to others with '+'.
                        if (text.endswith(CONTENT_EXT) and not text.startswith(".")
                                and not before.endswith("+") and not after.startswith("+")):
                            names.append(("content file", text))
                    for m in SCENE_CALL.finditer(line):
                        names.append(("scene file", scene_file_name(m.group(1))))
                    for kind, name in names:
                        checked += 1
                        if WILDCARD.search(name):
                            pattern = WILDCARD.sub("*", name)
                            if not content.find_pattern(pattern):
                                faults.append(f"{rel}:{lineno}: {kind} \"{name}\": nothing "
                                              f"matches {pattern} (under the search paths)")
                        elif content.find(name) is None:
                            faults.append(f"{rel}:{lineno}: {kind} \"{name}\" is missing "
                                          f"({content.looked(name)}; made at run time? "
                                          f"mark the line {NOT_CONTENT})")
    return checked


# The dress-up's categories: the folder of their pictures, the girl's scene file and the sprite
# an item replaces, as the dress-up's code puts them on.
_G1, _G2 = "DressUpGirl1", "DressUpGirl2"
WARDROBE = [
    (1, _G1, "CentrBone/BodyBone/ShirtBone/shirt"),
    (2, _G1, "CentrBone/FaceBone/HairsBone/cap"),
    (3, _G1, "CentrBone/BodyBone/StripBone/BagBone/Bag"),
    (4, _G1, "CentrBone/FaceBone/EyeBrosBone/glasses"),
    (5, _G1, "CentrBone/LegsBone/LeftLeg1Bone/LeftLeg2Bone/LeftFeetBone/LeftShoeBone/LeftShoe"),
    (6, _G2, "CentrBone/BodyBone/DressBone/Dress"),
    (7, _G2, "CentrBone/FaceBone/HairsBone/cap"),
    (8, _G2, "CentrBone/BodyBone/StripBone/BagBone/Bag"),
    (9, _G2, "CentrBone/FaceBone/glasses"),
    (10, _G2, "CentrBone/LegsBone/LeftLeg1Bone/LeftLeg2Bone/LeftFeetbone/LeftShoeBone/LeftShoe"),
]
ITEM_FOLDER = "DressUp/Appleditem{}"
MIN_CONTRAST = 3.0
SCALE = 2          # content scale: picture px per design px
CARD_IN = 14       # design px: a small picture's card frames the item this far inside its edge
SOLID = 200        # alpha from which a pixel counts as the picture's colour
COVERED = 0.1      # an item lying on less than this share of the outfit is checked on its card only


def luminance(rgb):
    def lin(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def hexof(rgb):
    return "#%02x%02x%02x" % rgb


class Picture:
    """A built picture's pixels, read once."""

    def __init__(self, path):
        self.w, self.h, rows = read_png(path)
        self.rows = rows

    def at(self, x, y):
        row = self.rows[y]
        i = 4 * x
        return (row[i], row[i + 1], row[i + 2]), row[i + 3]

    def digest(self):
        return hashlib.sha1(b"".join(bytes(r) for r in self.rows)).hexdigest()


def scene_sprites(doc):
    """The sprites of a scene file in drawing order: (path, picture, centre x, centre y in the
    root's space, design px, y up, visible at the start)."""
    out = []

    def walk(node, path, x, y, shown):
        name = str(node.get("name", ""))
        here = f"{path}/{name}" if path else name
        pos = node.get("position", [0, 0])
        x, y = x + pos[0], y + pos[1]
        shown = shown and node.get("visible", True) is not False and node.get("opacity", 1) > 0
        if node.get("type") == "sprite" and isinstance(node.get("picture"), str):
            out.append((here, node["picture"], x, y, shown))
        kids = [k for k in node.get("children", []) if isinstance(k, dict)]
        for kid in sorted(kids, key=lambda k: k.get("z", 0)):
            walk(kid, here, x, y, shown)

    for kid in doc["root"].get("children", []):
        walk(kid, "", 0, 0, True)
    return out


def dominant(counter):
    return counter.most_common(1)[0][0] if counter else None


RING = 4           # samples (every second pixel): the outline's full width at content scale 2


def ring(pixels):
    """The item's pixels within RING samples of its outside: where its outline is."""
    steps = ((2, 0), (-2, 0), (0, 2), (0, -2))
    outer = {p for p in pixels if any((p[0] + dx, p[1] + dy) not in pixels for dx, dy in steps)}
    layer = outer
    for _ in range(RING - 1):
        layer = {(p[0] + dx, p[1] + dy) for p in layer for dx, dy in steps} & pixels.keys() - outer
        outer |= layer
    return outer


def judge(pixels, background):
    """The contrast an item reaches: (best ratio, outline colour, its ratio, main fill, its ratio),
    or None if nothing of it shows. pixels: {(x, y): rgb} of the item's solid pixels, sampled
    every second pixel."""
    outer = ring(pixels)
    edge = dominant(collections.Counter(pixels[p] for p in outer))
    if edge is None:
        return None
    # The main fill: what most of the inside is (the outline's colour too, if so drawn).
    main = dominant(collections.Counter(rgb for p, rgb in pixels.items() if p not in outer)) or edge
    ce, cm = contrast(edge, background), contrast(main, background)
    return max(ce, cm), edge, ce, main, cm


def check_wardrobe(content, faults):
    """The wardrobe's contrast and distinct pictures; returns the number of pictures checked."""
    checked, seen = 0, {}
    for cat, girl, target in WARDROBE:
        folder = ITEM_FOLDER.format(cat)
        names = sorted((f for f in content.files if f.startswith(folder + "/") and f.endswith(".png")),
                       key=lambda f: (f.count("/"), len(f), f))
        if not names:
            continue
        scene = content.find(scene_file_name(girl))
        try:
            with open(os.path.join(content.root, scene), encoding="utf-8") as f:
                sprites = scene_sprites(json.load(f)) if scene else []
        except (OSError, json.JSONDecodeError, AttributeError, TypeError) as e:
            faults.append(f"{folder}: {girl} cannot be read ({e})")
            continue
        index = next((i for i, s in enumerate(sprites) if s[0] == target), None)
        if index is None:
            faults.append(f"{folder}: {girl} has no sprite {target} for the items to replace")
            continue
        below = [s for s in sprites[:index] if s[4]]
        _, _, tx, ty, _ = sprites[index]
        under_cache = {}
        for rel in names:
            try:
                pic = Picture(os.path.join(content.root, rel))
            except (AssertionError, OSError, ValueError) as e:
                faults.append(f"{rel}: not a readable picture ({e})")
                continue
            checked += 1
            kind = "small" if "/Small/" in rel else "big"
            digest = pic.digest()
            if (kind, digest) in seen:
                faults.append(f"{rel}: the same picture as {seen[kind, digest]}")
            seen.setdefault((kind, digest), rel)
            if kind == "small":
                verdict, background = small_verdict(pic)
                where = f"its card {hexof(background)}" if background else "its card"
            else:
                key = (pic.w, pic.h)
                if key not in under_cache:
                    under_cache[key] = outfit_under(content, below, tx, ty, pic.w, pic.h)
                verdict, background = big_verdict(pic, under_cache[key])
                where = f"what it lies on in {girl}'s start outfit ({hexof(background)})" if background else ""
            if verdict and verdict[0] < MIN_CONTRAST:
                _, edge, ce, main, cm = verdict
                faults.append(f"{rel}: reads {verdict[0]:.1f}:1 against {where}, under {MIN_CONTRAST:g}:1 "
                              f"(outline {hexof(edge)} {ce:.1f}:1, main fill {hexof(main)} {cm:.1f}:1)")
    return checked


def small_verdict(pic):
    """A small picture against its card: the card is what is of the card's colour (or nearly)
    and joins the frame around the item; the rest of the inner square is the item."""
    s = SCALE
    card, alpha = pic.at(CARD_IN * s // 2 + s, pic.h // 2)
    if alpha < SOLID:
        return None, None
    x0, x1, y0, y1 = CARD_IN * s, pic.w - CARD_IN * s, CARD_IN * s, pic.h - CARD_IN * s
    grid = {}
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            rgb, a = pic.at(x, y)
            grid[x, y] = rgb if a >= SOLID else None

    def near_card(rgb):
        return rgb is not None and sum(abs(a - b) for a, b in zip(rgb, card)) < 40
    todo = [p for p in grid if (p[0] in (x0, x1 - 2) or p[1] in (y0, y1 - 2)) and near_card(grid[p])]
    outside = set(todo)
    while todo:
        x, y = todo.pop()
        for q in ((x + 2, y), (x - 2, y), (x, y + 2), (x, y - 2)):
            if q in grid and q not in outside and near_card(grid[q]):
                outside.add(q)
                todo.append(q)
    pixels = {p: rgb for p, rgb in grid.items() if p not in outside and rgb is not None}
    return judge(pixels, card), card


def outfit_under(content, below, tx, ty, w, h):
    """The colours of the start outfit under a picture of w x h px centred where the target is:
    {(x, y): rgb} of the solid pixels of the visible sprites drawn below it."""
    under = {}
    left, top = tx - w / (2 * SCALE), ty + h / (2 * SCALE)
    for _, picture, x, y, _ in below:
        rel = content.find(picture)
        if rel is None:
            continue
        try:
            pic = Picture(os.path.join(content.root, rel))
        except (AssertionError, OSError, ValueError):
            continue
        # The sprite's pixel (0, 0) in the picture's pixels.
        ox = round((x - pic.w / (2 * SCALE) - left) * SCALE)
        oy = round((top - (y + pic.h / (2 * SCALE))) * SCALE)
        for py in range(max(0, -oy), min(pic.h, h - oy)):
            row = pic.rows[py]
            for px in range(max(0, -ox), min(pic.w, w - ox)):
                if (px + ox) % 2 or (py + oy) % 2 or row[4 * px + 3] < SOLID:
                    continue
                under[px + ox, py + oy] = (row[4 * px], row[4 * px + 1], row[4 * px + 2])
    return under


def big_verdict(pic, under):
    """A big picture against the outfit colour it covers most, or (None, None) if it covers
    too little of the outfit to say."""
    pixels = {}
    for y in range(0, pic.h, 2):
        row = pic.rows[y]
        for x in range(0, pic.w, 2):
            if row[4 * x + 3] >= SOLID:
                pixels[x, y] = (row[4 * x], row[4 * x + 1], row[4 * x + 2])
    covered = collections.Counter(under[p] for p in pixels if p in under)
    if not pixels or sum(covered.values()) < COVERED * len(pixels):
        return None, None
    background = dominant(covered)
    return judge(pixels, background), background


def main(argv):
    ap = argparse.ArgumentParser(description="Checks the built content.")
    ap.add_argument("--content", required=True, help="the built content root")
    ap.add_argument("--code", help="the source tree whose C++ names content")
    ap.add_argument("--budget-mb", type=float, default=40.0, help="size budget in MB")
    args = ap.parse_args(argv[1:])
    if not os.path.isdir(args.content):
        print(f"CONTENT: {args.content} is not a folder (build the content target first)")
        return 1
    content = Content(os.path.abspath(args.content))
    faults = []
    scenes = sorted(f for f in content.files if f.startswith("scenes/") and f.endswith(".json"))
    plists = sorted(f for f in content.files if f.endswith(".plist"))
    for rel in scenes:
        check_scene(content, rel, faults)
    for rel in plists:
        check_plist(content, rel, faults)
    names = check_code(content, args.code, faults) if args.code else 0
    pictures = check_wardrobe(content, faults)

    size = sum(os.path.getsize(os.path.join(content.root, f)) for f in content.files)
    mb = size / 1e6
    print(f"content: {len(content.files)} files, {mb:.1f} MB (budget {args.budget_mb:g} MB); "
          f"checked {len(scenes)} scene files, {len(plists)} particle files, "
          f"{names} names in code, {pictures} wardrobe pictures")
    if mb > args.budget_mb:
        faults.append(f"content is {mb:.1f} MB, over the {args.budget_mb:g} MB budget")
    for fault in faults:
        print("CONTENT: " + fault)
    print(f"{len(faults)} faults" if faults else "content OK")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
