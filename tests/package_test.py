#!/usr/bin/env python3
"""The release packages, made from a build tree with CPack: their contents and version, the
changelog in the .deb and the .rpm (made from CHANGELOG.md), lintian on the .deb and rpmlint on the
.rpm; the .rpm holds the .deb's files and requires the sonames of the libraries the program names;
as root, the .deb installed on this system, started from its menu entry's command, and removed, and
the .rpm installed into a scratch root with rpm and removed.

usage: package_test.py linux BUILD_DIR VERSION
       package_test.py zip BUILD_DIR VERSION
"""

import configparser
import gzip
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

KIND, BUILD, VERSION = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
sys.path.insert(0, os.path.join(SOURCE, "tests"))
from release_checks import ICON_FILES, entry_complaints, icons_named, metainfo_complaints  # noqa: E402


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
        cls.files = [f for f in os.listdir(cls.tmp.name) if f.endswith((".deb", ".rpm", ".zip"))]

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, ending):
        found = [f for f in self.files if f.endswith(ending)]
        self.assertEqual(len(found), 1, self.files)
        return os.path.join(self.tmp.name, found[0])

    @unittest.skipUnless(KIND == "linux", "the Linux packages")
    def test_deb(self):
        deb = self.path(".deb")
        self.assertEqual(os.path.basename(deb), "clicker_%s_amd64.deb" % VERSION)
        listed = {line.split()[-1] for line in run("dpkg-deb", "-c", deb).splitlines()}
        files = {p for p in listed if not p.endswith("/")}
        self.assertEqual(files, {"./usr/bin/clicker", "./usr/share/applications/clicker.desktop",
                                 "./usr/share/metainfo/clicker.metainfo.xml",
                                 "./usr/share/man/man1/clicker.1.gz", "./usr/share/doc/clicker/copyright",
                                 "./usr/share/doc/clicker/changelog.gz", "./usr/share/doc/clicker/README.md",
                                 "./usr/share/doc/clicker/THIRD_PARTY_NOTICES.txt"} |
                         {"./usr/share/" + icon for icon in ICON_FILES})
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
            self.assertEqual(icons_named(entry, [os.path.join(root, "usr/share/icons")]),
                             [os.path.join(root, "usr/share/icons/hicolor/256x256/apps/clicker.png")], "the entry's icon")
            self.assertEqual(entry_complaints(os.path.join(root, "usr/share/applications/clicker.desktop")), [])
            metainfo = os.path.join(root, "usr/share/metainfo/clicker.metainfo.xml")
            self.assertEqual(metainfo_complaints(metainfo), [])
            with open(metainfo, encoding="utf-8") as f:
                self.assertIn('<release version="%s"' % VERSION, f.read(), "this release in the metainfo")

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

            # The changelog is the user's changelog, made for Debian, newest release first.
            with gzip.open(os.path.join(root, "usr/share/doc/clicker/changelog.gz"), "rt", encoding="utf-8") as f:
                changelog = f.read()
            made = os.path.join(root, "made-changelog")
            run(sys.executable, os.path.join(SOURCE, "packaging", "changelog.py"), "deb",
                os.path.join(SOURCE, "CHANGELOG.md"), VERSION, made)
            with open(made, encoding="utf-8") as f:
                self.assertEqual(changelog, f.read(), "the .deb's changelog is CHANGELOG.md's")
            self.assertTrue(changelog.startswith("clicker (%s) unstable;" % VERSION), changelog[:60])
            versions = re.findall(r"^clicker \((\S+)\)", changelog, re.M)
            newest_first = sorted(versions, key=lambda v: tuple(int(n) for n in v.split(".")), reverse=True)
            self.assertEqual(versions, newest_first)
            self.assertIn("1.0.0", versions, "every release, back to the first")
            with gzip.open(os.path.join(root, "usr/share/man/man1/clicker.1.gz"), "rt") as f:
                self.assertIn('"Clicker %s"' % VERSION, f.readline(), "the manual page's version")

        lint = subprocess.run(["lintian", "--fail-on", "error", deb], capture_output=True, text=True)
        errors = [line for line in lint.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        self.assertEqual(lint.returncode, 0, lint.stdout + lint.stderr)

    @unittest.skipUnless(KIND == "linux", "the Linux packages")
    def test_rpm(self):
        rpm = self.path(".rpm")
        self.assertEqual(os.path.basename(rpm), "clicker-%s.x86_64.rpm" % VERSION)
        self.assertEqual(run("rpm", "-qp", "--qf", "%{NAME} %{VERSION} %{RELEASE} %{ARCH}", rpm),
                         "clicker %s 1 x86_64" % VERSION)
        # The .deb's files, byte for byte, with the same modes.
        with tempfile.TemporaryDirectory() as deb_root, tempfile.TemporaryDirectory() as rpm_root:
            run("dpkg-deb", "-x", self.path(".deb"), deb_root)
            subprocess.run("rpm2cpio '%s' | cpio -idm --quiet" % rpm, shell=True, cwd=rpm_root, check=True)
            contents = {}
            for root in (deb_root, rpm_root):
                files = {}
                for where, _, names in os.walk(root):
                    for name in names:
                        path = os.path.join(where, name)
                        with open(path, "rb") as f:
                            files[os.path.relpath(path, root)] = (f.read(), os.stat(path).st_mode & 0o777)
                contents[root] = files
            self.assertEqual(sorted(contents[rpm_root]), sorted(contents[deb_root]))
            self.assertEqual(contents[rpm_root], contents[deb_root], "the same bytes and modes")
            program = os.path.join(rpm_root, "usr/bin/clicker")
            needed = re.findall(r"^\s*NEEDED\s+(\S+)", run("objdump", "-p", program), re.M)

        # What it requires is what rpm finds in the program: the sonames of the libraries it names,
        # with the symbol versions it uses; no package name of any distribution's.
        requires = run("rpm", "-qpR", rpm).split("\n")
        requires = {r.strip() for r in requires if r.strip()}
        sonames = {r.split("(")[0] for r in requires if not r.startswith(("rpmlib(", "rtld("))}
        self.assertEqual(sonames, set(needed))
        for soname in needed:
            self.assertIn("%s()(64bit)" % soname, requires)

        # The changelog is CHANGELOG.md's, as the .deb's is, newest release first.
        with tempfile.TemporaryDirectory() as tmp:
            made = os.path.join(tmp, "rpm-changelog")
            run(sys.executable, os.path.join(SOURCE, "packaging", "changelog.py"), "rpm",
                os.path.join(SOURCE, "CHANGELOG.md"), VERSION, made)
            with open(made, encoding="utf-8") as f:
                expected = f.read()
        changelog = run("rpm", "-qp", "--changelog", rpm)
        words = lambda text: text.replace("%%", "%").split()  # noqa: E731: rpm reflows nothing, but spaces
        self.assertEqual(words(changelog), words(expected), "the .rpm's changelog is CHANGELOG.md's")
        self.assertTrue(changelog.startswith("* ") and changelog.split("\n", 1)[0].endswith(" - %s-1" % VERSION),
                        changelog[:80])
        self.assertIn("- 1.0.0-1\n", changelog, "every release, back to the first")

        lint = subprocess.run(["rpmlint", "-c", os.path.join(SOURCE, "packaging", "rpmlint.toml"), rpm],
                              capture_output=True, text=True)
        self.assertIn("0 errors, 0 warnings", lint.stdout, lint.stdout + lint.stderr)
        self.assertEqual(lint.returncode, 0, lint.stdout + lint.stderr)

    @unittest.skipUnless(KIND == "linux", "the Linux packages")
    @unittest.skipUnless(os.geteuid() == 0, "installs files owned by root: as root only")
    def test_rpm_installs_into_a_root_and_removes(self):
        rpm = self.path(".rpm")
        with tempfile.TemporaryDirectory() as root:
            rpm_root = ["rpm", "--root", root]
            run(*rpm_root, "--initdb")
            # An empty root has none of the libraries the package requires: they are checked above.
            run(*rpm_root, "-i", "--nodeps", "--noscripts", rpm)
            self.assertEqual(run(*rpm_root, "-q", "clicker").strip(), "clicker-%s-1.x86_64" % VERSION)
            files = [f for f in run(*rpm_root, "-ql", "clicker").split() if f]
            self.assertIn("/usr/bin/clicker", files)
            self.assertTrue(os.access(os.path.join(root, "usr/bin/clicker"), os.X_OK))
            self.assertEqual(run(*rpm_root, "-q", "--changelog", "clicker"), run("rpm", "-qp", "--changelog", rpm))
            run(*rpm_root, "-e", "--noscripts", "clicker")
            left = [f for f in files if os.path.isfile(os.path.join(root, f.lstrip("/")))]
            self.assertEqual(left, [], "files left behind once removed")
            self.assertNotEqual(subprocess.run([*rpm_root, "-q", "clicker"], capture_output=True).returncode, 0)

    @unittest.skipUnless(KIND == "linux", "the Linux packages")
    @unittest.skipUnless(os.geteuid() == 0, "installs on this system: as root only")
    def test_deb_installs_starts_and_removes(self):
        deb = self.path(".deb")
        already = subprocess.run(["dpkg-query", "-W", "clicker"], capture_output=True).returncode == 0
        if already:
            self.skipTest("a clicker package is installed here already")
        installed = subprocess.run(["apt-get", "install", "-y", "-q", "--no-install-recommends", deb],
                                   capture_output=True, text=True, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.addCleanup(subprocess.run, ["dpkg", "--purge", "clicker"], capture_output=True)
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        files = run("dpkg", "-L", "clicker").split()
        self.assertIn("/usr/bin/clicker", files)

        # The menu entry, as a desktop reads it, and its command, started on a desktop.
        entry = configparser.ConfigParser(interpolation=None)
        entry.read("/usr/share/applications/clicker.desktop")
        self.assertEqual(entry["Desktop Entry"]["Name"], "Clicker")
        self.assertEqual(entry["Desktop Entry"]["Type"], "Application")
        from desktop import Desktop  # noqa: E402: the end-to-end tests' private X display
        desktop = Desktop()
        try:
            proc = desktop.start([entry["Desktop Entry"]["Exec"]], stderr=subprocess.PIPE)
            desktop.procs.append(proc)
            panel = desktop.find_window("Clicker", timeout=30)
            time.sleep(0.5)
            self.assertIsNone(proc.poll(), "the installed program runs")
            wm_class = desktop.run(["xprop", "-id", panel, "WM_CLASS"])
            self.assertIn('"%s"' % entry["Desktop Entry"]["StartupWMClass"], wm_class, "the menu entry's window")
            desktop.send_close(panel)
            self.assertEqual(proc.wait(15), 0)
            proc.stderr.close()
        finally:
            desktop.close()

        removed = subprocess.run(["dpkg", "--remove", "clicker"], capture_output=True, text=True)
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
        left = [f for f in files if os.path.isfile(f) and not f.startswith("/usr/share/doc/")]
        self.assertEqual(left, [], "files left behind once removed")
        self.assertFalse(os.path.exists("/usr/bin/clicker"))

    @unittest.skipUnless(KIND == "zip", "the Windows package")
    def test_zip(self):
        path = self.path(".zip")
        top = "clicker-%s-win64/" % VERSION
        self.assertEqual(os.path.basename(path), top[:-1] + ".zip")
        with zipfile.ZipFile(path) as z:
            names = {n for n in z.namelist() if not n.endswith("/")}
            self.assertEqual(names, {top + n for n in ("clicker.exe", "README.md", "CHANGELOG.md", "LICENSE",
                                                       "THIRD_PARTY_NOTICES.txt")})
            changelog = z.read(top + "CHANGELOG.md").decode()
            self.assertIn("\n## %s (" % VERSION, changelog, "the changelog tells of this release")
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
