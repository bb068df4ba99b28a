#!/usr/bin/env python3
"""The Linux program among what a real desktop runs besides it, on a private X display with a window
manager: a screen locker and a menu that take the keyboard and the pointer, a game that grabs the
pointer, the screen saver, and the events that the X server sends the program whatever it is doing.

usage: desktop_services.py --clicker PROGRAM --game GAME_WINDOW --grab GRAB_WINDOW --filler DESKTOP_FILLER
"""

import argparse
import getpass
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Scene, run_tests, unread_after, unread_socket_bytes  # noqa: E402

ARGS = None
HANG_SECONDS = 10  # a hang is seconds to forever; a loaded machine may take a second or two


def presses(entries):
    return sum(1 for e in entries if e[1])


class DesktopServices(unittest.TestCase):
    scene = None
    bound = False  # F8 is the hotkey

    @classmethod
    def setUpClass(cls):
        cls.scene = Scene(ARGS.clicker, ARGS.game)
        cls.desktop = cls.scene.desktop

    @classmethod
    def tearDownClass(cls):
        if cls.scene:
            cls.scene.close()

    # helpers

    def assert_pairs(self, entries):
        """Each press has its release, in turn."""
        for i, (_, press, _) in enumerate(entries):
            self.assertEqual(press, i % 2 == 0, "message %d out of turn" % i)
        if entries:
            self.assertFalse(entries[-1][1], "a press without its release")

    def presses_within(self, since, wanted, due):
        """The presses posted to the game from the mark since on, once there are wanted of them, or
        as many as came by the hang bound (ten seconds). They are due within due seconds; how long
        they took is printed when it is longer."""
        start = time.time()
        time.sleep(due)
        count = presses(self.scene.log.posted(since))
        while count < wanted and time.time() < start + HANG_SECONDS:
            time.sleep(0.05)
            count = presses(self.scene.log.posted(since))
        if time.time() - start > due + 0.1:
            print("%d clicks took %.2f s, %.1f s due" % (wanted, time.time() - start, due))
        return count

    def start_grab(self, kind):
        """A screen locker or a menu over the game window, holding the keyboard and the pointer."""
        args = [ARGS.grab, kind]
        if kind == "menu":
            gx, gy, gw, gh = self.desktop.geometry(self.scene.game)
            args += [str(gx + gw // 2 - 60), str(gy + gh // 2 - 50), "160", "140"]
        proc = self.desktop.start(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.desktop.procs.append(proc)
        self.assertEqual(proc.stdout.readline().strip(), "grabbed")
        return proc

    def end_grab(self, proc):
        proc.stdin.close()
        self.assertEqual(proc.wait(10), 0)

    def arm_with_hotkey(self):
        """Armed, with F8 as the hotkey."""
        if not DesktopServices.bound:
            self.scene.bind_hotkey("F8")
            DesktopServices.bound = True
        self.assertTrue(self.scene.set_armed(True))

    # the run, in order

    def test_01_nothing_waits_unread_in_any_state(self):
        # Whatever the program does, what the X server sends it (keys and buttons anywhere, windows
        # coming and going) is read: nothing piles up in the server or in the program's X
        # connections. How long the reading took is a figure; only never is a failure.
        s, d = self.scene, self.desktop
        ox, oy, ow, oh = d.geometry(s.other)

        def uncover():
            d.xdotool("windowsize", "--sync", s.other, ow, oh)
            d.xdotool("windowmove", "--sync", s.other, ox, oy)

        def bind():
            s.bind_hotkey("F8")
            self.assertTrue(s.set_armed(False))
            DesktopServices.bound = True

        states = [
            # name, enter, leave, burst by keys (else by the right button, which no capture takes)
            ("start: disarmed, no hotkey", lambda: None, None, True),
            ("disarmed, a hotkey bound", bind, None, True),
            ("armed, the button up", lambda: self.assertTrue(s.set_armed(True)), None, True),
            ("clicking", s.press_over_game, lambda: d.xdotool("mouseup", 1), True),
            ("capturing a hotkey", lambda: s.click_panel(360, 72), lambda: s.key("Escape"), False),
            ("panel covered", s.cover_panel, uncover, True),
            ("panel minimised", lambda: d.xdotool("windowminimize", "--sync", s.panel),
             lambda: d.xdotool("windowactivate", "--sync", s.panel), True),
        ]
        for name, enter, leave, by_keys in states:
            with self.subTest(name):
                enter()
                time.sleep(0.3)
                filler = d.start([ARGS.filler, "20", "790", "660"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 text=True)
                d.procs.append(filler)
                # Into another window: the panel would take a flood of input one event a frame.
                if by_keys:
                    if name != "clicking":
                        d.xdotool("windowactivate", "--sync", s.other)
                    d.xdotool("key", "--delay", "0", "--repeat", "1500", "shift")
                else:
                    x, y, w, h = d.geometry(s.other)
                    d.move_to(x + w // 2, y + h // 2)
                    d.xdotool("click", "--delay", "0", "--repeat", "600", "3")
                filler.stdout.readline()
                filler.stdin.close()
                filler.wait(10)
                unread = unread_after(s.pid)
                print("%s: X connections read %.2f s after the burst; other sockets' unread bytes: %s"
                      % (name, unread.seconds, unread.other))
                self.assertTrue(unread.x, "the program's X connections are listed")
                self.assertEqual(sum(unread.x), 0, "bytes unread on the X connections after the burst: %s"
                                 % unread.x)
                if leave:
                    leave()
                time.sleep(0.3)

    def test_02_a_keyboard_grab_stops_clicks_and_the_hotkey(self):
        # A locker or a menu over the game takes the keyboard (and the pointer): the game is not in
        # front, as behind a lock screen on Windows, and the hotkey reads as up. Its end gives both back.
        s, d, log = self.scene, self.desktop, self.scene.log
        self.arm_with_hotkey()
        for kind, hold_first in (("locker", True), ("locker", False), ("menu", True)):
            with self.subTest(kind=kind, hold_first=hold_first):
                # The game in front first, as a click into it leaves it: on a loaded machine,
                # openbox has been seen to leave the focus on the panel just restored from its
                # minimised state despite a press over the game (its own _NET_ACTIVE_WINDOW says
                # so, and no grab is held), which is no part of what is tested here.
                d.activate(s.game)
                start = log.mark()
                grab = None
                try:
                    if hold_first:
                        s.press_over_game()
                        # About 7 are due in 0.6 s: 2 prove that clicks happen; a loaded machine
                        # may take longer, and only never is a failure.
                        self.assertGreaterEqual(self.presses_within(start, 2, 0.6), 2, "clicks before the grab")
                    grab = self.start_grab(kind)
                    if not hold_first:
                        s.press_over_game()
                    time.sleep(0.2)  # a click under way finishes
                    grabbed = log.mark()
                    time.sleep(1.0)
                    s.key("F8")  # typed into the locker: not the hotkey
                    time.sleep(0.3)
                    self.assertEqual(presses(log.posted(grabbed)), 0, "no clicks while the keyboard is grabbed away")
                    self.end_grab(grab)
                    grab = None
                    released = log.mark()
                    self.assertGreaterEqual(self.presses_within(released, 3, 0.8), 3,  # about 10 are due in 0.8 s
                                            "clicks resume after the grab: still armed")
                finally:
                    if grab:
                        self.end_grab(grab)
                    d.xdotool("mouseup", 1)
                    time.sleep(0.4)
                self.assert_pairs(log.posted(start))
                s.key("F8")
                self.assertFalse(s.armed(), "the hotkey works again")
                s.key("F8")
                self.assertTrue(s.armed())

        with self.subTest("the game focused behind the locker"):
            # The window manager focuses the game behind a locker when another window closes, or
            # the game focuses itself: the locker still holds the keyboard.
            self.assertTrue(s.set_armed(True))
            d.xdotool("windowactivate", "--sync", s.other)
            start = log.mark()
            grab = self.start_grab("locker")
            try:
                d.xdotool("windowfocus", "--sync", s.game)
                s.press_over_game(activate_under_wine=False)
                time.sleep(1.0)
                s.key("F8")  # a password's letter
                time.sleep(0.3)
                self.assertEqual(presses(log.posted(start)), 0, "no clicks behind the locker")
            finally:
                d.xdotool("mouseup", 1)
                self.end_grab(grab)
            time.sleep(0.3)
            self.assertTrue(s.armed(), "the hotkey typed behind the locker flipped nothing")

        with self.subTest("disarmed, the hotkey typed into the locker"):
            # Only the click thread's hotkey poll asks the layer anything now, and it has never looked
            # for this game window.
            self.assertTrue(s.set_armed(False))
            s.close_game()
            s.open_game()
            d.xdotool("windowactivate", "--sync", s.game)
            time.sleep(0.3)
            grab = self.start_grab("locker")
            try:
                time.sleep(0.3)
                s.key("F8")
                s.key("F8", hold=0.05)
                s.key("F8")
            finally:
                self.end_grab(grab)
            time.sleep(0.3)
            self.assertFalse(s.armed(), "three presses behind the locker flipped nothing")
            s.key("F8")
            self.assertTrue(s.armed(), "the hotkey after the locker")

    def test_03_the_games_own_pointer_grab_keeps_clicking(self):
        # Games grab the pointer and confine it to their window while they are played.
        s, d = self.scene, self.desktop
        self.arm_with_hotkey()
        s.close_game()
        s.open_game("grab-pointer")
        try:
            self.assertTrue(s.log.pointer_grabbed.wait(10), "the game holds the pointer")
            d.xdotool("windowactivate", "--sync", s.game)
            time.sleep(0.3)
            start = s.log.mark()
            d.xdotool("mousedown", 1)
            time.sleep(1.2)
            d.xdotool("mouseup", 1)
            time.sleep(0.4)
            got = s.log.posted(start)
            # About 15 are due; the lower end leaves the margin a loaded machine needs.
            self.assertGreaterEqual(presses(got), 5, "about 13 clicks per second for 1.2 s")
            self.assert_pairs(got)
        finally:
            s.close_game()
            s.open_game()

    def test_05_no_session_bus_is_started(self):
        # The display runs no session bus, and D-Bus's X11 helper is installed, with which libdbus
        # would start a bus daemon for the display on a client's first call.
        s = self.scene
        self.assertTrue(shutil.which("dbus-launch"), "dbus-x11 is installed (scripts/setup.sh)")
        unread = unread_socket_bytes(s.pid)
        self.assertTrue(unread.x, "the program's X connections are listed")
        self.assertEqual(unread.other, [], "no connection but to the X server")
        with open("/etc/machine-id") as f:
            machine = f.read().strip()
        selection = "_DBUS_SESSION_BUS_SELECTION_%s_%s" % (getpass.getuser(), machine)
        self.assertEqual(self.desktop.selection_owner(selection), 0, "no bus daemon started for the display")

    def test_06_a_session_bus_sends_nothing_that_piles_up(self):
        # On a desktop with a session bus, SDL connects to it. The bus sends the connection its
        # greeting, which SDL never reads; what else it sends must not grow while the program runs.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                               text=True)
        scene = None
        try:
            address = bus.stdout.readline().strip()
            self.assertTrue(address, "a session bus")
            scene = Scene(ARGS.clicker, ARGS.game, extra_env={"DBUS_SESSION_BUS_ADDRESS": address})
            d = scene.desktop
            first = unread_after(scene.pid)
            self.assertTrue(first.other, "the program is connected to the bus")
            scene.bind_hotkey("F8")
            samples = []
            end = time.time() + 15
            while time.time() < end:
                scene.set_armed(True)
                scene.press_over_game()
                time.sleep(0.5)
                d.xdotool("mouseup", 1)
                scene.key("F8")
                d.xdotool("windowactivate", "--sync", scene.other)
                d.xdotool("key", "--delay", "0", "--repeat", "200", "shift")
                samples.append(sum(unread_after(scene.pid).other))
            print("unread on the bus connection: %d bytes at the start, then %s" % (sum(first.other), samples))
            self.assertLessEqual(max(samples), sum(first.other) + 4096, "what the bus sends does not pile up")
        finally:
            if scene:
                scene.close()
            bus.terminate()
            bus.wait(10)

    def test_07_a_game_that_grabs_the_keyboard_as_it_is_mapped(self):
        # Full-screen games take the keyboard as soon as they are mapped: such a game in front is
        # clicked, and the hotkey works while it holds the keyboard. Behind a locker that holds the
        # keyboard first, it waits, as games do, and takes it as the locker goes: nothing is
        # clicked meanwhile, the hotkey typed into the locker flips nothing, and then all works.
        s, d = self.scene, self.desktop
        # No hotkey, disarmed: the click thread asks the layer nothing, and only the panel's loop
        # takes in what the server sends, once a refresh period. The game maps and grabs between
        # two of those.
        self.arm_with_hotkey()
        s.click_panel(360, 72)
        s.key("Delete")
        DesktopServices.bound = False
        self.assertTrue(s.set_armed(False))
        s.close_game()
        try:
            s.open_game("grab-keyboard")
            self.assertTrue(s.log.keyboard_grabbed.wait(10), "the game holds the keyboard")
            d.xdotool("windowactivate", "--sync", s.game)
            time.sleep(0.3)
            self.arm_with_hotkey()  # the capture reads the keys: they must not read as up
            d.xdotool("windowactivate", "--sync", s.game)
            time.sleep(0.3)
            start = s.log.mark()
            s.press_over_game()
            time.sleep(1.2)
            d.xdotool("mouseup", 1)
            time.sleep(0.4)
            got = s.log.posted(start)
            self.assertGreaterEqual(presses(got), 5, "about 13 clicks a second for 1.2 s")  # about 15 are due
            self.assert_pairs(got)
            s.key("F8")
            self.assertFalse(s.armed(), "the hotkey while the game holds the keyboard")
            s.key("F8")
            self.assertTrue(s.armed())

            s.close_game()
            grab = self.start_grab("locker")
            try:
                s.open_game("grab-keyboard")
                d.xdotool("windowactivate", "--sync", s.game)
                start = s.log.mark()
                s.press_over_game(activate_under_wine=False)
                time.sleep(1.0)
                s.key("F8")  # typed into the locker
                time.sleep(0.3)
                self.assertFalse(s.log.keyboard_grabbed.is_set(), "the game waits for the keyboard")
                self.assertEqual(presses(s.log.posted(start)), 0, "no clicks behind the locker")
            finally:
                self.end_grab(grab)
            self.assertTrue(s.log.keyboard_grabbed.wait(10), "the game took the keyboard as the locker went")
            released = s.log.mark()
            time.sleep(1.0)
            d.xdotool("mouseup", 1)
            time.sleep(0.4)
            self.assertGreaterEqual(presses(s.log.posted(released)), 3, "clicks once the locker is gone")  # ~13 due
            self.assert_pairs(s.log.posted(start))
            self.assertTrue(s.armed(), "the hotkey typed into the locker flipped nothing")
            s.key("F8")
            self.assertFalse(s.armed(), "and works again")
            s.key("F8")
            self.assertTrue(s.armed())
        finally:
            d.xdotool("mouseup", 1)
            s.close_game()
            s.open_game()

    def test_04_the_screen_saver_comes_on(self):
        # The program never keeps the screen from blanking and locking: with the panel open and no
        # input, the saver comes on after its timeout.
        d = self.desktop
        d.run(["xset", "s", "3", "3"], check=True)
        try:
            d.run(["xset", "s", "reset"], check=True)
            state, end = d.screen_saver(), time.time() + 8
            while state != "on" and time.time() < end:
                time.sleep(0.2)
                state = d.screen_saver()
            self.assertEqual(state, "on", "the screen saver after 3 s without input")
        finally:
            d.run(["xset", "s", "off"])
            d.run(["xset", "s", "reset"])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--clicker", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--grab", required=True)
    parser.add_argument("--filler", required=True)
    ARGS, rest = parser.parse_known_args()
    return run_tests(("Xvfb", "openbox", "xdotool", "import", "xprop", "xset", "ss"), rest)


if __name__ == "__main__":
    sys.exit(main())
