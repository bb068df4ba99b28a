#!/usr/bin/env python3
"""The Linux program on Wayland desktops: a headless compositor with XWayland (sway, of wlroots,
and mutter, GNOME's), the program and a logging game window as X11 clients of it, and a native
Wayland window. Input comes from the compositor, as a user's does: on sway a virtual pointer
(wlroots' protocol) and a virtual keyboard (wtype), on mutter its remote-desktop service.

On each compositor: the game under XWayland is clicked at the rate the panel says, each press with
its release; the hotkey flips the switch while the game has the focus; with a native Wayland
window in front and the button held over it, the game gets nothing; and a hotkey typed into the
native window never reaches XWayland, so the switch stays as it was. On sway, a GLFW game started
with nothing of the program's set is clicked too.

The compositors refuse to run as root (sway) or expect a user's session: as root, every process
of the session runs as the unprivileged user that scripts/setup.sh makes.

usage: wayland.py --clicker PROGRAM --game GAME_WINDOW --pointer WL_POINTER --remote MUTTER_INPUT
                  --native WL_WINDOW --glfw GLFW_GAME
"""

import argparse
import glob
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Log, run_tests  # noqa: E402

ARGS = None
USER = "clicker-test"
SCREEN = (1280, 1024)
F8_KEYSYM = "ffc5"
BTN_LEFT = 272


class Lines:
    """A process's stdout, line by line, as it comes."""

    def __init__(self, proc):
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, args=(proc,), daemon=True).start()

    def _read(self, proc):
        for line in proc.stdout:
            with self.lock:
                self.lines.append(line.strip())

    def wait_for(self, pattern, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            with self.lock:
                if any(re.fullmatch(pattern, line) for line in self.lines):
                    return True
            time.sleep(0.05)
        return False

    def count(self, pattern):
        with self.lock:
            return sum(1 for line in self.lines if re.fullmatch(pattern, line))


class Session:
    """A compositor's session in a folder of its own: the programs copied there (the user of the
    session may not reach the build tree), its runtime folder, and every process it starts."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="clicker-wayland-")
        os.chmod(self.dir, 0o755)
        self.procs = []
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        for path in (ARGS.clicker, ARGS.game, ARGS.pointer, ARGS.remote, ARGS.native, ARGS.glfw):
            shutil.copy(path, self.bin)
        self.runtime = os.path.join(self.dir, "run")
        os.mkdir(self.runtime, 0o700)
        self.as_user = []
        if os.geteuid() == 0:
            user = pwd.getpwnam(USER)
            for root, dirs, files in os.walk(self.dir):
                for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                    os.chown(name, user.pw_uid, user.pw_gid)
            self.as_user = ["runuser", "-u", USER, "--"]
        self.env = {"HOME": self.dir, "PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8"}

    def argv(self, cmd, **env):
        """cmd as the session's user, with the session's environment and env."""
        return self.as_user + ["env", "-i"] + ["%s=%s" % kv for kv in dict(self.env, **env).items()] + cmd

    def start(self, cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, **env):
        """Starts cmd as the session's user, with the session's environment and env."""
        proc = subprocess.Popen(self.argv(cmd, **env), stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL,
                                text=True, start_new_session=True)
        self.procs.append(proc)
        return proc

    def output(self, cmd, **env):
        """What cmd, run as the session's user, writes on stdout."""
        return subprocess.run(self.argv(cmd, **env), capture_output=True, text=True, timeout=30).stdout

    def program(self, name):
        return os.path.join(self.bin, os.path.basename(name))

    def wait_for_file(self, name, timeout=30):
        path = os.path.join(self.runtime, name)
        end = time.time() + timeout
        while time.time() < end:
            if os.path.exists(path):
                with open(path) as f:
                    text = f.read()
                if text.endswith("\n"):
                    return text.strip()
            time.sleep(0.05)
        raise RuntimeError("the compositor did not start: no %s" % name)

    def helper(self, cmd, **env):
        """A helper that takes commands on stdin and answers "ok"; started, and ready."""
        proc = self.start(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, **env)
        lines = Lines(proc)
        if not lines.wait_for("ready", 20):
            raise RuntimeError("%s did not start" % os.path.basename(cmd[0]))
        return proc, lines

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for proc in self.procs:
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait(5)
        shutil.rmtree(self.dir, ignore_errors=True)


class Compositor:
    """What the test needs of a compositor: its X display for the X11 clients, where a window is,
    and the user's pointer and keys."""

    name = None

    def __init__(self):
        self.session = Session()
        self.input_count = 0  # commands the input helper was given
        try:
            self.start()
        except BaseException:
            self.session.close()
            raise

    def x11(self, cmd, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL):
        return self.session.start(cmd, stdin=stdin, stdout=stdout, **self.x_env)

    def command(self, line):
        """A command to the input helper, once it has answered that the compositor took it."""
        proc, lines = self.input
        self.input_count += 1
        proc.stdin.write(line + "\n")
        proc.stdin.flush()
        end = time.time() + 10
        while lines.count("ok") < self.input_count and time.time() < end:
            time.sleep(0.01)
        if lines.count("ok") < self.input_count:
            raise RuntimeError("input not taken: %s" % line)

    def move(self, x, y):
        """The pointer to (x, y): there, and a step within, as a hand's moves come; XWayland takes a
        window's press only after the pointer has moved inside it."""
        self.command("move %d %d" % (x + 1, y))
        time.sleep(0.05)
        self.command("move %d %d" % (x, y))
        time.sleep(0.1)

    def button(self, down):
        self.command("down" if down else "up")

    def click(self, x, y):
        self.move(x, y)
        self.button(True)
        time.sleep(0.08)
        self.button(False)
        time.sleep(0.2)

    def close(self):
        self.session.close()


class Sway(Compositor):
    name = "sway"

    def start(self):
        s = self.session
        config = os.path.join(s.dir, "config")
        with open(config, "w") as f:
            f.write("xwayland force\n"
                    "output HEADLESS-1 resolution %dx%d\n"
                    "exec sh -c 'echo \"$DISPLAY $WAYLAND_DISPLAY\" > \"$XDG_RUNTIME_DIR/session\"'\n" % SCREEN)
        os.chmod(config, 0o644)
        s.start(["sway", "-c", config], WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        display, wayland = s.wait_for_file("session").split()
        self.swaysock = glob.glob(os.path.join(s.runtime, "sway-ipc.*.sock"))[0]
        self.x_env = {"DISPLAY": display}
        self.wl_env = {"WAYLAND_DISPLAY": wayland}
        self.input = s.helper([s.program(ARGS.pointer), str(SCREEN[0]), str(SCREEN[1])], **self.wl_env)

    def rect(self, match):
        """The window's place on the screen, from sway's tree: (x, y, w, h), or None."""
        out = self.session.output(["swaymsg", "-t", "get_tree"], SWAYSOCK=self.swaysock)

        def walk(node):
            props = node.get("window_properties") or {}
            if node.get("app_id") == match or props.get("class") == match or props.get("title") == match:
                r = node["rect"]
                return r["x"], r["y"], r["width"], r["height"]
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child)
                if found:
                    return found
            return None
        return walk(json.loads(out))

    def key(self, name, hold=0.15):
        # A virtual keyboard lives as long as wtype: the clients take it in before the key goes down.
        self.session.start(["wtype", "-s", "400", "-P", name, "-s", str(int(hold * 1000)), "-p", name],
                           **self.wl_env).wait(15)
        time.sleep(0.2)


class Mutter(Compositor):
    name = "mutter"

    def start(self):
        s = self.session
        record = 'echo "$DISPLAY $WAYLAND_DISPLAY $XAUTHORITY $DBUS_SESSION_BUS_ADDRESS" > "$XDG_RUNTIME_DIR/session"'
        s.start(["dbus-run-session", "--", "mutter", "--wayland", "--headless", "--virtual-monitor",
                 "%dx%d" % SCREEN, "--", "sh", "-c", record + "; exec sleep 100000"])
        display, wayland, xauthority, bus = s.wait_for_file("session").split()
        self.x_env = {"DISPLAY": display, "XAUTHORITY": xauthority}
        self.wl_env = {"WAYLAND_DISPLAY": wayland}
        self.input = s.helper([s.program(ARGS.remote)], DBUS_SESSION_BUS_ADDRESS=bus)
        # The session's keyboard comes to be with its first key, which is lost on the way: a Shift
        # makes it.
        self.command("key ffe1 down")
        self.command("key ffe1 up")
        time.sleep(0.3)

    def rect(self, match):
        """An X11 window's place, as XWayland has it; the native window is full screen."""
        if match == "native":
            return (0, 0) + SCREEN
        out = self.session.output(["xdotool", "search", "--onlyvisible", "--classname" if match == "game" else "--name",
                                   "^%s$" % match, "getwindowgeometry", "%@"], **self.x_env)
        m = re.search(r"Position: (-?\d+),(-?\d+).*?Geometry: (\d+)x(\d+)", out, re.S)
        return tuple(int(v) for v in m.groups()) if m else None

    def key(self, name, hold=0.15):
        sym = {"F8": F8_KEYSYM}[name]
        self.command("key %s down" % sym)
        time.sleep(hold)
        self.command("key %s up" % sym)
        time.sleep(0.2)


def presses(entries):
    return sum(1 for e in entries if e[1])


class OnWayland:
    """The cases, on one compositor."""

    compositor = None

    @classmethod
    def setUpClass(cls):
        c = cls.compositor = cls.make()
        try:
            game = cls.game_proc = c.x11([c.session.program(ARGS.game), "LWJGL", "game", "40", "40", "300", "300"],
                                         stdout=subprocess.PIPE)
            cls.log = Log(game)
            if not cls.log.ready.wait(30):
                raise RuntimeError("the game window did not start")
            c.x11([c.session.program(ARGS.clicker)])
            end = time.time() + 30
            cls.panel = cls.game = None
            while (not cls.panel or not cls.game) and time.time() < end:
                cls.panel, cls.game = c.rect("Clicker"), c.rect("game" if c.name == "mutter" else "LWJGL")
                time.sleep(0.2)
            if not cls.panel or not cls.game:
                raise RuntimeError("no panel or no game window on the screen")
            time.sleep(1.0)
        except BaseException:
            c.close()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.compositor:
            cls.compositor.close()

    # helpers

    def at_panel(self, x, y):
        return self.panel[0] + x, self.panel[1] + y

    def over_game(self):
        """A point of the game window away from the panel (sway floats the panel over the tiled
        game)."""
        gx, gy, gw, gh = self.game
        px, py, pw, ph = self.panel
        for x, y in ((gx + gw // 2, gy + gh // 2), (gx + gw // 6, gy + gh - 40), (gx + 40, gy + 40)):
            if not (px <= x < px + pw and py <= y < py + ph):
                return x, y
        raise RuntimeError("the panel covers the game")

    def hold_over_game(self, seconds):
        """The messages posted to the game while the button is held over it."""
        c = self.compositor
        start = self.log.mark()
        c.move(*self.over_game())
        c.button(True)
        time.sleep(seconds)
        c.button(False)
        time.sleep(0.3)
        return self.log.posted(start)

    def assert_pairs(self, entries):
        for i, (_, press, _) in enumerate(entries):
            self.assertEqual(press, i % 2 == 0, "message %d out of turn" % i)
        if entries:
            self.assertFalse(entries[-1][1], "a press without its release")

    def focus_game(self):
        """The game in front: a press and release on it."""
        c = self.compositor
        c.click(*self.over_game())

    def armed(self):
        """Whether the program clicks: the game clicked while the button is held for a while."""
        got = self.hold_over_game(0.8)
        self.assert_pairs(got)
        return presses(got) > 0

    # the cases, in order

    def test_01_the_game_is_clicked_at_the_rate(self):
        c = self.compositor
        c.click(*self.at_panel(45, 72))  # the switch: armed
        got = self.hold_over_game(3.0)
        rate = presses(got) / 3.0
        print("%s: %d presses in 3 s (%.1f a second) at 13 clicks per second" % (c.name, presses(got), rate))
        # About 12 a second are due (13, each clamped to 8 to 24, pauses among them). The lower end
        # only proves that the game is clicked at a rate, with the margin a loaded machine needs;
        # the upper end is the rate's own.
        self.assertGreaterEqual(rate, 5.0, "13 clicks per second, each clamped to 8 to 24, pauses among them")
        self.assertLessEqual(rate, 16.0)
        self.assert_pairs(got)

    def test_02_the_hotkey_flips_the_switch_while_the_game_has_the_focus(self):
        c = self.compositor
        c.click(*self.at_panel(360, 72))  # capture a hotkey
        c.key("F8")  # held at the capture's end: it flips the switch once, to off
        self.assertFalse(self.armed(), "F8 bound, and the switch off")
        self.focus_game()
        c.key("F8")
        self.assertTrue(self.armed(), "F8 typed while the game has the focus: on")
        c.key("F8")
        self.assertFalse(self.armed(), "and off again")
        c.key("F8")
        self.assertTrue(self.armed())

    def test_03_nothing_while_a_native_wayland_window_is_in_front(self):
        c = self.compositor
        native = c.session.start([c.session.program(ARGS.native)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 **c.wl_env)
        lines = Lines(native)
        try:
            self.assertTrue(lines.wait_for("ready", 20), "the native window shows")
            time.sleep(0.5)
            got = self.hold_over_game(1.5)  # the game's place, under the native window now
            self.assertTrue(lines.wait_for("button %d pressed" % BTN_LEFT, 10), "the press went to the native window")
            self.assertEqual(presses(got), 0, "no clicks while a native Wayland window is in front")

            # The hotkey typed into the native window: XWayland never sees it.
            keys = lines.count(r"key \d+ pressed")
            c.key("F8")
            self.assertTrue(lines.wait_for(r"key \d+ pressed", 10) and lines.count(r"key \d+ pressed") > keys,
                            "the key went to the native window")
        finally:
            native.stdin.close()
            native.wait(10)
        time.sleep(0.5)
        self.focus_game()
        self.assertTrue(self.armed(), "a hotkey typed into a native Wayland window flips nothing: still on")
        print("%s: F8 typed into the native window reached it and not XWayland; the switch stayed on" % c.name)


class Sway_(OnWayland, unittest.TestCase):
    make = Sway

    def test_04_a_glfw_game_started_as_games_are(self):
        # The stand-in gone, a GLFW game under XWayland with nothing of the program's set: its
        # window is of its title's class, and the GLFW in its process makes it the game.
        c = self.compositor
        self.game_proc.terminate()
        self.game_proc.wait(10)
        title = "Blockgame 1.2"
        glfw = c.x11([c.session.program(ARGS.glfw), title, "40", "40", "600"], stdout=subprocess.PIPE)
        log = Log(glfw)
        self.assertTrue(log.ready.wait(30), "the GLFW game started")
        end = time.time() + 30
        rect = None
        while not rect and time.time() < end:
            rect = c.rect(title)
            time.sleep(0.2)
        self.assertIsNotNone(rect, "the GLFW game's window on the screen")
        type(self).game, type(self).log = rect, log
        time.sleep(1.0)
        self.focus_game()
        got = self.hold_over_game(3.0)
        clicks = max(presses(got) - 1, 0)  # the game sees the user's own press too
        print("%s: a GLFW game, nothing set: %d clicks in 3 s" % (c.name, clicks))
        self.assertGreaterEqual(clicks / 3.0, 5.0, "the GLFW game clicked at the rate")
        self.assertLessEqual(clicks / 3.0, 16.0)


class Mutter_(OnWayland, unittest.TestCase):
    make = Mutter


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("clicker", "game", "pointer", "remote", "native", "glfw"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    tools = ["sway", "mutter", "Xwayland", "wtype", "dbus-run-session", "swaymsg", "xdotool"]
    if os.geteuid() == 0:
        tools.append("runuser")
        try:
            pwd.getpwnam(USER)
        except KeyError:
            print("missing user: %s (run scripts/setup.sh)" % USER)
            return 1
    return run_tests(tools, rest)


if __name__ == "__main__":
    sys.exit(main())
