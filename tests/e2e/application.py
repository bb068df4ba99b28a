#!/usr/bin/env python3
"""The program as a desktop application, natively or the .exe under Wine, beside a logging game
window and another window on a private X display with openbox:

- one panel per user and display (Windows: per session): a second start, while the first clicks
  the game, ends with status 0 and brings the first's panel to the front, covered or not; the
  first goes on clicking at the rate. A first that was killed (SIGKILL) leaves nothing that keeps a
  new start from running.
- natively, the panel window carries the icon in every size made, as _NET_WM_ICON.

usage: application.py --clicker PROGRAM --game GAME_WINDOW [--wine PREFIX] [--icons FOLDER]
"""

import argparse
import ctypes
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging"))
from desktop import Scene, SceneCase, run_tests  # noqa: E402
from icon_pixels import decode  # noqa: E402

ARGS = None
WINDOW_ICON_SIZES = (16, 32, 48, 64, 128)


def window_icons(display_name, window):
    """The images of a window's _NET_WM_ICON: (width, height, ARGB pixels) each."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                       ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    kind, format_, count, after, data = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(),
                                         ctypes.c_void_p())
    x11.XGetWindowProperty(display, int(window), x11.XInternAtom(display, b"_NET_WM_ICON", 0), 0, 1 << 20, 0,
                           6, ctypes.byref(kind), ctypes.byref(format_), ctypes.byref(count), ctypes.byref(after),
                           ctypes.byref(data))  # CARDINAL
    # Xlib gives format 32 as longs, sign-extended: the 32 bits the server holds.
    values = [v & 0xFFFFFFFF for v in (ctypes.c_ulong * count.value).from_address(data.value)] if data.value else []
    if data.value:
        x11.XFree(data)
    x11.XCloseDisplay(display)
    images = []
    while len(values) >= 2:
        width, height = values[0], values[1]
        images.append((width, height, values[2:2 + width * height]))
        values = values[2 + width * height:]
    return images


class OnePanel(SceneCase):
    @classmethod
    def make_scene(cls):
        return Scene(ARGS.clicker, ARGS.game, ARGS.wine)

    def setUp(self):
        self.assertIsNone(self.scene.clicker.poll(), "the first panel runs")

    def panels(self):
        return self.desktop.xdotool("search", "--onlyvisible", "--name", "^Clicker$").split()

    def start_again(self):
        """A second start of the program: its exit status, or None if it did not end."""
        second = self.desktop.start(self.scene.prefix + [ARGS.clicker], stderr=subprocess.DEVNULL)
        try:
            return second.wait(60 if self.scene.wine else 15)
        except subprocess.TimeoutExpired:
            second.kill()
            second.wait()
            return None

    def test_1_a_second_start_ends_and_the_first_goes_on_clicking(self):
        scene = self.scene
        self.assertTrue(scene.set_armed(True) or scene.armed_within(True), "armed")
        self.assertEqual(self.start_again(), 0, "the second start's status")
        self.assertEqual(len(self.panels()), 1, "one panel")
        # The first panel, in front now, is as it was: armed, and a press on the game clicks it.
        self.assertIs(scene.armed_within(True), True, "still armed")
        self.desktop.xdotool("windowactivate", "--sync", scene.game)
        start = self.log.mark()
        scene.press_over_game()
        time.sleep(1.5)
        self.desktop.xdotool("mouseup", 1)
        time.sleep(0.3)
        presses = sum(1 for _, press, _ in self.log.posted(start) if press)
        # About 18 are due; the lower end only proves that the first goes on clicking.
        self.assertGreaterEqual(presses, 8, "the first clicks the game at the rate")
        self.assertTrue(scene.set_armed(False), "disarmed")

    def test_2_a_second_start_brings_the_covered_panel_to_the_front(self):
        self.scene.cover_panel()
        time.sleep(0.3)
        self.assertIsNone(self.scene.armed(), "the panel is covered")
        self.assertEqual(self.start_again(), 0)
        self.assertIsNotNone(self.scene.armed_within(False), "the panel in front again")
        self.assertEqual(len(self.panels()), 1)

    def test_3_a_first_that_was_killed_keeps_no_start_from_running(self):
        scene = self.scene
        os.kill(scene.pid, signal.SIGKILL)
        scene.clicker.wait(30)
        for _ in range(100):
            if not self.panels():
                break
            time.sleep(0.1)
        scene.start_program(ARGS.clicker)
        time.sleep(1.0)
        self.assertIsNone(scene.clicker.poll(), "the new start runs")
        self.assertEqual(len(self.panels()), 1)
        self.assertIs(scene.armed_within(False), False, "its panel is drawn")

    def test_4_the_panel_window_carries_the_icon_in_every_size_made(self):
        if self.scene.wine:
            self.skipTest("the X11 window's property; the .exe's icon is checked in its resources")
        images = window_icons(self.desktop.env["DISPLAY"], self.scene.panel)
        self.assertEqual([(w, h) for w, h, _ in images], [(n, n) for n in WINDOW_ICON_SIZES])
        for width, height, pixels in images:
            made = decode(os.path.join(ARGS.icons, "hicolor", "%dx%d" % (width, height), "apps", "clicker.png"))
            self.assertEqual(pixels, made[2], "the %d px image is the icon's PNG" % width)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--clicker", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--wine", help="Wine prefix: run both programs under Wine")
    parser.add_argument("--icons", help="the build's icons folder, natively")
    ARGS, rest = parser.parse_known_args()
    if not ARGS.wine and not ARGS.icons:
        parser.error("--icons is needed natively")
    return run_tests(("Xvfb", "openbox", "xdotool", "import"), rest)


if __name__ == "__main__":
    sys.exit(main())
