#!/usr/bin/env python3
"""The Linux program and real game libraries' windows, started as users start their games, with
nothing of the program's set (no RESOURCE_NAME, no -DLWJGL_WM_CLASS), on a private X display with
a window manager: a GLFW 3 game linked with Debian's libglfw3; one that loads a copy of GLFW with
dlopen() from a folder of its own under /tmp, as the Java game library does with the natives it
extracts; and an LWJGL 2 game (Debian's liblwjgl-java). Each takes the clicks at the rate while
the button is held over it. A window of a program without those libraries, whose title and class
are the games', takes none; and with an LWJGL 2 window beside a GLFW one, the LWJGL one is the game.

The game is the window its library made, not every window of its process: a GLFW game's own GTK 3
file chooser, and an LWJGL 2 game's Swing launcher and its dialog in the same Java virtual machine,
take no clicks in front; a launcher's window shown before the game loads its library (the program
already running) does not keep the game from being clicked once it comes; and a GLFW program that
exec()s another leaves nothing of GLFW's behind. What reaches each window is counted twice: by the
games themselves, and by the X server (the RECORD extension), which sees every button event that
any client sends to any window, whatever its toolkit does with it.

The games cannot tell the user's own press from the posted ones: the user's press and release are
the first and last of each hold.

usage: game_libraries.py --clicker PROGRAM --decoy GAME_WINDOW --glfw-linked GLFW_GAME
                         --glfw-loaded GLFW_GAME --glfw-gtk GLFW_GAME --sent-clicks SENT_CLICKS
                         --lwjgl-jar GAME_JAR --lwjgl LWJGL_JAR
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import threading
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
    """The game's lines, and the window numbers its "ready", "splash" and "dialog" lines give; a
    program it exec()s writes on to the same lines."""

    def __init__(self, proc):
        self.ready_line = None
        self.said = {}  # "splash", "dialog", "launcher": the window number or word after it
        self.events = {}  # one per word, set when the line comes
        super().__init__(proc)

    def wait_for(self, word, timeout=60):
        event = self.events.setdefault(word, threading.Event())
        if not event.wait(timeout):
            raise RuntimeError("no '%s' line" % word)
        return self.said.get(word)

    def _read(self, proc):
        for line in proc.stdout:
            parts = line.split()
            if parts and parts[0] == "ready":
                self.ready_line = parts[1] if len(parts) > 1 else None
                self.ready.set()
            elif parts and parts[0] in ("splash", "dialog", "launcher"):
                self.said[parts[0]] = parts[1] if len(parts) > 1 else ""
                self.events.setdefault(parts[0], threading.Event()).set()
            elif len(parts) == 3 and parts[1] in ("press", "release"):
                with self.lock:
                    self.entries.append((int(parts[0]), parts[1] == "press", parts[2]))


class SentClicks:
    """The button events that clients send to windows, as the X server records them: by window."""

    def __init__(self, desktop):
        self.proc = desktop.start([ARGS.sent_clicks], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        desktop.procs.append(self.proc)
        self.lock = threading.Lock()
        self.sent = []  # (window, is_press)
        self.ready = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()
        if not self.ready.wait(30):
            raise RuntimeError("sent_clicks did not start")

    def _read(self):
        for line in self.proc.stdout:
            parts = line.split()
            if parts == ["ready"]:
                self.ready.set()
            elif len(parts) == 2:
                with self.lock:
                    self.sent.append((int(parts[0]), parts[1] == "press"))

    def mark(self):
        with self.lock:
            return len(self.sent)

    def presses(self, since, window=None):
        """The presses sent since the mark, to the window or to any."""
        with self.lock:
            return sum(1 for w, press in self.sent[since:] if press and (window is None or w == int(window)))

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(10)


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
        cls.sent = SentClicks(cls.desktop)

    @classmethod
    def tearDownClass(cls):
        if cls.scene:
            cls.sent.close()
            cls.scene.close()
        shutil.rmtree(cls.natives, ignore_errors=True)

    def start(self, cmd, name=None, before=None):
        """Starts a game as a user does; its window found by name, or by the number it says. Where
        the game says something before its window (before: "splash", "launcher"), that comes first,
        and a line on its input then lets it go on."""
        proc = self.desktop.start(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.desktop.procs.append(proc)
        log = ReadyLog(proc)
        game = Game(proc, log, None)
        self.addCleanup(game.close)
        if before:
            log.wait_for(before)
            time.sleep(1.0)  # the program meets the first window before the game's comes
            self.go(game)
        if not log.ready.wait(60):
            self.fail("%s did not start" % os.path.basename(cmd[0]))
        game.window = self.desktop.find_window(name) if name else log.ready_line
        self.desktop.xdotool("windowmove", "--sync", game.window, 40, 40)
        return game

    @staticmethod
    def go(game):
        game.proc.stdin.write("go\n")
        game.proc.stdin.flush()

    def assert_not_clicked(self, what, window, seconds=2.0):
        """Held over the window in front, the button sends it nothing, nor any other window."""
        mark = self.sent.mark()
        self.hold(window, None, seconds)
        self.assertEqual(self.sent.presses(mark), 0, what + ": clicked (%d to it)" % self.sent.presses(mark, window))

    def assert_game_clicked(self, what, game):
        """Held over the game in front, it is clicked at the rate, and nothing else is sent to."""
        mark = self.sent.mark()
        events = self.hold(game.window, game.log)
        self.assert_clicked_at_the_rate(what, events)
        self.assertEqual(self.sent.presses(mark), self.sent.presses(mark, game.window), what + ": sent elsewhere")
        self.assertGreater(self.sent.presses(mark), 0, what + ": the X server recorded no click")

    def hold(self, window, log, seconds=HOLD_SECONDS):
        """Holds the button over the window for seconds; the events that reached it meanwhile."""
        d = self.desktop
        d.activate(window)
        x, y, w, h = d.geometry(window)
        start = log.mark() if log else 0
        d.move_to(x + w // 2, y + h // 2)
        d.xdotool("mousedown", 1)
        time.sleep(seconds)
        d.xdotool("mouseup", 1)
        time.sleep(0.5)
        return log.posted(start) if log else []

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

    def lwjgl2(self, title, *more):
        return ["java", "-Djava.library.path=/usr/lib/jni", "-cp", "%s:%s" % (ARGS.lwjgl, ARGS.lwjgl_jar), "LwjglGame",
                title, "40", "40", "600"] + list(more)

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


    def test_06_a_glfw_games_own_gtk_dialog(self):
        game = self.start([ARGS.glfw_gtk, TITLE, "40", "40", "600", "--dialog"])
        dialog = game.log.wait_for("dialog")
        self.assert_not_clicked("the game's GTK file chooser in front", dialog)
        self.assert_game_clicked("GLFW with its GTK dialog open", game)

    def test_07_an_lwjgl_2_games_swing_launcher_and_dialog(self):
        game = self.start(self.lwjgl2(TITLE + " Classic", "--launcher"), TITLE + " Classic")
        for name in ("Blockgame Launcher", "Options"):
            self.assert_not_clicked("the game's Swing window %s in front" % name, self.desktop.find_window(name))
        self.assert_game_clicked("LWJGL 2 with its Swing windows open", game)

    def test_08_glfw_loaded_after_a_launchers_window(self):
        # The program is running; the launcher's window comes first, GLFW and the game's window after.
        for splash in ("keep", "close"):
            game = self.start([ARGS.glfw_loaded, TITLE, "40", "40", "600", self.glfw_copy(), "--splash", splash],
                              before="splash")
            if splash == "keep":
                self.assert_not_clicked("the launcher's window in front", game.log.said["splash"])
            self.assert_game_clicked("GLFW loaded after a launcher's window (%s)" % splash, game)
            game.close()

    def test_09_lwjgl_2_after_its_launcher(self):
        game = self.start(self.lwjgl2(TITLE + " Classic", "--launcher", "--wait"), TITLE + " Classic",
                          before="launcher")
        self.assert_not_clicked("the launcher in front", self.desktop.find_window("Blockgame Launcher"))
        self.assert_game_clicked("LWJGL 2's Display after its launcher", game)

    def test_10_a_glfw_program_that_execs_another(self):
        # A launcher made with GLFW becomes a program without it, whose window has the game's title.
        game = self.start([ARGS.glfw_linked, TITLE, "40", "40", "600", "--exec", ARGS.decoy, TITLE, "game", "40", "40",
                           "300", "300"])
        self.assert_game_clicked("GLFW before exec()", game)
        game.log.ready.clear()
        self.go(game)
        if not game.log.ready.wait(30):
            self.fail("the program exec()ed did not start")
        time.sleep(1.0)
        after = [w for w in self.desktop.xdotool("search", "--onlyvisible", "--name", "^%s$" % TITLE).split()
                 if w != str(self.scene.game)]
        self.assertEqual(len(after), 1, "the window of the program exec()ed, and nothing of GLFW's: %s" % after)
        mark = game.log.mark()
        self.assert_not_clicked("the program exec()ed, in front", after[0])
        self.assertEqual(game.log.posted(mark), [], "the program exec()ed was clicked")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("clicker", "decoy", "glfw-linked", "glfw-loaded", "glfw-gtk", "sent-clicks", "lwjgl-jar", "lwjgl"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    return run_tests(("Xvfb", "openbox", "xdotool", "java"), rest)


if __name__ == "__main__":
    sys.exit(main())
