#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""The licence: the repository passes `reuse lint`, and the tool that adds the licence lines puts
them where each kind of file keeps them, leaves alone what names a licence or is listed in
.reuse/dep5, reports what it cannot comment, and changes nothing when run again.

  licence_test.py --source DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
# Split so that licence scanners do not take the fixtures' strings for this file's licence.
LICENCE = "SPDX-" + "License-Identifier"
COPYRIGHT = "SPDX-" + "FileCopyrightText"
HOLDER = "The Brindlemoor School Trip authors"


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


class Repository(unittest.TestCase):
    def test_reuse_lint_passes(self):
        r = run(["reuse", "--root", ARGS.source, "lint"])
        self.assertEqual(r.returncode, 0, r.stdout[-3000:] + r.stderr)

    def test_every_licence_used_is_in_licences(self):
        have = sorted(os.listdir(os.path.join(ARGS.source, "LICENSES")))
        self.assertEqual(have, ["CC-BY-4.0.txt", "MIT.txt"])


# name: (text before, the lines expected at the top afterwards; None: left as it was)
FIXTURES = {
    "tool.py": ('#!/usr/bin/env python3\n"""Doc."""\n',
                ["#!/usr/bin/env python3", f"# {COPYRIGHT}: {HOLDER}", f"# {LICENCE}: MIT",
                 '"""Doc."""']),
    "src/a.cpp": ("// What it is.\nint a;\n",
                  [f"// {COPYRIGHT}: {HOLDER}", f"// {LICENCE}: MIT", "// What it is."]),
    "art/b.svg": ('<?xml version="1.0"?>\n<svg/>',
                  ['<?xml version="1.0"?>', f"<!-- {COPYRIGHT}: {HOLDER} -->",
                   f"<!-- {LICENCE}: CC-BY-4.0 -->", "<svg/>"]),
    "page.html": ("<!DOCTYPE html>\n<p>x</p>\n",
                  ["<!DOCTYPE html>", f"<!-- {COPYRIGHT}: {HOLDER} -->",
                   f"<!-- {LICENCE}: MIT -->", "<p>x</p>"]),
    "brindlemoor.6": (".TH X 6\n", ['.\\" ' + f"{COPYRIGHT}: {HOLDER}",
                                    '.\\" ' + f"{LICENCE}: MIT", ".TH X 6"]),
    "CMakeLists.txt": ("project(x)\n", [f"# {COPYRIGHT}: {HOLDER}", f"# {LICENCE}: MIT",
                                        "project(x)"]),
    "run-it": ("#!/bin/sh\necho\n", ["#!/bin/sh", f"# {COPYRIGHT}: {HOLDER}",
                                     f"# {LICENCE}: MIT", "echo"]),
    "named.h": (f"// {COPYRIGHT}: Someone else\n// {LICENCE}: MIT\nint b;\n", None),
    "content/scene.json": ('{"a": 1}\n', None),
    "tests/data/deep/in.txt": ("1 tap 2 3\n", None),
}
# Neither commentable nor listed in the fixture's dep5.
UNCOVERED = {"notes.bin": "\x01\x02\n"}
DEP5 = ("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\n"
        "Files: content/*\n  tests/data/*\nCopyright: x\nLicense: MIT\n")


class HeaderTool(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="bm-spdx-")
        self.root = self.tmp.name
        files = {**{n: t for n, (t, _) in FIXTURES.items()}, **UNCOVERED, ".reuse/dep5": DEP5}
        for name, text in files.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        subprocess.run(["git", "init", "-q", self.root], check=True)
        self.tool = [sys.executable, os.path.join(ARGS.source, "tools", "spdx_headers.py"),
                     "--root", self.root]

    def tearDown(self):
        self.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.root, name)) as f:
            return f.read()

    def test_adds_lines_in_each_syntax_once_and_reports_the_rest(self):
        first = run(self.tool)
        self.assertEqual(first.returncode, 1, first.stdout)  # notes.bin has no home
        self.assertIn("nor in .reuse/dep5: notes.bin", first.stdout)
        for name, (before, want) in FIXTURES.items():
            with self.subTest(name=name):
                text = self.read(name)
                if want is None:
                    self.assertEqual(text, before)
                else:
                    self.assertEqual(text.splitlines()[:len(want)], want)
                    # Nothing else changed.
                    rest = [l for l in text.splitlines(keepends=True) if "SPDX-" not in l]
                    self.assertEqual("".join(rest), before)
        after_first = {n: self.read(n) for n in FIXTURES}
        second = run(self.tool)
        self.assertNotIn("added:", second.stdout)
        self.assertEqual({n: self.read(n) for n in FIXTURES}, after_first)

    def test_check_changes_nothing_and_lists_what_lacks_lines(self):
        r = run(self.tool + ["--check"])
        self.assertEqual(r.returncode, 1)
        lacking = sorted(l.split(": ", 1)[1] for l in r.stdout.splitlines()
                         if l.startswith("no licence lines:"))
        self.assertEqual(lacking, sorted(n for n, (_, w) in FIXTURES.items() if w is not None))
        for name, (before, _) in FIXTURES.items():
            self.assertEqual(self.read(name), before, name)

    def test_the_fixture_passes_reuse_lint_once_covered(self):
        os.remove(os.path.join(self.root, "notes.bin"))
        self.assertEqual(run(self.tool).returncode, 0)
        os.makedirs(os.path.join(self.root, "LICENSES"))
        for name in ("MIT.txt", "CC-BY-4.0.txt"):
            shutil.copy(os.path.join(ARGS.source, "LICENSES", name),
                        os.path.join(self.root, "LICENSES", name))
        r = run(["reuse", "--root", self.root, "lint"])
        self.assertEqual(r.returncode, 0, r.stdout[-2000:])


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    ARGS, rest = p.parse_known_args()
    ARGS.source = os.path.abspath(ARGS.source)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
