# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Node builders for scene files: plain nodes, sprites, bones, skeletons, particle emitters
and embedded files, with their members in one order so written files read alike.

Depends on nothing. It builds dictionaries for content.dumps; it does not check pictures or
files exist (tools/check_content.py does, on the built content).
"""

# Member order in written nodes (docs/scene-format.md lists what each means).
ORDER = ("type", "name", "file", "picture", "particle", "size", "position", "anchor", "scale",
         "rotation", "visible", "opacity", "color", "z", "globalZ", "tag", "flipX", "flipY",
         "percent", "children")


def _value(v):
    if isinstance(v, tuple):
        return [_value(x) for x in v]
    if isinstance(v, list):
        return [_value(x) for x in v]
    return v


def node(type, name, children=None, **members):
    """A node of any type; members left out (None) keep the format's defaults."""
    members.update(type=type, name=name, children=children)
    unknown = set(members) - set(ORDER)
    assert not unknown, f"unknown node members {sorted(unknown)}"
    return {k: _value(members[k]) for k in ORDER if members.get(k) is not None}


def group(name, children=None, **members):
    """A plain node holding others."""
    return node("node", name, children, **members)


def sprite(name, picture=None, children=None, **members):
    """A sprite; without a picture it draws nothing until a track or the game gives one."""
    return node("sprite", name, children, picture=picture, **members)


def bone(name, position, children=None):
    """A named bone: no turn or scale of its own at rest (a timeline turns it)."""
    return node("bone", name, children, position=position)


def skeleton(name, size, anchor, children):
    """The root of a bone kit."""
    return node("skeleton", name, children, size=size, anchor=anchor)


def emitter(name, particle, **members):
    """A particle emitter at its position."""
    return node("particle", name, particle=particle, **members)


def embed(name, file, **members):
    """A node standing for the root of another scene file (its own timeline drives it)."""
    return node("file", name, file=file, **members)


def scene(root, timeline=None):
    """A whole scene file."""
    out = {"format": 1, "root": root}
    if timeline is not None:
        out["timeline"] = timeline
    return out


def rounded(v, digits=3):
    """Numbers of a value or tree rounded to digits, whole ones written without a fraction."""
    if isinstance(v, dict):
        return {k: rounded(x, digits) for k, x in v.items()}
    if isinstance(v, (list, tuple)):
        return [rounded(x, digits) for x in v]
    if isinstance(v, float):
        v = round(v, digits)
        return int(v) if v == int(v) else v
    return v
