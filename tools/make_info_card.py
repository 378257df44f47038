#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Builds the big banner's "i" card (pictures/mainAdPort/card.svg): the grown-ups' privacy note,
saying in the privacy page's words what the game shows, keeps and opens, and its link to the
whole page (link.svg); and the privacy popup's
frame with its badge (pictures/privecypolicy/backPenal.svg). In every language: English where
named, the others below pictures/lang/<code>/. Depends on tools/scenekit."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenekit.content import C  # noqa: E402
from scenekit.generator import Generator  # noqa: E402
from scenekit.svg import fill, num, rect_d, stroke  # noqa: E402
from scenekit.words import N_, Text, catalogues, folder, lettered  # noqa: E402

GEN = Generator(__file__, __doc__)
BOX = (0, 0, 540, 640)
TITLE = Text(N_("Privacy"), (166, 16, 310, 78), 56, 20, 1, 0.2)  # clear of the note's cross
ROW_Y = [145, 215, 285, 355, 425]  # each row's middle, above the note's link and ok button
# The rows: what the game shows, what it asks for, what it sends, what it keeps, what it opens.
ROWS = [N_("Each level opens with a card for another of our games"),
        N_("No accounts, no names asked for"),
        N_("No tracking, nothing about your child is sent"),
        N_("Settings and photos stay on this computer"),
        N_("Web pages open only after a question for grown-ups")]
ROW_TEXTS = [Text(msg, (110, y - 32, 410, 64), 27, 16, 2, 0) for msg, y in zip(ROWS, ROW_Y)]
# The note's pointer to the whole privacy page, beside its shield button.
LINK = Text(N_("Full policy: tap"), (14, 4, 244, 44), 30, 14, 1, 0)
BADGE = Text(N_("Privacy"), (228, 72, 262, 72), 46, 20, 1, 0.2)
BADGE_D = "M202 66 H458 Q500 66 500 108 V108 Q500 150 458 150 H202 Q160 150 160 108 V108 Q160 66 202 66 Z"
FRAME = "M40 6 H500 Q530 6 530 36 V596 Q530 626 500 626 H40 Q10 626 10 596 V36 Q10 6 40 6 Z"


def no(y):
    """The red ring and slash of "none of this"."""
    return (f'<circle cx="70" cy="{y}" r="26" stroke="{C("red")}" stroke-width="7"/>'
            + stroke(f"M 52 {y - 18} L 88 {y + 18}", C("red"), 7))


def icons():
    y = ROW_Y
    disc = lambda cy: f'<circle cx="70" cy="{cy}" r="26" fill="{C("white")}"/>'
    card = (disc(y[0]) + fill(rect_d(52, y[0] - 15, 36, 30, 5), C("sun"), ' stroke-width="3"')
            + f'<circle cx="86" cy="{y[0] - 14}" r="7" fill="{C("red")}" stroke-width="3"/>'
            + stroke(f"M 83.5 {y[0] - 16.5} L 88.5 {y[0] - 11.5} M 88.5 {y[0] - 16.5} L 83.5 {y[0] - 11.5}", C("white"), 2))
    person = (disc(y[1]) + f'<circle cx="70" cy="{y[1] - 8}" r="7" fill="{C("blue")}" stroke-width="3"/>'
              + fill(f"M 58 {y[1] + 14} Q 58 {y[1] + 1} 70 {y[1] + 1} Q 82 {y[1] + 1} 82 {y[1] + 14} Z", C("blue"), ' stroke-width="3"')
              + no(y[1]))
    eye = (disc(y[2]) + fill(f"M 54 {y[2]} Q 70 {y[2] - 16} 86 {y[2]} Q 70 {y[2] + 16} 54 {y[2]} Z", C("white"), ' stroke-width="3"')
           + f'<circle cx="70" cy="{y[2]}" r="5" fill="{C("outline")}" stroke="none"/>' + no(y[2]))
    h = y[3] - 24
    house = (fill(f"M 48 {h + 22} L 70 {h} L 92 {h + 22} H 86 V {h + 46} H 54 V {h + 22} Z", C("orange"))
             + fill(f"M 70 {h + 38} Q 59 {h + 29} 63 {h + 24} Q 67 {h + 20} 70 {h + 25} Q 73 {h + 20} 77 {h + 24} "
                    f"Q 81 {h + 29} 70 {h + 38} Z", C("pink"), ' stroke-width="2.5"'))
    lk = y[4]
    lock = (stroke(f"M 60 {lk - 2} V {lk - 10} a 10 10 0 0 1 20 0 V {lk - 2}", C("outline"), 10)
            + stroke(f"M 60 {lk - 2} V {lk - 10} a 10 10 0 0 1 20 0 V {lk - 2}", C("whiteShade"), 4)
            + fill(rect_d(53, lk - 4, 34, 26, 7), C("sun"), ' stroke-width="3"')
            + f'<circle cx="70" cy="{lk + 7}" r="3.5" fill="{C("outline")}" stroke="none"/>')
    return card + person + eye + house + lock


def card(tr):
    defs = [f'<clipPath id="pc1"><path d="{FRAME}"/></clipPath>',
            '<filter id="pc2" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="4"/></filter>']
    body = (fill("M40 14 H500 Q530 14 530 44 V604 Q530 634 500 634 H40 Q10 634 10 604 V44 Q10 14 40 14 Z",
                 C("outline"), ' fill-opacity="0.35" filter="url(#pc2)" stroke="none"')
            + fill(FRAME, C("white"))
            + fill("M 10 600 H 530 V 626 H 10 Z", C("whiteShade"), ' clip-path="url(#pc1)" stroke="none"')
            + fill("M 10 6 H 530 V 102 H 10 Z", C("purple"), ' clip-path="url(#pc1)"')
            + fill("M 10 90 H 530 V 102 H 10 Z", C("purpleShade"), ' clip-path="url(#pc1)" stroke="none"')
            + '<path d="M 10 102 H 530"/>' + fill(FRAME, "none")
            + fill("M 136 27.8 L 155.9 36.2 V 52 Q 155.9 68.8 136 77.2 Q 116 68.8 116 52 V 36.2 Z", C("white"))
            + stroke("M 127.6 52 L 133.9 59.4 L 145.4 44.6", C("purple"), 6.3)
            + TITLE.draw(tr, C("white"))
            + icons()
            + "".join(t.draw(tr, C("outline")) for t in ROW_TEXTS))
    return GEN.svg(body, defs, BOX, "The grown-ups' privacy note: the card for another of our games at each level, "
                                    "no accounts, no tracking, what stays on this computer, the gate before web pages.")


def popup_frame(tr):
    """The privacy popup's frame: the menu dimmed round a purple rim, the badge on top."""
    rim = "M71 170 H585 Q615 170 615 200 V834 Q615 864 585 864 H71 Q41 864 41 834 V200 Q41 170 71 170 Z"
    body = (fill("M 0 0 H 660 V 980 H 0 Z M72 179 H584 Q606 179 606 201 V833 Q606 855 584 855 H72 "
                 "Q50 855 50 833 V201 Q50 179 72 179 Z", C("outline"), ' fill-rule="evenodd" fill-opacity="0.6" stroke="none"')
            + stroke(rim, C("outline"), 26) + stroke(rim, C("purple"), 16)
            + stroke("M 70 167 H 170", C("white"), 5)
            + fill(BADGE_D, C("purple"))
            + fill("M 160 134 H 500 V 150 H 160 Z", C("purpleShade"), ' clip-path="url(#pf1)" stroke="none"')
            + fill(BADGE_D, "none")
            + fill("M 202 85 L 221 93 V 108 Q 221 124 202 132 Q 183 124 183 108 V 93 Z", C("white"))
            + stroke("M 194 108 L 200 115 L 211 101", C("purple"), 6)
            + BADGE.draw(tr, C("white")))
    return GEN.svg(body, [f'<clipPath id="pf1"><path d="{BADGE_D}"/></clipPath>'], (0, 0, 660, 980),
                   "The privacy popup's frame: the menu dimmed, a purple rim round the page and the badge on top. "
                   "Bleeds 10 px past the design area.")


def link(tr):
    """The note's pointer to the privacy page: its words underlined, and the shield button."""
    layout = LINK.layout(tr)
    x, _, w, _ = LINK.box
    left = x + (w - layout.widths[0]) / 2
    defs = ['<filter id="lk1" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="2.5"/></filter>',
            '<clipPath id="lk2"><path d="M272.9 28 a14 14 0 1 0 28 0 a14 14 0 1 0 -28 0 Z"/></clipPath>']
    body = (lettered(layout, C("purple"), 0)
            + stroke(f"M {num(left)} 52 H {num(left + layout.widths[0])}", C("purple"), 3)
            + f'<circle cx="286.9" cy="33" r="25" fill="{C("outline")}" fill-opacity="0.35" filter="url(#lk1)" stroke="none"/>'
            + f'<circle cx="286.9" cy="28" r="24" fill="{C("white")}"/><circle cx="286.9" cy="28" r="14" fill="{C("purple")}"/>'
            + f'<path clip-path="url(#lk2)" fill-rule="evenodd" fill="{C("purpleShade")}" stroke="none" '
              'd="M0 0 H460 V60 H0 Z M272.9 25.5 a14 14 0 1 0 28 0 a14 14 0 1 0 -28 0 Z"/>'
            + '<circle cx="286.9" cy="28" r="14"/>'
            + stroke("M 277.4 24.4 A 4 4 0 0 1 282.4 18.5", C("white"), 5)
            + fill("M 286.9 15.3 L 297.4 19.8 V 28 Q 297.4 36.8 286.9 41.2 Q 276.5 36.8 276.5 28 V 19.8 Z", C("white"))
            + stroke("M 282.5 28 L 285.8 31.9 L 291.9 24.1", C("purple"), 4))
    return GEN.svg(body, defs, (0, 0, 460, 60),
                   "The note's pointer to the whole policy: its words and the purple shield button.")


def write_all(out):
    for tr in catalogues():
        out.text(folder(tr.lang, "pictures/mainAdPort") + "/card.svg", card(tr))
        out.text(folder(tr.lang, "pictures/mainAdPort") + "/link.svg", link(tr))
        out.text(folder(tr.lang, "pictures/privecypolicy") + "/backPenal.svg", popup_frame(tr))
    for tr in catalogues()[1:]:
        out.prune(folder(tr.lang, "pictures/mainAdPort"))
        out.prune(folder(tr.lang, "pictures/privecypolicy"))


if __name__ == "__main__":
    sys.exit(GEN.main(write_all))
