#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Checks that every C and C++ source of the tree is laid out as its .clang-format says.

  check_format.py [--source DIR] [--fix]

Lists the files git tracks (every *.c, *.cpp, *.h below the tree), runs clang-format on each and
names every file whose layout differs; --fix rewrites them in place. Exit 1 when a file differs,
2 when clang-format is missing.
"""
import argparse
import os
import shutil
import subprocess
import sys

SUFFIXES = (".c", ".cpp", ".h")


def sources(root):
    """The tracked C and C++ files, relative to `root`, in a fixed order."""
    out = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True,
                         capture_output=True).stdout.decode()
    return sorted(f for f in out.split("\0") if f.endswith(SUFFIXES))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--fix", action="store_true", help="rewrite the files that differ")
    args = parser.parse_args()
    tool = shutil.which("clang-format")
    if not tool:
        print("check_format: clang-format is missing (Debian's clang-format package)")
        return 2
    root = os.path.abspath(args.source)
    differ = []
    for name in sources(root):
        path = os.path.join(root, name)
        with open(path, "rb") as f:
            text = f.read()
        laid = subprocess.run([tool, "--style=file", f"--assume-filename={path}"], input=text,
                              check=True, capture_output=True).stdout
        if laid != text:
            differ.append(name)
            if args.fix:
                with open(path, "wb") as f:
                    f.write(laid)
    verb = "rewritten" if args.fix else "not laid out as .clang-format says"
    for name in differ:
        print(f"{name}: {verb}")
    if differ and not args.fix:
        print(f"{len(differ)} file(s) differ: tools/check_format.py --fix lays them out")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
