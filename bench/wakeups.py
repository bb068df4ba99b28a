#!/usr/bin/env python3
"""What the program costs while it waits for its user, and how soon it clicks once they press.

The program beside the logging game window and another window on a private X display with
openbox, the panel in view, armed, F8 bound, the button up: for SECONDS each, with no input at
all, with the mouse moving over the other window (through the input device), with typing in
the other window, and while the desktop around it moves (another window's title changing 60 times
a second, the game's own title so, another window moved and restacked 60 times a second as a drag
does, the wheel turned over another window 20 notches a second, a synthetic ConfigureNotify sent to
a listed window every second as some panels do), each thread's wake-ups a second (its voluntary context switches, as the kernel
counts them) and CPU, and the process's CPU. Then the first click after the user's press, over
HOLDS presses over the game window: from the moment the press is made (XTest, stamped on the
steady clock just before) to the first posted press the game stamps on the same clock: median
and p95. The Linux build natively, or the .exe under Wine (--wine PREFIX: the
Windows process's threads, Wine's own among them).

Prints figures; never fails on a number.

With --floor PRESS_FLOOR, the same first click with the program's place taken by a client that
does nothing but answer the raw press with a sent one: what the X server and the machine give.

usage: wakeups.py --clicker PROGRAM --game GAME_WINDOW [--wine PREFIX] [--seconds S] [--holds N]
                  [--floor PRESS_FLOOR]
"""

import argparse
import ctypes
import glob
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import Scene  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")


def threads(pid):
    """Per thread id: (name, CPU seconds, voluntary context switches)."""
    out = {}
    for task in glob.glob("/proc/%d/task/*" % pid):
        try:
            with open(task + "/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(task + "/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
            with open(task + "/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        cpu = (int(fields[11]) + int(fields[12])) / CLK_TCK
        out[int(os.path.basename(task))] = (name, cpu, int(status["voluntary_ctxt_switches"]))
    return out


def sample(pid, seconds, during):
    before, start = threads(pid), time.time()
    during(seconds)
    wall = time.time() - start
    after = threads(pid)
    return {t: (after[t][0], (after[t][1] - before[t][1]) / wall * 100, (after[t][2] - before[t][2]) / wall)
            for t in after if t in before}


class Stirrer:
    """What moves on a desktop around the program, made on a connection of the benchmark's own: a
    window's title rewritten as a program that shows its frame rate there does, a window moved and
    restacked as a drag does, the wheel turned, a synthetic ConfigureNotify sent as a panel does."""

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        x = self.x11
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
        x.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
        x.XRaiseWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XLowerWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = x.XOpenDisplay(display_name.encode())
        self.net_wm_name = x.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        self.utf8 = x.XInternAtom(self.display, b"UTF8_STRING", 0)

    def _every(self, seconds, hz, step):
        end, i = time.time() + seconds, 0
        while time.time() < end:
            step(i)
            self.x11.XSync(self.display, 0)
            i += 1
            time.sleep(1.0 / hz)

    def retitle(self, window, seconds, hz=60):
        def step(i):
            title = ("Window - %d FPS" % (50 + i % 20)).encode()
            for prop, kind in ((self.net_wm_name, self.utf8), (39, 31)):  # _NET_WM_NAME, WM_NAME as STRING
                self.x11.XChangeProperty(self.display, int(window), prop, kind, 8, 0, title, len(title))
        self._every(seconds, hz, step)

    def drag(self, window, x, y, seconds, hz=60):
        def step(i):
            self.x11.XMoveWindow(self.display, int(window), x + i % 40, y + i % 30)
            (self.x11.XRaiseWindow if i % 2 else self.x11.XLowerWindow)(self.display, int(window))
        self._every(seconds, hz, step)

    def wheel(self, seconds, hz=20):
        def step(i):
            button = 4 if i % 10 < 5 else 5
            self.xtst.XTestFakeButtonEvent(self.display, button, 1, 0)
            self.xtst.XTestFakeButtonEvent(self.display, button, 0, 0)
        self._every(seconds, hz, step)

    def configure_notices(self, window, seconds, hz=1):
        event = (ctypes.c_long * 24)()
        fields = (ctypes.c_int * 48).from_buffer(event)
        def step(_):
            # XConfigureEvent: type, serial, send_event, display, event, window, x, y, w, h, border,
            # above, override_redirect; the server sets what a sender may not.
            ctypes.memset(event, 0, ctypes.sizeof(event))
            fields[0] = 22  # ConfigureNotify
            event[4] = event[5] = int(window)
            fields[12], fields[13], fields[14], fields[15] = 900, 40, 250, 200
            self.x11.XSendEvent(self.display, int(window), 0, 1 << 17, event)  # StructureNotifyMask
        self._every(seconds, hz, step)

    def close(self):
        self.x11.XCloseDisplay(self.display)


class Presser:
    """The user's left button, pressed through XTest on a connection of the benchmark's own."""

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display_name.encode())

    def button(self, down):
        """Makes the press or release; the steady clock's microseconds just before."""
        at = time.monotonic_ns() // 1000
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.display)
        return at

    def close(self):
        self.x11.XCloseDisplay(self.display)


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p / 100))] if values else float("nan")


def first_clicks(scene, holds):
    """The milliseconds from each of holds presses over the game to the first press posted to it."""
    d = scene.desktop
    presser = Presser(d.env["DISPLAY"])
    gx, gy, gw, gh = d.geometry(scene.game)
    delays = []
    for _ in range(holds):
        d.activate(scene.game)
        d.move_to(gx + gw // 2, gy + gh // 2)
        time.sleep(0.3)
        posted = len(scene.log.entries)
        pressed = presser.button(True)
        time.sleep(0.35)
        presser.button(False)
        time.sleep(0.3)
        with scene.log.lock:
            presses = [e[0] for e in scene.log.entries[posted:] if e[1]]
        if presses:
            delays.append((presses[0] - pressed) / 1000.0)
    presser.close()
    return delays


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--clicker", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--wine")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--holds", type=int, default=20)
    parser.add_argument("--floor")
    args = parser.parse_args()

    scene = Scene(args.clicker, args.game, args.wine)
    d = scene.desktop
    try:
        scene.bind_hotkey("F8")
        if not scene.set_armed(True):
            scene.click_panel(45, 72)
        ox, oy, ow, oh = d.geometry(scene.other)

        def at_rest(seconds):
            time.sleep(seconds)

        def mouse_moving(seconds):
            end, i = time.time() + seconds, 0
            while time.time() < end:
                d.xdotool("mousemove_relative", "--", 3 if i % 2 else -3, 0)
                i += 1

        def typing(seconds):
            end = time.time() + seconds
            while time.time() < end:
                d.xdotool("key", "--delay", "50", "a", "s", "d", "f", "space")

        def away():
            d.xdotool("windowactivate", "--sync", scene.other)
            d.move_to(ox + ow // 2, oy + oh // 2)
            time.sleep(1.5)

        # The clicking thread, told apart while it clicks: the one with the most wake-ups then.
        scene.press_over_game()
        time.sleep(1.0)
        clicking = sample(scene.pid, 1.0, at_rest)
        d.xdotool("mouseup", 1)
        click_thread = max((t for t in clicking if t != scene.pid), key=lambda t: clicking[t][2])

        stir = Stirrer(d.env["DISPLAY"])
        cases = [("no input", at_rest), ("the mouse moving over another window", mouse_moving),
                 ("typing in another window", typing),
                 ("another window retitled 60 times a second", lambda s: stir.retitle(scene.other, s)),
                 ("the game window retitled 60 times a second", lambda s: stir.retitle(scene.game, s)),
                 ("another window moved and restacked 60 times a second", lambda s: stir.drag(scene.other, ox, oy, s)),
                 ("the wheel over another window, 20 notches a second", stir.wheel),
                 ("a synthetic ConfigureNotify to a listed window every second",
                  lambda s: stir.configure_notices(scene.other, s))]
        print("| %.0f s each, armed, F8 bound, button up | thread | wake-ups/s | CPU (%% of one core) |"
              % args.seconds)
        print("|---|---|---|---|")
        for name, during in cases:
            away()
            got = sample(scene.pid, args.seconds, during)
            panel, clicker = got.get(scene.pid), got.get(click_thread)
            rest = [v for t, v in got.items() if t not in (scene.pid, click_thread)]
            rows = [("panel (main)", panel), ("click", clicker),
                    ("the %d others" % len(rest), ("", sum(r[1] for r in rest), sum(r[2] for r in rest)))]
            total = sum(v[2] for v in got.values())
            for thread, v in rows:
                if v:
                    print("| %s | %s | %.1f | %.2f %% |" % (name, thread, v[2], v[1]))
            print("| %s | all | %.1f | %.2f %% |" % (name, total, sum(v[1] for v in got.values())))
        stir.close()

        # The first click after the user's press, on the steady clock the Linux game window stamps
        # with (under Wine the game's clock is Windows' own).
        if args.wine:
            return 0
        delays = first_clicks(scene, args.holds)
        print("\nfirst click after the press, over %d presses: median %.2f ms, p95 %.2f ms"
              % (len(delays), statistics.median(delays) if delays else float("nan"), percentile(delays, 95)))
        if args.floor:
            scene.set_armed(False)
            floor = d.start([args.floor, str(scene.game)], stdout=subprocess.PIPE, text=True)
            d.procs.append(floor)
            floor.stdout.readline()
            delays = first_clicks(scene, args.holds)
            print("the floor (a client that only answers the raw press), over %d presses: median %.2f ms, "
                  "p95 %.2f ms" % (len(delays), statistics.median(delays) if delays else float("nan"),
                                   percentile(delays, 95)))
    finally:
        scene.request_close()
        scene.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
