#!/usr/bin/env python3
"""Checks the built content as the game will look it up.

    check_content.py --content ROOT [--code SOURCE_DIR] [--budget-mb 40]

- every scene file under ROOT/scenes parses as JSON, and every picture, particle file and
  embedded scene file it names exists (node members "picture", "particle", "file" and the
  values of "picture" tracks);
- every particle file under ROOT parses as a property list with the keys the engine needs, and
  its textureFileName exists;
- every content name written as a whole string literal in the game's C++ code (SOURCE_DIR/app,
  menus, scenes, promo; the engine layer app/engine is left out) exists: literals ending in .png,
  .mp3 or .plist, and scene files passed to loadTimeline("X") or to a scene reader's
  load("X"). "%d", "%s" or "{}" in a literal match any text. A line marked with the comment
  `// not content` (a file written or downloaded at run time) is skipped;
- the whole content root stays under the size budget.

Names are found as the game finds them: under ROOT, then the search paths below. Each fault is
one line naming the file that names it and what was looked for; the exit code is 1 if there is
any fault.
"""
import argparse
import fnmatch
import json
import os
import plistlib
import re
import sys
import xml.parsers.expat

SEARCH_PATHS = ["", "Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"]
CODE_DIRS = ["app", "menus", "scenes", "promo"]
SKIP_DIRS = {os.path.join("app", "engine")}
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
            dirs[:] = sorted(x for x in dirs if os.path.join(rel_d, x) not in SKIP_DIRS)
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

    size = sum(os.path.getsize(os.path.join(content.root, f)) for f in content.files)
    mb = size / 1e6
    print(f"content: {len(content.files)} files, {mb:.1f} MB (budget {args.budget_mb:g} MB); "
          f"checked {len(scenes)} scene files, {len(plists)} particle files, "
          f"{names} names in code")
    if mb > args.budget_mb:
        faults.append(f"content is {mb:.1f} MB, over the {args.budget_mb:g} MB budget")
    for fault in faults:
        print("CONTENT: " + fault)
    print(f"{len(faults)} faults" if faults else "content OK")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
