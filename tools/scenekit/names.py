#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""The names file of a scene file (content/names/<file>.json): what the file offers the game's
code, written by the file's generator next to it and read by the checks.

    {"scene": "Kid1Spa", "kit": "Kid1",                    the file; the kit it copies, if any
     "nodes": [{"path": "CentrBone/FaceBone/skin_0", "type": "sprite"}, ...],
     "animations": ["Breathing", ...],
     "driven": [{"node": "CentrBone/FaceBone/skin_0", "property": "opacity"}, ...],
     "hidden": [{"node": "CentrBone/FaceBone/skin_0"}, ...],      parts out of sight as written
     "start": [{"node": "skin_0", "opacity": 255}, ...]}          what the scene sets at creation

"driven" lists the properties the scene's code sets itself (a rubbed layer's opacity, a part
it shows or hides, a tool it drags): no track of the file's timeline may key them, or the next
play of any animation would undo the code.

Depends on nothing (a script as well: `names.py cpp OUT.cpp NAMES_DIR` writes the C++ list of
contracts the game's content test checks). It does not look into scene files.
"""
import json
import os
import sys

PROPERTIES = ("position", "scale", "rotation", "opacity", "visible", "color", "picture", "z")


class Names:
    """Collects a file's names; json(scene) is the file's content."""

    def __init__(self, kit=None):
        self.kit = kit
        self.nodes = {}
        self.animations = []
        self.driven = []
        self.hidden = []
        self.start = {}

    def node(self, path, type):
        """A node the code looks up, by path of names from the file's root."""
        self.nodes[path] = type

    def drives(self, path, *properties):
        """Properties of that node the code sets (the node is looked up too)."""
        for p in properties:
            assert p in PROPERTIES, p
            if (path, p) not in self.driven:
                self.driven.append((path, p))

    def json(self, scene):
        out = {"scene": scene}
        if self.kit:
            out["kit"] = self.kit
        out["nodes"] = [{"path": p, "type": t} for p, t in self.nodes.items()]
        out["animations"] = list(self.animations)
        if self.driven:
            out["driven"] = [{"node": n, "property": p} for n, p in self.driven]
        if self.hidden:
            out["hidden"] = [{"node": n} for n in self.hidden]
        if self.start:
            out["start"] = [{"node": n, **props} for n, props in self.start.items()]
        return out


def read_all(folder):
    """Every names file of a folder, by scene name, in name order."""
    out = {}
    for fn in sorted(os.listdir(folder)):
        if fn.endswith(".json"):
            with open(os.path.join(folder, fn)) as f:
                doc = json.load(f)
            out[doc["scene"]] = doc
    return out


def cpp(folder):
    """C++ source of bm::generatedContracts() from every names file of folder."""
    q = lambda s: json.dumps(s)   # a C++ string literal for our plain names
    rows = []
    for scene, doc in read_all(folder).items():
        sep = ",\n          "
        nodes = sep.join("{%s, %s}" % (q(n["path"]), "NodeKind::Sprite" if n["type"] == "sprite" else "NodeKind::Any")
                         for n in doc["nodes"])
        anims = ", ".join(q(a) for a in doc["animations"])
        driven = sep.join("{%s, %s}" % (q(d["node"]), q(d["property"])) for d in doc.get("driven", []))
        rows.append(f"        {{{q(scene)},\n         {{{nodes}}},\n         {{{anims}}},\n         {{{driven}}}}},")
    return ("// The contracts of the generated scene files, from content/names/*.json (written by\n"
            "// tools/scenekit/names.py at build time; edit the generators, not this file).\n"
            "#include \"content_contracts.h\"\n\nnamespace bm {\n\n"
            "std::vector<SceneContract> generatedContracts() {\n    return {\n"
            + "\n".join(rows) + "\n    };\n}\n\n}  // namespace bm\n")


def main(argv):
    if len(argv) != 4 or argv[1] != "cpp":
        print("usage: names.py cpp OUT.cpp NAMES_DIR", file=sys.stderr)
        return 2
    os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    with open(argv[2], "w") as f:
        f.write(cpp(argv[3]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
