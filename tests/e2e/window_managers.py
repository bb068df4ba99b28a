#!/usr/bin/env python3
"""The real program under window managers that do not do what openbox does, played with xdotool
beside a logging game window and another window, natively.

- twm as it comes (with RandomPlacement, so that windows open without the click that places them):
  it names no active window and lists no client, and leaves the focus at PointerRoot, where the
  keyboard goes to the window under the pointer. A press held over the game clicks at the rate; a
  press on another window sends the game nothing, also dragged over the game.
- The window manager ends while the panel is framed and has just been clicked: twm and openbox
  quitting in order (their frames destroyed, their windows given back to the root), and openbox
  replaced by another openbox (--replace). The program goes on, no X error printed, its panel still drawn, and
  a click on it still arms it.

usage: window_managers.py --clicker PROGRAM --game GAME_WINDOW
"""

import argparse
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Scene, SceneCase, run_tests  # noqa: E402

ARGS = None


class Holds:
    """What both scenes' cases do with the pointer and the button."""

    def middle_of(self, window):
        x, y, w, h = self.desktop.geometry(window)
        return x + w // 2, y + h // 2

    def hold(self, at, seconds, drag_to=None):
        """Presses the left button at the screen point (dragged to another while it is down), holds
        it and lets go; the messages posted to the game meanwhile."""
        start = self.log.mark()
        self.desktop.move_to(*at)
        self.desktop.xdotool("mousedown", 1)
        if drag_to:
            self.desktop.xdotool("mousemove", *drag_to)
        time.sleep(seconds)
        self.desktop.xdotool("mouseup", 1)
        time.sleep(0.3)
        return self.log.posted(start)

    @staticmethod
    def presses(posted):
        return sum(1 for _, press, _ in posted if press)


class UnderTwm(SceneCase, Holds):
    @classmethod
    def make_scene(cls):
        return Scene(ARGS.clicker, ARGS.game, wm="twm", read_errors=True)

    def setUp(self):
        self.assertTrue(self.scene.set_armed(True) or self.scene.armed_within(True), "armed")

    def test_1_a_press_held_over_the_game_clicks_at_the_rate(self):
        got = self.hold(self.middle_of(self.scene.game), 1.5)
        # About 18 are due; the lower end only proves that clicking goes on.
        self.assertGreaterEqual(self.presses(got), 8)
        self.assertFalse(got[-1][1], "a press without its release")

    def test_2_presses_on_another_window_send_the_game_nothing(self):
        for i in range(10):
            got = self.hold(self.middle_of(self.scene.other), 0.5)
            self.assertEqual(got, [], "press %d on another window reached the game" % i)

    def test_3_presses_elsewhere_dragged_over_the_game_send_it_nothing(self):
        for i in range(10):
            got = self.hold(self.middle_of(self.scene.other), 0.5, drag_to=self.middle_of(self.scene.game))
            self.assertEqual(got, [], "press %d dragged over the game reached it" % i)

    def test_4_no_x_error(self):
        self.assertIsNone(self.scene.clicker.poll())
        self.assertEqual([e for e in self.scene.errors if "X Error" in e], [])


class WindowManagerEnds(Holds):
    """The window manager ends right after a click on the framed panel; the program lives on. First
    among a case's bases, so that its make_scene is the one SceneCase calls."""
    wm = "openbox"

    @classmethod
    def make_scene(cls):
        return Scene(ARGS.clicker, ARGS.game, wm=cls.wm, read_errors=True)

    def end_window_manager(self, desktop):
        # The end in order (SIGTERM): its windows given back to the root, its frames destroyed.
        for proc in desktop.procs:
            if proc.args[0] == self.wm and proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                proc.wait(10)
        self.assertFalse(desktop.wm_running(), "%s still manages the screen" % self.wm)

    def test_the_program_goes_on(self):
        scene = self.scene
        self.assertTrue(scene.set_armed(True), "armed under the window manager")
        scene.click_panel(45, 72)  # disarmed again, just before its end
        self.end_window_manager(scene.desktop)
        time.sleep(1.5)
        self.assertIsNone(scene.clicker.poll(), "the program ended with its window manager")
        self.assertEqual([e for e in scene.errors if "X Error" in e], [], "an X error printed")
        self.assertIs(scene.armed_within(False), False, "the panel is drawn, disarmed")
        scene.click_panel(45, 72)
        self.assertIs(scene.armed_within(True), True, "a click arms it")
        got = self.hold(self.middle_of(scene.game), 1.0)
        self.assertFalse(got and got[-1][1], "a press without its release")
        self.assertIsNone(scene.clicker.poll())


class TwmQuits(WindowManagerEnds, SceneCase):
    wm = "twm"


class OpenboxQuits(WindowManagerEnds, SceneCase):
    wm = "openbox"


class OpenboxReplaced(WindowManagerEnds, SceneCase):
    wm = "openbox"

    def end_window_manager(self, desktop):
        old = [p for p in desktop.procs if p.args[0] == "openbox" and p.poll() is None]
        desktop.start_wm(replace=True)
        for proc in old:
            proc.wait(10)
        self.assertTrue(desktop.wm_running(), "the new openbox manages the screen")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--clicker", required=True)
    parser.add_argument("--game", required=True)
    ARGS, rest = parser.parse_known_args()
    return run_tests(("Xvfb", "twm", "openbox", "xdotool", "xwininfo", "import"), rest)


if __name__ == "__main__":
    sys.exit(main())
