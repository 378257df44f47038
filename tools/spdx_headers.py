#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Gives every source of the repository its licence lines: the copyright holder and the SPDX
licence id, in the file's own comment syntax, at its top (after a shebang, an XML declaration or
an HTML doctype). Code is MIT; drawings (SVG) are CC BY 4.0. A file that already names a licence
is left alone, so running it again changes nothing. Files listed in .reuse/dep5 (content, test
inputs, pictures) carry no lines: their licence is written there (Debian's reuse reads that file,
not REUSE.toml). A file this tool cannot comment and .reuse/dep5 does not list is reported, and
the tool exits with 1.

  tools/spdx_headers.py [--root DIR] [--check]    --check: change nothing, list what lacks lines
"""
import argparse
import os
import re
import subprocess
import sys

HOLDER = "The Brindlemoor School Trip authors"
# Split so that licence scanners do not read this tool's own strings as its licence.
TAG_COPYRIGHT = "SPDX-" + "FileCopyrightText"
TAG_LICENCE = "SPDX-" + "License-Identifier"

# Comment forms: (line start, line end).
SLASHES = ("// ", "")
HASH = ("# ", "")
MARKUP = ("<!-- ", " -->")
ROFF = ('.\\" ', "")
CSS = ("/* ", " */")

BY_SUFFIX = {
    ".cpp": SLASHES, ".h": SLASHES, ".c": SLASHES, ".java": SLASHES, ".gradle": SLASHES,
    ".js": SLASHES, ".mjs": SLASHES, ".css": CSS,
    ".py": HASH, ".sh": HASH, ".cmake": HASH, ".properties": HASH, ".supp": HASH,
    ".dict": HASH, ".toml": HASH, ".yml": HASH, ".yaml": HASH, ".desktop.in": HASH,
    ".md": MARKUP, ".svg": MARKUP, ".xml": MARKUP, ".xml.in": MARKUP, ".html": MARKUP,
    ".6": ROFF,
}
BY_NAME = {"CMakeLists.txt": HASH, ".gitignore": HASH, ".clang-format": HASH}
# Lines that must stay first.
KEEP_FIRST = re.compile(r"#!|<\?xml|<!DOCTYPE", re.I)
# Files the tool never touches: the licences themselves and REUSE's own file.
SKIP_TOP = ("LICENSES/", ".reuse/")


def licence_of(path):
    return "CC-BY-4.0" if path.endswith(".svg") else "MIT"


def comment_form(path):
    name = os.path.basename(path)
    if name in BY_NAME:
        return BY_NAME[name]
    # The longest matching suffix wins (".xml.in" before ".in").
    for suffix in sorted(BY_SUFFIX, key=len, reverse=True):
        if name.endswith(suffix):
            return BY_SUFFIX[suffix]
    with open(path, "rb") as f:
        first = f.readline()
    if first.startswith(b"#!") and (b"sh" in first or b"python" in first):
        return HASH
    return None


def glob_to_regex(glob):
    """A DEP-5 "Files:" pattern: '*' matches anything, '/' included; '?' one character."""
    return re.compile("".join(".*" if c == "*" else "." if c == "?" else re.escape(c)
                              for c in glob) + r"\Z")


def listed_in_dep5(root):
    """The patterns of every "Files:" paragraph (continuation lines included)."""
    path = os.path.join(root, ".reuse", "dep5")
    if not os.path.exists(path):
        return []
    patterns, in_files = [], False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("Files:"):
                in_files = True
                line = line[len("Files:"):]
            elif not line.startswith((" ", "\t")):
                in_files = False
            if in_files:
                patterns += [glob_to_regex(g) for g in line.split()]
    return patterns


def repository_files(root):
    """Tracked files and new ones git does not ignore, as paths relative to root."""
    r = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                        "--exclude-standard"], capture_output=True, check=True)
    files = [p for p in r.stdout.decode().split("\0") if p]
    return sorted(p for p in set(files) if os.path.isfile(os.path.join(root, p)))


def has_licence(text):
    head = "\n".join(text.splitlines()[:12])
    return TAG_LICENCE in head


def with_header(text, form, licence):
    start, end = form
    header = (f"{start}{TAG_COPYRIGHT}: {HOLDER}{end}\n"
              f"{start}{TAG_LICENCE}: {licence}{end}\n")
    lines = text.splitlines(keepends=True)
    keep = 0
    while keep < len(lines) and KEEP_FIRST.match(lines[keep]):
        keep += 1
    if keep and not lines[keep - 1].endswith("\n"):
        lines[keep - 1] += "\n"
    return "".join(lines[:keep]) + header + "".join(lines[keep:])


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    p.add_argument("--check", action="store_true", help="change nothing; list what lacks lines")
    args = p.parse_args()
    root = os.path.abspath(args.root)
    listed = listed_in_dep5(root)

    lacking, uncovered, changed = [], [], []
    for rel in repository_files(root):
        if rel.startswith(SKIP_TOP) or any(r.match(rel) for r in listed):
            continue
        path = os.path.join(root, rel)
        form = comment_form(path)
        if form is None:
            uncovered.append(rel)
            continue
        try:
            with open(path, encoding="utf-8", newline="") as f:
                text = f.read()
        except UnicodeDecodeError:
            uncovered.append(rel)
            continue
        if has_licence(text):
            continue
        if args.check:
            lacking.append(rel)
            continue
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(with_header(text, form, licence_of(rel)))
        changed.append(rel)

    for rel in changed:
        print("added:", rel)
    for rel in lacking:
        print("no licence lines:", rel)
    for rel in uncovered:
        print("neither commentable nor in .reuse/dep5:", rel)
    return 1 if lacking or uncovered else 0


if __name__ == "__main__":
    sys.exit(main())
