#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Builds the exit dialog's pictures with words (pictures/exitMenu/): the question (an open door
with an arrow going out, and "Leave the game?") and the yes and no buttons, in every language
(English in pictures/exitMenu/, the others in pictures/lang/<code>/exitMenu/). The card itself
has no words and is drawn by hand. Depends on tools/scenekit."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenekit.content import C  # noqa: E402
from scenekit.generator import Generator  # noqa: E402
from scenekit.svg import ellipse_d, fill, stroke  # noqa: E402
from scenekit.words import N_, Text, catalogues, folder  # noqa: E402

GEN = Generator(__file__, __doc__)
QUESTION_BOX = (0, 0, 440, 330)
QUESTION = Text(N_("Leave the game?"), (12, 258, 416, 66), 46, 26, 1, 0.2)
BUTTON_BOX = (0, 0, 150, 196)
YES = Text(N_("Yes"), (4, 140, 142, 52), 36, 20, 1, 0.28)
NO = Text(N_("No"), (4, 140, 142, 52), 36, 20, 1, 0.28)


def door():
    """An open door in its frame, a sunny meadow beyond it and a teal arrow going out."""
    frame = "M130 24 H310 Q320 24 320 34 V224 Q320 234 310 234 H130 Q120 234 120 224 V34 Q120 24 130 24 Z"
    opening = "M 168 234 V 88 Q 168 58 198 58 H 216 Q 246 58 246 88 V 234 Z"
    leaf = "M 246 60 L 300 44 V 254 L 246 234 Z"
    arrow = "M 40 214 Q 70 130 176 138"
    return (fill(frame, C("orange")) + fill("M 292 26 H 318 V 232 H 292 Z", C("orangeShade"), ' stroke="none"')
            + fill(frame, "none")
            + fill(opening, C("cream")) + fill("M 170 196 Q 206 184 244 194 V 232 H 170 Z", C("grass"), ' stroke="none"')
            + f'<circle cx="224" cy="104" r="13" fill="{C("sun")}" stroke-width="3"/>' + fill(opening, "none")
            + fill(leaf, C("wood")) + fill("M 286 48 L 300 44 V 254 L 286 249 Z", C("woodShade"), ' stroke="none"')
            + fill(leaf, "none")
            + f'<circle cx="258" cy="150" r="5" fill="{C("sun")}" stroke-width="3"/>'
            + stroke(arrow, C("outline"), 24) + stroke(arrow, C("teal"), 16)
            + fill("M 172 112 L 212 140 L 170 166 Z", C("teal")))


def button(face, shade, mark, clip_id, blur_id):
    """A round button with a white rim, a shade, a glint and a soft shadow, over its word."""
    defs = [f'<filter id="{blur_id}" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="2.5"/></filter>',
            f'<clipPath id="{clip_id}"><path d="{ellipse_d(75, 66, 48)}"/></clipPath>']
    body = (f'<circle cx="75" cy="71" r="59" fill="{C("outline")}" fill-opacity="0.35" filter="url(#{blur_id})" stroke="none"/>'
            f'<circle cx="75" cy="66" r="58" fill="{C("white")}"/><circle cx="75" cy="66" r="48" fill="{face}"/>'
            f'<path clip-path="url(#{clip_id})" fill-rule="evenodd" fill="{shade}" stroke="none" '
            f'd="M0 0 H150 V196 H0 Z {ellipse_d(75, 57.4, 48)}"/>'
            '<circle cx="75" cy="66" r="48"/>'
            + stroke("M 42.4 53.5 A 38 38 0 0 1 59.6 33.4", C("white"), 5)
            + stroke(mark, C("outline"), 22.9) + stroke(mark, C("white"), 14.9))
    return body, defs


def write_all(out):
    tick = "M 48 69.3 L 66.9 89.6 L 103.3 47.8"
    cross = "M 54.8 45.8 L 95.2 86.2 M 95.2 45.8 L 54.8 86.2"
    for tr in catalogues():
        here = folder(tr.lang, "pictures/exitMenu")
        out.text(f"{here}/question.svg",
                 GEN.svg(door() + QUESTION.draw(tr, C("purple")), [], QUESTION_BOX,
                         "The exit question: an open door with an arrow going out through it, and the words."))
        body, defs = button(C("grass"), C("grassShade"), tick, "tk2", "tk1")
        out.text(f"{here}/yes.svg", GEN.svg(body + YES.draw(tr, C("grass")), defs, BUTTON_BOX,
                                            "Green button with a big white tick and its word."))
        body, defs = button(C("red"), C("redShade"), cross, "cr2", "cr1")
        out.text(f"{here}/no.svg", GEN.svg(body + NO.draw(tr, C("red")), defs, BUTTON_BOX,
                                           "Red button with a big white cross and its word."))
    for tr in catalogues()[1:]:
        out.prune(folder(tr.lang, "pictures/exitMenu"))


if __name__ == "__main__":
    sys.exit(GEN.main(write_all))
