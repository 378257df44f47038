#!/usr/bin/env python3
"""Tests of tools/check_content.py on a small content tree and code tree made per test."""
import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                     "check_content.py")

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


if __name__ == "__main__":
    unittest.main()
