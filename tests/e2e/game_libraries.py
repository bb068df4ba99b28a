#!/usr/bin/env python3
"""The Linux program and real game libraries' windows, started as users start their games, with
nothing of the program's set (no RESOURCE_NAME, no -DLWJGL_WM_CLASS), on a private X display with
a window manager: a GLFW 3 game linked with Debian's libglfw3; one that loads a copy of GLFW with
dlopen() from a folder of its own under /tmp, as the Java game library does with the natives it
extracts; and an LWJGL 2 game (Debian's liblwjgl-java). Each takes the clicks at the rate while
the button is held over it. A window of a program without those libraries, whose title and class
are the games', takes none; and with an LWJGL 2 window beside a GLFW one, the LWJGL one is the game.

The games cannot tell the user's own press from the posted ones: the user's press and release are
the first and last of each hold.

usage: game_libraries.py --clicker PROGRAM --decoy GAME_WINDOW --glfw-linked GLFW_GAME
                         --glfw-loaded GLFW_GAME --lwjgl-jar GAME_JAR --lwjgl LWJGL_JAR
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Log, Scene, run_tests  # noqa: E402

ARGS = None
TITLE = "Blockgame 1.2"  # a game's title, with its version, as GLFW takes it for WM_CLASS
HOLD_SECONDS = 4.0


class Game:
    """A game's process, its lines and its window."""

    def __init__(self, proc, log, window):
        self.proc, self.log, self.window = proc, log, window

    def close(self):
        self.proc.terminate()
        self.proc.wait(30)


class ReadyLog(Log):
    """The game's lines, and the window number its "ready" line gives."""

    ready_line = None

    def _read(self, proc):
        for line in proc.stdout:
            parts = line.split()
            if parts and parts[0] == "ready":
                self.ready_line = parts[1] if len(parts) > 1 else None
                self.ready.set()
            elif len(parts) == 3 and parts[1] in ("press", "release"):
                with self.lock:
                    self.entries.append((int(parts[0]), parts[1] == "press", parts[2]))


class GameLibraries(unittest.TestCase):
    scene = None

    @classmethod
    def setUpClass(cls):
        # The scene's own game window is the decoy: a program without the libraries, its window of
        # the games' title and class.
        cls.scene = Scene(ARGS.clicker, ARGS.decoy, game_class=TITLE)
        cls.desktop = cls.scene.desktop
        cls.natives = tempfile.mkdtemp(prefix="lwjgl%s-" % os.environ.get("USER", "user"))
        if not cls.scene.set_armed(True):
            raise RuntimeError("the switch does not arm")

    @classmethod
    def tearDownClass(cls):
        if cls.scene:
            cls.scene.close()
        shutil.rmtree(cls.natives, ignore_errors=True)

    def start(self, cmd, name=None):
        """Starts a game as a user does; its window found by name, or by the number it says."""
        proc = self.desktop.start(cmd, stdout=subprocess.PIPE, text=True)
        self.desktop.procs.append(proc)
        log = ReadyLog(proc)
        if not log.ready.wait(60):
            self.fail("%s did not start" % os.path.basename(cmd[0]))
        game = Game(proc, log, self.desktop.find_window(name) if name else log.ready_line)
        self.addCleanup(game.close)
        self.desktop.xdotool("windowmove", "--sync", game.window, 40, 40)
        return game

    def hold(self, window, log, seconds=HOLD_SECONDS):
        """Holds the button over the window for seconds; the events that reached it meanwhile."""
        d = self.desktop
        d.activate(window)
        x, y, w, h = d.geometry(window)
        start = log.mark()
        d.move_to(x + w // 2, y + h // 2)
        d.xdotool("mousedown", 1)
        time.sleep(seconds)
        d.xdotool("mouseup", 1)
        time.sleep(0.5)
        return log.posted(start)

    def assert_clicked_at_the_rate(self, what, events):
        presses = sum(1 for e in events if e[1])
        releases = len(events) - presses
        posted = max(presses - 1, 0)  # the user's own press among them
        rate = posted / HOLD_SECONDS
        print("%s: %d clicks in %.0f s (%.1f a second) at 13 clicks per second" % (what, posted, HOLD_SECONDS, rate))
        # About 12 a second are due (13, each clamped to 8 to 24, pauses among them); the lower end
        # leaves the margin a loaded machine needs, the upper is the rate's own.
        self.assertGreaterEqual(rate, 5.0, what + ": clicked at the rate")
        self.assertLessEqual(rate, 16.0, what)
        self.assertEqual(presses, releases, what + ": each press with its release")

    def glfw_copy(self):
        """A copy of GLFW in a folder of the game's own, named as the Java game library names it."""
        system = os.path.realpath(glob.glob("/usr/lib/*/libglfw.so.3")[0])
        folder = os.path.join(self.natives, "3.3.8", "build-1")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "libglfw.so")
        shutil.copy(system, path)
        return path

    def lwjgl2(self, title):
        return ["java", "-Djava.library.path=/usr/lib/jni", "-cp", "%s:%s" % (ARGS.lwjgl, ARGS.lwjgl_jar), "LwjglGame",
                title, "40", "40", "600"]

    def test_01_a_glfw_game_linked_with_the_system_library(self):
        game = self.start([ARGS.glfw_linked, TITLE, "40", "40", "600"])
        self.assert_clicked_at_the_rate("GLFW, linked", self.hold(game.window, game.log))

    def test_02_a_glfw_game_that_loads_its_own_copy(self):
        game = self.start([ARGS.glfw_loaded, TITLE, "40", "40", "600", self.glfw_copy()])
        self.assert_clicked_at_the_rate("GLFW, loaded from %s" % self.natives, self.hold(game.window, game.log))

    def test_03_an_lwjgl_2_game(self):
        game = self.start(self.lwjgl2(TITLE + " Classic"), TITLE + " Classic")
        self.assert_clicked_at_the_rate("LWJGL 2", self.hold(game.window, game.log))

    def test_04_a_window_of_the_games_title_and_class_without_its_library(self):
        s = self.scene
        got = self.hold(s.game, s.log)
        self.assertEqual(got, [], "a window of a program without the game libraries was clicked")

    def test_05_an_lwjgl_2_game_beside_a_glfw_one_is_the_game(self):
        glfw = self.start([ARGS.glfw_linked, TITLE, "40", "40", "600"])
        lwjgl = self.start(self.lwjgl2(TITLE + " Classic"), TITLE + " Classic")
        self.desktop.xdotool("windowmove", "--sync", lwjgl.window, 500, 40)
        events = self.hold(glfw.window, glfw.log, 2.0)
        self.assertLessEqual(sum(1 for e in events if e[1]), 1, "the GLFW window clicked while an LWJGL one is open")
        self.assert_clicked_at_the_rate("LWJGL 2 beside GLFW", self.hold(lwjgl.window, lwjgl.log))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("clicker", "decoy", "glfw-linked", "glfw-loaded", "lwjgl-jar", "lwjgl"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    return run_tests(("Xvfb", "openbox", "xdotool", "java"), rest)


if __name__ == "__main__":
    sys.exit(main())
