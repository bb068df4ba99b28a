#!/usr/bin/env python3
"""The Windows program under Wine when its graphics device is lost, through a test build whose
Direct3D calls lose the device on a key (F12: the device is removed; F11: and no new one can be
made), next to a logging game window on a private X display with a window manager.

After a loss the program makes its device again and the panel is drawn again: a screenshot of the
panel shows it (the lost device's last frame was magenta), it follows the switch, and clicks still
reach the game window. When no device can be made, it says so in a message box and ends with
status 1 once the box is closed.

usage: device_loss.py --clicker TEST_BUILD --game GAME_WINDOW --wine PREFIX [--screenshot PNG]
"""

import argparse
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Scene, close_to, run_tests  # noqa: E402

ARGS = None

WINDOW_BG = (15, 15, 15)
PANEL_FILL = (25, 25, 25)
MAGENTA = (255, 0, 255)


class DeviceLoss(unittest.TestCase):
    scene = None

    @classmethod
    def setUpClass(cls):
        cls.scene = Scene(ARGS.clicker, ARGS.game, ARGS.wine, read_output=True)
        cls.desktop = cls.scene.desktop

    @classmethod
    def tearDownClass(cls):
        if cls.scene:
            cls.scene.close()

    def wait_for_line(self, line, timeout=10):
        end = time.time() + timeout
        while line not in self.scene.output and time.time() < end:
            time.sleep(0.05)
        self.assertIn(line, self.scene.output)

    def lose_device(self, key):
        s, d = self.scene, self.desktop
        d.xdotool("windowactivate", "--sync", s.panel)
        s.click_panel(200, 20)  # the title: changes nothing, and the panel has the keyboard
        s.key(key, hold=0.3)

    def panel_pixels(self):
        px, py = self.scene.panel_origin()
        return self.desktop.pixels(px, py, 420, 200)

    def test_01_the_panel_comes_back(self):
        s, d = self.scene, self.desktop
        self.wait_for_line("device 1")
        self.assertFalse(s.armed())
        self.lose_device("F12")
        self.wait_for_line("lost 1")
        self.wait_for_line("device 2")
        time.sleep(0.5)
        if ARGS.screenshot:
            px, py = s.panel_origin()
            d.screenshot(ARGS.screenshot, (420, 200, px, py))
        pixels = self.panel_pixels()
        self.assertEqual(sum(1 for p in pixels if close_to(p, MAGENTA)), 0, "the lost device's last frame is gone")
        px, py = s.panel_origin()
        self.assertTrue(close_to(d.pixel(px + 5, py + 100), WINDOW_BG), "window background")
        self.assertTrue(close_to(d.pixel(px + 20, py + 120), PANEL_FILL), "panel fill")
        self.assertFalse(s.armed(), "the switch drawn, off")

        # The new device draws what changes, and the click thread went on all along.
        s.click_panel(45, 72)
        self.assertTrue(s.armed(), "the switch drawn on")
        start = s.log.mark()
        s.press_over_game()
        time.sleep(1.0)
        d.xdotool("mouseup", 1)
        time.sleep(0.3)
        got = s.log.posted(start)
        self.assertGreaterEqual(sum(1 for e in got if e[1]), 5, "about 13 clicks a second")
        for i, (_, press, _) in enumerate(got):
            self.assertEqual(press, i % 2 == 0, "message %d out of turn" % i)
        self.assertFalse(got[-1][1], "a press without its release")
        s.click_panel(45, 72)
        self.assertFalse(s.armed())

    def test_02_no_device_any_more(self):
        s, d = self.scene, self.desktop
        lost = "lost %d" % sum(1 for line in s.output if line.startswith("device "))
        self.lose_device("F11")
        self.wait_for_line(lost)
        # The message box waits for the user: the program has not ended meanwhile.
        boxes = []
        end = time.time() + 10
        while not boxes and time.time() < end:
            ids = d.xdotool("search", "--onlyvisible", "--name", "^Clicker$").split()
            boxes = [w for w in ids if w != s.panel]
            time.sleep(0.2)
        self.assertTrue(boxes, "a message box")
        time.sleep(1.0)
        self.assertIsNone(s.clicker.poll(), "the program waits for the box to be closed")
        d.xdotool("windowactivate", "--sync", boxes[0])
        d.xdotool("key", "Return")
        try:
            status = s.clicker.wait(15)
        except subprocess.TimeoutExpired:
            status = None
        self.assertEqual(status, 1)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--clicker", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--screenshot")
    ARGS, rest = parser.parse_known_args()
    return run_tests(("Xvfb", "openbox", "xdotool", "import", "wine"), rest)


if __name__ == "__main__":
    sys.exit(main())
