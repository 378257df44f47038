#!/usr/bin/env python3
"""Tests of tools/floors.py --check on a small tree of the game's folders made per case."""
import os
import subprocess
import sys
import tempfile
import unittest

FLOORS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "floors.py")

# A tree that keeps every rule: each file and what it includes.
GOOD = {
    "engine/node.h": [],
    "engine/node.cpp": ["node.h"],
    "host/host_bridge.h": ["node.h"],
    "kit/screen.h": ["node.h"],
    "kit/load_ad.cpp": ["screen.h", "host/host_bridge.h"],
    "promo/main_ad.h": ["screen.h"],
    "menus/scene_frame.h": ["screen.h", "promo/main_ad.h"],
    "menus/scene_registry.cpp": ["scenes/zoo.h"],
    "scenes/zoo.h": ["menus/scene_frame.h"],
    "platform/desktop/desktop_host.h": ["host/host_bridge.h"],
    "app/main.cpp": ["platform/desktop/desktop_host.h", "scenes/zoo.h", "screen.h"],
}


def run(tree):
    with tempfile.TemporaryDirectory() as root:
        for path, includes in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write("".join(f'#include "{name}"\n' for name in includes) + "#include <vector>\n")
        r = subprocess.run([sys.executable, FLOORS, "--check", "--root", root],
                           capture_output=True, text=True)
        return r.returncode, r.stderr


class FloorsCheck(unittest.TestCase):
    def test_a_tree_that_keeps_the_floors_passes(self):
        self.assertEqual(run(GOOD), (0, ""))

    def test_each_fault_is_named(self):
        # (what the case changes, the fault it must report)
        cases = [
            ({"kit/music.h": ["promo/main_ad.h"]}, "kit/music.h: includes promo/main_ad.h, a floor up"),
            ({"menus/main_menu.cpp": ["scenes/zoo.h"]},
             "menus/main_menu.cpp: includes scenes/zoo.h, a floor up"),
            ({"host/host.h": ["screen.h"]}, "host/host.h: includes kit/screen.h, a floor up"),
            ({"scenes/camping.cpp": ["app/launch.h"], "app/launch.h": []},
             "scenes/camping.cpp: includes app/launch.h, a floor up"),
            ({"promo/exit_menu.cpp": ["host_bridge.h"]},
             'promo/exit_menu.cpp: "host_bridge.h" is in host/: include it as "host/host_bridge.h"'),
            ({"menus/level_selection.cpp": ["menus/gone.h"]},
             'menus/level_selection.cpp: "menus/gone.h" is no file of the tree'),
            ({"web/web_host.cpp": ["host/host_bridge.h"]}, "web/: a folder of code on no floor"),
        ]
        for change, fault in cases:
            with self.subTest(fault=fault):
                rc, err = run({**GOOD, **change})
                self.assertEqual(rc, 1)
                self.assertEqual(err.splitlines(), ["FLOORS: " + fault])

    def test_the_report_counts_arrows_and_marks_the_registry(self):
        with tempfile.TemporaryDirectory() as root:
            for path, includes in GOOD.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write("".join(f'#include "{n}"\n' for n in includes))
            out = subprocess.run([sys.executable, FLOORS, "--root", root], capture_output=True,
                                 text=True, check=True).stdout.splitlines()
        self.assertIn("  kit -> host: 1", out)
        self.assertIn("  app -> scenes: 1", out)
        self.assertIn("arrows both ways: menus <-> scenes", out)
        self.assertIn("  menus/scene_registry.cpp -> scenes/zoo.h (the registry's table of scenes)",
                      out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
