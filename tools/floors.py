#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""The floors of the game's code, read from its includes.

  floors.py [--root DIR]          prints each folder with its files and lines, its floor, the
                                  include arrows between folders, the arrows that run both ways
                                  and the includes that run up a floor
  floors.py --check [--root DIR]  fails when an include or a library's link runs up a floor
                                  (other than the scene registry's table of scenes), a folder of
                                  code has no floor, an include names no file of the tree, or a
                                  bare name reaches into another folder than the engine's or the
                                  kit's

Each folder is one floor and may include only its own floor and the ones below; the libraries
its CMakeLists.txt makes link only libraries of the floors below. Headers of
another folder are included by their path from the top ("host/host_bridge.h"); only the
engine's and the kit's are included by their bare names. Reads the tree only.
"""
import argparse
import os
import re
import sys
from collections import Counter, defaultdict

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# Ground floor first; folders on one floor know nothing of each other.
FLOORS = [["engine"], ["host"], ["kit"], ["promo"], ["menus"], ["scenes"],
          ["platform/desktop", "platform/android", "platform/web"], ["app"]]
# Top folders that hold no code of the game; every other one does, so a new one needs a floor.
NOT_CODE = {"android", "bench", "content", "docs", "packaging", "po", "tests", "tools", "LICENSES"}
BARE_FOLDERS = ["engine", "kit"]
# The one include allowed to run up: the registry's table names every scene.
UPWARD_ALLOWED = [("menus/scene_registry.cpp", "scenes")]
LINK_UPWARD_ALLOWED = [("menus", "scenes")]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ADD_LIBRARY = re.compile(r"\badd_library\(\s*([\w-]+)")
LINK = re.compile(r"\btarget_link_libraries\(\s*([\w-]+)([^)]*)\)")
SOURCE_EXT = (".cpp", ".h")


def read_tree(root):
    """{path: (lines, [included names])} for every source file under the code folders."""
    files = {}
    tops = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d))
                  and d not in NOT_CODE and not d.startswith((".", "build")))
    for top in tops:
        for d, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(names):
                if not name.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(d, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                files[rel] = (text.count("\n"), INCLUDE.findall(text))
    return files


def folder_of(path):
    return path.rsplit("/", 1)[0]


def resolve(files, by_name, src, name):
    """The file of the tree an include names: its own folder, the top, then a unique bare name."""
    own = f"{folder_of(src)}/{name}"
    if own in files:
        return own
    if name in files:
        return name
    if "/" not in name and len(by_name.get(name, [])) == 1:
        return by_name[name][0]
    return None


def floor_of(folder):
    for i, folders in enumerate(FLOORS):
        if folder in folders:
            return i
    return None


def analyse(root):
    files = read_tree(root)
    by_name = defaultdict(list)
    for path in files:
        by_name[path.rsplit("/", 1)[1]].append(path)
    arrows = Counter()
    upward, unresolved, bare = [], [], []
    for src, (_, includes) in files.items():
        here = folder_of(src)
        for name in includes:
            target = resolve(files, by_name, src, name)
            if target is None:
                unresolved.append(f"{src}: \"{name}\" is no file of the tree")
                continue
            there = folder_of(target)
            if there == here:
                continue
            arrows[(here, there)] += 1
            if "/" not in name and there not in BARE_FOLDERS:
                bare.append(f"{src}: \"{name}\" is in {there}/: include it as \"{target}\"")
            a, b = floor_of(here), floor_of(there)
            if a is not None and b is not None and b > a:
                allowed = any(src == s and there == t for s, t in UPWARD_ALLOWED)
                upward.append((src, target, allowed))
    return files, arrows, upward, unresolved, bare


def strip_comments(text):
    return re.sub(r"#[^\n]*", "", text)


def links(root, folders):
    """[(folder, library, linked folder, linked library)] between the libraries of the folders."""
    made, texts = {}, {}
    for folder in folders:
        path = os.path.join(root, folder, "CMakeLists.txt")
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                texts[folder] = strip_comments(f.read())
            for lib in ADD_LIBRARY.findall(texts[folder]):
                made[lib] = folder
    out = []
    for folder, text in texts.items():
        for lib, rest in LINK.findall(text):
            if made.get(lib) != folder:
                continue  # an executable, or another folder's target
            for other in rest.split():
                there = made.get(other)
                if there is not None and there != folder:
                    out.append((folder, lib, there, other))
    return out


def report(root):
    files, arrows, upward, unresolved, bare = analyse(root)
    link_arrows = links(root, sorted({folder_of(p) for p in files}))
    folders = defaultdict(lambda: [0, 0])
    for path, (lines, _) in files.items():
        folders[folder_of(path)][0] += 1
        folders[folder_of(path)][1] += lines
    order = sorted(folders, key=lambda f: (floor_of(f) is None, floor_of(f) or 0, f))
    out = ["folders (floor, files, lines):"]
    for f in order:
        floor = floor_of(f)
        out.append(f"  {f + '/':20} {'-' if floor is None else floor:>2} {folders[f][0]:4} "
                   f"{folders[f][1]:7}")
    out.append(f"  {'all':20}    {len(files):4} {sum(v[1] for v in folders.values()):7}")
    out.append("include arrows (from -> to: includes):")
    for (a, b), n in sorted(arrows.items(), key=lambda kv: (order.index(kv[0][0]), kv[0][1])):
        out.append(f"  {a} -> {b}: {n}")
    both = sorted({tuple(sorted(k)) for k in arrows if (k[1], k[0]) in arrows})
    out.append("arrows both ways: " + (", ".join(f"{a} <-> {b}" for a, b in both) or "none"))
    out.append("includes that run up a floor:" + ("" if upward else " none"))
    for src, target, allowed in sorted(upward):
        out.append(f"  {src} -> {target}" + (" (the registry's table of scenes)" if allowed else ""))
    out.append("library links (library -> the libraries of other folders it links):")
    by_lib = defaultdict(list)
    for folder, lib, there, other in link_arrows:
        by_lib[(folder, lib)].append(other)
    for (folder, lib), others in sorted(by_lib.items(), key=lambda kv: order.index(kv[0][0])):
        out.append(f"  {lib} ({folder}/) -> {' '.join(others)}")
    link_up = [(f, lib, t, o) for f, lib, t, o in link_arrows
               if floor_of(f) is not None and floor_of(t) is not None and floor_of(t) > floor_of(f)
               and (f, t) not in LINK_UPWARD_ALLOWED]
    return out, files, upward, unresolved, bare, link_up


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=REPO, help="the tree to read (default: this one)")
    parser.add_argument("--check", action="store_true", help="fail on a fault; print only faults")
    args = parser.parse_args(argv[1:])
    out, files, upward, unresolved, bare, link_up = report(args.root)
    if not args.check:
        print("\n".join(out))
        return 0
    faults = [f"{s}: includes {t}, a floor up" for s, t, ok in sorted(upward) if not ok]
    faults += [f"{f}/: a folder of code on no floor"
               for f in sorted({folder_of(p) for p in files}) if floor_of(f) is None]
    faults += unresolved + bare
    faults += [f"{f}/CMakeLists.txt: {lib} links {o} of {t}/, a floor up" for f, lib, t, o in link_up]
    for fault in faults:
        print("FLOORS: " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
