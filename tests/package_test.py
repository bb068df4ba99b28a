#!/usr/bin/env python3
"""The release packages, made from a build tree with CPack: their contents, and lintian on the .deb.

usage: package_test.py deb BUILD_DIR
       package_test.py zip BUILD_DIR
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

KIND, BUILD = sys.argv[1], os.path.abspath(sys.argv[2])
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
VERSION = "1.1.0"


def run(*cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, check=True, **kw).stdout


def package_of(library):
    """The system package that provides a library the program names."""
    return run("dpkg", "-S", "*/x86_64-linux-gnu/" + library).split(":")[0]


def sections(notices):
    """The headings of a notices file, without what follows the name in brackets."""
    return {re.sub(r" \(.*\)$", "", m) for m in re.findall(r"^== (.*) ==$", notices, re.M)}


class Packages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        run("cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.tmp.name)
        cls.files = [f for f in os.listdir(cls.tmp.name) if f.endswith((".deb", ".zip"))]

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self):
        self.assertEqual(len(self.files), 1, self.files)
        return os.path.join(self.tmp.name, self.files[0])

    @unittest.skipUnless(KIND == "deb", "the Linux package")
    def test_deb(self):
        deb = self.path()
        self.assertEqual(os.path.basename(deb), "clicker_%s_amd64.deb" % VERSION)
        listed = {line.split()[-1] for line in run("dpkg-deb", "-c", deb).splitlines()}
        files = {p for p in listed if not p.endswith("/")}
        self.assertEqual(files, {"./usr/bin/clicker", "./usr/share/applications/clicker.desktop",
                                 "./usr/share/man/man1/clicker.1.gz", "./usr/share/doc/clicker/copyright",
                                 "./usr/share/doc/clicker/changelog.gz", "./usr/share/doc/clicker/README.md",
                                 "./usr/share/doc/clicker/THIRD_PARTY_NOTICES.txt"})
        self.assertEqual(run("dpkg-deb", "-f", deb, "Package").strip(), "clicker")
        self.assertEqual(run("dpkg-deb", "-f", deb, "Version").strip(), VERSION)

        with tempfile.TemporaryDirectory() as root:
            run("dpkg-deb", "-x", deb, root)
            program = os.path.join(root, "usr/bin/clicker")
            self.assertFalse(".symtab" in run("readelf", "-S", program), "the program is not stripped")
            # The dependencies are the packages of the libraries the program names.
            needed = re.findall(r"^\s*NEEDED\s+(\S+)", run("objdump", "-p", program), re.M)
            providers = {package_of(lib) for lib in needed}
            depends = {d.strip().split()[0] for d in run("dpkg-deb", "-f", deb, "Depends").split(",")}
            self.assertEqual(depends, providers)
            self.assertTrue({"libsdl2-2.0-0", "libfontconfig1"} <= depends)

            with open(os.path.join(root, "usr/share/applications/clicker.desktop")) as f:
                entry = f.read()
            self.assertIn("\nExec=clicker\n", entry)
            self.assertIn("\nStartupWMClass=Trellwick\n", entry)

            with open(os.path.join(root, "usr/share/doc/clicker/THIRD_PARTY_NOTICES.txt")) as f:
                notices = f.read()
            with open(os.path.join(root, "usr/share/doc/clicker/copyright")) as f:
                copyright = f.read()
            with open(os.path.join(SOURCE, "LICENSE")) as f:
                self.assertIn(f.read(), copyright)
            self.assertIn(notices, copyright)
            # Dear ImGui, compiled in, and every library the program names but the C and C++ runtime.
            linked = {package_of(lib) for lib in needed if not re.match(r"(libc|libm|libstdc\+\+|libgcc_s)\.so", lib)}
            self.assertEqual(sections(notices), {"Dear ImGui"} | linked)
            self.assertIn("Permission is hereby granted, free of charge", notices.split("== Dear ImGui ==")[1])

        lint = subprocess.run(["lintian", "--fail-on", "error", deb], capture_output=True, text=True)
        errors = [line for line in lint.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        self.assertEqual(lint.returncode, 0, lint.stdout + lint.stderr)

    @unittest.skipUnless(KIND == "zip", "the Windows package")
    def test_zip(self):
        path = self.path()
        top = "clicker-%s-win64/" % VERSION
        self.assertEqual(os.path.basename(path), top[:-1] + ".zip")
        with zipfile.ZipFile(path) as z:
            names = {n for n in z.namelist() if not n.endswith("/")}
            self.assertEqual(names, {top + n for n in ("clicker.exe", "README.md", "LICENSE",
                                                       "THIRD_PARTY_NOTICES.txt")})
            with open(os.path.join(BUILD, "src", "clicker.exe"), "rb") as f:
                self.assertEqual(z.read(top + "clicker.exe"), f.read(), "the program as built")
            with open(os.path.join(SOURCE, "LICENSE"), "rb") as f:
                self.assertEqual(z.read(top + "LICENSE"), f.read())
            notices = z.read(top + "THIRD_PARTY_NOTICES.txt").decode()
        # Notices for what the linker really took in, as its map of the program says.
        with open(os.path.join(BUILD, "src", "clicker.map")) as f:
            members = set(re.findall(r"^\S*?([^/\s(]+\.(?:a|o))\b", f.read(), re.M))
        linked = {"Dear ImGui"}
        if members & {"libstdc++.a", "libgcc.a", "libgcc_eh.a"}:
            linked.add("GCC runtime libraries")
        if members & {"crt2.o", "libmingw32.a", "libmingwex.a"}:
            linked.add("mingw-w64 runtime")
        if members & {"libpthread.a", "libwinpthread.a"}:
            linked.add("winpthreads")
        self.assertEqual(sections(notices), linked)
        self.assertIn("GCC RUNTIME LIBRARY EXCEPTION", notices)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
