# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Where content lives, its palette, and the one writer of our scene-file format.

Depends on content/palette.json. Writes only below the output root it is given; it does not
build or copy content (CMake does that).
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
REPO = os.path.dirname(TOOLS)
CONTENT = os.path.join(REPO, "content")
PICTURES = os.path.join(CONTENT, "pictures")
SCENES = os.path.join(CONTENT, "scenes")
NAMES = os.path.join(CONTENT, "names")

FPS = 60            # timeline frames per second
SCALE = 2           # content scale the build renders pictures at
DESIGN = (640, 960)  # the design area, origin bottom left

with open(os.path.join(CONTENT, "palette.json")) as _f:
    PAL = json.load(_f)["colours"]


def C(name):
    """A palette colour by name."""
    return PAL[name]


# Members whose list or object value is written over several lines (one element per line).
NESTED = ("root", "timeline", "children", "tracks", "animations", "keys", "nodes", "driven", "hidden", "start")


def dumps(obj):
    """Our scene-file text: one node, track, animation or key per line, whole numbers without
    a fraction, for readable diffs."""
    def clean(v):
        if isinstance(v, float) and v == int(v):
            return int(v)
        if isinstance(v, list):
            return [clean(x) for x in v]
        return v

    def enc(v, ind):
        pad = "  " * ind
        if isinstance(v, dict):
            nested = [k for k in v if k in NESTED and isinstance(v[k], (list, dict))]
            flat = ", ".join(f'"{k}": {json.dumps(clean(v[k]))}' for k in v if k not in nested)
            if not nested:
                return "{ " + flat + " }"
            inner = ",\n".join(f'{pad}  "{k}": {enc(v[k], ind + 1)}' for k in nested)
            return "{ " + (flat + ",\n" if flat else "\n") + inner + "\n" + pad + "}"
        if isinstance(v, list) and v and isinstance(v[0], dict):
            return "[\n" + ",\n".join(pad + "  " + enc(x, ind + 1) for x in v) + "\n" + pad + "]"
        return json.dumps(clean(v))
    return enc(obj, 0) + "\n"


class Output:
    """A content root a generator writes into (the repository's content/ unless told
    otherwise): pictures/, scenes/ and names/ below it. Remembers what it wrote."""

    def __init__(self, root=None):
        self.root = os.path.abspath(root or CONTENT)
        self.written = []

    def path(self, rel):
        return os.path.join(self.root, rel)

    def text(self, rel, text):
        """Writes a file below the root (folders made as needed)."""
        path = self.path(rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        self.written.append(rel)

    def scene(self, name, scene, names=None):
        """Writes scenes/<name>.json, and names/<name>.json when names are given."""
        self.text(f"scenes/{name}.json", dumps(scene))
        if names is not None:
            self.text(f"names/{name}.json", dumps(names.json(name)))

    def prune(self, folder, ext=".svg"):
        """Removes files of that kind in folder that this run did not write (a part renamed
        or dropped leaves no stale picture)."""
        full = self.path(folder)
        keep = {os.path.normpath(r) for r in self.written}
        for fn in sorted(os.listdir(full)) if os.path.isdir(full) else []:
            rel = os.path.normpath(os.path.join(folder, fn))
            if fn.endswith(ext) and rel not in keep:
                os.remove(os.path.join(full, fn))

