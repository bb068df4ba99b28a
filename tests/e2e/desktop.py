"""A private X display with a window manager, and the logging game window's output: shared by
the end-to-end run and the benchmarks."""

import os
import re
import subprocess
import threading
import time


def wine_env(prefix):
    return {"WINEPREFIX": prefix, "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}


def close_to(got, want, tolerance=4):
    return all(abs(g - w) <= tolerance for g, w in zip(got, want))


class Desktop:
    """Xvfb, a window manager, and helpers to look at and act on the screen."""

    def __init__(self):
        self.procs = []
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_fd)
        self.procs.append(xvfb)
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip())
        self.env.pop("WAYLAND_DISPLAY", None)
        self.procs.append(self.start(["openbox", "--sm-disable"], stderr=subprocess.DEVNULL))
        for _ in range(100):
            if self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).find("window id") >= 0:
                break
            time.sleep(0.05)

    def start(self, cmd, **kw):
        kw.setdefault("stdout", subprocess.DEVNULL)
        return subprocess.Popen(cmd, env=self.env, **kw)

    def run(self, cmd, check=False):
        r = subprocess.run(cmd, env=self.env, capture_output=True, text=True, timeout=60)
        if check and r.returncode != 0:
            raise RuntimeError("%s failed: %s" % (cmd, r.stderr))
        return r.stdout

    def xdotool(self, *args):
        return self.run(["xdotool"] + [str(a) for a in args])

    def move_to(self, x, y):
        # A warp alone is not device motion: toolkits that follow the pointer through input
        # events would not see it. A nudge through the input device follows it.
        self.xdotool("mousemove", x, y)
        self.xdotool("mousemove_relative", 1, 0)
        self.xdotool("mousemove_relative", "--", -1, 0)
        time.sleep(0.05)

    def find_window(self, name, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            ids = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % name).split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        raise RuntimeError("no window named %s" % name)

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", window)
        x, y = re.search(r"Position: (-?\d+),(-?\d+)", out).groups()
        w, h = re.search(r"Geometry: (\d+)x(\d+)", out).groups()
        return int(x), int(y), int(w), int(h)

    def pixels(self, x, y, w, h):
        """The colours of a screen region, as a list of (r, g, b)."""
        out = self.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                        "-depth", "8", "txt:-"], check=True)
        found = []
        for line in out.splitlines():
            m = re.search(r"#([0-9A-Fa-f]{6})", line)
            if m and not line.startswith("#"):
                v = int(m.group(1), 16)
                found.append((v >> 16, (v >> 8) & 255, v & 255))
        return found

    def pixel(self, x, y):
        return self.pixels(x, y, 1, 1)[0]

    def screenshot(self, path, region=None):
        cmd = ["import", "-window", "root"]
        if region:
            cmd += ["-crop", "%dx%d+%d+%d" % region, "+repage"]
        self.run(cmd + [path], check=True)

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()


class Log:
    """Reads the game window's lines: "<us> press|release|real-press|real-release <fields>".
    entries holds the posted messages as (us, is_press, fields); real those of the user's own
    button as (us, is_press)."""

    def __init__(self, proc):
        self.entries = []
        self.real = []
        self.lock = threading.Lock()
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self._read, args=(proc,), daemon=True)
        self.thread.start()

    def _read(self, proc):
        for line in proc.stdout:
            parts = line.split(None, 2)
            if parts and parts[0] == "ready":
                self.ready.set()
            elif len(parts) == 3 and parts[1] in ("press", "release"):
                with self.lock:
                    self.entries.append((int(parts[0]), parts[1] == "press", parts[2].strip()))
            elif len(parts) == 3 and parts[1] in ("real-press", "real-release"):
                with self.lock:
                    self.real.append((int(parts[0]), parts[1] == "real-press"))

    def posted(self, since=0):
        """The posted messages from index since on (the user's own are logged apart)."""
        with self.lock:
            return self.entries[since:]

    def mark(self):
        with self.lock:
            return len(self.entries)


