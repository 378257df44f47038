#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""The whole trip: one script from launch to the photo and home, and the pictures of it.

    python3 tools/trip.py                  # writes tests/scripts/trip_play.txt
    python3 tools/trip.py --check           # fails if the committed script is not up to date
    python3 tools/trip.py --pictures BUILD # the game plays the trip: docs/trip/*.png

The trip is made of the scenes' own scripts (tests/scripts/*_play.txt). The classroom's is taken
whole, from launch to its next button; each later script is taken from its scene's banner cross
on (its map tap dropped) and shifted so that the scene starts at the previous next button's tap,
as it does when the child presses next. The dress-up ends with the photo, the game-done panel and
the small home button instead of "reply".

--pictures writes docs/trip/trip-row.png (the menu and a good moment of each level, in a row, for
the README) and docs/trip/contact-sheet.png (every scene's start and end, labelled, for review),
all drawn by the game itself, headless, playing tests/scripts/trip_play.txt; rsvg-convert lays
them out.
"""
import os
import re
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "tools"))
SCRIPTS = os.path.join(REPO, "tests", "scripts")
TRIP = os.path.join(SCRIPTS, "trip_play.txt")
DOCS = os.path.join(REPO, "docs", "trip")

MAP_TAP = 12.2      # every scene script taps its scene on the map at this time
BANNER_CROSS = 12.9  # and closes the scene's big banner here
HOME = (48, 870)     # the dress-up's small home button
# The later scripts in the chain's order, each with the comment of its last tap (the next button,
# or for the dress-up the shoes that bring the game-done panel).
CHAIN = [("bus_play.txt", "next: the farm-house spa"), ("spa_play.txt", "next"),
         ("camping_play.txt", "next"), ("zoo_play.txt", "next"),
         ("dressup_play.txt", "shoes (the game-done panel comes)")]
LINE = re.compile(r"^(\s*)([\d.]+)(\s+\S+.*)$")


def commands(path):
    """(time, rest of line) of every command of a script, in file order."""
    out = []
    for line in open(path):
        m = LINE.match(line.rstrip("\n"))
        if m:
            out.append((float(m.group(2)), m.group(3)))
    return out


def last_tap(cmds, comment):
    times = [t for t, rest in cmds if rest.rstrip().endswith("# " + comment)]
    if len(times) != 1:
        raise SystemExit(f"TRIP: {comment!r} found {len(times)} times")
    return times[0]


def fmt(t):
    return f"{t:.3f}".rstrip("0").rstrip(".")


def build_trip(check=False):
    lines = ["# The whole trip as a child plays it, from launch: the classroom from the menu and the",
             "# map, then each next button in turn through the clean-up, the departure, the spa, the",
             "# cookout, the zoo and the dress-up, each scene's big banner closed where it appears and",
             "# every step done where it is drawn; a photo, the game-done panel and the small home",
             "# button back to the menu. Made by tools/trip.py from the scenes' own scripts;",
             "# times on the engine clock from launch.",
             "# time  command  x    y"]
    classroom = commands(os.path.join(SCRIPTS, "classroom_play.txt"))
    lines.append("# the classroom (classroom_play.txt)")
    lines += [f"{fmt(t):<8}{rest.lstrip()}" for t, rest in classroom]
    start = last_tap(classroom, "next")
    for name, end_comment in CHAIN:
        cmds = commands(os.path.join(SCRIPTS, name))
        end = last_tap(cmds, end_comment)
        shift = start - MAP_TAP
        lines.append(f"# {name}, from {fmt(start)} s")
        lines += [f"{fmt(t + shift):<8}{rest.lstrip()}" for t, rest in cmds
                  if t >= BANNER_CROSS - 1e-9 and t <= end + 1e-9]
        start = end + shift
    lines.append(f"{fmt(start + 3.0):<8}tap      {HOME[0]}   {HOME[1]}   # the small home button")
    if check:
        if open(TRIP).read() != "\n".join(lines) + "\n":
            raise SystemExit(f"TRIP: {TRIP} is not what the scenes' scripts make "
                             "(run python3 tools/trip.py and commit)")
        print(f"TRIP: {TRIP} is up to date")
        return
    with open(TRIP, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"TRIP: wrote {TRIP} ({len(lines)} lines, home at {fmt(start + 3.0)} s)")


# The scenes the trip passes through before the levels: (label, start, end) in seconds.
FRONT = [("loading", 1.5, 5.0), ("main menu", 6.0, 8.8), ("map", 11.0, 12.0)]
LEVELS = ["classroom", "clean-up", "departure", "spa", "cookout", "zoo", "dress-up"]
# The README's moment of each level: the comment of the tap it is taken just before.
ROW_MOMENT = {"classroom": "item 7", "clean-up": "the headlight",
              "departure": "the bus again: its door shuts", "spa": "shower 1", "cookout": "serve 1",
              "zoo": "glass 3", "dress-up": "the camera: a photo of both girls' clothes so far"}
TAP = re.compile(r"^\s*([\d.]+)\s+(\S+).*?(?:#\s*(.*?))?\s*$")


def levels_of(path):
    """Each level of the trip: (label, first step's time, end, {comment: time}). A level begins
    after its banner cross and ends on the tap that leaves it (a next button, the home button)."""
    out, comments, first, crossed = [], {}, None, False
    for line in open(path):
        m = TAP.match(line)
        if not m or not m.group(1)[0].isdigit():
            continue
        t, comment = float(m.group(1)), m.group(3) or ""
        if comment.endswith("banner cross") and not comment.startswith("the map"):
            crossed, comments, first = True, {}, None
            continue
        if not crossed:
            continue
        if first is None:
            first = t
        if comment:
            comments[comment] = t
        if comment == "next" or comment.startswith("next:") or comment == "the small home button":
            out.append((LEVELS[len(out)], first, t, comments))
            crossed = False
    if len(out) != len(LEVELS):
        raise SystemExit(f"TRIP: found {len(out)} levels in {path}, not {len(LEVELS)}")
    return out


def svg_sheet(cells, columns, tile_w, tile_h, label):
    """An SVG of PNG tiles (path, caption) in rows, the pictures inlined."""
    import base64
    gap, text = 8, 18 if label else 0
    rows = (len(cells) + columns - 1) // columns
    width = columns * (tile_w + gap) + gap
    height = rows * (tile_h + text + gap) + gap
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
             f'width="{width}" height="{height}"><rect width="100%" height="100%" fill="#f3eee8"/>']
    for i, (png, caption) in enumerate(cells):
        x = gap + (i % columns) * (tile_w + gap)
        y = gap + (i // columns) * (tile_h + text + gap)
        data = base64.b64encode(open(png, "rb").read()).decode()
        parts.append(f'<image x="{x}" y="{y}" width="{tile_w}" height="{tile_h}" '
                     f'preserveAspectRatio="xMidYMid meet" xlink:href="data:image/png;base64,{data}"/>')
        if label:
            parts.append(f'<text x="{x + tile_w / 2}" y="{y + tile_h + 14}" font-family="DejaVu Sans" '
                         f'font-size="12" fill="#4a3b52" text-anchor="middle">{caption}</text>')
    return "\n".join(parts + ["</svg>"]), width


def render(svg, width, out_png):
    subprocess.run(["rsvg-convert", "-w", str(width), "-o", out_png], input=svg.encode(),
                   check=True)


def pictures(build):
    from scenekit import preview
    levels = levels_of(TRIP)
    shots, row, sheet = [], [], []
    with tempfile.TemporaryDirectory() as tmp:
        def shot(t, caption):
            path = os.path.join(tmp, f"s{len(shots):02d}.png")
            shots.append((round(t, 3), path))
            return path, caption
        for label, start, end in FRONT:
            sheet += [shot(start, f"{label}: start"), shot(end, f"{label}: end")]
        row.append(shot(8.5, "main menu"))
        for label, first, end, comments in levels:
            sheet += [shot(first - 0.3, f"{label}: start"), shot(end - 0.3, f"{label}: end")]
            row.append(shot(comments[ROW_MOMENT[label]] - 0.3, label))
        preview.run(build, shots, script=TRIP)
        os.makedirs(DOCS, exist_ok=True)
        svg, width = svg_sheet(row, len(row), 160, 240, label=False)
        render(svg, width, os.path.join(DOCS, "trip-row.png"))
        svg, width = svg_sheet(sheet, 10, 128, 192, label=True)
        render(svg, width, os.path.join(DOCS, "contact-sheet.png"))
    print(f"TRIP: wrote {DOCS}/trip-row.png and {DOCS}/contact-sheet.png from {len(shots)} shots")


if __name__ == "__main__":
    if len(sys.argv) == 1:
        build_trip()
    elif sys.argv[1:] == ["--check"]:
        build_trip(check=True)
    elif len(sys.argv) == 3 and sys.argv[1] == "--pictures":
        pictures(os.path.abspath(sys.argv[2]))
    else:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        sys.exit(2)
