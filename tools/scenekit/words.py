# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Words a grown-up reads in a picture, in every language the game ships: the message catalogue
(po/<lang>.po), and lettering that turns a line of text into outline paths with the rounded font
the build depends on (fonts-comfortaa), fitted to a box.

Depends on fontTools (python3-fonttools) and the font file. It writes no file; the generators
put its paths into their pictures. English is the catalogue's source language: its text is the
msgid itself.
"""
import ast
import os

from .content import C, REPO
from .svg import num

PO = os.path.join(REPO, "po")
# The languages, English first; "<code>" names po/<code>.po and the content folder lang/<code>/.
LANGUAGES = ["en", "de", "fr", "es", "it", "pt_BR", "nl", "pl", "tr", "ru"]
FONT = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"


def N_(text):
    """Marks a message for the catalogue (the extractor finds it); the text itself."""
    return text


def NC_(context, text):
    """Marks a message with a context for the catalogue; the text itself."""
    return text


def read_po(path):
    """The translated messages of a .po file: {(context, msgid): msgstr}, with fuzzy and empty
    ones left out, and the set of every (context, msgid) it lists (the header excluded)."""
    entries, listed = {}, set()
    cur, field, fuzzy = {}, None, False

    def flush():
        nonlocal cur, fuzzy
        if "msgid" in cur and cur["msgid"]:
            key = (cur.get("msgctxt"), cur["msgid"])
            listed.add(key)
            if cur.get("msgstr") and not fuzzy:
                entries[key] = cur["msgstr"]
        cur, fuzzy = {}, False

    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if not line:
                flush()
                field = None
            elif line.startswith("#,") and "fuzzy" in line:
                fuzzy = True
            elif line.startswith("#"):
                continue
            elif line.startswith('"'):
                cur[field] += ast.literal_eval(line)
            else:
                key, _, value = line.partition(" ")
                if key == "msgctxt" and "msgid" in cur:
                    flush()
                field = "msgstr" if key.startswith("msgstr") else key
                cur[field] = ast.literal_eval(value)
    flush()
    return entries, listed


class Catalogue:
    """One language's messages; English (and a message missing from a language) is the source."""

    def __init__(self, lang, entries=None):
        self.lang = lang
        if entries is None:
            entries = {} if lang == "en" else read_po(os.path.join(PO, f"{lang}.po"))[0]
        self.entries = entries

    def __call__(self, text, context=None):
        return self.entries.get((context, text), text)


def catalogues():
    """Every shipped language's catalogue, English first."""
    return [Catalogue(lang) for lang in LANGUAGES]


def folder(lang, rel):
    """Where a language's copy of a picture source lives: English at rel ("pictures/..."), the
    others below pictures/lang/<code>/, which the game looks in first for that language."""
    assert rel.startswith("pictures/")
    return rel if lang == "en" else f"pictures/lang/{lang}/{rel[len('pictures/'):]}"


class _Recorder:
    """A fontTools pen collecting a glyph's outline as path text, mapped by `at`."""

    def __init__(self, at):
        self.at, self.parts = at, []

    def _pts(self, pts):
        return " ".join(f"{num(x)} {num(y)}" for x, y in (self.at(p) for p in pts))

    def moveTo(self, p):
        self.parts.append("M" + self._pts([p]))

    def lineTo(self, p):
        self.parts.append("L" + self._pts([p]))

    def qCurveTo(self, *pts):
        # TrueType: implied on-curve points between off-curve ones; the last point is on-curve.
        if pts[-1] is None:
            pts = pts[:-1]
        for i in range(len(pts) - 1):
            ctrl = pts[i]
            end = pts[i + 1] if i + 1 == len(pts) - 1 else (
                ((pts[i][0] + pts[i + 1][0]) / 2, (pts[i][1] + pts[i + 1][1]) / 2))
            self.parts.append("Q" + self._pts([ctrl, end]))

    def curveTo(self, *pts):
        self.parts.append("C" + self._pts(pts))

    def closePath(self):
        self.parts.append("Z")

    endPath = closePath

    def addComponent(self, name, transform):
        raise AssertionError("decomposed glyph sets have no components")


class Lettering:
    """The font, measured and drawn in design px at a given size (the em height)."""
    _fonts = {}

    def __init__(self, path=FONT):
        from fontTools.ttLib import TTFont  # only the generators need it

        if path not in Lettering._fonts:
            font = TTFont(path)
            Lettering._fonts[path] = (font, font.getGlyphSet(), font.getBestCmap(), font["head"].unitsPerEm,
                                      font["hhea"].ascent, font["hhea"].descent)
        self.font, self.glyphs, self.cmap, self.em, self.ascent, self.descent = Lettering._fonts[path]

    def _glyph(self, ch):
        name = self.cmap.get(ord(ch))
        if name is None:
            raise ValueError(f"the font has no letter {ch!r}")
        return name

    def width(self, text, size):
        """The advance width of one line, design px."""
        return sum(self.glyphs[self._glyph(ch)].width for ch in text) * size / self.em

    def ink(self, text, x, baseline, size):
        """The box the letters of one line cover, (x0, y0, x1, y1) with y down, or None."""
        from fontTools.pens.boundsPen import BoundsPen

        k, pen_x, box = size / self.em, x, None
        for ch in text:
            g = self.glyphs[self._glyph(ch)]
            pen = BoundsPen(self.glyphs)
            g.draw(pen)
            if pen.bounds:
                b = (pen_x + pen.bounds[0] * k, baseline - pen.bounds[3] * k,
                     pen_x + pen.bounds[2] * k, baseline - pen.bounds[1] * k)
                box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]), max(box[2], b[2]), max(box[3], b[3]))
            pen_x += g.width * k
        return box

    def path(self, text, x, baseline, size):
        """One line as one path: its left end at x, on the baseline (y down), size px."""
        from fontTools.pens.recordingPen import DecomposingRecordingPen

        k = size / self.em
        parts, pen_x = [], x
        for ch in text:
            g = self.glyphs[self._glyph(ch)]
            rec = DecomposingRecordingPen(self.glyphs)
            g.draw(rec)
            out = _Recorder(lambda p, ox=pen_x: (ox + p[0] * k, baseline - p[1] * k))
            rec.replay(out)
            parts.extend(out.parts)
            pen_x += g.width * k
        return " ".join(parts)


class Layout:
    """Text set in a box: its lines, the size chosen, and where each line's baseline is."""

    def __init__(self, lines, size, widths, line_height, box):
        self.lines, self.size, self.widths, self.line_height, self.box = lines, size, widths, line_height, box

    def height(self):
        return self.line_height * len(self.lines)


def _wrap(lettering, text, width, size, max_lines):
    words, lines = text.split(), []
    for w in words:
        if lines and lettering.width(lines[-1] + " " + w, size) <= width:
            lines[-1] += " " + w
        else:
            lines.append(w)
    if len(lines) > max_lines or any(lettering.width(l, size) > width for l in lines):
        return None
    return lines


def _inside(layout, outline, lettering):
    """True when the letters' ink, outline included, stays in the layout's box (accents too)."""
    x, y, w, h = layout.box
    for line, lx, baseline in placed(layout, lettering):
        ink = lettering.ink(line, lx, baseline, layout.size)
        if ink and (ink[0] - outline / 2 < x or ink[2] + outline / 2 > x + w
                    or ink[1] - outline / 2 < y or ink[3] + outline / 2 > y + h):
            return False
    return True


def fit(text, box, size, min_size, max_lines=1, outline=0.0, lettering=None):
    """Sets text in box (x, y, w, h; y down) at `size`, or smaller down to min_size, wrapped at
    spaces into at most max_lines lines, each line centred. `outline` is the stroke width drawn
    round the letters (it needs room too). Raises ValueError when it does not fit at min_size."""
    lettering = lettering or Lettering()
    x, y, w, h = box
    room_w = w - outline
    s = size
    while s >= min_size - 1e-9:
        line_height = s * 1.18
        lines = _wrap(lettering, text, room_w, s, max_lines)
        if lines and line_height * len(lines) + outline <= h:
            layout = Layout(lines, s, [lettering.width(l, s) for l in lines], line_height, box)
            if _inside(layout, outline * s / size, lettering):
                return layout
        s = round(s - 0.5, 1)
    raise ValueError(f"{text!r} does not fit {w} x {h} at {min_size} px")


def placed(layout, lettering=None):
    """Where each line of a layout starts: [(line, x, baseline)], each line centred in the box."""
    lettering = lettering or Lettering()
    x, y, w, h = layout.box
    top = y + (h - layout.height()) / 2
    # The letters' visual middle between the baseline and the cap height sits mid-line.
    rise = (lettering.ascent + lettering.descent) / lettering.em / 2
    return [(line, x + (w - lw) / 2, top + layout.line_height * (i + 0.5) + layout.size * rise)
            for i, (line, lw) in enumerate(zip(layout.lines, layout.widths))]


def lettered(layout, colour, outline_width, outline_colour=None, lettering=None):
    """The laid-out text in the style: a dark outline under the letters' colour."""
    lettering = lettering or Lettering()
    d = " ".join(lettering.path(line, x, baseline, layout.size) for line, x, baseline in placed(layout, lettering))
    ink = outline_colour or C("outline")
    under = f'<path d="{d}" fill="{ink}" stroke="{ink}" stroke-width="{num(outline_width)}"/>' if outline_width else ""
    return under + f'<path d="{d}" fill="{colour}" stroke="none"/>'



class Text:
    """A message a picture letters: its box (x, y, w, h; y down), its largest and smallest size,
    how many lines it may take and how thick its outline is (a share of the size; 0: none)."""

    def __init__(self, msgid, box, size, min_size, max_lines=1, outline=0.16, context=None):
        self.msgid, self.box, self.size, self.min_size = msgid, box, size, min_size
        self.max_lines, self.outline, self.context = max_lines, outline, context

    def layout(self, tr):
        """The text in a catalogue's language, fitted (ValueError if it does not fit)."""
        return fit(tr(self.msgid, self.context), self.box, self.size, self.min_size, self.max_lines,
                   self.size * self.outline)

    def draw(self, tr, colour):
        """The lettered text in a catalogue's language."""
        layout = self.layout(tr)
        return lettered(layout, colour, layout.size * self.outline)
