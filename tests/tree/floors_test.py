#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Tests of tools/floors.py --check on a small tree of the game's folders made per case."""
import os
import subprocess
import sys
import tempfile
import unittest

FLOORS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "floors.py")

# A tree that keeps every rule: each file and what it includes (or a CMakeLists.txt's text).
GOOD = {
    "kit/CMakeLists.txt": "add_library(kit STATIC a.cpp)\ntarget_link_libraries(kit PUBLIC host)\n",
    "promo/CMakeLists.txt": "add_library(promo STATIC a.cpp)\ntarget_link_libraries(promo PUBLIC kit)\n",
    "menus/CMakeLists.txt": "add_library(menus STATIC a.cpp)\n"
                            "target_link_libraries(menus PUBLIC promo)\n"
                            "target_link_libraries(menus PRIVATE scenes)  # the registry\n",
    "scenes/CMakeLists.txt": "add_library(scenes STATIC a.cpp)\n"
                             "target_link_libraries(scenes PUBLIC menus)\n",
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


def write(root, tree):
    for path, what in tree.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            if isinstance(what, str):
                f.write(what)
            else:
                f.write("".join(f'#include "{name}"\n' for name in what) + "#include <vector>\n")


def run(tree, *options):
    with tempfile.TemporaryDirectory() as root:
        write(root, tree)
        r = subprocess.run([sys.executable, FLOORS, *options, "--root", root],
                           capture_output=True, text=True)
        return r.returncode, r.stdout, r.stderr


class FloorsCheck(unittest.TestCase):
    def test_a_tree_that_keeps_the_floors_passes(self):
        self.assertEqual(run(GOOD, "--check"), (0, "", ""))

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
            ({"kit/CMakeLists.txt": "add_library(kit STATIC a.cpp)\n"
                                    "target_link_libraries(kit\n  PUBLIC host promo)\n"},
             "kit/CMakeLists.txt: kit links promo of promo/, a floor up"),
            ({"promo/CMakeLists.txt": "add_library(promo STATIC a.cpp)\n"
                                      "target_link_libraries(promo PRIVATE scenes)\n"},
             "promo/CMakeLists.txt: promo links scenes of scenes/, a floor up"),
        ]
        for change, fault in cases:
            with self.subTest(fault=fault):
                rc, _, err = run({**GOOD, **change}, "--check")
                self.assertEqual(rc, 1)
                self.assertEqual(err.splitlines(), ["FLOORS: " + fault])

    def test_the_report_counts_arrows_and_marks_the_registry(self):
        rc, out, _ = run(GOOD)
        self.assertEqual(rc, 0)
        for line in ["  kit -> host: 1", "  app -> scenes: 1", "arrows both ways: menus <-> scenes",
                     "  menus/scene_registry.cpp -> scenes/zoo.h (the registry's table of scenes)",
                     "  menus (menus/) -> promo scenes"]:
            self.assertIn(line, out.splitlines())

if __name__ == "__main__":
    unittest.main(verbosity=2)
