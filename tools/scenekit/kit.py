# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Bone kits: a character drawn in its own full-body coordinates (design px, y down, like the
reference drawings) as a tree of bones with pivots and parts. Every part becomes one picture
cropped to its ink (plus a margin) by a viewBox offset, so the part keeps its place; the kit's
scene file holds the bones as nodes, the parts as sprites and the timeline; its names file
says what the scenes address.

Depends on svg, png (measuring with rsvg-convert), nodes, names and timeline. A kit is drawn
by its maker (cast.py); this module only lays it out, measures and writes it.
"""
from concurrent.futures import ProcessPoolExecutor

from . import nodes
from .names import Names
from .png import ink_box
from .pose import find_name
from .svg import num, svg_doc

MARGIN = 3          # design px kept empty around a part's ink (outer half of the outline)


class Part:
    """A sprite of the kit. body(pen): markup in the kit's coordinates; variants: other
    pictures of the same part (same canvas) by file stem. No body: a named sprite with no
    picture, for a scene to fill in. uses: {scene: properties its code drives} for every scene
    that addresses the part ("kit": every copy carries it for the scenes)."""

    def __init__(self, name, body=None, visible=True, opacity=255, variants=None, uses=None):
        self.name, self.body, self.visible, self.opacity = name, body, visible, opacity
        self.variants = variants or {}
        self.uses = uses or {}
        self.stem = name
        self.box = None


class Bone:
    """A bone: its pivot in the kit's px and what hangs on it; uses as for a part."""

    def __init__(self, name, pivot, children=(), uses=None):
        self.name, self.pivot, self.children = name, pivot, list(children)
        self.uses = uses or {}


class Kit:
    """A character: name, box size, ground point (between the soles), the root bone, the
    timeline maker (kit -> Timeline) and a one-line summary."""

    def __init__(self, name, size, ground, root, timeline_fn, summary):
        self.name, self.size, self.ground, self.root = name, size, ground, root
        self.timeline_fn, self.summary = timeline_fn, summary

    def walk(self):
        """(path, node, parent bone) for every bone and part, in file order."""
        out = []

        def rec(bone, path):
            for ch in bone.children:
                p = f"{path}/{ch.name}" if path else ch.name
                out.append((p, ch, bone))
                if isinstance(ch, Bone):
                    rec(ch, p)
        rec(Bone(self.name, self.ground, [self.root]), "")
        return out

    def path_of(self, name):
        """The path of names from the root to the first node of that name."""
        for p, node, _ in self.walk():
            if node.name == name:
                return p
        raise KeyError(name)

    def bone(self, name):
        for _, node, _ in self.walk():
            if node.name == name and isinstance(node, Bone):
                return node
        raise KeyError(name)

    def bone_rest(self, name):
        """A bone's position in its parent's space (engine units, y up)."""
        for _, node, parent in self.walk():
            if node.name == name and isinstance(node, Bone):
                return [node.pivot[0] - parent.pivot[0], parent.pivot[1] - node.pivot[1]]
        raise KeyError(name)

    def parts(self):
        return [(p, n) for p, n, _ in self.walk() if isinstance(n, Part)]

    def picture(self, stem):
        """The picture name a sprite of this kit shows."""
        return f"cast/{self.name}/{stem}.png"


def part_svgs(part):
    """{stem: (body, defs)} for a part and its variants, in kit coordinates."""
    from .svg import Pen
    out = {}
    for stem, fn in [(part.stem, part.body)] + list(part.variants.items()):
        pen = Pen(f"{stem.replace('_', '')}")
        out[stem] = (fn(pen), pen.defs)
    return out


def _ink(args):
    return ink_box(*args)


def measure(kits):
    """Sets part.box (x, y, w, h) for every drawn part: the union of its pictures' ink plus the
    margin, in whole design px."""
    jobs, owners = [], []
    for kit in kits:
        W, H = kit.size
        pad = 160   # parts may reach out of the kit's box (the fishing rod)
        for _, node in kit.parts():
            if node.body:
                for stem, (body, defs) in part_svgs(node).items():
                    jobs.append((svg_doc(body, defs, (-pad, -pad, W + 2 * pad, H + 2 * pad), "measure"), pad))
                    owners.append(node)
    with ProcessPoolExecutor() as ex:
        boxes = list(ex.map(_ink, jobs))
    ink = {}
    for node, bb in zip(owners, boxes):
        assert bb is not None, f"{node.name} draws nothing"
        old = ink.get(id(node), (node, bb))[1]
        ink[id(node)] = (node, (min(bb[0], old[0]), min(bb[1], old[1]), max(bb[2], old[2]), max(bb[3], old[3])))
    for node, (x0, y0, x1, y1) in ink.values():
        node.box = (x0 - MARGIN, y0 - MARGIN, x1 - x0 + 2 * MARGIN, y1 - y0 + 2 * MARGIN)


def kit_tree(kit, name=None):
    """The kit's node tree: a skeleton root the size of the standing figure, anchored between
    the soles, with bones as nodes and parts as sprites."""
    W, H = kit.size
    gx, gy = kit.ground

    def node(n, parent):
        px, py = parent.pivot
        if isinstance(n, Bone):
            return nodes.bone(n.name, [n.pivot[0] - px, py - n.pivot[1]], [node(c, n) for c in n.children])
        picture = position = None
        if n.box:
            x, y, w, h = n.box
            picture = kit.picture(n.stem)
            position = [round(x + w / 2 - px, 3), round(py - (y + h / 2), 3)]
        return nodes.sprite(n.name, picture, position=position, visible=None if n.visible else False,
                            opacity=None if n.opacity == 255 else n.opacity)

    top = Bone("", (0, H))   # the root's content space: origin at the bottom left of the box
    return nodes.skeleton(name or kit.name, [W, H], [round(gx / W, 6), round((H - gy) / H, 6)],
                          [node(kit.root, top)])


def kit_names(kit, timeline, tree, scene=None):
    """What a copy of the kit offers: for a scene's copy, the nodes that scene addresses and
    the properties its code drives; for the kit itself, every node any scene addresses. The
    parts out of sight in the written tree are listed as hidden."""
    names = Names(kit=kit.name)
    for path, node, _ in kit.walk():
        kind = "bone" if isinstance(node, Bone) else "sprite"
        for use, props in node.uses.items():
            if scene is None or use in (scene, "kit"):
                names.node(path, kind)
                if scene is not None:
                    names.drives(path, *props)

    def hidden(node, path):
        for ch in node.get("children", []):
            p = f"{path}/{ch['name']}" if path else ch["name"]
            if ch["type"] == "sprite" and (ch.get("visible") is False or ch.get("opacity") == 0):
                names.hidden.append(p)
            hidden(ch, p)
    hidden(tree, "")
    names.animations = timeline.animation_names()
    return names


def write_kit(kit, out, tool):
    """Writes the kit's part pictures (pictures/cast/<kit>/), its scene file and names file;
    tool names the generator in the pictures' comments."""
    folder = f"pictures/cast/{kit.name}"
    for path, node, parent in kit.walk():
        if not (isinstance(node, Part) and node.body):
            continue
        for stem, (body, defs) in part_svgs(node).items():
            note = f"{kit.name} part \"{node.name}\" on {path.rsplit('/', 1)[0]}"
            if stem != node.stem:
                note += f" (picture \"{stem}\", same canvas as \"{node.stem}\")"
            note += f"; drawn in the kit's full-body design px, the viewBox crops it. Generated by {tool}."
            out.text(f"{folder}/{stem}.svg", svg_doc(body, defs, node.box, note))
    out.prune(folder)
    timeline = kit.timeline_fn(kit)
    tree = kit_tree(kit)
    out.scene(kit.name, nodes.scene(tree, timeline.json()), kit_names(kit, timeline, tree))


def write_copy(kit, name, scene, out, timeline_fn=None, rest=None, start=None):
    """Writes a renamed copy of a kit for one scene (its own file identity, so its own
    timeline drives it; the pictures are the kit's). timeline_fn(kit) -> Timeline may add the
    scene's own motions; rest: {part: members} where the copy's file differs from the kit;
    start: what the scene sets at creation (checked by check_cast)."""
    timeline = (timeline_fn or kit.timeline_fn)(kit)
    tree = kit_tree(kit, name)
    for part, members in (rest or {}).items():
        node = find_name(tree, part)
        assert node is not None, f"{kit.name} has no part {part}"
        node.update(members)
    names = kit_names(kit, timeline, tree, scene)
    names.start = start or {}
    out.scene(name, nodes.scene(tree, timeline.json()), names)


def print_parts(kit):
    """The kit as a table: every bone and part by path; for a drawn part its picture canvas and
    where its centre sits in the kit's px (a replacement picture uses the same canvas); the
    scenes that address it and what their code drives."""
    print(f"{kit.name} ({kit.size[0]} x {kit.size[1]}, ground at {kit.ground}): {kit.summary}")
    for path, node, _ in kit.walk():
        uses = "".join(f"  {s}: {', '.join(p) or 'looked up'}" for s, p in node.uses.items())
        if isinstance(node, Bone):
            print(f"  {path}  bone, pivot {node.pivot}{uses}")
            continue
        state = ("hidden" if not node.visible else "") + (f"opacity {node.opacity}" if node.opacity != 255 else "")
        if node.box:
            x, y, w, h = node.box
            pics = ", ".join([node.stem] + list(node.variants))
            print(f"  {path}  sprite {pics}: {num(w)} x {num(h)} centred at ({num(x + w / 2)}, {num(y + h / 2)})"
                  + (f"  [{state}]" if state else "") + uses)
        else:
            print(f"  {path}  sprite without a picture  [{state or 'shown'}]{uses}")
