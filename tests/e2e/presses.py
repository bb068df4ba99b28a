#!/usr/bin/env python3
"""Where a run of clicks begins: the real program (native, or the .exe under Wine) beside a logging
game window and another window on a private X display with openbox, played with xdotool.

Clicks begin only with the user's own press on the game window, made with the button the user made
primary: a press on another window or on the panel sends the game nothing, though the game is still
in front until the window manager has handled the press; for a left-handed user the physical right
button clicks and the physical left does not, natively with the buttons swapped in the core mapping
and in the device's own map. A press elsewhere dragged over the game sends it nothing. Natively,
holds over a game that the press itself brings in front, on a machine whose every core is busy:
every hold gets clicks.

usage: presses.py --clicker PROGRAM --game GAME_WINDOW [--wine PREFIX --mouse-buttons MOUSE_BUTTONS]
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Scene, SceneCase, run_tests  # noqa: E402

ARGS = None

PANEL_EMPTY_SPOT = (320, 150)  # on the panel, clear of every widget and of the drag strip


class Presses(SceneCase):
    @classmethod
    def make_scene(cls):
        return Scene(ARGS.clicker, ARGS.game, ARGS.wine)

    def setUp(self):
        self.assertTrue(self.scene.set_armed(True) or self.scene.armed_within(True), "armed")

    def middle_of(self, window):
        x, y, w, h = self.desktop.geometry(window)
        return x + w // 2, y + h // 2

    def game_in_front(self):
        self.desktop.xdotool("windowactivate", "--sync", self.scene.game)
        time.sleep(0.1)

    def hold(self, at, seconds, button=1, bring_game_back=False):
        """Presses the physical button at the screen point, holds it, lets go; the messages posted
        to the game meanwhile, the click under way at the release included."""
        start = self.log.mark()
        self.desktop.move_to(*at)
        self.desktop.xdotool("mousedown", button)
        if bring_game_back and self.scene.wine:
            # Wine may hand the foreground to its desktop on a press; the game is brought back.
            time.sleep(0.05)
            self.game_in_front()
        time.sleep(seconds)
        self.desktop.xdotool("mouseup", button)
        time.sleep(0.3)
        return self.log.posted(start)

    def presses(self, posted):
        return sum(1 for _, press, _ in posted if press)

    def test_1_a_press_on_the_game_clicks_at_the_rate(self):
        self.game_in_front()
        got = self.hold(self.middle_of(self.scene.game), 1.5, bring_game_back=True)
        # About 18 are due; the lower end only proves that clicking goes on, with a loaded
        # machine's margin.
        self.assertGreaterEqual(self.presses(got), 8)
        self.assertFalse(got[-1][1], "a press without its release")

    def test_2_presses_on_another_window_send_the_game_nothing(self):
        # The game in front as each press lands on the other window: the window manager moves the
        # focus there only once it has handled the press.
        for i in range(10):
            self.game_in_front()
            got = self.hold(self.middle_of(self.scene.other), 0.5)
            self.assertEqual(got, [], "press %d on another window reached the game" % i)

    def test_3_presses_on_the_panel_send_the_game_nothing(self):
        for i in range(10):
            self.game_in_front()
            got = self.hold(self.scene.at_panel(*PANEL_EMPTY_SPOT), 0.5)
            self.assertEqual(got, [], "press %d on the panel reached the game" % i)
        self.assertTrue(self.scene.armed(), "the presses changed nothing on the panel")

    def swap_buttons(self, swapped, way="core"):
        """Swaps the buttons for the left hand, or puts them back: natively in the core pointer's
        mapping (xmodmap) or in the input device's own map (xinput, as desktops' settings do for
        some devices), under Wine in Windows' mouse settings."""
        if not self.scene.wine:
            if way == "core":
                self.desktop.run(["xmodmap", "-e", "pointer = 3 2 1" if swapped else "pointer = default"], check=True)
            else:
                self.desktop.run(["xinput", "set-button-map", "Virtual core XTEST pointer"]
                                 + (["3", "2", "1"] if swapped else ["1", "2", "3"]), check=True)
            return
        out = self.desktop.run(["wine", ARGS.mouse_buttons, "swap" if swapped else "unswap"], check=True)
        self.assertIn("swapped=%d" % swapped, out)
        # Wine gives each process its copy of the setting as it starts (Windows tells every
        # program at once): the program starts again, and is armed with the physical left, since
        # Wine does not make the physical right the panel's left button as Windows does.
        self.assertEqual(self.scene.request_close(timeout=30), 0)
        self.scene.start_program(ARGS.clicker)
        self.assertTrue(self.scene.set_armed(True) or self.scene.armed_within(True), "armed again")

    def test_4_left_handed_the_primary_button_clicks(self):
        ways = ["core"] if self.scene.wine else ["core", "device"]
        for way in ways:
            self.swap_buttons(True, way)
            try:
                for physical, clicks in ((3, True), (1, False)):
                    self.game_in_front()
                    got = self.hold(self.middle_of(self.scene.game), 1.5, button=physical, bring_game_back=True)
                    if clicks:
                        self.assertGreaterEqual(self.presses(got), 8, "%s: the primary (the physical right) held" % way)
                    else:
                        self.assertEqual(got, [], "%s: the secondary (the physical left) held" % way)
            finally:
                self.swap_buttons(False, way)

    def test_6_presses_elsewhere_dragged_over_the_game_send_it_nothing(self):
        # The press begins on the other window with the game still in front; the pointer is then
        # dragged onto the game and held there.
        for i in range(10):
            self.game_in_front()
            start = self.log.mark()
            self.desktop.move_to(*self.middle_of(self.scene.other))
            self.desktop.xdotool("mousedown", 1)
            gx, gy = self.middle_of(self.scene.game)
            self.desktop.xdotool("mousemove", gx, gy)
            time.sleep(0.5)
            self.desktop.xdotool("mouseup", 1)
            time.sleep(0.3)
            self.assertEqual(self.log.posted(start), [], "press %d dragged over the game reached it" % i)

    def test_5_holds_on_a_game_the_press_brings_in_front_under_load(self):
        if self.scene.wine:
            self.skipTest("the Linux click thread's wait; the Windows build sleeps")
        # Busy loops on every core the test has: the click thread and the X server are scheduled
        # late, and a change can land between a pass's reads and its wait.
        loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                 for _ in range(len(os.sched_getaffinity(0)))]
        try:
            counts = []
            for _ in range(40):
                self.desktop.xdotool("windowactivate", "--sync", self.scene.other)
                time.sleep(0.2)
                counts.append(self.presses(self.hold(self.middle_of(self.scene.game), 1.5)))
        finally:
            for loop in loops:
                loop.kill()
                loop.wait()
        print("presses in each of %d holds under %d busy loops: %s" % (len(counts), len(loops), counts))
        self.assertEqual([i for i, n in enumerate(counts) if n == 0], [], "holds that got no click")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--clicker", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--wine", help="Wine prefix: run both programs under Wine")
    parser.add_argument("--mouse-buttons", help="under Wine: the program that swaps the mouse buttons")
    ARGS, rest = parser.parse_known_args()
    if ARGS.wine and not ARGS.mouse_buttons:
        parser.error("--mouse-buttons is needed under Wine")
    return run_tests(("Xvfb", "openbox", "xdotool", "import", "xprop", "xmodmap")
                     + (() if ARGS.wine else ("xinput",)), rest)


if __name__ == "__main__":
    sys.exit(main())
