#!/usr/bin/env python3
"""The Windows program under Wine when its graphics device is lost, through a test build whose
devices are stand-ins that keys remove (see losing_d3d_calls.cpp: F12 removes the device; F10 and
the next device is removed while the font texture is made; F9 and the next one is removed as soon
as it is made; F8 and every device after it is removed by its first present; F7 and only WARP's
device can be made until F7 again; F6 and every hardware device is removed by its first present;
F5 and the next hardware device is removed by its first present while WARP's cannot be made; F11
and no device can be made any more), next to a logging game window on a private X display with a
window manager.

After a loss the program makes its device again and the panel is drawn again: a screenshot of the
panel shows it (the lost device's last frame was magenta), it follows the switch, and clicks still
reach the game window. A card whose devices are all lost at once gives way to WARP, which draws,
and is tried again less and less often. Losses that go on back off, and end in a message box and
status 1 within a bound, without spinning meanwhile, and no click goes to the game once the box
shows. A card that comes back while WARP cannot be made is tried again. And the program says what
it needs where the shader compiler is missing (Windows 7 without its update).

usage: device_loss.py --clicker TEST_BUILD --game GAME_WINDOW --wine PREFIX [--screenshot PNG]
"""

import argparse
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (  # noqa: E402
    PANEL_FILL, WINDOW_BG,
    Scene, SceneCase, close_to, run_tests)

ARGS = None

MAGENTA = (255, 0, 255)

# The program's bound: ten failures in a row, the waits between them 100 ms doubling to 2 s.
RETRY_DELAYS_MS = [min(100 * 2 ** i, 2000) for i in range(9)]
GIVE_UP_WITHIN = 60  # seconds from the first failure to the message box: generous, a hang is forever


def cpu_seconds(pid):
    """The process's user and system time, from the kernel's count."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class DeviceLoss(SceneCase):
    @classmethod
    def make_scene(cls):
        return Scene(ARGS.clicker, ARGS.game, ARGS.wine, read_output=True)

    # Each case has a program of its own, and ends what it started whatever its result: a program
    # or a message box left behind would be the next case's.
    def setUp(self):
        self.others = []  # programs a case starts itself
        s = self.scene
        if self._testMethodName == "test_09_no_shader_compiler":
            if s.clicker.poll() is None:  # its panel is no box of the case's program
                s.request_close(timeout=15)
            return
        if s.clicker.poll() is not None:
            s.output.clear()
            s.start_program(ARGS.clicker)
        self.wait_for("device", 1)

    def tearDown(self):
        s, d = self.scene, self.desktop
        d.xdotool("mouseup", 1)
        for proc in [s.clicker] + self.others:
            if proc.poll() is not None:
                continue
            box = self.wait_for_box(0.5, proc)
            if box:
                self.close_box_and_wait(box, proc, expect_waiting=False)
            elif proc is s.clicker:
                s.request_close(timeout=15)
            if proc.poll() is None:
                for pid in {proc.pid, s.pid if proc is s.clicker else proc.pid}:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                proc.wait(15)
        # Until its windows are gone: a box of an ended program is none of the next case's.
        end = time.time() + 15
        while self.program_windows() and time.time() < end:
            time.sleep(0.2)

    def events(self, what=None):
        """The test build's lines as (ms, what, device number, rest), those of one kind if told."""
        found = []
        for line in list(self.scene.output):
            words = line.split()
            if len(words) < 3 or not words[0].isdigit():
                continue
            rest = " ".join(words[1:])
            for kind in ("drawn on removed device", "device", "lost"):
                if rest.startswith(kind + " "):
                    number, _, more = rest[len(kind) + 1:].partition(" ")
                    if kind == what or what is None:
                        found.append((int(words[0]), kind, int(number), more))
                    break
        return found

    def made(self):
        return len(self.events("device"))

    def wait_for(self, what, number, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            hits = [e for e in self.events(what) if e[2] == number]
            if hits:
                return hits[0]
            time.sleep(0.05)
        self.fail("no '%s %d' in %s" % (what, number, self.scene.output[-20:]))

    def lose_device(self, key):
        s, d = self.scene, self.desktop
        d.xdotool("windowactivate", "--sync", s.panel)
        s.click_panel(200, 20)  # the title: changes nothing, and the panel has the keyboard
        s.key(key, hold=0.3)

    def assert_panel_drawn(self, what):
        s, d = self.scene, self.desktop
        self.assertIsNone(s.clicker.poll(), what + ": the program runs")
        # The new device's first frame: at once on a quiet machine; a loaded one makes the device
        # and draws on it in software for a while. Only a panel never drawn again fails.
        px, py = s.panel_origin()
        start, magenta = time.time(), None
        while magenta != 0 and time.time() < start + 20:
            time.sleep(0.25)
            magenta = sum(1 for p in d.pixels(px, py, 420, 200) if close_to(p, MAGENTA))
        print("%s: the panel drawn again %.1f s after the new device" % (what, time.time() - start))
        self.assertEqual(magenta, 0, what + ": the lost device's frame is gone")
        self.assertTrue(close_to(d.pixel(px + 5, py + 100), WINDOW_BG), what + ": window background")
        self.assertTrue(close_to(d.pixel(px + 20, py + 120), PANEL_FILL), what + ": panel fill")
        self.assertIsNotNone(s.armed(), what + ": the switch drawn, in one state or the other")

    def assert_switch_and_clicks(self):
        """The new device draws what changes, and the click thread went on all along."""
        s, d = self.scene, self.desktop
        self.assertTrue(s.set_armed(False), "the switch drawn off")
        s.click_panel(45, 72)
        self.assertTrue(s.armed_within(True), "the switch drawn on")
        start = s.log.mark()
        s.press_over_game()
        time.sleep(1.0)
        d.xdotool("mouseup", 1)
        time.sleep(0.3)
        got = s.log.posted(start)
        # About 13 are due; 3 prove that the click thread went on, with room for a loaded machine.
        self.assertGreaterEqual(sum(1 for e in got if e[1]), 3, "about 13 clicks a second")
        for i, (_, press, _) in enumerate(got):
            self.assertEqual(press, i % 2 == 0, "message %d out of turn" % i)
        self.assertFalse(got[-1][1], "a press without its release")
        s.click_panel(45, 72)
        self.assertFalse(s.armed_within(False), "the switch drawn off")

    def program_windows(self):
        """The shown windows named "Clicker": the panel, and a message box of the program's."""
        return self.desktop.xdotool("search", "--onlyvisible", "--name", "^Clicker$").split()

    def wait_for_box(self, timeout, proc=None):
        """The program's message box, once it shows; None when none showed within the time."""
        s = self.scene
        proc = proc or s.clicker
        end = time.time() + timeout
        while True:
            boxes = [w for w in self.program_windows() if proc is not s.clicker or w != s.panel]
            if boxes:
                return boxes[0]
            if proc.poll() is not None or time.time() >= end:
                return None
            time.sleep(0.2)

    def close_box_and_wait(self, box, proc=None, expect_waiting=True):
        """Closes the box as a user does, with Return, and the program's status once it ends; None
        if it has not ended within a hang's bound. On a busy machine the key can come before the
        box takes it, so it is pressed again while the box stays."""
        proc = proc or self.scene.clicker
        time.sleep(1.0)
        if expect_waiting:
            self.assertIsNone(proc.poll(), "the program waits for the box to be closed")
        deadline = time.time() + 15
        while time.time() < deadline:
            try:
                self.desktop.xdotool("windowactivate", "--sync", box)
                self.desktop.xdotool("key", "Return")
            except RuntimeError:
                pass  # the box went between the two: the program ends
            try:
                return proc.wait(3)
            except subprocess.TimeoutExpired:
                pass
        return None

    def test_01_the_panel_comes_back(self):
        s, d = self.scene, self.desktop
        self.assertFalse(s.armed())
        self.lose_device("F12")
        self.wait_for("lost", 1)
        self.wait_for("device", 2)
        time.sleep(0.5)
        if ARGS.screenshot:
            px, py = s.panel_origin()
            d.screenshot(ARGS.screenshot, (420, 200, px, py))
        self.assert_panel_drawn("after a loss")
        self.assert_switch_and_clicks()

    def test_02_lost_while_the_font_texture_is_made(self):
        n = self.made()
        self.lose_device("F10")
        self.wait_for("lost", n)
        self.wait_for("device", n + 1)
        self.wait_for("lost", n + 1)  # while its font texture was made, before its first present
        self.wait_for("device", n + 2)
        self.assert_panel_drawn("after a loss while the font texture was made")
        self.assert_switch_and_clicks()

    def test_03_lost_before_the_first_frame(self):
        n = self.made()
        self.lose_device("F9")
        self.wait_for("lost", n)
        self.wait_for("device", n + 1)  # removed as soon as it was made
        self.wait_for("device", n + 2)
        self.assert_panel_drawn("after a new device was lost at once")
        self.assertEqual(self.events("drawn on removed device"), [],
                         "a device removed before its first frame is made again before anything is drawn on it")
        self.assert_switch_and_clicks()

    def test_04_back_to_the_hardware_after_warp(self):
        n = self.made()
        self.lose_device("F7")
        self.wait_for("lost", n)
        warp = self.wait_for("device", n + 1)
        self.assertEqual(warp[3], "warp", "only WARP's device can be made")
        self.assert_panel_drawn("on WARP")
        self.scene.key("F7", hold=0.3)  # the hardware is back
        back = self.wait_for("device", n + 2, timeout=30)
        self.assertEqual(back[3], "hardware", "made again on the hardware once it is back")
        self.assertNotIn(n + 2, [e[2] for e in self.events("lost")], "not lost: only moved")
        self.assert_panel_drawn("back on the hardware")

    def test_05_a_card_that_loses_every_hardware_device(self):
        # Its devices are made and lost by their first present: after two, WARP draws. The hardware
        # is looked at 2 s later, and 4 s after that: each look finds it, tries it once, and is back
        # on WARP; no message box.
        n = self.made()
        self.lose_device("F6")
        self.wait_for("lost", n)
        self.wait_for("device", n + 2)
        self.assert_panel_drawn("on WARP, the hardware's devices lost")
        self.wait_for("device", n + 6, timeout=40)
        made = [e for e in self.events("device") if e[2] > n]
        kinds = [e[3] for e in made][:6]
        print("devices after the card's fault: %s at %s ms" % (kinds, [e[0] for e in made][:6]))
        self.assertEqual(kinds, ["hardware", "warp", "hardware", "warp", "hardware", "warp"],
                         "two hardware devices lost, then WARP, and the hardware tried once a look")
        lost = {e[2] for e in self.events("lost")}
        self.assertTrue({n + 1, n + 3, n + 5} <= lost, "each hardware device lost")
        self.assertFalse({n + 2, n + 4, n + 6} & lost, "WARP's devices draw")
        looks = [made[2][0] - made[1][0], made[4][0] - made[3][0]]
        self.assertGreaterEqual(looks[0], 2000 * 0.9, "the first look 2 s after WARP: %s" % looks)
        self.assertGreaterEqual(looks[1], 4000 * 0.9, "the next one twice as late: %s" % looks)
        self.assertIsNone(self.wait_for_box(1), "no message box")
        self.assert_panel_drawn("on WARP, after the looks")

    def test_06_every_present_fails(self):
        s = self.scene
        n = self.made()
        self.lose_device("F8")
        first = self.wait_for("lost", n)
        cpu_before, wall_before = cpu_seconds(s.pid), time.time()
        box = self.wait_for_box(GIVE_UP_WITHIN)
        wall = time.time() - wall_before
        cpu = cpu_seconds(s.pid) - cpu_before
        self.assertIsNotNone(box, "a message box within %d s" % GIVE_UP_WITHIN)
        made = [e for e in self.events("device") if e[2] > n]
        print("%d devices made and lost, the box after %.1f s; %.2f s of CPU meanwhile (%.0f%% of one core)"
              % (len(made), wall, cpu, 100 * cpu / wall))
        self.assertEqual(len(made), 9, "ten failures in a row: the first loss, then nine devices made and lost")
        # Each attempt waits at least its delay after the failure before it: the attempts back off.
        failures = [first[0]] + [e[0] for e in self.events("lost") if e[2] > n]
        for i, (failed, attempt) in enumerate(zip(failures, [e[0] for e in made])):
            self.assertGreaterEqual(attempt - failed, RETRY_DELAYS_MS[i] * 0.9,
                                    "attempt %d waited for its turn: %s" % (i + 1, [e[0] for e in made]))
        # Each device made costs Wine about half a second of CPU (its Direct3D on llvmpipe); a loop
        # that spun while it waits would take a whole core besides.
        self.assertLess(cpu / wall, 0.75, "the program waits between attempts")
        self.assertEqual(self.close_box_and_wait(box), 1)

    def test_07_a_card_that_comes_back_while_warp_cannot_be_made(self):
        # Two hardware devices lost before a frame send the attempts to WARP, which cannot be made:
        # the same attempt tries the hardware, which works again.
        n = self.made()
        self.lose_device("F5")
        self.wait_for("lost", n)
        self.wait_for("lost", n + 1)  # removed by its first present
        back = self.wait_for("device", n + 2)
        self.assertEqual([e[3] for e in self.events("device") if e[2] > n], ["hardware", "hardware"],
                         "WARP refused, the hardware tried in the same attempt")
        self.assertNotIn(n + 2, [e[2] for e in self.events("lost")], "the card works again")
        self.assertIsNone(self.wait_for_box(1), "no message box")
        self.assert_panel_drawn("back on the hardware with WARP refused (device %d)" % back[2])

    def test_08_no_device_any_more_while_the_game_is_clicked(self):
        # No device can be made any more while the user holds the button over the game: the click
        # thread stops, with the release of a click under way, before the box waits for the user.
        s, d = self.scene, self.desktop
        self.assertTrue(s.set_armed(True), "armed")
        n = self.made()
        self.lose_device("F11")
        self.wait_for("lost", n)
        s.press_over_game()
        box = self.wait_for_box(GIVE_UP_WITHIN)
        self.assertIsNotNone(box, "a message box")
        time.sleep(0.5)  # what was posted before the box is logged by the game
        shown = s.log.mark()
        # Windows keeps the game in front of a box that a program behind it shows; the game is
        # brought back in front here, and the button stays down a while.
        d.xdotool("windowactivate", "--sync", s.game)
        time.sleep(1.5)
        d.xdotool("mouseup", 1)
        got = s.log.posted()
        self.assertGreater(sum(1 for e in got[:shown] if e[1]), 0, "clicked while the devices failed")
        self.assertEqual([e for e in got[shown:] if e[1]], [], "clicks while the box waits")
        self.assertFalse(got[-1][1], "a press without its release")
        self.assertEqual(self.made(), n, "no device made any more")
        self.assertEqual(self.close_box_and_wait(box), 1)

    def test_09_no_shader_compiler(self):
        """Windows 7 without the update that brings D3DCompiler_47.dll, played by Wine with its
        own copy of the DLL switched off."""
        d = self.desktop
        env = dict(d.env)
        env["WINEDLLOVERRIDES"] += ";d3dcompiler_47="
        proc = subprocess.Popen(["wine", ARGS.clicker], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        d.procs.append(proc)
        self.others.append(proc)
        box = d.find_window("Clicker", timeout=60)
        self.assertEqual(self.close_box_and_wait(box, proc), 1)
        out, _ = proc.communicate(timeout=15)
        self.assertNotIn("device", out, "it says so before it makes anything")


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
