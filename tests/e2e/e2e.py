#!/usr/bin/env python3
"""End-to-end run of the real program on a private X display with a window manager.

The program (native, or the .exe under Wine) and a logging game window of class "LWJGL" run side
by side; xdotool plays the user: it clicks the panel, holds the left button over the game window,
presses keys and drags the panel. Screenshots are read at the panel's documented coordinates.

usage: e2e.py --clicker PROGRAM --game GAME_WINDOW [--wine PREFIX]
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (  # noqa: E402
    PANEL_FILL, PANEL_OUTLINE, SLIDER_FILL, SLIDER_TRACK, STATUS_BLATANT, STATUS_LEGIT, WINDOW_BG,
    Scene, SceneCase, close_to, run_tests)

ARGS = None

STATUS_REGION = (35, 168, 200, 22)  # clear of the credit line


class EndToEnd(SceneCase):
    @classmethod
    def make_scene(cls):
        return Scene(ARGS.clicker, ARGS.game, ARGS.wine)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.panel, cls.game, cls.other = cls.scene.panel, cls.scene.game, cls.scene.other

    # helpers

    def at_panel(self, x, y):
        px, py = self.scene.panel_origin()
        return px + x, py + y

    def panel_pixel(self, x, y):
        sx, sy = self.at_panel(x, y)
        return self.desktop.pixel(sx, sy)

    def armed(self):
        state = self.scene.armed()
        self.assertIsNotNone(state, "the switch shows neither state")
        return state

    def set_armed(self, wanted):
        self.assertTrue(self.scene.set_armed(wanted))

    def hold_over_game(self):
        self.scene.press_over_game()

    def release(self):
        self.desktop.xdotool("mouseup", 1)

    def posted_while_held(self, seconds):
        """Holds the button over the game window for seconds; the messages posted meanwhile,
        the click under way at the release included."""
        start = self.log.mark()
        self.hold_over_game()
        time.sleep(seconds)
        self.release()
        time.sleep(0.3)
        return self.log.posted(start)

    def status_counts(self):
        x, y = self.at_panel(STATUS_REGION[0], STATUS_REGION[1])
        px = self.desktop.pixels(x, y, STATUS_REGION[2], STATUS_REGION[3])
        return (sum(1 for p in px if close_to(p, STATUS_LEGIT, 2)),
                sum(1 for p in px if close_to(p, STATUS_BLATANT, 2)))

    def assert_well_formed(self, entries):
        """Presses and releases alternate, each with a real click's fields."""
        self.assertTrue(entries, "no clicks")
        expected = {True: ARGS.press_detail, False: ARGS.release_detail}
        for i, (_, press, detail) in enumerate(entries):
            self.assertEqual(press, i % 2 == 0, "message %d out of turn" % i)
            self.assertEqual(detail, expected[press], "message %d" % i)
        self.assertFalse(entries[-1][1], "a press without its release")

    # the run, in order

    def test_01_panel_is_drawn(self):
        _, _, w, h = self.desktop.geometry(self.panel)
        self.assertEqual((w, h), (420, 200))
        x, y = self.scene.panel_origin()
        self.assertEqual((x, y), ((1280 - 420) // 2, (1024 - 200) // 2), "centred on the screen")
        self.assertTrue(close_to(self.panel_pixel(5, 100), WINDOW_BG), "window background")
        self.assertTrue(close_to(self.panel_pixel(20, 120), PANEL_FILL), "panel fill")
        self.assertTrue(close_to(self.panel_pixel(15, 120), PANEL_OUTLINE), "panel outline")
        self.assertFalse(self.armed())
        legit, blatant = self.status_counts()
        self.assertGreater(legit, 5)
        self.assertEqual(blatant, 0)
        if ARGS.screenshot:
            self.desktop.screenshot(ARGS.screenshot, (420, 200, x, y))

    def test_02_switch_arms(self):
        self.scene.click_panel(45, 72)
        self.assertTrue(self.armed())

    def test_03_clicks_while_held_and_stops_on_release(self):
        self.set_armed(True)
        got = self.posted_while_held(1.5)
        self.assert_well_formed(got)
        presses = sum(1 for e in got if e[1])
        # About 18 are due (13 a second, each clamped to 8 to 24, for 1.5 s and the click under way).
        # The lower end only proves that clicks happen: it leaves the margin a loaded machine needs.
        # The upper end is the rate's own: 24 a second at most.
        self.assertGreaterEqual(presses, 8, "about 13 clicks per second for 1.5 s")
        self.assertLessEqual(presses, 30)
        after = self.log.mark()
        time.sleep(0.5)
        self.assertEqual(self.log.posted(after), [], "nothing while the button is up")

    def test_04_stops_when_another_window_is_in_front(self):
        self.set_armed(True)
        start = self.log.mark()
        self.hold_over_game()
        time.sleep(0.6)
        self.desktop.xdotool("windowactivate", "--sync", self.other)
        time.sleep(0.3)
        behind = self.log.mark()
        time.sleep(0.6)
        self.assertEqual(self.log.posted(behind), [], "no clicks while the game is behind")
        self.desktop.xdotool("windowactivate", "--sync", self.game)
        time.sleep(0.6)
        self.release()
        time.sleep(0.3)
        resumed = self.log.posted(behind)
        # About 8 are due; 2 prove that clicking resumed, with room for a loaded machine.
        self.assertGreaterEqual(sum(1 for e in resumed if e[1]), 2, "clicking resumes in front")
        self.assert_well_formed(self.log.posted(start))

    def test_05_blatant_mode_splits_80_20(self):
        self.set_armed(True)
        self.scene.click_panel(40, 146)
        legit, blatant = self.status_counts()
        self.assertGreater(blatant, 5, "status line in red")
        self.assertEqual(legit, 0)
        got = self.posted_while_held(2.5)
        self.assert_well_formed(got)
        shares = []
        for i in range(0, len(got) - 2, 2):
            press = got[i + 1][0] - got[i][0]
            cycle = got[i + 2][0] - got[i][0]
            if cycle < 105000:  # ordinary clicks; pause clicks last 110 to 145 ms
                shares.append(press / cycle)
        self.assertGreaterEqual(len(shares), 15)
        self.assertAlmostEqual(statistics.median(shares), 0.8, delta=0.05)
        self.scene.click_panel(40, 146)
        self.assertEqual(self.status_counts()[1], 0)

    def test_06_hotkey_captured_then_toggles(self):
        self.set_armed(False)
        self.scene.click_panel(360, 72)  # the hotkey button: capture starts
        # Held through a few frames; still down when the click thread next polls it, so that
        # poll counts as a press.
        self.scene.key("F8", hold=0.3)
        self.assertTrue(self.armed(), "the key held at the end of the capture toggles once")
        self.scene.key("F8")
        self.assertFalse(self.armed())
        self.scene.key("F8")
        self.assertTrue(self.armed())
        start = self.log.mark()
        self.hold_over_game()
        time.sleep(0.8)
        self.scene.key("F8")  # disarmed while the button is still held
        time.sleep(0.3)
        stopped = self.log.mark()
        time.sleep(0.6)
        self.release()
        self.assertGreaterEqual(sum(1 for e in self.log.posted(start) if e[1]), 3, "clicks before the hotkey")
        self.assertEqual(self.log.posted(stopped), [], "no clicks once disarmed")
        self.assertFalse(self.armed())

    def drag(self, x, y, steps, dx, dy):
        """Presses at (x, y) on the panel, moves steps times by (dx, dy) through the input device,
        and releases."""
        sx, sy = self.at_panel(x, y)
        self.desktop.move_to(sx, sy)
        self.desktop.xdotool("mousedown", 1)
        for _ in range(steps):
            time.sleep(0.03)
            self.desktop.xdotool("mousemove_relative", "--", dx, dy)
        time.sleep(0.2)
        self.desktop.xdotool("mouseup", 1)
        time.sleep(0.4)

    def test_07_drags_by_the_top_strip(self):
        before = self.scene.panel_origin()
        self.drag(200, 20, 10, 10, 6)
        after = self.scene.panel_origin()
        self.assertAlmostEqual(after[0] - before[0], 100, delta=6)
        self.assertAlmostEqual(after[1] - before[1], 60, delta=6)
        # Below the strip the panel does not move.
        self.drag(300, 120, 1, 50, 50)
        self.assertEqual(self.scene.panel_origin(), after)

    def settle_idle(self, seconds):
        """The user away from the panel, in another window, for a while: the panel draws nothing."""
        self.desktop.xdotool("windowactivate", "--sync", self.other)
        ox, oy, ow, oh = self.desktop.geometry(self.other)
        self.desktop.move_to(ox + ow // 2, oy + oh // 2)
        time.sleep(seconds)

    def test_08_idle_panel_shows_a_hotkey_flip(self):
        # F8 is the hotkey since the capture above; pressed in another window, only the click thread
        # sees it, and the idle panel learns of it from the settings alone.
        for _ in range(2):
            before = self.armed()
            self.settle_idle(1.5)
            self.scene.key("F8")
            deadline = time.time() + 10  # a hang is forever; a loaded machine draws late
            while self.scene.armed() == before and time.time() < deadline:
                time.sleep(0.1)
            self.assertEqual(self.armed(), not before, "the switch shows the flip")

    HOTKEY_REGION = (350, 60, 65, 22)  # the hotkey button's caption

    def hotkey_caption(self):
        x, y = self.at_panel(self.HOTKEY_REGION[0], self.HOTKEY_REGION[1])
        return self.desktop.pixels(x, y, self.HOTKEY_REGION[2], self.HOTKEY_REGION[3])

    def test_09_capture_goes_on_while_the_panel_is_covered(self):
        # F8 is the hotkey. A capture is started, then another window covers the whole panel (as
        # the game does when the user goes back to it): a key pressed meanwhile is still captured.
        before = self.armed()
        self.scene.click_panel(360, 72)
        capturing = self.hotkey_caption()
        px, py = self.scene.panel_origin()
        ox, oy, ow, oh = self.desktop.geometry(self.other)
        self.desktop.xdotool("windowsize", "--sync", self.other, 480, 260)
        self.desktop.xdotool("windowmove", "--sync", self.other, px - 30, py - 30)
        self.desktop.xdotool("windowactivate", "--sync", self.other)
        time.sleep(0.5)
        self.scene.key("F9", hold=0.3)  # still down at the capture's end: it flips Enable once
        self.desktop.xdotool("windowsize", "--sync", self.other, ow, oh)
        self.desktop.xdotool("windowmove", "--sync", self.other, ox, oy)
        time.sleep(0.5)
        self.assertTrue(self.hotkey_caption() != capturing, "the capture ended while the panel was covered")
        self.assertEqual(self.armed(), not before, "F9, held as the capture ended, flipped Enable")
        self.scene.key("F8")
        self.assertEqual(self.armed(), not before, "F8 is no longer the hotkey")
        self.scene.key("F9")
        self.assertEqual(self.armed(), before, "F9 is")

    def test_10_click_and_drag_after_a_long_idle(self):
        before = self.armed()
        self.settle_idle(5)
        self.scene.click_panel(45, 72)
        self.assertEqual(self.armed(), not before, "a click on the switch")
        # The slider dragged to its right end: its filled line then passes x 300.
        self.settle_idle(3)
        self.assertTrue(close_to(self.panel_pixel(300, 108), SLIDER_TRACK), "the rate is 13 at first")
        self.drag(150, 108, 8, 30, 0)
        self.assertTrue(close_to(self.panel_pixel(300, 108), SLIDER_FILL), "dragged to 20")
        # And the window still drags by its top strip.
        self.settle_idle(3)
        before = self.scene.panel_origin()
        self.drag(200, 20, 5, -10, 0)
        self.assertAlmostEqual(self.scene.panel_origin()[0] - before[0], -50, delta=6)

    def test_11_close_while_idle_ends_at_once_with_status_0(self):
        self.settle_idle(2)
        start = time.time()
        self.assertEqual(self.scene.request_close(timeout=30), 0)
        took = time.time() - start
        print("closed %.2f s after the close request" % took)
        self.assertLess(took, 10, "closed, not hung")

    def test_12_closed_while_clicking_the_last_message_is_a_release(self):
        # The close request comes while the user holds the button over the game, right after a
        # press has reached it: the click thread is sleeping out the press. Blatant Mode holds each
        # press for 80% of the cycle, so most requests fall inside one; three runs.
        for run in range(3):
            with self.subTest(run=run):
                if self.scene.clicker.poll() is not None:  # closed by the test before
                    self.scene.start_program(ARGS.clicker)
                self.set_armed(True)
                self.scene.click_panel(40, 146)  # Blatant Mode
                start = self.log.mark()
                self.hold_over_game()
                deadline = time.time() + 10
                while time.time() < deadline:
                    posted = self.log.posted(start)
                    if len(posted) >= 3 and posted[-1][1]:
                        break
                    time.sleep(0.001)
                self.desktop.send_close(self.scene.panel)
                try:
                    status = self.scene.clicker.wait(30)
                except Exception:  # noqa: BLE001: a hang is the failure reported below
                    status = None
                time.sleep(0.5)  # what it posted last has reached the game
                self.release()
                self.assertEqual(status, 0, "ended on the close request")
                posted = self.log.posted(start)
                self.assertGreaterEqual(len(posted), 3, "clicks before the close request")
                self.assert_well_formed(posted)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--clicker", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--wine", help="Wine prefix: run both programs under Wine")
    parser.add_argument("--screenshot", help="save the panel as this PNG")
    ARGS, rest = parser.parse_known_args()
    if ARGS.wine:
        ARGS.press_detail = "msg=0x201 wParam=0x1 lParam=0x0"
        ARGS.release_detail = "msg=0x202 wParam=0x0 lParam=0x0"
    else:
        ARGS.press_detail = "button=1 x=0 y=0 state=0x0 send_event=1 same_screen=1"
        ARGS.release_detail = "button=1 x=0 y=0 state=0x100 send_event=1 same_screen=1"
    return run_tests(("Xvfb", "openbox", "xdotool", "import", "xprop"), rest)


if __name__ == "__main__":
    sys.exit(main())
