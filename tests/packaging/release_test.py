#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""The desktop release: the menu entry and the metainfo pass their validators, the manual page
names every option, the licences are stated where a packager looks, an install into a temporary
prefix (moved elsewhere afterwards) holds what it should and nothing from tests/ or tools/, its
menu entry starts the installed program and its program plays headless to the main menu, and the
two Debian packages hold the same files between them, pass lintian, and depend on the content's
package and on the package of every library the program loads.

  release_test.py --build DIR --source DIR --app-id ID
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
# Whether the build is one packages are made from (optimised, no sanitizers): --release-build.
RELEASE_BUILD = "--release-build" in sys.argv
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]
CONTENT_KINDS = (".png", ".mp3", ".json", ".plist", ".html", ".mo")


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def files_under(root):
    """Every file below root, as paths relative to it."""
    out = set()
    for d, _, names in os.walk(root):
        for n in names:
            out.add(os.path.relpath(os.path.join(d, n), root))
    return out


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def expected_files(package=None):
    """What an install must hold, relative to its prefix: all of it, or the part that goes into
    the Debian package "brindlemoor" (the program) or "brindlemoor-data" (the content)."""
    app = ARGS.app_id
    data = {"share/doc/brindlemoor-data/copyright", "share/doc/brindlemoor-data/changelog.gz",
            "share/lintian/overrides/brindlemoor-data"}
    want = {
        "games/brindlemoor",
        "share/doc/brindlemoor/copyright",
        "share/doc/brindlemoor/changelog.gz",
        "share/lintian/overrides/brindlemoor",
        f"share/applications/{app}.desktop",
        f"share/metainfo/{app}.metainfo.xml",
        f"share/icons/hicolor/scalable/apps/{app}.svg",
        "share/man/man6/brindlemoor.6.gz",
    }
    want |= {f"share/icons/hicolor/{n}x{n}/apps/{app}.png" for n in ICON_SIZES}
    content = os.path.join(ARGS.build, "content")
    for rel in files_under(content):
        if rel.endswith(CONTENT_KINDS) and not rel.startswith(("testcard/", "CMakeFiles/")):
            data.add("share/brindlemoor/" + rel)
    return {None: want | data, "brindlemoor": want, "brindlemoor-data": data}[package]


def source_digests():
    """Digests of every file in tests/ and tools/: none of them may ship. The fuzzers' seeds are
    left out: some are copies of shipped content on purpose."""
    out = {}
    for top in ("tests", "tools"):
        root = os.path.join(ARGS.source, top)
        for rel in files_under(root):
            if top == "tests" and rel.startswith("fuzz/corpus/"):
                continue
            out[digest(os.path.join(root, rel))] = os.path.join(top, rel)
    return out


def play_to_main_menu(program, work):
    """Runs a program headless to the main menu; returns (trace records, stderr, screenshot)."""
    trace = os.path.join(work, "trace.jsonl")
    shot = os.path.join(work, "menu.png")
    r = run([program, "--headless", "--data-dir", os.path.join(work, "data"), "--trace", trace,
             "--screenshot", "7:" + shot, "--quit-after", "7.5", "--seed", "1"], cwd=work)
    assert r.returncode == 0, r.stderr
    with open(trace) as f:
        records = [json.loads(line) for line in f]
    with open(shot, "rb") as f:
        return records, r.stderr, f.read()


def program_version():
    """The version the program names on the first line of --version."""
    out = run([os.path.join(ARGS.build, "app", "brindlemoor"), "--version"]).stdout
    return out.splitlines()[0].split()[-1]


def desktop_entry(path):
    with open(path) as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


class ReleaseFiles(unittest.TestCase):
    def built(self, name):
        return os.path.join(ARGS.build, "packaging", name)

    def test_desktop_entry_validates_and_names_the_game(self):
        path = self.built(ARGS.app_id + ".desktop")
        r = run(["desktop-file-validate", path])
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        entry = desktop_entry(path)
        self.assertEqual(entry["Categories"], "Game;KidsGame;")
        self.assertEqual(entry["Exec"], "brindlemoor")
        self.assertEqual(entry["Icon"], ARGS.app_id)
        self.assertEqual(entry["Name"], "Brindlemoor School Trip")

    def test_metainfo_validates_with_a_true_rating_and_this_version(self):
        path = self.built(ARGS.app_id + ".metainfo.xml")
        r = run(["appstreamcli", "validate", "--no-net", "--pedantic", path])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        # Errors, warnings and infos fail; pedantic remarks (the id's capital letter) are shown.
        issues = [l for l in r.stdout.splitlines() if re.match(r"[EWI]: ", l)]
        self.assertEqual(issues, [])
        with open(path) as f:
            text = f.read()
        self.assertRegex(text, r'id="money-advertising">(moderate|intense)<')
        self.assertGreaterEqual(text.count("<screenshot"), 2)
        version = program_version()
        self.assertIn(f'<release version="{version}"', text)

    def test_manual_page_names_every_option(self):
        usage = run([os.path.join(ARGS.build, "app", "brindlemoor"), "--help"]).stdout
        options = set(re.findall(r"--[a-z][a-z-]*", usage))
        self.assertGreater(len(options), 5)
        with open(self.built("brindlemoor.6")) as f:
            page = f.read().replace("\\-", "-")
        self.assertEqual(sorted(o for o in options if o not in page), [])


    def test_licences_are_stated_where_a_packager_looks(self):
        version = run([os.path.join(ARGS.build, "app", "brindlemoor"), "--version"]).stdout
        with open(self.built("brindlemoor.6")) as f:
            page = f.read()
        with open(self.built(ARGS.app_id + ".metainfo.xml")) as f:
            metainfo = f.read()
        with open(self.built("copyright")) as f:
            copyright_file = f.read()
        holder = "The Brindlemoor School Trip authors"
        for name, text in (("--version", version), ("man page", page),
                           ("copyright", copyright_file)):
            with self.subTest(name):
                self.assertIn(holder, text)
                self.assertIn("MIT", text)
                self.assertRegex(text, r"CC.BY.4\.0")
        self.assertIn("<project_license>MIT AND CC-BY-4.0</project_license>", metainfo)
        self.assertIn("<metadata_license>MIT</metadata_license>", metainfo)
        # The copyright file carries both texts in full, as Debian asks.
        for licence in ("MIT", "CC-BY-4.0"):
            with open(os.path.join(ARGS.source, "LICENSES", licence + ".txt")) as f:
                last = [l for l in f.read().splitlines() if l.strip()][-1].strip()
            self.assertIn(" " + last, copyright_file.splitlines(), licence)


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="bm-install-")
        # A home folder's prefix, with a space to quote in the menu entry's Exec.
        cls.first = first = os.path.join(cls.tmp.name, "home prefix")
        r = run(["cmake", "--install", ARGS.build, "--prefix", first])
        assert r.returncode == 0, r.stdout + r.stderr
        # Moved after installing: nothing may depend on the prefix it was installed to.
        cls.prefix = os.path.join(cls.tmp.name, "moved")
        os.rename(first, cls.prefix)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_holds_what_it_should_and_nothing_from_tests_or_tools(self):
        have = files_under(self.prefix)
        want = expected_files()
        self.assertEqual(sorted(have - want), [])
        self.assertEqual(sorted(want - have), [])
        self.assertEqual([f for f in have if "testcard" in f], [])
        from_sources = source_digests()
        shipped = {f: from_sources[digest(os.path.join(self.prefix, f))]
                   for f in have if digest(os.path.join(self.prefix, f)) in from_sources}
        self.assertEqual(shipped, {})

    def test_menu_entry_starts_the_installed_program(self):
        path = os.path.join(self.prefix, f"share/applications/{ARGS.app_id}.desktop")
        r = run(["desktop-file-validate", path])
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        program = os.path.join(self.first, "games", "brindlemoor")
        self.assertEqual(desktop_entry(path)["Exec"], f'"{program}"')

    def test_installed_program_plays_to_the_main_menu_from_its_own_content(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            records, err, shot = play_to_main_menu(os.path.join(self.prefix, "games/brindlemoor"),
                                                   a)
            _, _, built_shot = play_to_main_menu(os.path.join(ARGS.build, "app/brindlemoor"), b)
        self.assertNotIn("LAUNCH:", err)
        scenes = [r["name"] for r in records if r["event"] == "scene"]
        self.assertEqual(scenes, ["Policy", "Splash", "MainMenu"])
        music = [r for r in records if r["event"] == "music"]
        self.assertTrue(music and music[0]["found"], music)
        self.assertEqual(shot, built_shot)  # the same frame as the build's own program


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="bm-deb-")
        r = run(["cpack", "-G", "DEB", "--config", os.path.join(ARGS.build, "CPackConfig.cmake"),
                 "-B", cls.tmp.name])
        assert r.returncode == 0, r.stdout + r.stderr
        debs = sorted(f for f in os.listdir(cls.tmp.name) if f.endswith(".deb"))
        cls.debs = {}
        for f in debs:
            path = os.path.join(cls.tmp.name, f)
            cls.debs[run(["dpkg-deb", "-f", path, "Package"]).stdout.strip()] = path
        assert len(debs) == 2 and sorted(cls.debs) == ["brindlemoor", "brindlemoor-data"], debs

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def field(self, package, name):
        return run(["dpkg-deb", "-f", self.debs[package], name]).stdout.strip()

    def test_each_holds_its_part_of_the_install_under_usr(self):
        for package, deb in self.debs.items():
            with self.subTest(package):
                listing = run(["dpkg-deb", "-c", deb]).stdout.splitlines()
                entries = [line.split(None, 5)[5] for line in listing]
                files = {e[len("./usr/"):] for e, line in zip(entries, listing)
                         if not line.startswith("d")}
                self.assertEqual(sorted(files ^ expected_files(package)), [])
                self.assertEqual([e for e in entries if not e.startswith("./usr/")], [])
                self.assertEqual(self.field(package, "Section"), "games")
                self.assertEqual(self.field(package, "Version"), program_version())
        self.assertEqual(self.field("brindlemoor-data", "Architecture"), "all")

    @unittest.skipUnless(RELEASE_BUILD, "a Debug or sanitizer build is not what gets packaged")
    def test_lintian_finds_nothing_but_what_is_overridden_with_a_reason(self):
        r = run(["lintian", "--pedantic", "--display-info", "--display-experimental",
                 "--fail-on", "error,warning,info,pedantic",
                 *self.debs.values()])
        found = [l for l in r.stdout.splitlines() if l and "root privileges" not in l]
        self.assertEqual((r.returncode, found), (0, []), r.stderr)
        # Every override has a comment line just above it saying why.
        for package in self.debs:
            with open(os.path.join(ARGS.source, "packaging", "lintian", package)) as f:
                lines = f.read().splitlines()
            for i, line in enumerate(lines):
                if line and not line.startswith("#"):
                    self.assertTrue(i > 0 and lines[i - 1].startswith("# "), line)

    def test_menu_entry_starts_the_packaged_program(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run(["dpkg-deb", "-x", self.debs["brindlemoor"], out], check=True)
            entry = desktop_entry(os.path.join(out, f"usr/share/applications/{ARGS.app_id}.desktop"))
        self.assertEqual(entry["Exec"], "/usr/games/brindlemoor")

    def test_depends_on_its_content_and_every_library_the_program_loads(self):
        depends = {d.split()[0]: d for d in self.field("brindlemoor", "Depends").split(", ")}
        self.assertEqual(depends.get("brindlemoor-data"),
                         f"brindlemoor-data (= {program_version()})")
        self.assertIn("fonts-dejavu-core", depends)  # opened by path, not linked
        program = os.path.join(ARGS.build, "app", "brindlemoor")
        needed = re.findall(r"\(NEEDED\).*\[(.+)\]", run(["readelf", "-d", program]).stdout)
        linked = run(["ldd", program]).stdout
        where = dict(re.findall(r"^\s*(\S+) => (/\S+)", linked, re.M))
        # The dynamic loader is listed by its path alone (a program with thread-local data
        # names it among its needs).
        for path in re.findall(r"^\s*(/\S+) \(", linked, re.M):
            where.setdefault(os.path.basename(path), path)
        self.assertGreater(len(needed), 5)
        owners = {}
        for soname in needed:
            path = where.get(soname, "")
            owner = ""
            for candidate in (path, os.path.realpath(path)):
                r = run(["dpkg", "-S", candidate]) if candidate else None
                if r and r.returncode == 0:
                    owner = r.stdout.split(":")[0]
                    break
            owners[soname] = owner
        self.assertEqual({s: o for s, o in owners.items() if o not in depends}, {})
        for wanted in ("libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libjansson4", "libcurl4"):
            self.assertIn(wanted, depends)
        self.assertEqual(self.field("brindlemoor-data", "Depends"), "")

    @unittest.skipUnless(RELEASE_BUILD, "a Debug or sanitizer build is not what gets packaged")
    def test_program_is_stripped_and_hardened(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run(["dpkg-deb", "-x", self.debs["brindlemoor"], out], check=True)
            program = os.path.join(out, "usr/games/brindlemoor")
            sections = run(["readelf", "-SW", program]).stdout
            dynamic = run(["readelf", "-dW", program]).stdout
            segments = run(["readelf", "-lW", program]).stdout
            symbols = run(["nm", "-D", program]).stdout
        for section in (".debug_info", ".comment"):
            self.assertNotIn(section, sections)
        self.assertRegex(dynamic, r"FLAGS_1.*\bNOW\b.*\bPIE\b")
        self.assertIn("BIND_NOW", dynamic)
        self.assertIn("GNU_RELRO", segments)
        self.assertRegex(symbols, r"__\w+_chk")  # fortified libc calls


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--app-id", required=True)
    p.add_argument("--release-build", action="store_true")
    ARGS, rest = p.parse_known_args()
    ARGS.build, ARGS.source = os.path.abspath(ARGS.build), os.path.abspath(ARGS.source)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
