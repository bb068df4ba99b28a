#!/usr/bin/env python3
"""How the Linux program ends when its display goes away or a signal asks it to, on a private X
display with a window manager and a logging game window.

The X server ends (as at a logout: SIGTERM; as in its crash: SIGKILL) while the program is in each
of the states a user leaves it in. Every time the program must end by itself, with exit status 1
and one line on stderr that says the display connection was lost: never killed by a signal, never
hanging. It ends within a few hundredths of a second on a quiet machine; how long it took is
printed, and only a hang (ten seconds) fails. The race this guards against (two threads running the exit handlers at
once) showed in about one run in three, so each state runs five times.

SIGTERM, SIGINT and SIGHUP each end it cleanly with status 0, waiting and clicking.

usage: display_loss.py --clicker PROGRAM --game GAME_WINDOW [--runs N]
"""

import argparse
import concurrent.futures
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Scene, run_tests  # noqa: E402

ARGS = None
LOST_LINE = "clicker: the connection to the X display was lost"


def bind(s):
    s.bind_hotkey("F8")  # held at the capture's end: it flips Enable once
    s.set_armed(False)


def armed(s):
    bind(s)
    s.set_armed(True)


def clicking(s):
    armed(s)
    s.press_over_game()


def covered(s):
    armed(s)
    s.cover_panel()


def minimised(s):
    armed(s)
    s.desktop.xdotool("windowminimize", "--sync", s.panel)


STATES = [
    ("start: disarmed, no hotkey", lambda s: None),
    ("disarmed, a hotkey bound", bind),
    ("armed and waiting, a hotkey bound", armed),
    ("armed and clicking", clicking),
    ("capturing a hotkey", lambda s: s.click_panel(360, 72)),
    ("panel covered, armed", covered),
    ("panel minimised, armed", minimised),
]


# A hang is seconds to forever; a loaded machine may take a second or two to end a process.
HANG_SECONDS = 10


def end(scene, how):
    """Ends the program with how(scene); its exit status (None when it did not end within the hang
    bound), the seconds it took, and what it wrote on stderr."""
    how(scene)
    start = time.monotonic()
    try:
        status = scene.clicker.wait(HANG_SECONDS)
    except subprocess.TimeoutExpired:
        status = None
        scene.clicker.kill()
        scene.clicker.wait(5)
    took = time.monotonic() - start
    return status, took, scene.clicker.stderr.read().decode(errors="replace")


def lose_display(enter, kill):
    """A desktop of its own, the program brought into a state, then the X server ended with kill:
    what end() says, or the exception that stopped the run."""
    try:
        scene = Scene(ARGS.clicker, ARGS.game)
        try:
            enter(scene)
            time.sleep(0.3)
            if scene.clicker.poll() is not None:
                raise RuntimeError("the program ended before its display did")
            server = scene.desktop.procs[0]
            return end(scene, lambda s: server.send_signal(kill))
        finally:
            scene.close()
    except Exception as e:  # noqa: BLE001: reported as the run's failure
        return e


class DisplayLoss(unittest.TestCase):
    def test_01_the_display_goes_away(self):
        # Each run has its own X server: two run side by side.
        runs = []
        for name, enter in STATES:
            for run in range(ARGS.runs):
                # Alternately as at a logout and as in a crash of the server.
                runs.append((name, run, enter, signal.SIGTERM if run % 2 == 0 else signal.SIGKILL))
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            results = list(pool.map(lambda r: lose_display(r[2], r[3]), runs))
        took_most = 0.0
        for (name, run, _, kill), result in zip(runs, results):
            with self.subTest(state=name, run=run, server_signal=kill.name):
                if isinstance(result, Exception):
                    raise result
                status, took, err = result
                self.assertEqual(status, 1, "exit status (negative: ended by that signal); stderr: %r" % err)
                self.assertEqual(err.splitlines(), [LOST_LINE])
                self.assertLess(took, HANG_SECONDS, "seconds to end")
                took_most = max(took_most, took)
        print("the program ended at most %.3f s after its display" % took_most)

    def test_02_signals_end_it_cleanly(self):
        scene = Scene(ARGS.clicker, ARGS.game)
        try:
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                for name, enter in (("start", lambda s: None), ("armed and clicking", clicking)):
                    with self.subTest(signal=sig.name, state=name):
                        enter(scene)
                        time.sleep(0.3)
                        self.assertIsNone(scene.clicker.poll(), "the program runs until then")
                        status, took, err = end(scene, lambda s: s.clicker.send_signal(sig))
                        scene.desktop.xdotool("mouseup", 1)
                        self.assertEqual(status, 0, "exit status; stderr: %r" % err)
                        self.assertEqual(err, "")
                        self.assertLess(took, HANG_SECONDS, "seconds to end")
                        print("%s, %s: ended after %.3f s" % (sig.name, name, took))
                        scene.start_program(ARGS.clicker)
        finally:
            scene.close()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--clicker", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--runs", type=int, default=5)
    ARGS, rest = parser.parse_known_args()
    return run_tests(("Xvfb", "openbox", "xdotool", "import"), rest)


if __name__ == "__main__":
    sys.exit(main())
