#!/usr/bin/env python3
"""The Linux program on the X servers and at the scales real desktops have: an X server without
GLX (Xvfb -extension GLX, as a VNC or remote-desktop server, `ssh -X` to a machine that refuses
indirect GLX, a virtual machine without 3D), and desktops set to 200% and 150% (Xft.dpi 192 and
144 in the X resources, as GNOME, KDE and Xfce set them), each with a window manager and a logging
game window.

Without GLX the panel is drawn as on any other server (the same pixels), and the switch, a hold
over the game and the close request work. At a scale the window is 420 x 200 times the scale,
centred; the panel's parts stand at their places times the scale; a click on the switch and one on
the hotkey button at scaled positions work, as do the slider and the drag strip; the title's
glyphs are drawn at the scale (sharper than the 96-dpi panel enlarged), and the slider's lines are
as thick in every column.

usage: server_and_scale.py --clicker PROGRAM --game GAME_WINDOW
"""

import argparse
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (  # noqa: E402
    PANEL_FILL, PANEL_OUTLINE, SLIDER_FILL, SLIDER_TRACK, STATUS_LEGIT, TITLE, WINDOW_BG,
    Scene, close_to, run_tests)

ARGS = None

TITLE_REGION = (33, 28, 110, 24)  # the title "AutoClicker" at (35, 30), 18 pixels high


def presses(entries):
    return sum(1 for e in entries if e[1])


def region(scene, x, y, w, h):
    """The pixels of a region of the panel, given in the panel's own pixels, at the device's."""
    sx, sy = scene.at_panel(x, y)
    return scene.desktop.pixels(sx, sy, round(w * scene.scale), round(h * scene.scale))


def blurred_share(pixels, low=PANEL_FILL, high=TITLE):
    """The share of a text region's pixels that are neither background nor text: the edges'
    anti-aliasing, which a sharper drawing of the same text has less of."""
    bright = [sum(p) / 3 for p in pixels]
    lo, hi = sum(low) / 3 + 40, sum(high) / 3 - 40
    text = sum(1 for b in bright if b > lo)
    return sum(1 for b in bright if lo < b < hi) / max(text, 1)


class Panel:
    """Checks of the panel on a scene, whatever its server and scale."""

    scene = None

    @classmethod
    def tearDownClass(cls):
        if cls.scene:
            cls.scene.close()

    def assert_parts(self, s):
        d = s.desktop
        self.assertTrue(close_to(d.pixel(*s.at_panel(5, 100)), WINDOW_BG), "window background")
        self.assertTrue(close_to(d.pixel(*s.at_panel(20, 120)), PANEL_FILL), "panel fill")
        # The outline's strokes, a pixel wide at 15 and near 404: drawn as an anti-aliased line, a
        # stroke may fall half a pixel either way, so the row is looked at a pixel to each side.
        px, py = s.panel_origin()
        for x in (15.5, 404.0):
            middle = px + int(x * s.scale)
            row = d.pixels(middle - round(s.scale), py + int(120 * s.scale), 2 * round(s.scale) + 1, 1)
            self.assertTrue(any(close_to(p, PANEL_OUTLINE) for p in row), "panel outline near %s: %s" % (x, row))
        self.assertTrue(close_to(d.pixel(*s.at_panel(300, 108)), SLIDER_TRACK), "the slider's track at 13")
        self.assertTrue(close_to(d.pixel(*s.at_panel(100, 108)), SLIDER_FILL), "the slider's filled part")
        status = region(s, 35, 168, 200, 22)
        self.assertGreater(sum(1 for p in status if close_to(p, STATUS_LEGIT, 2)), 5 * s.scale ** 2, "status line")
        self.assertFalse(s.armed(), "the switch drawn, off")

    def assert_switch_and_clicks(self, s):
        s.click_panel(45, 72)
        self.assertTrue(s.armed(), "a click on the switch arms")
        start = s.log.mark()
        s.press_over_game()
        time.sleep(1.2)
        s.desktop.xdotool("mouseup", 1)
        time.sleep(0.3)
        got = s.log.posted(start)
        self.assertGreaterEqual(presses(got), 5, "about 13 clicks a second for 1.2 s")  # about 15 are due
        for i, (_, press, _) in enumerate(got):
            self.assertEqual(press, i % 2 == 0, "message %d out of turn" % i)
        self.assertFalse(got[-1][1], "a press without its release")
        s.click_panel(45, 72)
        self.assertFalse(s.armed(), "and disarms")


class WithoutGlx(Panel, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scene = Scene(ARGS.clicker, ARGS.game, server_args=("-extension", "GLX"))

    def test_01_the_panel_is_drawn(self):
        s, d = self.scene, self.scene.desktop
        self.assertNotIn("GLX", d.run(["xdpyinfo", "-queryExtensions"]), "the X server has no GLX")
        x, y, w, h = d.geometry(s.panel)
        self.assertEqual((w, h), (420, 200))
        self.assertEqual((x, y), ((1280 - 420) // 2, (1024 - 200) // 2), "centred on the screen")
        self.assert_parts(s)
        # The same pixels as on a server with GLX.
        px, py = s.panel_origin()
        here = d.pixels(px, py, 420, 200)
        other = Scene(ARGS.clicker, ARGS.game)
        try:
            ox, oy = other.panel_origin()
            there = other.desktop.pixels(ox, oy, 420, 200)
        finally:
            other.close()
        differing = sum(1 for a, b in zip(here, there) if not close_to(a, b))
        self.assertEqual(differing, 0, "pixels unlike the panel on a server with GLX")

    def test_02_the_switch_and_a_hold_over_the_game(self):
        self.assert_switch_and_clicks(self.scene)

    def test_03_the_close_request(self):
        self.assertEqual(self.scene.request_close(), 0)


class AtAScale(Panel):
    dpi = 96

    @classmethod
    def setUpClass(cls):
        cls.scene = Scene(ARGS.clicker, ARGS.game, resources="Xft.dpi:\t%d\n" % cls.dpi, scale=cls.dpi / 96)

    def test_01_the_window_and_the_panels_parts(self):
        s, d = self.scene, self.scene.desktop
        w, h = round(420 * s.scale), round(200 * s.scale)
        x, y, gw, gh = d.geometry(s.panel)
        self.assertEqual((gw, gh), (w, h), "420 x 200 times the scale")
        self.assertEqual((x, y), ((1280 - w) // 2, (1024 - h) // 2), "centred on the screen")
        self.assert_parts(s)

    def test_02_the_title_is_drawn_at_the_scale(self):
        # Against the 96-dpi panel's title enlarged to the same size: the glyphs drawn at the
        # scale have edges of about a device pixel, the enlarged ones of about the scale.
        s = self.scene
        here = blurred_share(region(s, *TITLE_REGION))
        flat = Scene(ARGS.clicker, ARGS.game)
        try:
            fx, fy = flat.at_panel(TITLE_REGION[0], TITLE_REGION[1])
            path = os.path.join(flat.desktop.env.get("TMPDIR", "/tmp"), "clicker-title-%d.png" % os.getpid())
            flat.desktop.screenshot(path, (TITLE_REGION[2], TITLE_REGION[3], fx, fy))
        finally:
            flat.close()
        out = subprocess.run(["convert", path, "-filter", "Triangle", "-resize", "%d%%" % round(100 * s.scale),
                              "-depth", "8", "txt:-"], capture_output=True, text=True, check=True).stdout
        os.unlink(path)
        enlarged = []
        for line in out.splitlines()[1:]:
            value = int(line.split("#")[1][:6], 16)
            enlarged.append((value >> 16, (value >> 8) & 255, value & 255))
        there = blurred_share(enlarged)
        print("title at %.2f: %.2f of its pixels between background and text; the 96-dpi one enlarged: %.2f"
              % (s.scale, here, there))
        self.assertLess(here, 0.65 * there, "the glyphs are drawn at the scale, not enlarged")

    def test_03_clicks_at_scaled_positions(self):
        s = self.scene
        self.assert_switch_and_clicks(s)
        # The hotkey button: a capture, F8, and F8 flips the switch.
        s.bind_hotkey("F8")  # held at the capture's end: it flips the switch once
        self.assertTrue(s.armed(), "the hotkey button took F8")
        s.key("F8")
        self.assertFalse(s.armed(), "F8 flips the switch")

    def test_04_the_sliders_lines_are_even(self):
        # The rate is 13: the filled part runs from 35 to the knob at 35 + 315 * 12 / 19 (about
        # 234), the track on to 350. Each line, 2 pixels thick, is as thick in every column of its
        # length, and as thick as the other: twice the scale in device pixels, with no fringe.
        s = self.scene
        thickness = {}
        for what, start, end in (("filled part", 38, 226), ("track", 242, 348)):
            sx, sy = s.at_panel(start, 100)
            width, height = round((end - start) * s.scale), round(16 * s.scale)
            pixels = s.desktop.pixels(sx, sy, width, height)
            fill = sum(PANEL_FILL) / 3
            columns = [sum(1 for r in range(height) if abs(sum(pixels[r * width + c]) / 3 - fill) > 8)
                       for c in range(width)]
            counts = sorted(set(columns))
            print("%s at %.2f: %s pixels thick" % (what, s.scale, counts))
            self.assertEqual(len(counts), 1, "the %s's thickness differs from column to column: %s" % (what, counts))
            self.assertLessEqual(abs(counts[0] - 2 * s.scale), 0.5, "the %s is 2 pixels thick at the scale" % what)
            thickness[what] = counts[0]
        self.assertEqual(thickness["filled part"], thickness["track"], "the two lines equally thick")

    def test_05_the_slider_and_the_drag_strip(self):
        s, d = self.scene, self.scene.desktop

        def drag(x, y, dx):
            d.move_to(*s.at_panel(x, y))
            d.xdotool("mousedown", 1)
            for _ in range(8):
                time.sleep(0.03)
                d.xdotool("mousemove_relative", "--", round(dx * s.scale), 0)
            time.sleep(0.2)
            d.xdotool("mouseup", 1)
            time.sleep(0.4)

        drag(150, 108, 30)
        self.assertTrue(close_to(d.pixel(*s.at_panel(300, 108)), SLIDER_FILL), "the slider dragged to 20")
        before = s.panel_origin()
        drag(200, 20, -10)  # the top strip, in the panel's pixels
        after = s.panel_origin()
        self.assertAlmostEqual(after[0] - before[0], round(-80 * s.scale), delta=6, msg="dragged by the strip")
        drag(300, 60, 10)  # below it
        self.assertEqual(s.panel_origin(), after, "not dragged below the strip")


class At200Percent(AtAScale, unittest.TestCase):
    dpi = 192


class At150Percent(AtAScale, unittest.TestCase):
    dpi = 144


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--clicker", required=True)
    parser.add_argument("--game", required=True)
    ARGS, rest = parser.parse_known_args()
    return run_tests(("Xvfb", "openbox", "xdotool", "import", "convert", "xrdb", "xdpyinfo"), rest)


if __name__ == "__main__":
    sys.exit(main())
