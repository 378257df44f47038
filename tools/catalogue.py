#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""The game's message catalogue (po/): every word a grown-up sees, in every shipped language.

  catalogue.py extract        writes po/brindlemoor.pot from the game's code, the picture
                              generators, the privacy page, the desktop entry and the metainfo
  catalogue.py merge          brings every po/<lang>.po up to date with the .pot (msgmerge)
  catalogue.py check          fails when the .pot is not what extract writes, or a language
                              leaves a message untranslated or fuzzy
  catalogue.py page LANG IN OUT   the privacy page IN in that language (the build runs it)

Depends on GNU gettext's xgettext, msgcat and msgmerge, and tools/scenekit/words.py for the
.po reader. English is the source language: it has no .po.
"""
import argparse
import glob
import html
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenekit.content import REPO  # noqa: E402
from scenekit.words import LANGUAGES, PO, read_po  # noqa: E402

POT = os.path.join(PO, "brindlemoor.pot")
PAGE = "content/privacy/privacy-policy.html"
# The folders of the game's code above the engine.
CODE_DIRS = ["host", "kit", "promo", "menus", "scenes", "platform/desktop", "app"]
# The blocks of the page that are text for a reader, each one message.
BLOCK = re.compile(r"<(title|h1|h2|p|li)>(.*?)</\1>", re.S)


def sources():
    """The files with messages, relative to the repository, in a fixed order."""
    code = sorted(f for d in CODE_DIRS for f in glob.glob(f"{d}/*.cpp", root_dir=REPO))
    tools = sorted(glob.glob("tools/make_*.py", root_dir=REPO))
    return code, tools


def page_messages(text):
    """Each block's text, white space made single: [(line, text)]."""
    out = []
    for m in BLOCK.finditer(text):
        msg = " ".join(html.unescape(m.group(2)).split())
        if msg:
            out.append((text.count("\n", 0, m.start(2)) + 1, msg))
    return out


def po_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def extract():
    """The .pot text, as extract writes it (no creation date, so it is reproducible)."""
    code, tools = sources()
    with tempfile.TemporaryDirectory() as tmp:
        parts = []

        def xgettext(name, args, files):
            out = os.path.join(tmp, name)
            subprocess.run(["xgettext", "--from-code=UTF-8", "--omit-header", "--sort-by-file",
                            "--add-location=file", "-o", out] + args + files, cwd=REPO, check=True)
            if os.path.exists(out):
                parts.append(out)

        xgettext("code.pot", ["-L", "C++", "--keyword=NC_:1c,2", "--keyword=N_"], code)
        xgettext("tools.pot", ["-L", "Python", "--keyword=NC_:1c,2", "--keyword=N_"], tools)
        xgettext("desktop.pot", ["-L", "Desktop"], ["packaging/brindlemoor.desktop.in"])
        xgettext("metainfo.pot", ["--its=/usr/share/gettext/its/metainfo.its"],
                 ["packaging/brindlemoor.metainfo.xml.in"])
        with open(os.path.join(REPO, PAGE), encoding="utf-8") as f:
            entries = page_messages(f.read())
        page = os.path.join(tmp, "page.pot")
        with open(page, "w", encoding="utf-8") as f:
            f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
            for _, msg in entries:
                f.write(f"#: {PAGE}\nmsgid {po_string(msg)}\nmsgstr \"\"\n\n")
        parts.append(page)
        done = subprocess.run(["msgcat", "--use-first", "--sort-by-file", "--add-location=file",
                               "--width=100"] + parts, capture_output=True, text=True, check=True)
    body = done.stdout
    if body.startswith('msgid ""'):
        body = body.split("\n\n", 1)[1]
    # A build setting filled in by CMake ("@BM_DEVELOPER@") is no message.
    body = "\n\n".join(e for e in body.split("\n\n") if not re.search(r'^msgid "@\w+@"$', e, re.M))
    header = ('# The messages of Brindlemoor School Trip. Made by tools/catalogue.py extract.\n'
              'msgid ""\nmsgstr ""\n"Project-Id-Version: brindlemoor\\n"\n'
              '"MIME-Version: 1.0\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
              '"Content-Transfer-Encoding: 8bit\\n"\n\n')
    return header + body


def merge():
    for lang in LANGUAGES[1:]:
        subprocess.run(["msgmerge", "--quiet", "--update", "--backup=none", "--no-fuzzy-matching",
                        "--sort-by-file", "--add-location=file", "--width=100",
                        os.path.join(PO, f"{lang}.po"), POT], check=True)


def problems():
    """What is wrong with the catalogue, one line each."""
    out = []
    with open(POT, encoding="utf-8") as f:
        if f.read() != extract():
            out.append("po/brindlemoor.pot is out of date (run tools/catalogue.py extract, then merge)")
    _, wanted = read_po(POT)
    with open(os.path.join(PO, "LINGUAS"), encoding="utf-8") as f:
        linguas = f.read().split()
    if linguas != LANGUAGES[1:]:
        out.append(f"po/LINGUAS lists {linguas}, not {LANGUAGES[1:]}")
    for lang in LANGUAGES[1:]:
        entries, listed = read_po(os.path.join(PO, f"{lang}.po"))
        for ctx, msg in sorted(wanted - set(entries), key=str):
            out.append(f"{lang}: untranslated: {msg!r}" + (f" ({ctx})" if ctx else ""))
        for ctx, msg in sorted(listed - wanted, key=str):
            out.append(f"{lang}: not in the .pot: {msg!r}")
    return out


def page(lang, src, dst):
    """Writes the page with each block in the language (a block it lacks stays English)."""
    tr = {} if lang == "en" else read_po(os.path.join(PO, f"{lang}.po"))[0]
    with open(src, encoding="utf-8") as f:
        text = f.read()

    def one(m):
        msg = " ".join(html.unescape(m.group(2)).split())
        said = tr.get((None, msg), msg)
        return f"<{m.group(1)}>{html.escape(said, quote=False)}</{m.group(1)}>"
    text = BLOCK.sub(one, text)
    text = text.replace('<html lang="en">', f'<html lang="{lang.replace("_", "-")}">', 1)
    os.makedirs(os.path.dirname(os.path.abspath(dst)), exist_ok=True)
    with open(dst, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = ap.add_subparsers(dest="what", required=True)
    sub.add_parser("extract")
    sub.add_parser("merge")
    sub.add_parser("check")
    p = sub.add_parser("page")
    p.add_argument("lang")
    p.add_argument("src")
    p.add_argument("dst")
    args = ap.parse_args()
    if args.what == "extract":
        with open(POT, "w", encoding="utf-8") as f:
            f.write(extract())
    elif args.what == "merge":
        merge()
    elif args.what == "check":
        found = problems()
        for line in found:
            print(line)
        return 1 if found else 0
    else:
        page(args.lang, args.src, args.dst)
    return 0


if __name__ == "__main__":
    sys.exit(main())
