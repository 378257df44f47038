#!/usr/bin/env python3
"""The desktop release: the menu entry and the metainfo pass their validators, the manual page
names every option, an install into a temporary prefix (moved elsewhere afterwards) holds what
it should and nothing from tests/ or tools/ and its program plays headless to the main menu, and
the Debian package holds the same files and depends on the package of every library the program
loads.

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


def expected_files():
    """What an install must hold, relative to its prefix."""
    app = ARGS.app_id
    want = {
        "bin/brindlemoor",
        f"share/applications/{app}.desktop",
        f"share/metainfo/{app}.metainfo.xml",
        f"share/icons/hicolor/scalable/apps/{app}.svg",
        "share/man/man6/brindlemoor.6.gz",
    }
    want |= {f"share/icons/hicolor/{n}x{n}/apps/{app}.png" for n in ICON_SIZES}
    content = os.path.join(ARGS.build, "content")
    for rel in files_under(content):
        if rel.endswith(CONTENT_KINDS) and not rel.startswith(("testcard/", "CMakeFiles/")):
            want.add("share/brindlemoor/" + rel)
    return want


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
             "--screenshot", "7:" + shot, "--quit-after", "7.5"], cwd=work)
    assert r.returncode == 0, r.stderr
    with open(trace) as f:
        records = [json.loads(line) for line in f]
    with open(shot, "rb") as f:
        return records, r.stderr, f.read()


class ReleaseFiles(unittest.TestCase):
    def built(self, name):
        return os.path.join(ARGS.build, "packaging", name)

    def test_desktop_entry_validates_and_names_the_game(self):
        path = self.built(ARGS.app_id + ".desktop")
        r = run(["desktop-file-validate", path])
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        with open(path) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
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
        version = run([os.path.join(ARGS.build, "app", "brindlemoor"), "--version"]).stdout.split()[-1]
        self.assertIn(f'<release version="{version}"', text)

    def test_manual_page_names_every_option(self):
        usage = run([os.path.join(ARGS.build, "app", "brindlemoor"), "--help"]).stdout
        options = set(re.findall(r"--[a-z][a-z-]*", usage))
        self.assertGreater(len(options), 5)
        with open(self.built("brindlemoor.6")) as f:
            page = f.read().replace("\\-", "-")
        self.assertEqual(sorted(o for o in options if o not in page), [])


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="bm-install-")
        first = os.path.join(cls.tmp.name, "first")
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

    def test_installed_program_plays_to_the_main_menu_from_its_own_content(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            records, err, shot = play_to_main_menu(os.path.join(self.prefix, "bin/brindlemoor"), a)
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
        debs = [f for f in os.listdir(cls.tmp.name) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(cls.tmp.name, debs[0])

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_holds_the_install_under_usr(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        entries = [line.split(None, 5)[5] for line in listing]
        files = {e[len("./usr/"):] for e, line in zip(entries, listing) if not line.startswith("d")}
        self.assertEqual(sorted(files ^ expected_files()), [])
        self.assertEqual([e for e in entries if not e.startswith("./usr/")], [])
        self.assertEqual(self.field("Section"), "games")

    def test_depends_on_the_package_of_every_library_the_program_loads(self):
        depends = {d.split()[0] for d in self.field("Depends").split(", ")}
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

    def test_program_is_stripped(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run(["dpkg-deb", "-x", self.deb, out], check=True)
            sections = run(["readelf", "-S", os.path.join(out, "usr/bin/brindlemoor")]).stdout
        self.assertNotIn(".debug_info", sections)


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--app-id", required=True)
    ARGS, rest = p.parse_known_args()
    ARGS.build, ARGS.source = os.path.abspath(ARGS.build), os.path.abspath(ARGS.source)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
