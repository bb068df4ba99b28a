"""A private X display with a window manager, and the logging game window's output: shared by
the end-to-end run and the benchmarks."""

import collections
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest


def run_tests(tools, argv):
    """Runs the calling script's unittest cases with argv, after checking that the tools it drives
    are installed; the exit status."""
    for tool in tools:
        if not shutil.which(tool):
            print("missing tool: %s (run scripts/setup.sh)" % tool)
            return 1
    result = unittest.main(argv=[sys.argv[0]] + argv, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


def wine_env(prefix):
    return {"WINEPREFIX": prefix, "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}


# The panel's colours, as red, green, blue.
WINDOW_BG = (15, 15, 15)
PANEL_FILL = (25, 25, 25)
PANEL_OUTLINE = (35, 35, 35)
TITLE = (240, 240, 240)
STATUS_LEGIT = (80, 80, 80)
STATUS_BLATANT = (180, 40, 40)
SLIDER_TRACK = (50, 50, 50)
SLIDER_FILL = (255, 255, 255)


def close_to(got, want, tolerance=4):
    return all(abs(g - w) <= tolerance for g, w in zip(got, want))


def memory_kib(pid):
    """VmRSS and VmHWM of a process, in KiB."""
    with open("/proc/%d/status" % pid) as f:
        return {k: int(v.split()[0]) for k, v in (line.split(":", 1) for line in f) if k in ("VmRSS", "VmHWM")}


class Unread:
    """The bytes that wait unread in a process's connected Unix sockets, as the kernel counts them:
    x for its connections to an X server (found by their peer, the server's end of a socket whose
    address is an X display's), other for the rest (a session bus, say); and how long the wait for
    them to be read took."""

    def __init__(self, x, other, seconds=0.0):
        self.x, self.other, self.seconds = x, other, seconds


def unread_socket_bytes(pid):
    out = subprocess.run(["ss", "-x", "-p", "-H"], capture_output=True, text=True, check=True).stdout
    # Netid State Recv-Q Send-Q LocalAddress LocalInode PeerAddress PeerInode [Process]
    rows = [line.split() for line in out.splitlines()]
    x_server_ends = {row[5] for row in rows if len(row) >= 8 and re.search(r"/\.X11-unix/X\d+$", row[4])}
    x, other = [], []
    for row in rows:
        if len(row) >= 9 and "pid=%d," % pid in row[8]:
            (x if row[7] in x_server_ends else other).append(int(row[2]))
    return Unread(x, other)


def unread_after(pid, seconds=10.0):
    """The unread bytes of the process's sockets once its X connections are all read, or as they
    stand when the seconds are up. The time is generous: it is there to catch events that are never
    read, and a loaded machine may take a while to read a burst; how long it took is kept."""
    start = time.time()
    unread = unread_socket_bytes(pid)
    while any(unread.x) and time.time() < start + seconds:
        time.sleep(0.05)
        unread = unread_socket_bytes(pid)
    unread.seconds = time.time() - start
    return unread


class _ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessageEvent), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_REDIRECT = 1 << 20
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class _ScreenSaverInfo(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong), ("event_mask", ctypes.c_ulong)]


class _ClientIdSpec(ctypes.Structure):
    _fields_ = [("client", ctypes.c_ulong), ("mask", ctypes.c_uint)]


class _ClientIdValue(ctypes.Structure):
    _fields_ = [("id", _ClientIdSpec), ("length", ctypes.c_long), ("value", ctypes.c_void_p)]


class _ResourceType(ctypes.Structure):
    _fields_ = [("resource_type", ctypes.c_ulong), ("count", ctypes.c_uint)]


_CLIENT_ID_PID_MASK = 2


def _xlib():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetAtomName.restype = ctypes.c_void_p
    x11.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XSetErrorHandler.restype = ctypes.c_void_p
    return x11


# Xlib's error handler is one for the whole process, and its default ends the process: the
# tests' desktops run side by side in threads, so one handler, set once, counts each connection's
# errors, and no thread swaps it under another.
_errors = {}
_errors_lock = threading.Lock()


def _count_error(display, _error):
    with _errors_lock:
        _errors[display] = _errors.get(display, 0) + 1
    return 0


_COUNT_ERROR = _ERROR_HANDLER(_count_error)


class _Connection:
    """A connection of the test's own to the display, for the server's extensions."""

    def __init__(self, display_name):
        self.x11 = _xlib()
        with _errors_lock:
            if not getattr(_Connection, "_counting", False):
                self.x11.XSetErrorHandler(_COUNT_ERROR)
                _Connection._counting = True
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError("no display")

    def errors(self):
        """How many of this connection's requests failed (after an XSync, all sent so far)."""
        with _errors_lock:
            return _errors.get(self.display, 0)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.x11.XCloseDisplay(self.display)
        with _errors_lock:
            _errors.pop(self.display, None)  # the address may serve the next connection

    def atom_name(self, atom):
        p = self.x11.XGetAtomName(self.display, atom)
        name = ctypes.string_at(p).decode()
        self.x11.XFree(p)
        return name


class Desktop:
    """Xvfb, a window manager, and helpers to look at and act on the screen."""

    def __init__(self, wm="openbox", extra_env=None, server_args=(), resources=None):
        self.procs = []
        self.wm = wm
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"] + list(server_args),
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
        self.server_pid = xvfb.pid
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip())
        self.env.pop("WAYLAND_DISPLAY", None)
        # A display of its own, with no session bus unless the caller names one.
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.env.pop("XDG_RUNTIME_DIR", None)
        self.env.update(extra_env or {})
        self.start_wm()
        if resources:  # the X resources a desktop sets, Xft.dpi among them
            subprocess.run(["xrdb", "-merge"], input=resources, text=True, env=self.env, check=True)

    def start_wm(self, replace=False):
        """Starts the window manager (again, or in place of the one running), and waits until it
        manages the screen. twm as it comes, but for RandomPlacement, so that windows open without
        the click that places them."""
        cmd = [self.wm]
        if self.wm == "openbox":
            cmd += ["--sm-disable"] + (["--replace"] if replace else [])
        elif self.wm == "twm":
            rc = os.path.join(self.scratch(), "twmrc")
            with open("/etc/X11/twm/system.twmrc") as f, open(rc, "w") as out:
                out.write(f.read() + "\nRandomPlacement\n")
            cmd += ["-f", rc]
        proc = self.start(cmd, stderr=subprocess.DEVNULL)
        self.procs.append(proc)
        # Windows mapped while the window manager is still starting can be left unmapped: it
        # manages the screen once it holds the root's redirection, which only one client can.
        for _ in range(200):
            if self.wm_running():
                break
            time.sleep(0.05)
        time.sleep(0.5)
        return proc

    def scratch(self):
        """A folder of the desktop's own, gone with it."""
        if not getattr(self, "_scratch", None):
            self._scratch = tempfile.mkdtemp(prefix="clicker-desktop-")
        return self._scratch

    def wm_running(self):
        """Whether a client holds the root's redirection, as a window manager does (and no other)."""
        with _Connection(self.env["DISPLAY"]) as c:
            c.x11.XSelectInput(c.display, c.x11.XDefaultRootWindow(c.display), _SUBSTRUCTURE_REDIRECT)
            c.x11.XSync(c.display, 0)
            c.x11.XSelectInput(c.display, c.x11.XDefaultRootWindow(c.display), 0)
            c.x11.XSync(c.display, 0)
            return c.errors() > 0


    def start(self, cmd, more_env=None, **kw):
        kw.setdefault("stdout", subprocess.DEVNULL)
        return subprocess.Popen(cmd, env=dict(self.env, **(more_env or {})), **kw)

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

    def activate(self, window):
        """Brings a window to the front. A window manager that ignores the request to do so (dwm
        only marks the window) focuses the window under the pointer: the pointer goes there."""
        if self.wm == "openbox":
            self.xdotool("windowactivate", "--sync", window)
            return
        x, y, w, h = self.geometry(window)
        self.move_to(x + w // 2, y + h // 2)
        for _ in range(100):
            if self.xdotool("getactivewindow").strip() == str(window):
                return
            time.sleep(0.02)

    def find_window(self, name, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            ids = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % name).split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        raise RuntimeError("no window named %s" % name)

    def geometry(self, window):
        """Where the window is on the screen, and its size: the server's own answer. xdotool's is
        off where a window manager frames the client below a title bar (under openbox by the
        title's height, under twm by twice it)."""
        out = self.run(["xwininfo", "-id", str(window)])
        value = lambda name: int(re.search(name + r":\s+(-?\d+)", out).group(1))  # noqa: E731
        return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")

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

    def screen_saver(self):
        """The screen saver's state as the server's MIT-SCREEN-SAVER extension reports it: "off",
        "on" (blanked, where a locker would lock) or "disabled"."""
        xss = ctypes.CDLL("libXss.so.1")
        xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_ScreenSaverInfo)]
        info = _ScreenSaverInfo()
        with _Connection(self.env["DISPLAY"]) as c:
            ok = xss.XScreenSaverQueryInfo(c.display, c.x11.XDefaultRootWindow(c.display), ctypes.byref(info))
        if not ok:
            raise RuntimeError("no MIT-SCREEN-SAVER extension")
        return {0: "off", 1: "on", 3: "disabled"}.get(info.state, str(info.state))

    def client_resources(self, pid):
        """What the X server holds for the process's connections, from its X-Resource extension:
        the count of each kind of resource (windows, pixmaps, graphics contexts...), summed over the
        process's clients, with "connections" and "pixmap bytes" beside them."""
        xres = ctypes.CDLL("libXRes.so.1")
        xres.XResQueryClientIds.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.POINTER(_ClientIdSpec),
                                            ctypes.POINTER(ctypes.c_long),
                                            ctypes.POINTER(ctypes.POINTER(_ClientIdValue))]
        xres.XResGetClientPid.argtypes = [ctypes.POINTER(_ClientIdValue)]
        xres.XResClientIdsDestroy.argtypes = [ctypes.c_long, ctypes.POINTER(_ClientIdValue)]
        xres.XResQueryClientResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_int),
                                                  ctypes.POINTER(ctypes.POINTER(_ResourceType))]
        xres.XResQueryClientPixmapBytes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)]
        held = {"connections": 0, "pixmap bytes": 0}
        with _Connection(self.env["DISPLAY"]) as c:
            # XResQueryClientIds answers Success (0); the older calls answer a true Status.
            every = _ClientIdSpec(0, _CLIENT_ID_PID_MASK)  # every client's process id
            count, ids = ctypes.c_long(), ctypes.POINTER(_ClientIdValue)()
            if xres.XResQueryClientIds(c.display, 1, ctypes.byref(every), ctypes.byref(count), ctypes.byref(ids)):
                raise RuntimeError("no X-Resource extension 1.2")
            clients = [ids[i].id.client for i in range(count.value) if xres.XResGetClientPid(ids[i]) == pid]
            xres.XResClientIdsDestroy(count, ids)
            for client in clients:
                held["connections"] += 1
                n, types = ctypes.c_int(), ctypes.POINTER(_ResourceType)()
                if not xres.XResQueryClientResources(c.display, client, ctypes.byref(n), ctypes.byref(types)):
                    continue  # gone meanwhile
                for k in range(n.value):
                    name = c.atom_name(types[k].resource_type)
                    held[name] = held.get(name, 0) + types[k].count
                c.x11.XFree(types)
                pixmap_bytes = ctypes.c_ulong()
                if xres.XResQueryClientPixmapBytes(c.display, client, ctypes.byref(pixmap_bytes)):
                    held["pixmap bytes"] += pixmap_bytes.value
        return held

    def send_close(self, window):
        """The close request a window manager sends when the user closes a window (WM_DELETE_WINDOW),
        at once, without bringing the window in front first."""
        with _Connection(self.env["DISPLAY"]) as c:
            event = _XEvent()
            m = event.xclient
            m.type, m.window, m.format = _CLIENT_MESSAGE, int(window), 32
            m.message_type = c.x11.XInternAtom(c.display, b"WM_PROTOCOLS", 0)
            m.data[0] = c.x11.XInternAtom(c.display, b"WM_DELETE_WINDOW", 0)
            c.x11.XSendEvent(c.display, int(window), 0, 0, ctypes.byref(event))
            c.x11.XFlush(c.display)

    def selection_owner(self, name):
        """The window that owns the named selection on this display, or 0."""
        with _Connection(self.env["DISPLAY"]) as c:
            return c.x11.XGetSelectionOwner(c.display, c.x11.XInternAtom(c.display, name.encode(), 0))

    def server_memory_kib(self):
        return memory_kib(self.server_pid)

    def close(self):
        # The prefix's own processes (explorer, services) first: one that loses its X server crashes,
        # and Wine's crash handler would keep the prefix, and the test's output pipe, open.
        if "WINEPREFIX" in self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30, check=False)
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        if getattr(self, "_scratch", None):
            shutil.rmtree(self._scratch, ignore_errors=True)


class Log:
    """Reads the game window's lines: "<us> press|release|real-press|real-release <fields>".
    entries holds the posted messages as (us, is_press, fields); real those of the user's own
    button as (us, is_press)."""

    def __init__(self, proc):
        self.entries = []
        self.real = []
        self.lock = threading.Lock()
        self.ready = threading.Event()
        self.pointer_grabbed = threading.Event()  # a game started with grab-pointer holds it
        self.keyboard_grabbed = threading.Event()  # one started with grab-keyboard holds that
        self.thread = threading.Thread(target=self._read, args=(proc,), daemon=True)
        self.thread.start()

    def _read(self, proc):
        for line in proc.stdout:
            parts = line.split(None, 2)
            if parts and parts[0] == "ready":
                self.ready.set()
            elif parts and parts[0] == "pointer-grabbed":
                self.pointer_grabbed.set()
            elif parts and parts[0] == "keyboard-grabbed":
                self.keyboard_grabbed.set()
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




class SceneCase(unittest.TestCase):
    """Cases that share one Scene: make_scene() makes it before the first, and it is closed after
    the last."""
    scene = None

    @classmethod
    def make_scene(cls):
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        cls.scene = cls.make_scene()
        cls.desktop, cls.log = cls.scene.desktop, cls.scene.log

    @classmethod
    def tearDownClass(cls):
        if cls.scene:
            cls.scene.close()


class Scene:
    """The program next to a logging game window (of class "LWJGL" unless told otherwise) and
    another window, on a private desktop; under Wine when a prefix is given (all three are then
    Windows programs)."""

    def __init__(self, program, game_program, wine_prefix=None, game_class="LWJGL", read_output=False,
                 wm="openbox", extra_env=None, server_args=(), resources=None, scale=1.0, read_errors=False):
        self.game_class = game_class
        self.read_output = read_output
        # With read_errors: the last lines the program wrote on stderr, and Wine's errors among
        # them, to say where a program that ended badly was.
        self.read_errors = read_errors
        self.errors = collections.deque(maxlen=40)
        self.scale = scale  # device pixels per panel pixel: the desktop's scale the program takes
        self.frames = 0  # with read_output: the frames the program said it drew
        self.output = []  # with read_output: every line it wrote on stdout
        self.desktop = Desktop(wm, extra_env, server_args, resources)
        try:
            self._start(program, game_program, wine_prefix)
        except BaseException:
            # Nothing may outlive a failed start: a test runner waits for every child that
            # holds its output.
            self.desktop.close()
            raise

    def _start(self, program, game_program, wine_prefix):
        self.wine = wine_prefix is not None
        self.prefix = []
        if self.wine:
            self.desktop.env.update(wine_env(os.path.abspath(wine_prefix)))
            self.prefix = ["wine"]
        self.game_program = game_program
        self.logs = []
        self.open_game()
        other = self.desktop.start(self.prefix + [game_program, "Other", "other", "0", "0", "250", "200"],
                                   stdout=subprocess.PIPE, text=True)
        self.desktop.procs.append(other)
        if not Log(other).ready.wait(120):
            raise RuntimeError("the other window did not start")
        self.other = self.desktop.find_window("Other")
        # Away from the panel, which opens in the middle of the screen.
        self.desktop.xdotool("windowmove", "--sync", self.game, 40, 40)
        self.desktop.xdotool("windowmove", "--sync", self.other, 900, 40)
        self.start_program(program)

    def start_program(self, program):
        """Starts the program, or starts it again once the last one has ended, and waits for its
        panel."""
        # Wine's own errors too, where they are kept: the rest of the scene stays quiet.
        more_env = {"WINEDEBUG": "err+all"} if self.wine and self.read_errors else None
        self.clicker = self.desktop.start(self.prefix + [program], more_env, stderr=subprocess.PIPE,
                                          stdout=subprocess.PIPE if self.read_output else subprocess.DEVNULL)
        self.desktop.procs.append(self.clicker)
        if self.read_output:
            threading.Thread(target=self._read_output, daemon=True).start()
        if self.read_errors:
            threading.Thread(target=self._read_errors, daemon=True).start()
        self.panel = self.desktop.find_window("Clicker")
        time.sleep(1.0)
        self.pid = self.clicker.pid
        if self.wine:  # the Windows process, not the loader that started it
            name = os.path.basename(program)
            for _ in range(50):
                out = subprocess.run(["pgrep", "-n", "-f", name], capture_output=True, text=True).stdout
                if out.strip():
                    self.pid = int(out.split()[0])
                    break
                time.sleep(0.2)

    def _read_errors(self):
        for line in self.clicker.stderr:
            self.errors.append(line.decode(errors="replace").rstrip())

    def _read_output(self):
        for line in self.clicker.stdout:
            self.output.append(line.decode(errors="replace").strip())
            if line.startswith(b"frame"):
                self.frames += 1

    def open_game(self, *extra):
        """Opens the game window; extra arguments go to the logging game window (grab-pointer)."""
        proc = self.desktop.start(self.prefix + [self.game_program, self.game_class, "game", "40", "40", "300", "300"]
                                  + list(extra), stdout=subprocess.PIPE, text=True)
        self.desktop.procs.append(proc)
        log = Log(proc)
        if not log.ready.wait(120):
            raise RuntimeError("the game window did not start")
        self.game_proc, self.log = proc, log
        self.logs.append(log)
        self.game = self.desktop.find_window(self.game_class)
        self.desktop.xdotool("windowmove", "--sync", self.game, 40, 40)

    def close_game(self):
        self.game_proc.terminate()
        self.game_proc.wait(30)
        time.sleep(0.3)

    def cover_panel(self):
        """The other window over the whole panel, and in front."""
        px, py = self.panel_origin()
        self.desktop.xdotool("windowsize", "--sync", self.other, 480, 260)
        self.desktop.xdotool("windowmove", "--sync", self.other, px - 30, py - 30)
        self.desktop.xdotool("windowactivate", "--sync", self.other)

    def panel_origin(self):
        x, y, _, _ = self.desktop.geometry(self.panel)
        return x, y

    def at_panel(self, x, y):
        """The screen position of the panel's point (x, y), in the panel's own pixels."""
        px, py = self.panel_origin()
        return px + round(x * self.scale), py + round(y * self.scale)

    def click_panel(self, x, y, hold=0.08):
        self.desktop.move_to(*self.at_panel(x, y))
        self.desktop.xdotool("mousedown", 1)
        time.sleep(hold)
        self.desktop.xdotool("mouseup", 1)
        time.sleep(0.15)

    # The switch's knob, off and on, in panel coordinates, and the colours that tell its state.
    KNOB_OFF_AT = (35 + 8, 65 + 8)
    KNOB_ON_AT = (35 + 26, 65 + 8)
    KNOB_OFF, KNOB_ON, TRACK = (110, 110, 110), (255, 255, 255), (55, 55, 55)

    def armed(self):
        """What the switch shows: True, False, or None when it shows neither state."""
        on = self.desktop.pixel(*self.at_panel(*self.KNOB_ON_AT))
        off = self.desktop.pixel(*self.at_panel(*self.KNOB_OFF_AT))
        if close_to(on, self.KNOB_ON) and close_to(off, self.TRACK):
            return True
        if close_to(off, self.KNOB_OFF) and close_to(on, self.TRACK):
            return False
        return None

    def set_armed(self, wanted):
        if self.armed() != wanted:
            self.click_panel(45, 72)
        return self.armed() == wanted

    def armed_within(self, wanted, seconds=10.0):
        """What the switch shows once it shows wanted, or when a hang's bound is up: a panel whose
        device was just made (Wine's Direct3D on llvmpipe) can take a while over its first frames."""
        end = time.time() + seconds
        state = self.armed()
        while state != wanted and time.time() < end:
            time.sleep(0.05)
            state = self.armed()
        return state

    def bind_hotkey(self, key="F8"):
        """Captures key through the hotkey button. Held at the capture's end, it flips Enable once."""
        self.click_panel(360, 72)
        self.key(key, hold=0.12)

    def press_over_game(self, activate_under_wine=True):
        gx, gy, gw, gh = self.desktop.geometry(self.game)
        self.desktop.move_to(gx + gw // 2, gy + gh // 2)
        self.desktop.xdotool("mousedown", 1)
        if self.wine and activate_under_wine:
            # Wine may hand the foreground to its desktop on a press; the game is brought back.
            time.sleep(0.05)
            self.desktop.xdotool("windowactivate", "--sync", self.game)

    def key(self, name, hold=0.15):
        self.desktop.xdotool("keydown", name)
        time.sleep(hold)
        self.desktop.xdotool("keyup", name)
        time.sleep(0.2)

    def request_close(self, timeout=15):
        """The window system's close request (Alt+F4); the program's exit status, or None."""
        self.desktop.xdotool("windowactivate", "--sync", self.panel)
        time.sleep(0.2)
        self.desktop.xdotool("key", "alt+F4")
        try:
            return self.clicker.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        self.desktop.close()
