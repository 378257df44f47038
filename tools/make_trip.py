#!/usr/bin/env python3
"""The whole trip: one script from launch to the photo and home, and the pictures of it.

    python3 tools/make_trip.py                  # writes tests/scripts/trip_play.txt
    python3 tools/make_trip.py --pictures BUILD # the game plays the trip: docs/trip/*.png

The trip is made of the scenes' own scripts (tests/scripts/*_play.txt). The classroom's is taken
whole, from launch to its next button; each later script is taken from its scene's banner cross
on (its map tap dropped) and shifted so that the scene starts at the previous next button's tap,
as it does when the child presses next. The dress-up ends with the photo, the game-done panel and
the small home button instead of "reply".

--pictures writes docs/trip/row-N.png (a good moment of each scene, for the README's row),
docs/trip/row.png (that row as one picture) and docs/trip/contact-sheet.png (every scene's start
and end), all drawn by the game itself, headless, playing tests/scripts/trip_play.txt.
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


def build_trip():
    lines = ["# The whole trip as a child plays it, from launch: the classroom from the menu and the",
             "# map, then each next button in turn through the clean-up, the departure, the spa, the",
             "# cookout, the zoo and the dress-up, each scene's big banner closed where it appears and",
             "# every step done where it is drawn; a photo, the game-done panel and the small home",
             "# button back to the menu. Made by tools/make_trip.py from the scenes' own scripts;",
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
    with open(TRIP, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"TRIP: wrote {TRIP} ({len(lines)} lines, home at {fmt(start + 3.0)} s)")


if __name__ == "__main__":
    if len(sys.argv) == 1:
        build_trip()
    else:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        sys.exit(2)
