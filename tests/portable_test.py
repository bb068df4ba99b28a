#!/usr/bin/env python3
"""The portable Linux package, as a player on another distribution has it: one folder in a .tar.gz.

What the folder holds, each file's owner, time and mode; what the program needs of the system and
no more: the libraries it names (NEEDED), the ones it loads as it starts, glibc's symbol versions
up to 2.34 and no C++ runtime of the system's; install.sh's menu entry for the user alone, for a
folder whose path holds every character the desktop entry's quoting has to escape, and its
removal. And, as root, in a minimal Debian system made by mmdebstrap with only those libraries and
one font: the unpacked program finds every library (ldd inside the root), loads nothing else,
starts against an X server of the test through its socket, shows its panel, clicks a GLFW game of
the test's at the rate, ends with status 0 on the close request, and writes nothing outside its
folder; without a display it says so and ends with status 1.

usage: portable_test.py TARBALL VERSION GLFW_GAME
"""

import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest

TARBALL, VERSION, GLFW_GAME = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from desktop import PANEL_FILL, WINDOW_BG, Desktop, Log, close_to  # noqa: E402
sys.path.insert(0, os.path.join(SOURCE, "tests"))
from release_checks import ICON_FILES, entry_complaints, icons_named, metainfo_complaints  # noqa: E402

TOP = "clicker-%s-linux-x86_64" % VERSION

# What the program may take from the system: glibc and libgcc_s, the X11 client libraries, xkbcommon,
# fontconfig and freetype. Every current distribution has them.
SYSTEM = {"libc.so.6", "libm.so.6", "ld-linux-x86-64.so.2", "libgcc_s.so.1",
          "libX11.so.6", "libxcb.so.1", "libXext.so.6", "libXi.so.6", "libXrandr.so.2", "libXrender.so.1",
          "libXfixes.so.3", "libXcursor.so.1", "libXss.so.1", "libxkbcommon.so.0",
          "libfontconfig.so.1", "libfreetype.so.6"}
# And what those bring with them.
BROUGHT = {"libexpat.so.1", "libz.so.1", "libpng16.so.16", "libbrotlidec.so.1", "libbrotlicommon.so.1",
           "libXau.so.6", "libXdmcp.so.6", "libbsd.so.0", "libmd.so.0"}
# The Debian packages of those, and one font: all a minimal system needs to run the program.
ROOT_PACKAGES = ["libx11-6", "libxcb1", "libxext6", "libxi6", "libxrandr2", "libxrender1", "libxfixes3",
                 "libxcursor1", "libxss1", "libxkbcommon0", "libfontconfig1", "libfreetype6", "fonts-dejavu-core"]
NEWEST_GLIBC = (2, 34)


def run(*cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, check=True, **kw).stdout


def desktop_exec(value):
    """The program a desktop entry's Exec value names, unquoted by freedesktop.org's rules: the
    string's escapes first, then the quoted argument's, then %% for %."""
    unescaped = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(m.group(1), m.group(1)),
                       value)
    m = re.fullmatch(r'"((?:[^"\\]|\\.)*)"', unescaped)
    if not m:
        raise ValueError("not one quoted argument: %r" % value)
    return re.sub(r"\\(.)", r"\1", m.group(1)).replace("%%", "%")


def files_under(folder):
    return {os.path.relpath(os.path.join(w, n), folder) for w, _, ns in os.walk(folder) for n in ns}


class Portable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        with tarfile.open(TARBALL) as tar:
            cls.members = tar.getmembers()
            tar.extractall(cls.tmp.name)
        cls.folder = os.path.join(cls.tmp.name, TOP)
        cls.program = os.path.join(cls.folder, "clicker")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_the_folder_holds_what_a_user_needs(self):
        self.assertEqual(os.path.basename(TARBALL), TOP + ".tar.gz")
        names = [m.name for m in self.members]
        self.assertEqual(names, sorted(names), "names in order")
        icons = ICON_FILES
        folders = {"/".join(icon.split("/")[:depth]) for icon in icons for depth in range(1, icon.count("/") + 1)}
        self.assertEqual(set(names), {TOP} | {TOP + "/" + n for n in [
            "clicker", "install.sh", "README.md", "CHANGELOG.md", "LICENSE", "THIRD_PARTY_NOTICES.txt",
            "clicker.1", "clicker.desktop", "clicker.metainfo.xml"] + icons + sorted(folders)})
        programs = {TOP + "/clicker", TOP + "/install.sh"}
        for m in self.members:
            self.assertEqual((m.uid, m.gid, m.uname, m.gname), (0, 0, "root", "root"), m.name)
            self.assertEqual(m.mtime, self.members[0].mtime, m.name + ": the release's time")
            self.assertEqual(m.mode, 0o755 if m.isdir() or m.name in programs else 0o644, m.name)
        for name in ("README.md", "CHANGELOG.md", "LICENSE"):
            with open(os.path.join(SOURCE, name), "rb") as a, open(os.path.join(self.folder, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        with open(os.path.join(self.folder, "clicker.1")) as f:
            self.assertIn('"Clicker %s"' % VERSION, f.readline())
        with open(os.path.join(self.folder, "THIRD_PARTY_NOTICES.txt")) as f:
            notices = f.read()
        self.assertEqual(set(re.findall(r"^== (.*?)(?: \(.*\))? ==$", notices, re.M)),
                         {"Dear ImGui", "SDL2", "libxres-dev", "GCC runtime libraries"}, "what the program carries")
        self.assertIn("This software is provided 'as-is'", notices.split("== SDL2 ==")[1], "SDL2's license")
        self.assertNotIn(".symtab", run("readelf", "-S", self.program), "the program is stripped")

    def test_the_program_needs_only_the_systems_listed_libraries(self):
        dynamic = run("readelf", "-d", self.program)
        needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[(\S+)\]", dynamic))
        self.assertTrue(needed, "a dynamic program")
        self.assertLessEqual(needed, SYSTEM, "libraries named that are not every system's")
        self.assertNotIn("libSDL2-2.0.so.0", needed)
        self.assertNotIn("libstdc++.so.6", needed, "the C++ runtime is inside")
        self.assertNotIn("libXRes.so.1", needed, "X-Resource is inside")
        self.assertNotRegex(dynamic, r"\((RPATH|RUNPATH)\)", "no library path of the build machine's")
        versions = set(re.findall(r"\b(GLIBC|GLIBCXX|CXXABI)_([0-9.]+)\b", run("objdump", "-T", self.program)))
        self.assertEqual({v for v in versions if v[0] != "GLIBC"}, set(), "symbols of a system's C++ runtime")
        newest = max(tuple(int(n) for n in v.split(".")) for kind, v in versions if kind == "GLIBC")
        print("the newest glibc version the program uses: %s" % ".".join(map(str, newest)))
        self.assertLessEqual(newest, NEWEST_GLIBC, "a glibc symbol newer than 2.34")

    def test_the_entry_and_the_metainfo_are_valid(self):
        for tool in ("desktop-file-validate", "appstreamcli"):
            self.assertTrue(shutil.which(tool), tool + " (scripts/setup.sh installs it)")
        self.assertEqual(entry_complaints(os.path.join(self.folder, "clicker.desktop")), [])
        self.assertEqual(metainfo_complaints(os.path.join(self.folder, "clicker.metainfo.xml")), [])

    def test_install_sh_adds_and_removes_a_menu_entry_and_the_icon_for_the_user_alone(self):
        # However it is started, from whatever folder and shell, with CDPATH set (a common shell
        # setting, which makes a bare cd print the folder): the same entry and icons, nothing else.
        relative = lambda script: os.path.join(TOP, "install.sh")  # from the folder that holds it
        ways = [
            ("./install.sh in its folder", lambda script: ["./install.sh"], "folder"),
            ("sh FOLDER/install.sh", lambda script: ["sh", relative(script)], "games"),
            ("bash FOLDER/install.sh", lambda script: ["bash", relative(script)], "games"),
            ("FOLDER/install.sh", lambda script: [relative(script)], "games"),
            ("dash, the whole path, from elsewhere", lambda script: ["dash", script], "tmp"),
        ]
        for how, command, cwd in ways:
            with self.subTest(how), tempfile.TemporaryDirectory() as tmp:
                # Unpacked where the user's folder names hold what the entry's quoting must escape.
                games = os.path.join(tmp, "home", "player", 'My Games "2027" $HOME `x` \\ 100%')
                os.makedirs(games)
                folder = os.path.join(games, TOP)
                shutil.copytree(self.folder, folder, symlinks=True)
                home = os.path.join(tmp, "home", "player")
                before = files_under(home)
                env = {"HOME": home, "PATH": os.environ["PATH"], "CDPATH": ".:" + tmp}
                script = os.path.join(folder, "install.sh")
                where = {"folder": folder, "tmp": tmp, "games": games}[cwd]
                done = subprocess.run(command(script), env=env, capture_output=True, text=True, cwd=where)
                self.assertEqual(done.returncode, 0, done.stderr)
                entry_path = os.path.join(home, ".local", "share", "applications", "clicker.desktop")
                with open(entry_path) as f:
                    entry = f.read()
                execs = re.findall(r"^Exec=(.*)$", entry, re.M)
                self.assertEqual(len(execs), 1)
                self.assertEqual(desktop_exec(execs[0]), os.path.join(folder, "clicker"),
                                 "the entry starts this folder's program")
                with open(os.path.join(self.folder, "clicker.desktop")) as f:
                    shipped = f.read()
                self.assertEqual(re.sub(r"(?m)^Exec=.*$", "", entry), re.sub(r"(?m)^Exec=.*$", "", shipped))
                icons = os.path.join(home, ".local", "share", "icons")
                self.assertEqual(icons_named(entry, [icons]), [os.path.join(icons, "hicolor", "256x256", "apps",
                                                                           "clicker.png")], "the entry's icon")
                for name in ICON_FILES:
                    with open(os.path.join(folder, name), "rb") as a, open(os.path.join(home, ".local/share", name), "rb") as b:
                        self.assertEqual(a.read(), b.read(), name)
                self.assertEqual(sorted(files_under(home) - before),
                                 sorted([".local/share/applications/clicker.desktop"] +
                                        [".local/share/" + name for name in ICON_FILES]),
                                 "nothing written but the menu entry and the icon")
                removed = subprocess.run(command(script) + ["--remove"], env=env, capture_output=True, text=True,
                                         cwd=where)
                self.assertEqual(removed.returncode, 0, removed.stderr)
                self.assertEqual(files_under(home), before, "everything taken away")
                self.assertEqual(icons_named(entry, [icons]), [], "the icon gone")

    def test_install_sh_elsewhere_and_when_it_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = os.path.join(tmp, TOP)
            shutil.copytree(self.folder, folder, symlinks=True)
            home = os.path.join(tmp, "home")
            os.makedirs(home)
            env = {"HOME": home, "PATH": os.environ["PATH"]}
            script = os.path.join(folder, "install.sh")
            # XDG_DATA_HOME, where the user set it.
            data = os.path.join(tmp, "data")
            subprocess.run([script], env=dict(env, XDG_DATA_HOME=data), check=True, capture_output=True)
            self.assertTrue(os.path.isfile(os.path.join(data, "applications", "clicker.desktop")))
            self.assertTrue(os.path.isfile(os.path.join(data, "icons/hicolor/48x48/apps/clicker.png")))
            self.assertNotEqual(subprocess.run([script, "--bogus"], env=env, capture_output=True).returncode, 0)
            # A folder that lost its desktop entry: the script fails, and leaves no part behind.
            os.remove(os.path.join(folder, "clicker.desktop"))
            failed = subprocess.run([script], env=env, capture_output=True, text=True)
            self.assertNotEqual(failed.returncode, 0)
            self.assertEqual([f for f in files_under(home) if f.endswith(".part")], [], "a part left behind")
            self.assertFalse(os.path.exists(os.path.join(home, ".local/share/applications/clicker.desktop")))

    @unittest.skipUnless(os.geteuid() == 0, "makes a Debian system with mmdebstrap and chroots into it: as root only")
    def test_in_a_minimal_system(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = os.path.join(tmp, "root")
            made = subprocess.run(["mmdebstrap", "--variant=minbase", "--include=" + ",".join(ROOT_PACKAGES),
                                   "bookworm", root], capture_output=True, text=True)
            self.assertEqual(made.returncode, 0, made.stderr[-2000:])
            games = os.path.join(root, "home", "player", "Games")
            os.makedirs(games)
            with tarfile.open(TARBALL) as tar:
                tar.extractall(games)
            inside = "/home/player/Games/%s/clicker" % TOP
            chroot = ["chroot", root, "env", "-i", "HOME=/home/player", "PATH=/usr/bin:/bin"]

            ldd = subprocess.run(chroot + ["ldd", inside], capture_output=True, text=True)
            self.assertEqual(ldd.returncode, 0, ldd.stdout + ldd.stderr)
            self.assertNotIn("not found", ldd.stdout)
            found = set(re.findall(r"^\s*(\S+\.so[.\d]*)\s", ldd.stdout, re.M)) - {"linux-vdso.so.1"}
            self.assertLessEqual({os.path.basename(f) for f in found}, SYSTEM | BROUGHT)

            no_display = subprocess.run(chroot + [inside], capture_output=True, text=True, timeout=30)
            self.assertEqual(no_display.returncode, 1)
            self.assertIn("cannot open the X display", no_display.stderr)

            # The games' processes are read from /proc, as on any system.
            subprocess.run(["mount", "-t", "proc", "proc", os.path.join(root, "proc")], check=True)
            try:
                self.play(root, chroot, inside)
            finally:
                subprocess.run(["umount", os.path.join(root, "proc")], check=True)

    def files_of(self, root):
        """Every file of the root but its kernel's, with its size and time."""
        found = {}
        for where, dirs, names in os.walk(root):
            if where == root:
                dirs[:] = [d for d in dirs if d not in ("proc", "sys", "dev", "tmp")]
            for name in names:
                path = os.path.join(where, name)
                st = os.lstat(path)
                found[os.path.relpath(path, root)] = (st.st_size, st.st_mtime_ns)
        return found

    def play(self, root, chroot, inside):
        desktop = Desktop()
        try:
            game_proc = desktop.start([GLFW_GAME, "Blockgame 1.2", "40", "40", "600"], stdout=subprocess.PIPE,
                                      text=True)
            desktop.procs.append(game_proc)
            log = Log(game_proc)
            self.assertTrue(log.ready.wait(60), "the GLFW game started")
            game = desktop.find_window("Blockgame 1.2")
            before = self.files_of(root)
            # Through the X server's socket: the root has no /tmp/.X11-unix, and Xlib connects to the
            # server's abstract socket of the same name.
            display = desktop.env["DISPLAY"]
            proc = desktop.start(chroot + ["DISPLAY=" + display, "LD_DEBUG=files", inside], stderr=subprocess.PIPE)
            desktop.procs.append(proc)
            panel = desktop.find_window("Clicker", timeout=30)
            time.sleep(1.0)
            self.assertIsNone(proc.poll(), "the program runs")
            px, py, _, _ = desktop.geometry(panel)
            self.assertTrue(close_to(desktop.pixel(px + 5, py + 100), WINDOW_BG), "the panel drawn")
            self.assertTrue(close_to(desktop.pixel(px + 20, py + 120), PANEL_FILL), "the panel drawn")

            # Armed, the button held over the game.
            desktop.move_to(px + 45, py + 72)
            desktop.xdotool("click", 1)
            time.sleep(0.3)
            desktop.activate(game)
            gx, gy, gw, gh = desktop.geometry(game)
            start = log.mark()
            desktop.move_to(gx + gw // 2, gy + gh // 2)
            desktop.xdotool("mousedown", 1)
            time.sleep(3.0)
            desktop.xdotool("mouseup", 1)
            time.sleep(0.5)
            got = log.posted(start)
            presses = sum(1 for e in got if e[1])
            posted = max(presses - 1, 0)  # the user's own press among them
            print("in a minimal system: %d clicks in 3 s (%.1f a second) at 13 clicks per second" % (posted, posted / 3))
            # About 12 a second are due; the lower end leaves a loaded machine's margin, the upper is the rate's own.
            self.assertGreaterEqual(posted / 3, 5.0, "clicked at the rate")
            self.assertLessEqual(posted / 3, 16.0)

            desktop.send_close(panel)
            self.assertEqual(proc.wait(15), 0, "ended on the close request")
            loaded = set()
            for line in proc.stderr.read().decode(errors="replace").splitlines():
                m = re.search(r"file=(\S+) \[0\];\s+(?:needed|dynamically loaded) by (\S+)", line)
                if m and m.group(2) == inside:
                    loaded.add(os.path.basename(m.group(1)))
            print("libraries the program loaded itself: %s" % " ".join(sorted(loaded)))
            self.assertTrue({"libX11.so.6", "libXcursor.so.1"} <= loaded, "SDL's X11 libraries loaded")
            self.assertLessEqual(loaded, SYSTEM, "a library loaded that is not every system's")
            after = self.files_of(root)
            changed = sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))
            # fontconfig caches the system's fonts where it finds no cache of them, for any program
            # that asks for a font (a minimal system has no fontconfig package, which makes one): its
            # own cache, not the program's.
            changed = [p for p in changed if not p.startswith(("var/cache/fontconfig/", "home/player/.cache/fontconfig/"))]
            self.assertEqual([p for p in changed if not p.startswith("home/player/Games/" + TOP + "/")], [],
                             "written outside the program's folder")
        finally:
            desktop.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
