#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""The built menu entry and metainfo carry every language of po/: each translatable key of the
entry, and the metainfo's name, summary, every paragraph and list item of its description and
every screenshot caption, in each language, as that language's catalogue says them."""
import argparse
import os
import sys
import unittest
import xml.etree.ElementTree as ET

ARGS = None
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def catalogue(lang):
    sys.path.insert(0, os.path.join(ARGS.source, "tools"))
    from scenekit.words import Catalogue
    return Catalogue(lang)


def languages():
    with open(os.path.join(ARGS.source, "po", "LINGUAS"), encoding="utf-8") as f:
        return f.read().split()


class Listings(unittest.TestCase):
    def test_the_menu_entry_says_every_key_in_every_language(self):
        path = os.path.join(ARGS.build, "packaging", ARGS.app_id + ".desktop")
        with open(path, encoding="utf-8") as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        for lang in languages():
            tr = catalogue(lang)
            for key in ("Name", "GenericName", "Comment", "Keywords"):
                with self.subTest(lang=lang, key=key):
                    self.assertEqual(entry.get(f"{key}[{lang}]"), tr(entry[key]))

    def test_the_metainfo_says_every_text_in_every_language(self):
        root = ET.parse(os.path.join(ARGS.build, "packaging", ARGS.app_id + ".metainfo.xml")).getroot()
        parents = [root, root.find("description"), root.find("description/ul")]
        parents += root.findall("screenshots/screenshot")
        for lang in languages():
            tr = catalogue(lang)
            for parent in parents:
                english = [e for e in parent if XML_LANG not in e.attrib and e.tag in ("name", "summary", "p", "li", "caption")]
                for e in english:
                    text = " ".join("".join(e.itertext()).split())
                    with self.subTest(lang=lang, element=e.tag, text=text[:40]):
                        said = [x for x in parent if x.tag == e.tag and x.attrib.get(XML_LANG) == lang]
                        self.assertTrue(said, "not in this language")
                        self.assertIn(" ".join(tr(text).split()), [" ".join("".join(x.itertext()).split()) for x in said])


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--app-id", required=True)
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)
