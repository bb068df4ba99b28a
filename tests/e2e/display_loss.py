#!/usr/bin/env python3
"""How the Linux program ends when its display goes away or a signal asks it to, on a private X
display with a window manager and a logging game window.

The X server ends (as at a logout: SIGTERM; as in its crash: SIGKILL) while the program is in each
of the states a user leaves it in. Every time the program must end by itself, with exit status 1
and one line on stderr that says the display connection was lost: never killed by a signal, never
hanging. It ends within a few hundredths of a second on a quiet machine; how long it took is
printed, and only a hang (ten seconds) fails. The race this guards against (two threads running the exit handlers at
once) showed in about one run in three, so each state runs five times.

SIGTERM, SIGINT and SIGHUP each end it cleanly with status 0, waiting and clicking (a click under
way gets its release); one set to be ignored when it started stays ignored, and an alarm that the program did
not set ends nothing. With the X server
stopped (alive, but answering nothing), a second signal ends it at once, a single one after a
grace of two seconds, each by that signal, while it runs and while it hangs in its start. With
stderr a pipe whose reader has gone, a lost display still ends it with status 1. A signal sent to
another thread than the panel's (the click thread) ends it as cleanly as one sent to the process.

usage: display_loss.py --clicker PROGRAM --game GAME_WINDOW [--runs N]
"""

import argparse
import concurrent.futures
import ctypes
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Scene, run_tests  # noqa: E402

ARGS = None
SYS_TGKILL = 234  # x86-64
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
# How long a signal's request may go unserved before the program ends by the signal.
kEndGraceSeconds = 2.0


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
            # The clicking case three times a signal, each signal sent right after a press has
            # reached the game: the click thread is then sleeping out the press, its release to come.
            states = [("start", lambda s: None)] + [("armed and clicking", clicking)] * 3
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                for name, enter in states:
                    with self.subTest(signal=sig.name, state=name):
                        if scene.clicker.poll() is not None:  # after a failure
                            scene.start_program(ARGS.clicker)
                        enter(scene)
                        time.sleep(0.3)
                        self.assertIsNone(scene.clicker.poll(), "the program runs until then")
                        if name == "armed and clicking":
                            seen = scene.log.mark()
                            end_at = time.time() + 5
                            while not (scene.log.posted(seen) and scene.log.posted(seen)[-1][1]) and time.time() < end_at:
                                time.sleep(0.001)
                        status, took, err = end(scene, lambda s: s.clicker.send_signal(sig))
                        time.sleep(0.3)  # what it posted last has reached the game
                        scene.desktop.xdotool("mouseup", 1)
                        self.assertEqual(status, 0, "exit status; stderr: %r" % err)
                        self.assertEqual(err, "")
                        self.assertLess(took, HANG_SECONDS, "seconds to end")
                        print("%s, %s: ended after %.3f s" % (sig.name, name, took))
                        # Every press posted has its release: the game is not left with the button down.
                        posted = scene.log.posted()
                        for i, (_, press, _) in enumerate(posted):
                            self.assertEqual(press, i % 2 == 0, "message %d out of turn" % i)
                        if posted:
                            self.assertFalse(posted[-1][1], "a press without its release")
                        scene.start_program(ARGS.clicker)

            # An alarm that the program did not set (another process's, before any end signal) is
            # not an end request.
            scene.clicker.send_signal(signal.SIGALRM)
            time.sleep(0.5)
            self.assertIsNone(scene.clicker.poll(), "an outside SIGALRM ended the program")

            # A signal that the program's starter set to be ignored stays ignored.
            self.assertEqual(scene.request_close(), 0)
            ignoring = lambda: signal.signal(signal.SIGTERM, signal.SIG_IGN)  # noqa: E731
            proc = scene.desktop.start([ARGS.clicker], preexec_fn=ignoring)
            scene.desktop.procs.append(proc)
            scene.clicker = proc
            scene.panel = scene.desktop.find_window("Clicker")
            time.sleep(0.5)
            proc.send_signal(signal.SIGTERM)
            time.sleep(kEndGraceSeconds + 1.0)
            self.assertIsNone(proc.poll(), "SIGTERM, ignored when it started, ended it")
            self.assertEqual(scene.request_close(), 0)
        finally:
            scene.close()

    def test_03_a_hung_display_does_not_keep_it_from_ending(self):
        # The X server stopped (SIGSTOP): alive, but it answers nothing, so the program cannot
        # serve the request. The first signal ends it once its grace is over, a second one at
        # once; either way by that signal. The same when it hangs in its start, in the connect.
        cases = [(signal.SIGTERM, "running", 1), (signal.SIGTERM, "running", 2), (signal.SIGTERM, "starting", 1),
                 (signal.SIGTERM, "starting", 2), (signal.SIGINT, "running", 2), (signal.SIGHUP, "starting", 1)]
        for sig, when, times in cases:
            with self.subTest(signal=sig.name, when=when, signals=times):
                scene = Scene(ARGS.clicker, ARGS.game)
                server = scene.desktop.procs[0]
                try:
                    if when == "running":
                        armed(scene)
                        server.send_signal(signal.SIGSTOP)
                    else:
                        self.assertEqual(scene.request_close(), 0)
                        server.send_signal(signal.SIGSTOP)
                        scene.clicker = scene.desktop.start([ARGS.clicker], stderr=subprocess.DEVNULL)
                        scene.desktop.procs.append(scene.clicker)
                    time.sleep(0.5)
                    self.assertIsNone(scene.clicker.poll(), "the program hangs on the stopped server")
                    start = time.monotonic()
                    scene.clicker.send_signal(sig)
                    if times == 2:
                        time.sleep(0.3)
                        scene.clicker.send_signal(sig)
                    try:
                        status = scene.clicker.wait(HANG_SECONDS)
                    except subprocess.TimeoutExpired:
                        status = None
                    took = time.monotonic() - start
                    print("%s %s, %d signal(s): ended %.2f s after the first, status %s" %
                          (when, sig.name, times, took, status))
                    self.assertEqual(status, -sig, "ended by the signal")
                    if times == 2:
                        # Before a single signal's grace is over: the second one ended it.
                        self.assertLess(took, kEndGraceSeconds - 0.2, "ended by the second signal")
                    else:
                        self.assertGreaterEqual(took, kEndGraceSeconds - 0.1, "the request had its grace")
                finally:
                    server.send_signal(signal.SIGCONT)
                    if scene.clicker.poll() is None:
                        scene.clicker.kill()
                    scene.close()

    def test_04_a_closed_stderr_does_not_change_the_status(self):
        # Started as `clicker 2>&1 | logger`, and the reader gone at the logout: the line about
        # the lost display goes nowhere, and the program still ends with status 1.
        scene = Scene(ARGS.clicker, ARGS.game)
        try:
            scene.clicker.stderr.close()  # the reader goes
            time.sleep(0.3)
            server = scene.desktop.procs[0]
            server.send_signal(signal.SIGKILL)
            try:
                status = scene.clicker.wait(HANG_SECONDS)
            except subprocess.TimeoutExpired:
                status = None
            self.assertEqual(status, 1, "exit status (negative: ended by that signal)")
        finally:
            scene.close()

    def test_05_a_signal_to_another_thread_than_the_panels_ends_it_cleanly(self):
        # A signal sent to the process lands on a thread that does not block it, usually the main
        # one; sent to a thread (tgkill, as a debugger or a thread-aware killer does), it is that
        # thread's handler that must wake the panel's wait. Each thread but the panel's (the click
        # thread among them), the program waiting armed: ended by the request, status 0, not by
        # the signal once the grace is over.
        libc = ctypes.CDLL(None, use_errno=True)
        scene = Scene(ARGS.clicker, ARGS.game)
        try:
            armed(scene)
            others = sorted(int(t) for t in os.listdir("/proc/%d/task" % scene.pid) if int(t) != scene.pid)
            self.assertTrue(others, "the click thread runs")
            for i, tid in enumerate(others):
                with self.subTest(thread=i):
                    if i > 0:
                        scene.start_program(ARGS.clicker)
                        armed(scene)
                        tids = sorted(int(t) for t in os.listdir("/proc/%d/task" % scene.pid) if int(t) != scene.pid)
                        tid = tids[i]
                    time.sleep(0.3)
                    status, took, err = end(scene, lambda s: libc.syscall(SYS_TGKILL, s.pid, tid, signal.SIGTERM))
                    print("SIGTERM to thread %d of %d but the panel's: ended after %.3f s, status %s" %
                          (i + 1, len(others), took, status))
                    self.assertEqual(status, 0, "exit status (negative: ended by that signal); stderr: %r" % err)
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
