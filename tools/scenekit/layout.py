# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Layout rules of a scene's tap targets, checked when the generator runs: on the screen, clear
of the frame's buttons, of each other and of what they must not cover. A broken layout table
stops the generator with the rule it breaks.

Depends on content (the design area). Boxes are (x0, y0, x1, y1) in design px, y up.
"""
from .content import DESIGN

BUTTON = 110        # a frame button's box across (the round buttons are 90 to 110 px)
BUTTON_GAP = 20     # nothing tappable this near a button's box


def around(centre, w, h=None):
    """The box of that size around a centre."""
    h = w if h is None else h
    x, y = centre
    return (x - w / 2, y - h / 2, x + w / 2, y + h / 2)


def overlaps(a, b, gap=0):
    """True if the boxes come nearer than gap."""
    return a[0] < b[2] + gap and b[0] < a[2] + gap and a[1] < b[3] + gap and b[1] < a[3] + gap


def check_targets(targets, buttons=(), keep_clear=(), area=DESIGN):
    """targets: [(name, box)]; buttons: the frame's button centres; keep_clear: [(what, box)]
    no target may overlap."""
    for name, box in targets:
        assert 0 <= box[0] and box[2] <= area[0] and 0 <= box[1] and box[3] <= area[1], f"{name} leaves the screen"
        for what, other in keep_clear:
            assert not overlaps(box, other), f"{name} overlaps {what}"
        for centre in buttons:
            assert not overlaps(box, around(centre, BUTTON), BUTTON_GAP), f"{name} is too near a button"
    for i, (name, box) in enumerate(targets):
        for other, obox in targets[:i]:
            assert not overlaps(box, obox), f"{name} overlaps {other}"
