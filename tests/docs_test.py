#!/usr/bin/env python3
"""The user's documents hold for the version built: every link of the README, the changelog and
docs/ names a file of the repository; the README names this version's packages and keeps its two
commands first in their section; the changelog's newest release is this version.

usage: docs_test.py SOURCE_DIR VERSION
"""

import glob
import os
import re
import sys
import unittest

SOURCE, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]


def read(path):
    with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
        return f.read()


class Documents(unittest.TestCase):
    def test_links_resolve(self):
        documents = ["README.md", "CHANGELOG.md"] + [os.path.relpath(p, SOURCE)
                                                     for p in glob.glob(os.path.join(SOURCE, "docs", "*.md"))]
        checked = 0
        for doc in documents:
            for target in re.findall(r"\]\(([^)\s]+)\)", read(doc)):
                if re.match(r"[a-z]+:", target) or target.startswith("#"):
                    continue
                path = os.path.normpath(os.path.join(os.path.dirname(os.path.join(SOURCE, doc)), target.split("#")[0]))
                self.assertTrue(os.path.exists(path), "%s links to %s, which is not there" % (doc, target))
                checked += 1
        self.assertGreater(checked, 0, "links found")

    def test_the_readme_names_this_version(self):
        readme = read("README.md")
        for name in ("clicker-%s-win64.zip" % VERSION, "clicker_%s_amd64.deb" % VERSION,
                     "clicker-%s.x86_64.rpm" % VERSION, "clicker-%s-linux-x86_64.tar.gz" % VERSION):
            self.assertIn(name, readme)
        other = set(re.findall(r"clicker[-_](\d+\.\d+\.\d+)", readme)) - {VERSION}
        self.assertEqual(other, set(), "the README names another version's packages")

    def test_the_two_commands_come_first_in_their_section(self):
        section = read("README.md").split("\n## The two commands\n", 1)[1].split("\n## ", 1)[0]
        items = re.findall(r"^- (.*)$", section, re.M)
        self.assertEqual(items[:2], ["Set up, build and start the program: `scripts/run.sh`",
                                     "Set up, build and run all tests: `scripts/test.sh`"])
        self.assertEqual(len(items), 2, "exactly two commands")

    def test_the_changelog_starts_with_this_version(self):
        releases = re.findall(r"^## (\d+\.\d+\.\d+) \(", read("CHANGELOG.md"), re.M)
        self.assertEqual(releases[0], VERSION)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
