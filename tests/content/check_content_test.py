#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Tests of tools/check_content.py on a small content tree and code tree made per test, and of
its wardrobe rules on a copy of the built dress-up (BM_CONTENT: the built content root)."""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import textwrap
import unittest
import zlib

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
CHECK = os.path.join(TOOLS, "check_content.py")
sys.path.insert(0, TOOLS)
from scenekit.png import read_png  # noqa: E402

PLIST = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN"
  "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>10</integer>
  <key>particleLifespan</key><real>{life}</real>
  <key>startParticleSize</key><real>20</real>
  <key>textureFileName</key><string>{texture}</string>
</dict></plist>
"""


class CheckContentTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.tmp.name, "content")
        self.code = os.path.join(self.tmp.name, "src")
        # Content every test starts from: all of it is named somewhere below and exists.
        for name in ["home.png", "misc/hand.png", "particles/star.png", "sounds/bg.mp3",
                     "sounds/selection.mp3", "sounds/DressUp/0.mp3", "Glass/3.png"]:
            self.write(self.root, name, "x")
        self.scene("Kid1", {"root": {"type": "sprite", "name": "Kid1", "picture": "home.png"}})
        self.scene("Level1", {
            "root": {"type": "node", "name": "Level1", "children": [
                {"type": "sprite", "name": "Hand", "picture": "hand.png"},
                {"type": "particle", "name": "Stars", "particle": "particles/stars.plist"},
                {"type": "file", "name": "Girl", "file": "Kid1"}]},
            "timeline": {"tracks": [{"node": "Hand", "property": "picture",
                                     "keys": [{"frame": 0, "value": "home.png"}]}]}})
        self.write(self.root, "particles/stars.plist",
                   PLIST.format(life=0.5, texture="particles/star.png"))
        self.write(self.code, "scenes/zoo.cpp", textwrap.dedent("""\
            void Zoo::enter() {
                music.playEffect("sounds/selection.mp3");
                music.playMusic("bg.mp3");  // found through the "sounds" search path
                auto root = scenes.load("Level1");
                auto tl = scenes.loadTimeline("Kid1");
                glass->setPicture("Glass/%d.png");
                play("sounds/DressUp/" + std::to_string(r) + ".mp3");  // pieces, not names
                item->setPicture(folder + "Small/0.png");
                auto girl = scenes.loadTimeline("DressUpGirl" + std::to_string(1));
                /* "sounds/commented.mp3" */
                store.save("photo.png");  // not content
            }
            """))

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, base, rel, text):
        path = os.path.join(base, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def scene(self, name, doc):
        self.write(self.root, f"scenes/{name}.json", json.dumps(doc, indent=1))

    def run_check(self, *extra):
        r = subprocess.run([sys.executable, CHECK, "--content", self.root, "--code", self.code,
                            *extra], capture_output=True, text=True)
        faults = [l for l in r.stdout.splitlines() if l.startswith("CONTENT: ")]
        return r.returncode, faults, r.stdout

    def test_complete_content_passes_and_reports_its_size(self):
        code, faults, out = self.run_check()
        self.assertEqual((code, faults), (0, []), out)
        self.assertIn("MB (budget 40 MB)", out)
        self.assertIn("2 scene files, 1 particle files, 5 names in code", out)

    def test_each_missing_name_is_reported_with_who_names_it(self):
        os.remove(os.path.join(self.root, "home.png"))
        os.remove(os.path.join(self.root, "particles/star.png"))
        os.remove(os.path.join(self.root, "sounds/bg.mp3"))
        os.remove(os.path.join(self.root, "Glass/3.png"))
        os.remove(os.path.join(self.root, "scenes/Kid1.json"))
        code, faults, out = self.run_check()
        self.assertEqual(code, 1, out)
        cases = [
            ('scenes/Level1.json: node "Level1/Girl"', 'scene file "Kid1" is missing'),
            ('scenes/Level1.json: picture track of "Hand" at frame 0', 'picture "home.png"'),
            ("particles/stars.plist", 'texture "particles/star.png" is missing'),
            ("scenes/zoo.cpp:3", 'content file "bg.mp3" is missing'),
            ("scenes/zoo.cpp:5", 'scene file "Kid1.json" is missing'),
            ("scenes/zoo.cpp:6", "nothing matches Glass/*.png"),
        ]
        for where, what in cases:
            with self.subTest(where=where):
                self.assertTrue(any(where in f and what in f for f in faults), out)
        self.assertEqual(len(faults), len(cases), out)
        self.assertIn("looked for bg.mp3 in the content root and in Armatures/, misc/", out)
        # "hand.png" is found as misc/hand.png through the search paths.
        self.assertFalse(any("hand.png" in f for f in faults), out)

    def test_broken_files_are_faults(self):
        self.write(self.root, "scenes/Broken.json", '{"root": {"type": "node",,}}')
        self.write(self.root, "scenes/NoRoot.json", '{"format": 1}')
        self.write(self.root, "particles/bad.plist", "<plist><dict><key>x</key>")
        self.write(self.root, "particles/dead.plist",
                   PLIST.format(life=0, texture="particles/star.png"))
        code, faults, out = self.run_check()
        self.assertEqual(code, 1, out)
        for what in ["scenes/Broken.json:1:", 'scenes/NoRoot.json: no "root"',
                     "particles/bad.plist: not a readable property list",
                     "particles/dead.plist: particleLifespan must be above 0"]:
            with self.subTest(what=what):
                self.assertTrue(any(what in f for f in faults), out)
        self.assertEqual(len(faults), 4, out)

    def test_texture_beside_the_plist_is_found(self):
        self.write(self.root, "particles/new/near.plist", PLIST.format(life=1, texture="dot.png"))
        self.write(self.root, "particles/new/dot.png", "x")
        code, faults, out = self.run_check()
        self.assertEqual((code, faults), (0, []), out)

    def test_over_the_budget_fails(self):
        code, faults, out = self.run_check("--budget-mb", "0.00001")
        self.assertEqual(code, 1, out)
        self.assertEqual(len(faults), 1, out)
        self.assertIn("over the 1e-05 MB budget", faults[0])



def write_png(path, w, h, rows):
    raw = b"".join(b"\0" + bytes(r) for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def recolour(path, changes):
    """Rewrites a picture with some exact colours changed: {"#rrggbb": "#rrggbb"}."""
    w, h, rows = read_png(path)
    table = {bytes.fromhex(a[1:]): bytes.fromhex(b[1:]) for a, b in changes.items()}
    for row in rows:
        for i in range(0, len(row), 4):
            new = table.get(bytes(row[i:i + 3]))
            if new:
                row[i:i + 3] = new
    write_png(path, w, h, rows)


BUILT = os.environ.get("BM_CONTENT", "")


@unittest.skipUnless(os.path.isdir(os.path.join(BUILT, "DressUp")), "needs BM_CONTENT, the built content")
class WardrobeTest(unittest.TestCase):
    """The dress-up's pictures and both girls, copied from the build; a test plants a fault."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.copy_built("content")

    def tearDown(self):
        self.tmp.cleanup()

    def copy_built(self, name):
        root = os.path.join(self.tmp.name, name)
        for rel in ["DressUp", "cast/Kid1", "cast/Kid2"]:
            shutil.copytree(os.path.join(BUILT, rel), os.path.join(root, rel))
        os.makedirs(os.path.join(root, "scenes"))
        for girl in ("DressUpGirl1", "DressUpGirl2"):
            shutil.copy(os.path.join(BUILT, "scenes", girl + ".json"), os.path.join(root, "scenes"))
        return root

    def start_check(self, root):
        return subprocess.Popen([sys.executable, CHECK, "--content", root], stdout=subprocess.PIPE, text=True)

    @staticmethod
    def faults_of(check):
        out, _ = check.communicate()
        return [l for l in out.splitlines() if l.startswith("CONTENT: ")], out

    def test_the_built_wardrobe_passes(self):
        faults, out = self.faults_of(self.start_check(self.root))
        self.assertEqual(faults, [], out)
        self.assertIn("240 wardrobe pictures", out)

    def test_planted_faults_are_named(self):
        pink, pink_shade, outline = "#ff8fab", "#e06f8e", "#4a3b52"
        cases = [
            # girl 1's pink flower headband turned black, on her black hair
            ("a black headband", lambda pic: recolour(pic("DressUp/Appleditem2/2.png"),
                                                      {pink: "#000000", pink_shade: "#000000"}),
             "DressUp/Appleditem2/2.png: reads 1.", "against what it lies on in DressUpGirl1's start outfit (#352c40)"),
            # the white striped top with a pale outline, on its light card
            ("a white top on its card", lambda pic: recolour(pic("DressUp/Appleditem1/Small/2.png"),
                                                             {outline: "#dfe6ee"}),
             "DressUp/Appleditem1/Small/2.png: reads 1.", "against its card #fff0d4"),
            # girl 2's glasses a copy of girl 1's
            ("a shared picture", lambda pic: shutil.copy(pic("DressUp/Appleditem4/0.png"),
                                                         pic("DressUp/Appleditem9/0.png")),
             "DressUp/Appleditem9/0.png: the same picture as DressUp/Appleditem4/0.png", ""),
        ]
        # Each fault in a copy of its own, the checks run side by side (each takes seconds).
        checks = []
        try:
            for i, (_, plant, _, _) in enumerate(cases):
                root = self.copy_built(f"planted{i}")
                plant(lambda rel, root=root: os.path.join(root, rel))
                checks.append(self.start_check(root))
            for (label, _, head, tail), check in zip(cases, checks):
                with self.subTest(label):
                    faults, out = self.faults_of(check)
                    self.assertEqual(len(faults), 1, out)
                    self.assertIn(head, faults[0])
                    self.assertIn(tail, faults[0])
        finally:
            for check in checks:  # none left reading a copy that is about to go
                if check.poll() is None:
                    check.kill()
                    check.communicate()


if __name__ == "__main__":
    unittest.main()
