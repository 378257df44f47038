# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Motions scenes share, as keys on a Timeline: the highlight pulse of a target to tap, and a
throw along an arc (an item flying into a bag, food to an animal).

Depends on timeline (the caller's) only. Frames are the timeline's; nothing is played here.
"""

SINE = "sineInOut"


def pulse(t, node, a, b, top=1.12, glow=None, glow_opacity=(130, 255), glow_scale=(0.9, 1.18)):
    """The cue on a target to tap (ART.md): from a to b it swells to top and back, eased; a
    glow node (a halo under it) swells further and brightens with it."""
    mid = (a + b) // 2
    for f, up in ((a, False), (mid, True), (b, False)):
        e = SINE if f != b else None
        s = top if up else 1
        t.add(node, "scale", f, [s, s], e)
        if glow:
            g = glow_scale[up]
            t.add(glow, "opacity", f, glow_opacity[up], e)
            t.add(glow, "scale", f, [g, g], e)


def cubic(p0, p1, p2, p3, u):
    """The point at u (0..1) of a cubic curve through control points p0 .. p3."""
    s = 1 - u
    return tuple(s ** 3 * a + 3 * s * s * u * b + 3 * s * u * u * c + u ** 3 * d
                 for a, b, c, d in zip(p0, p1, p2, p3))


def throw(start, end, lift, f0, f1, every=2, drift=0.1, sink=10):
    """An arc from start straight up by lift above the higher end, over, and down to sink
    below end: [(frame, (x, y))] from f0 to f1, a point every few frames and one at f1."""
    top = max(start[1], end[1]) + lift
    p1 = (start[0] + (end[0] - start[0]) * drift, top)
    p2 = (end[0], top)
    p3 = (end[0], end[1] - sink)
    return [(f, cubic(start, p1, p2, p3, (f - f0) / (f1 - f0)))
            for f in range(f0, f1 + 1) if (f - f0) % every == 0 or f == f1]
