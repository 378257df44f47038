# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""The timeline of a scene file: keys collected per node and property, values held over a
range, named animations (frame ranges) and the "timeline" member of the file.

Depends on content (the frame rate). It checks what it writes (keys in order, one key per
frame, names unique); it does not play or sample anything (pose does).
"""
from .content import FPS


class Timeline:
    """Key-framed tracks and animations of one file. Frames are timeline frames at fps; a
    key's ease applies from it to the next key of its track."""

    def __init__(self, fps=FPS):
        self.fps = fps
        self.keys = {}
        self.anims = []

    def add(self, node, prop, frame, value, ease=None):
        """One key of node's property (node: a name, a path of names, or "" for the root)."""
        k = {"frame": frame, "value": value}
        if ease:
            k["ease"] = ease
        self.keys.setdefault((node, prop), []).append(k)

    def run(self, node, prop, keys, at=0):
        """Keys (frame, value[, ease]) from frame at on."""
        for k in keys:
            self.add(node, prop, at + k[0], k[1], k[2] if len(k) > 2 else None)

    def hold(self, node, prop, a, b, value):
        """The value held from frame a to frame b."""
        self.add(node, prop, a, value)
        self.add(node, prop, b, value)

    def animation(self, name, a, b):
        """A named range, both ends included; returns (a, b)."""
        assert a <= b and all(x["name"] != name for x in self.anims), name
        self.anims.append({"name": name, "from": a, "to": b})
        return a, b

    def alias(self, name, source):
        """Another name for the range of an animation already added."""
        src = next(x for x in self.anims if x["name"] == source)
        self.animation(name, src["from"], src["to"])

    def animation_names(self):
        return [x["name"] for x in self.anims]

    def tracks(self):
        """The tracks in the order first keyed, each with its keys sorted by frame."""
        out = []
        for (node, prop), keys in self.keys.items():
            keys = sorted(keys, key=lambda k: k["frame"])
            assert len({k["frame"] for k in keys}) == len(keys), (node, prop)
            out.append({"node": node, "property": prop, "keys": keys})
        return out

    def json(self, duration=None):
        """The file's "timeline" member; duration defaults to the last frame used."""
        tracks = self.tracks()
        last = max([0] + [k["frame"] for t in tracks for k in t["keys"]] + [a["to"] for a in self.anims])
        assert duration is None or duration >= last, (duration, last)
        return {"fps": self.fps, "duration": last if duration is None else duration,
                "animations": self.anims, "tracks": tracks}
