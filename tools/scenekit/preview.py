# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Pictures of content drawn by the game itself: the built program runs headless on its
simulated clock and writes screenshots, either playing a script of the real game or showing a
stage of scene files (posed at timeline frames, with changes) on its loading screen.

Depends on a build (BUILD/app/brindlemoor and BUILD/content) and on pose. It never draws a
picture itself; the stage is a temporary content root of links to the built content with the
loading screen's scene file replaced, and nothing is written into the build's content.
"""
import json
import math
import os
import re
import shutil
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

from . import nodes
from .content import DESIGN, dumps
from .pose import find_name, find_path, pose

STAGE_SCENE = "loadingSc"   # the scene the game shows first, for a few seconds, playing nothing
STAGE_AT = 1.5              # seconds from launch: the loading screen is in and stays still


def program(build):
    path = os.path.join(build, "app", "brindlemoor")
    if not os.path.exists(path):
        raise SystemExit(f"PREVIEW: no program at {path} (build first)")
    return path


def run(build, shots, script=None, content=None):
    """Runs the game headless and writes the screen at each (seconds, path) of shots; returns
    the paths. content: another content root (default the build's)."""
    shots = sorted(shots)
    with tempfile.TemporaryDirectory() as data:
        cmd = [program(build), "--headless", "--data-dir", data, "--seed", "1",
               "--quit-after", f"{shots[-1][0] + 0.1:g}"]
        if script:
            cmd += ["--script", script]
        if content:
            cmd += ["--content", content]
        for t, path in shots:
            os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
            cmd += ["--screenshot", f"{t:g}:{path}"]
        # HOME in the data folder: a photo the play takes goes to its Pictures, not the user's.
        done = subprocess.run(cmd, capture_output=True, text=True,
                              env=dict(os.environ, HOME=data))
    missing = [p for _, p in shots if not os.path.exists(p)]
    if done.returncode or missing:
        raise SystemExit(f"PREVIEW: the game ended with {done.returncode} and wrote "
                         f"{len(shots) - len(missing)} of {len(shots)} pictures:\n{done.stderr[-2000:]}")
    return [p for _, p in shots]


def script_taps(path):
    """The time of every tap in a script whose comment names it ("# item 3" gives "item 3")."""
    taps = {}
    for line in open(path):
        m = re.match(r"\s*([\d.]+)\s+tap\s+\S+\s+\S+\s*#\s*(?:the\s+)?(.+?)\s*$", line)
        if m:
            taps[m.group(2)] = float(m.group(1))
    return taps


def play(build, script, shots):
    """The real game playing a script, screenshots at (seconds, path)."""
    return run(build, shots, script=script)


class Cell:
    """One scene file on a stage: posed at a timeline frame (None: as written), with changes
    {node name or path: members} written into its tree (a bone turned, a layer shown)."""

    def __init__(self, file, frame=None, changes=None, label=None):
        self.file, self.frame, self.changes, self.label = file, frame, changes or {}, label or file


def _tree(content, cell):
    with open(os.path.join(content, "scenes", cell.file + ".json")) as f:
        scene = json.load(f)
    root = pose(scene, cell.frame) if cell.frame is not None else scene["root"]
    root = json.loads(json.dumps(root))
    for name, members in cell.changes.items():
        node = find_path(root, name) if "/" in name else find_name(root, name)
        if node is None:
            raise SystemExit(f"PREVIEW: {cell.file} has no node {name}")
        node.update(members)
    return root


def layout(sizes, scale=None, area=DESIGN, gap=8):
    """Boxes (x0, y0, scale) in a grid for boxes of these sizes: at the scale given, as many
    columns as fit; else the largest common scale (at most 1) that fits them all."""
    n = len(sizes)
    mw, mh = max(w for w, _ in sizes), max(h for _, h in sizes)
    if scale:
        cols = max(1, min(n, int((area[0] - gap) // (mw * scale + gap))))
        rows = math.ceil(n / cols)
        assert rows * (mh * scale + gap) <= area[1] + gap, "the cells do not fit on one screen"
        s = scale
    else:
        best = None
        for cols in range(1, n + 1):
            rows = math.ceil(n / cols)
            fit = min((area[0] - gap * (cols + 1)) / (cols * mw), (area[1] - gap * (rows + 1)) / (rows * mh), 1)
            if best is None or fit > best[0]:
                best = (fit, cols, rows)
        s, cols, rows = best
    cw, ch = area[0] / cols, area[1] / rows
    out = []
    for i, (w, h) in enumerate(sizes):
        r, c = divmod(i, cols)
        out.append((c * cw + (cw - w * s) / 2, area[1] - (r + 1) * ch + (ch - h * s) / 2, s))
    return out


def stage(build, cells, root_dir, scale=None, backdrop="loadingSc/bg.png"):
    """Makes a content root in root_dir that shows the cells on the loading screen; returns
    it and the cells' boxes (x0, y0, x1, y1) in design px."""
    content = os.path.abspath(os.path.join(build, "content"))
    stage_root = os.path.join(root_dir, "content")
    os.makedirs(os.path.join(stage_root, "scenes"))
    for entry in os.listdir(content):
        if entry != "scenes":
            os.symlink(os.path.join(content, entry), os.path.join(stage_root, entry))
    for entry in os.listdir(os.path.join(content, "scenes")):
        if entry != STAGE_SCENE + ".json":
            os.symlink(os.path.join(content, "scenes", entry), os.path.join(stage_root, "scenes", entry))
    trees = [_tree(content, c) for c in cells]
    sizes = [tuple(t.get("size", [100, 100])) for t in trees]
    places = layout(sizes, scale) if cells else []
    children = []
    if backdrop:
        children.append(nodes.sprite("Backdrop", backdrop, position=[DESIGN[0] / 2, DESIGN[1] / 2],
                                     size=list(DESIGN)))
    # The loading screen fills its bar; a hidden one keeps it quiet.
    children.append(nodes.node("bar", "Bar", visible=False, percent=0))
    boxes = []
    for i, (tree, (w, h), (x0, y0, s)) in enumerate(zip(trees, sizes, places)):
        name = f"preview{i}"
        with open(os.path.join(stage_root, "scenes", name + ".json"), "w") as f:
            f.write(dumps(nodes.scene(tree)))
        ax, ay = tree.get("anchor", [0, 0])
        children.append(nodes.embed(name, name, position=[x0 + ax * w * s, y0 + ay * h * s], scale=s, z=1 + i))
        boxes.append((x0, y0, x0 + w * s, y0 + h * s))
    with open(os.path.join(stage_root, "scenes", STAGE_SCENE + ".json"), "w") as f:
        f.write(dumps(nodes.scene(nodes.group(STAGE_SCENE, size=list(DESIGN), children=children))))
    return stage_root, boxes


def draw(build, cells, path, scale=None, backdrop="loadingSc/bg.png"):
    """The game draws the cells on one screen (640 x 960) into path; prints nothing. Returns
    path (the cells' labels in reading order are in path + '.txt')."""
    tmp = tempfile.mkdtemp()
    try:
        root, boxes = stage(build, cells, tmp, scale, backdrop)
        run(build, [(STAGE_AT, path)], content=root)
    finally:
        shutil.rmtree(tmp)
    with open(path + ".txt", "w") as f:
        for c, b in zip(cells, boxes):
            f.write(f"{c.label}: x {b[0]:.0f}..{b[2]:.0f}, y {b[1]:.0f}..{b[3]:.0f}\n")
    return path


def draw_many(build, jobs):
    """draw(build, *job) for every job (cells, path[, scale[, backdrop]]), a few at a time."""
    with ThreadPoolExecutor(4) as ex:
        return list(ex.map(lambda job: draw(build, *job), jobs))


def play_shots(build, script, folder, shots):
    """The game plays `script`; each (label, seconds) becomes BUILD/folder/label.png. Prints the
    paths; 0 for the generator's exit code."""
    out = os.path.join(build, folder)
    for path in play(build, script, [(t, os.path.join(out, f"{label}.png")) for label, t in shots]):
        print(path)
    return 0
