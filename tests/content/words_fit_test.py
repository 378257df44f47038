#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Every picture with words fits its card in every language, and in a pseudo-language whose
messages are 40 % longer and full of accented capitals: the letters' ink stays inside each text
box (outline included), at no less than the box's smallest size, and the gate's three widest
words fit across its sky band. The boxes are the generators' own."""
import os
import sys
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools"))
import make_dressup  # noqa: E402
import make_exit  # noqa: E402
import make_gate  # noqa: E402
import make_info_card  # noqa: E402
from scenekit.words import Catalogue, Lettering, catalogues, placed  # noqa: E402

TEXTS = {
    "gate card": [make_gate.PROMPT],
    "gate number words": make_gate.word_texts(),
    "exit question": [make_exit.QUESTION],
    "exit buttons": [make_exit.YES, make_exit.NO],
    '"i" card': [make_info_card.TITLE, make_info_card.LINK] + make_info_card.ROW_TEXTS,
    "privacy popup's badge": [make_info_card.BADGE],
    "rate popup": [make_dressup.RATE_QUESTION],
}
ACCENTED = dict(zip("aceinouyzAEIOUCNSZ", "àçéîñöûýžÀÉÎÖÜÇÑŠŽ"))
PANEL_SKY_WIDTH = make_gate.PANEL[0] - 40  # the band the words stand in, card px
WORD_GAP = 22                               # between the gate's words, as the gate sets them


def pseudo(text):
    """The text 40 % longer, every word opened by an accented capital, letters accented."""
    words = []
    for w in text.split():
        w = "".join(ACCENTED.get(c, c) for c in w)
        words.append((ACCENTED.get(w[0].upper(), "Å") if w[0].isalpha() else w[0]) + w[1:])
    out = " ".join(words)
    pad = "ÅÉÎÕÜ"
    need = int(len(text) * 1.4 + 0.999) - len(out)
    while need > 0:
        chunk = pad[:min(need, len(pad))] if " " not in text else " " + pad[:max(1, min(need - 1, len(pad)))]
        out += chunk
        need -= len(chunk)
    return out


class Pseudo(Catalogue):
    def __init__(self):
        super().__init__("pseudo", {})

    def __call__(self, text, context=None):
        return pseudo(text)


class WordsFitTest(unittest.TestCase):
    def test_pseudo_language_is_longer_with_accented_capitals(self):
        for text in ("Leave the game?", "nine", "Settings and photos stay on this computer"):
            p = pseudo(text)
            self.assertGreaterEqual(len(p), 1.4 * len(text))
            self.assertIn(p[0], "ÀÉÎÖÜÇÑŠŽÅ")

    def test_every_text_fits_its_box_in_every_language(self):
        lettering = Lettering()
        for tr in catalogues() + [Pseudo()]:
            for where, texts in TEXTS.items():
                for t in texts:
                    with self.subTest(language=tr.lang, picture=where, message=t.msgid):
                        try:
                            layout = t.layout(tr)
                        except ValueError as e:
                            self.fail(str(e))
                        self.assertGreaterEqual(layout.size, t.min_size)
                        x, y, w, h = t.box
                        half = layout.size * t.outline / 2
                        for line, lx, baseline in placed(layout, lettering):
                            ink = lettering.ink(line, lx, baseline, layout.size)
                            self.assertGreaterEqual(ink[0] - half, x - 0.01, line)
                            self.assertLessEqual(ink[2] + half, x + w + 0.01, line)
                            self.assertGreaterEqual(ink[1] - half, y - 0.01, line)
                            self.assertLessEqual(ink[3] + half, y + h + 0.01, line)

    def test_the_gates_three_widest_words_fit_across_its_card(self):
        lettering = Lettering()
        for tr in catalogues() + [Pseudo()]:
            with self.subTest(language=tr.lang):
                size = make_gate.word_size(tr)
                widths = sorted((lettering.width(tr(w, "gate number"), size) + size * make_gate.WORD_OUTLINE + 8
                                 for w in make_gate.WORDS), reverse=True)
                self.assertLessEqual(sum(widths[:3]) + 2 * WORD_GAP, PANEL_SKY_WIDTH)


if __name__ == "__main__":
    unittest.main(verbosity=1)
