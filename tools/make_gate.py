#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Builds the pictures of the grown-ups' gate (pictures/gate/): the panel with its line for the
grown-up, the ten round digit keys and the ten number words, in every language (English in
pictures/gate/, the others in pictures/lang/<code>/gate/). Words are lettered from the message
catalogue with the build's font turned into paths, so nothing depends on the machine's fonts;
the digits are our own strokes. Generated pictures only; the gate's code places them. Depends on
tools/scenekit."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenekit.content import C  # noqa: E402
from scenekit.generator import Generator  # noqa: E402
from scenekit.svg import ellipse_d, fill, num, path_map, rect_d, stroke  # noqa: E402
from scenekit.words import NC_, N_, Text, catalogues, fit, folder, lettered  # noqa: E402

GEN = Generator(__file__, __doc__)
# The number words, as the gate names its digits (the game reads the same messages).
WORDS = [NC_("gate number", "zero"), NC_("gate number", "one"), NC_("gate number", "two"),
         NC_("gate number", "three"), NC_("gate number", "four"), NC_("gate number", "five"),
         NC_("gate number", "six"), NC_("gate number", "seven"), NC_("gate number", "eight"),
         NC_("gate number", "nine")]
WORD_WIDTH = 156   # design px: three words and two gaps across the card's sky band
WORD_HEIGHT = 64
WORD_SIZE, WORD_MIN = 46, 28
WORD_OUTLINE = 0.2
# The line for the grown-up between the sky band and the keypad (panel px, y down).
PROMPT = Text(N_("For grown-ups: tap these numbers in this order."), (40, 196, 500, 66), 28, 17, 2, 0)

# Digits: y from -5 (top) to 10 (baseline), 9 wide.
DIGITS = [
    "M0 2.5 a4.5 7.5 0 1 0 9 0 a4.5 7.5 0 1 0 -9 0",
    "M1.5 -2 L5 -5 V10 M1.5 10 H8.5",
    "M0.5 -2 Q1.5 -5.5 4.5 -5 Q8.5 -4.5 8 -1 Q7.5 2 0 10 H9",
    "M0.5 -3.5 Q4 -6.5 7.5 -4 Q9 -1 4 2.3 Q9.5 3 8.5 7.5 Q6 11.5 0.5 8.5",
    "M6.5 10 V-5 L0 5.5 H9",
    "M8 -5 H1.5 L0.8 1.5 Q6 -0.5 8.2 3 Q9.5 7.5 5.5 9.8 Q2.5 10.8 0.3 8.5",
    "M7.5 -4.5 Q3 -6.5 1 -1 Q-0.5 4 1 7.5 Q3 11 6 9.8 Q9 8.5 8.5 5 Q7.8 1.5 4.5 1.7 Q1.5 2 0.7 4.5",
    "M0 -5 H9 L3 10",
    "M1 -1.5 a3.5 3.5 0 1 0 7 0 a3.5 3.5 0 1 0 -7 0 M0 6 a4.5 4 0 1 0 9 0 a4.5 4 0 1 0 -9 0",
    "M8 -1 Q7.5 -5 4.5 -5 Q1 -5 0.8 -1.5 Q0.7 2 4 2.5 Q7 2.5 8 -1 V4 Q7.5 10 1 9.5",
]

KEY = 112                   # a key's picture, design px (a fingertip is 88)
KEY_COLOURS = ["teal", "orange", "purple", "blue", "pink", "red", "teal", "orange", "purple", "blue"]
PANEL = (580, 760)


def ink(d, width, colour):
    """A digit's stroke in the style: the dark outline under a white core."""
    return stroke(d, C("outline"), width + 8) + stroke(d, colour, width)


def word_texts():
    """The number words as boxes of their own, for the fitting check."""
    return [Text(w, (0, 0, WORD_WIDTH, WORD_HEIGHT), WORD_SIZE, WORD_MIN, 1, WORD_OUTLINE, "gate number")
            for w in WORDS]


def word_size(tr):
    """One size for all ten words of a language: the largest at which the longest fits."""
    return min(t.layout(tr).size for t in word_texts())


def word(tr, n, size):
    """A number word's picture, as wide as the word."""
    text = tr(WORDS[n], "gate number")
    ow = size * WORD_OUTLINE
    layout = fit(text, (0, 0, WORD_WIDTH, WORD_HEIGHT), size, size, 1, ow)
    w = layout.widths[0] + ow + 8
    layout.box = (0, 0, w, WORD_HEIGHT)
    body = lettered(layout, C("white"), ow)
    return GEN.svg(body, [], (0, 0, num(w), WORD_HEIGHT),
                   f"The number word {n} for the grown-ups' gate.")


def key(n):
    """A round digit key: white rim, a coloured face with a shade, a soft shadow, the digit."""
    c = KEY / 2
    r = c - 10
    colour = KEY_COLOURS[n]
    unit = 4.2
    d = path_map(DIGITS[n], lambda px, py: (c + (px - 4.5) * unit, c - 2 + (py - 2.5) * unit))
    body = (f'<circle cx="{num(c)}" cy="{num(c + 4)}" r="{num(r + 2)}" fill="{C("outline")}" '
            'fill-opacity="0.3" stroke="none"/>'
            f'<circle cx="{num(c)}" cy="{num(c - 2)}" r="{num(r)}" fill="{C("white")}"/>'
            f'<circle cx="{num(c)}" cy="{num(c - 2)}" r="{num(r - 7)}" fill="{C(colour)}"/>'
            + fill(f"M{num(c - r + 7)} {num(c + 6)} A{num(r - 7)} {num(r - 7)} 0 0 0 "
                   f"{num(c + r - 7)} {num(c + 6)} Z", C(colour + "Shade"), ' stroke="none"')
            + f'<circle cx="{num(c)}" cy="{num(c - 2)}" r="{num(r - 7)}"/>'
            + ink(d, 12, C("white")))
    return GEN.svg(body, [], (0, 0, KEY, KEY), f"Gate key {n}.")


def panel(tr):
    """The gate's card: a rounded white panel with a sky band at the top, a soft shadow and the
    line telling a grown-up what to do."""
    w, h = PANEL
    body = (fill(rect_d(10, 16, w - 20, h - 24, 44), C("outline"), ' fill-opacity="0.3" stroke="none"')
            + fill(rect_d(6, 6, w - 12, h - 20, 44), C("white"))
            + fill(rect_d(20, 20, w - 40, 170, 30), C("sky"), ' stroke="none"')
            + fill(rect_d(20, 120, w - 40, 70, 0), C("skyLight"), ' stroke="none" fill-opacity="0.6"')
            + stroke(rect_d(20, 20, w - 40, 170, 30), C("outline"), 4)
            + stroke(rect_d(6, 6, w - 12, h - 20, 44), C("outline"), 4)
            + PROMPT.draw(tr, C("outline")))
    return GEN.svg(body, [], (0, 0, w, h), "The grown-ups' gate card.")


def lock():
    """A padlock: the sign that this card is for grown-ups."""
    body = (stroke("M22 44 V30 a18 18 0 0 1 36 0 V44", C("outline"), 16)
            + stroke("M22 44 V30 a18 18 0 0 1 36 0 V44", C("whiteShade"), 8)
            + fill(rect_d(10, 42, 60, 46, 12), C("sun"))
            + fill(rect_d(10, 66, 60, 22, 0), C("sunShade"), ' stroke="none"')
            + fill(rect_d(10, 42, 60, 46, 12), "none")
            + fill(ellipse_d(40, 60, 6), C("outline"), ' stroke="none"')
            + stroke("M40 62 V74", C("outline"), 6))
    return GEN.svg(body, [], (0, 0, 80, 92), "The gate's padlock.")


def write_all(out):
    out.text("pictures/gate/lock.svg", lock())
    for n in range(10):
        out.text(f"pictures/gate/key{n}.svg", key(n))
    for tr in catalogues():
        size = word_size(tr)
        here = folder(tr.lang, "pictures/gate")
        out.text(f"{here}/panel.svg", panel(tr))
        for n in range(10):
            out.text(f"{here}/word{n}.svg", word(tr, n, size))
        out.prune(here)


if __name__ == "__main__":
    sys.exit(GEN.main(write_all))
