#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""The Android project as its build would read it, short of the NDK: the native build configured
with ANDROID set names every missing library source tree at once; given stand-in trees that
check what they are handed, it configures with each library under the desktop's target name,
libpng static, curl on mbedTLS (built before it) trusting the system's certificates; the content
is built in a folder of its own; the launcher icon is built at every density.

  android_project_test.py --source DIR --build DIR
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None
TREES = ["SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "jansson", "box2d", "libpng", "mbedtls",
         "curl"]

# Each stand-in offers the targets the real library's build makes, and fails the configure if
# it is not handed the settings the Android build needs.
STAND_INS = {
    "SDL2": "add_library(sdl2 INTERFACE)\nadd_library(SDL2::SDL2 ALIAS sdl2)\n",
    "SDL2_image": "add_library(img INTERFACE)\nadd_library(SDL2_image::SDL2_image ALIAS img)\n",
    "SDL2_mixer": "add_library(mix INTERFACE)\nadd_library(SDL2_mixer::SDL2_mixer ALIAS mix)\n",
    "SDL2_ttf": "add_library(ttf INTERFACE)\nadd_library(SDL2_ttf::SDL2_ttf ALIAS ttf)\n",
    "jansson": "add_library(jansson INTERFACE)\n",
    "box2d": "add_library(box2d INTERFACE)\n",
    "libpng": ("if(PNG_SHARED OR NOT PNG_STATIC)\n  message(FATAL_ERROR \"libpng: not static\")\n"
               "endif()\nadd_library(png_static INTERFACE)\n"),
    "mbedtls": ("add_library(mbedtls INTERFACE)\nadd_library(mbedx509 INTERFACE)\n"
                "add_library(mbedcrypto INTERFACE)\n"),
    "curl": ("if(NOT TARGET mbedtls OR NOT CURL_USE_MBEDTLS OR CURL_USE_OPENSSL)\n"
             "  message(FATAL_ERROR \"curl: not on mbedtls\")\nendif()\n"
             "if(NOT MBEDTLS_LIBRARY STREQUAL \"mbedtls\" OR NOT EXISTS \"${MBEDTLS_INCLUDE_DIRS}\")\n"
             "  message(FATAL_ERROR \"curl: mbedtls not found as built\")\nendif()\n"
             "if(NOT CURL_CA_PATH STREQUAL \"/system/etc/security/cacerts\")\n"
             "  message(FATAL_ERROR \"curl: no system certificates\")\nendif()\n"
             "add_library(libcurl INTERFACE)\nadd_library(CURL::libcurl ALIAS libcurl)\n"),
}


def configure(deps, build):
    return subprocess.run(["cmake", "-S", ARGS.source, "-B", build, "-G", "Ninja", "-DANDROID=ON",
                           f"-DBM_ANDROID_DEPS={deps}"], capture_output=True, text=True)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class AndroidProject(unittest.TestCase):
    def test_a_configure_without_the_trees_names_every_missing_one(self):
        with tempfile.TemporaryDirectory() as deps, tempfile.TemporaryDirectory() as build:
            os.makedirs(os.path.join(deps, "SDL2"))
            with open(os.path.join(deps, "SDL2", "CMakeLists.txt"), "w") as f:
                f.write(STAND_INS["SDL2"])
            r = configure(deps, build)
        self.assertNotEqual(r.returncode, 0)
        said = " ".join(r.stderr.split())
        self.assertIn(f"these source trees belong in {deps}: " + ", ".join(TREES[1:]), said)

    def test_configures_on_the_trees_with_the_settings_each_needs(self):
        with tempfile.TemporaryDirectory() as deps, tempfile.TemporaryDirectory() as build:
            for name, text in STAND_INS.items():
                os.makedirs(os.path.join(deps, name, "include"))
                with open(os.path.join(deps, name, "CMakeLists.txt"), "w") as f:
                    f.write(text)
            r = configure(deps, build)
            self.assertEqual(r.returncode, 0, r.stdout[-2000:] + r.stderr[-3000:])
            with open(os.path.join(build, "CMakeCache.txt")) as f:
                cache = f.read()
        # No tests nor benchmarks in an Android build, and no desktop content build in it.
        self.assertRegex(cache, r"\nBM_TESTS:BOOL=OFF\n")
        self.assertNotIn("BM_CONTENT_OUT", cache)

    def test_content_is_built_in_a_folder_of_its_own(self):
        with open(os.path.join(ARGS.source, "android", "app", "build.gradle")) as f:
            gradle = f.read()
        folders = re.findall(r"-B '\$\{(\w+)\}'", gradle)
        self.assertEqual(len(folders), 1, gradle)
        folder = re.search(rf"def {folders[0]} = new File\(repo, '([^']+)'\)", gradle).group(1)
        self.assertNotEqual(folder, "build")
        self.assertIn("android-icons", gradle)

    def test_launcher_icon_at_every_density(self):
        with open(os.path.join(ARGS.source, "android", "app", "src", "main",
                               "AndroidManifest.xml")) as f:
            self.assertIn('android:icon="@mipmap/ic_launcher"', f.read())
        res = os.path.join(ARGS.build, "packaging", "android-res")
        sizes = {"mdpi": 48, "hdpi": 72, "xhdpi": 96, "xxhdpi": 144, "xxxhdpi": 192}
        for density, size in sizes.items():
            with self.subTest(density):
                path = os.path.join(res, f"mipmap-{density}", "ic_launcher.png")
                self.assertEqual(png_size(path), (size, size))


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--build", required=True)
    ARGS, rest = p.parse_known_args()
    ARGS.source, ARGS.build = os.path.abspath(ARGS.source), os.path.abspath(ARGS.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
