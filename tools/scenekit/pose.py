# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""A scene file's tree at one timeline frame: what every track holds there, written into a
copy of the tree. For checks (rest values, a posed kit) and for previews, which the game
then draws.

Depends on nothing. Follows the engine's rules (docs/scene-format.md): a track's node is a
name found anywhere in the file, a path of child names, or "" for the root; before its first
key a track holds the first value, after its last the last; visible, picture and z step, the
rest interpolate with the ease of the earlier key (the engine's curves).
"""
import copy
import math

STEPPED = ("visible", "picture", "z")


def _bounce_out(t):
    k, w = 7.5625, 2.75
    if t < 1 / w:
        return k * t * t
    if t < 2 / w:
        t -= 1.5 / w
        return k * t * t + 0.75
    if t < 2.5 / w:
        t -= 2.25 / w
        return k * t * t + 0.9375
    t -= 2.625 / w
    return k * t * t + 0.984375


def ease(name, t):
    """The engine's easing curve of that name at t (0..1)."""
    if t <= 0:
        return 0.0
    if t >= 1:
        return 1.0
    if name == "sineInOut":
        return 0.5 * (1 - math.cos(math.pi * t))
    if name == "quadIn":
        return t * t
    if name == "quadOut":
        return t * (2 - t)
    if name == "quadInOut":
        return 2 * t * t if t < 0.5 else 1 - 2 * (1 - t) ** 2
    if name == "cubicInOut":
        return 4 * t ** 3 if t < 0.5 else 0.5 * (2 * t - 2) ** 3 + 1
    if name == "exponentialInOut":
        return 0.5 * 2 ** (10 * (2 * t - 1)) if t < 0.5 else 1 - 0.5 * 2 ** (-10 * (2 * t - 1))
    if name == "bounceInOut":
        return 0.5 * (1 - _bounce_out(1 - 2 * t)) if t < 0.5 else 0.5 * _bounce_out(2 * t - 1) + 0.5
    if name == "backOut":
        s, u = 1.70158, t - 1
        return u * u * ((s + 1) * u + s) + 1
    if name == "step":
        return 0.0
    return t


def track_value(track, frame):
    """A track's value at a frame."""
    keys = track["keys"]
    if frame <= keys[0]["frame"]:
        return keys[0]["value"]
    for a, b in zip(keys, keys[1:]):
        if a["frame"] <= frame < b["frame"]:
            if track["property"] in STEPPED:
                return a["value"]
            t = ease(a.get("ease", "linear"), (frame - a["frame"]) / (b["frame"] - a["frame"]))
            va, vb = a["value"], b["value"]
            if isinstance(va, list) or isinstance(vb, list):
                va = va if isinstance(va, list) else [va, va]
                vb = vb if isinstance(vb, list) else [vb, vb]
                return [x + (y - x) * t for x, y in zip(va, vb)]
            return va + (vb - va) * t
    return keys[-1]["value"]


def find_path(root, path):
    """The node at a path of first-child-by-name look-ups, or None."""
    node = root
    for name in path.split("/"):
        node = next((c for c in node.get("children", []) if c.get("name") == name), None)
        if node is None:
            return None
    return node


def find_name(node, name):
    """The first node below node with that name, in file order, or None."""
    for ch in node.get("children", []):
        if ch.get("name") == name:
            return ch
        hit = find_name(ch, name)
        if hit:
            return hit
    return None


def track_node(root, name):
    """The node a track names, as the engine finds it (None if there is none)."""
    if name in ("", root.get("name")):
        return root
    return find_path(root, name) if "/" in name else find_name(root, name)


def pose(scene, frame):
    """A copy of the scene's tree with every track's value at the frame written in."""
    root = copy.deepcopy(scene["root"])
    for tr in scene.get("timeline", {}).get("tracks", []):
        node = track_node(root, tr["node"])
        if node is None:
            raise KeyError(f"track node {tr['node']} not found")
        node[tr["property"]] = track_value(tr, frame)
    return root
