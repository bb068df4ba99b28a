#!/usr/bin/env python3
"""Click timing at the game window, and what the program costs, measured on the real program.

Runs the benchmark build of the program (its click timer starts from a fixed seed) next to the
logging game window on a private X display with a window manager: the Linux build natively and
the .exe under Wine. xdotool holds the left button over the game window in each case; the game
window stamps every message it receives, the user's own press included, with one clock. The
timings the program asked for are computed again with a ClickTimer of the same seed.

Prints figures; never fails on a number.

usage: click_timing.py --linux-build DIR [--windows-build DIR] [--holds N] [--hold-seconds S]
                       [--cost-seconds S] [--chart PNG]
"""

import argparse
import glob
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import Scene, memory_kib  # noqa: E402

SEED = 20261214
CASES = [("default, 8 cps", False, 8), ("default, 13 cps", False, 13),
         ("default, 20 cps", False, 20), ("Blatant Mode", True, 13)]
CLK_TCK = os.sysconf("SC_CLK_TCK")


def slider_offset(cps):
    """Mouse x from the slider's left edge that sets cps: 1 + trunc(dx / 320 * 19)."""
    return 330 if cps >= 20 else int((cps - 1 + 0.5) * 320 / 19)


def percentile(values, p):
    values = sorted(values)
    if not values:
        return float("nan")
    return values[min(len(values) - 1, int(len(values) * p / 100))]


class Run(Scene):
    """The benchmark build of the program beside the logging game window."""

    def __init__(self, args, wine, game_class="LWJGL", wm="openbox"):
        build = args.windows_build if wine else args.linux_build
        ext = ".exe" if wine else ""
        super().__init__(os.path.join(build, "bench", "clicker_fixed_seed" + ext),
                         os.path.join(build, "tests", "game_window" + ext),
                         os.path.join(build, "wineprefix") if wine else None, game_class, read_output=True,
                         wm=wm)
        self.blatant = False

    def click_panel(self, x, y, hold=0.08):
        # With the game window in front, the press on the panel would itself be clicked on at the
        # game (the button is down and the game in front until the panel takes the focus): those
        # clicks would fall outside the holds that the timings are compared over.
        self.desktop.activate(self.other)
        time.sleep(0.15)
        super().click_panel(x, y, hold)

    def set_case(self, blatant, cps):
        self.click_panel(35 + slider_offset(cps), 108)
        if blatant != self.blatant:
            self.click_panel(40, 146)
            self.blatant = blatant

    def hold(self, seconds):
        """Holds the left button over the game window; returns the posted messages and the
        user's own press and release, as the game window stamped them."""
        # The game in front first, as when the user is playing: the thread is then in its 2 ms
        # idle, not its 100 ms one, when the button goes down.
        self.desktop.activate(self.game)
        time.sleep(0.2)
        posted_mark, real_mark = len(self.log.entries), len(self.log.real)
        self.press_over_game(activate_under_wine=False)  # already in front: measure the press alone
        time.sleep(seconds)
        self.desktop.xdotool("mouseup", 1)
        time.sleep(0.4)
        with self.log.lock:
            return self.log.entries[posted_mark:], self.log.real[real_mark:]

    def close(self):
        self.request_close()
        super().close()


def overshoots(posted, want):
    """Press and release overshoots of one hold's posted messages against the asked-for timings."""
    press, release, intervals = [], [], []
    pairs = [(posted[2 * k][0], posted[2 * k + 1][0]) for k in range(len(posted) // 2)]
    for k, (down, up) in enumerate(pairs[:len(want)]):
        press.append((up - down) / 1000.0 - want[k][0])
        if k + 1 < len(pairs):
            release.append((pairs[k + 1][0] - up) / 1000.0 - want[k][1])
            intervals.append((pairs[k + 1][0] - down) / 1000.0)
    return press, release, intervals


def replay(args, holds):
    tool = os.path.join(args.linux_build, "bench", "click_replay")
    hold_args = ["%d:%d:%d" % (int(b), c, n) for b, c, n in holds]
    out = subprocess.run([tool, str(SEED)] + hold_args, capture_output=True, text=True, check=True).stdout
    return [tuple(int(v) for v in line.split()) for line in out.splitlines()]


def expected_rate(args, blatant, cps):
    tool = os.path.join(args.linux_build, "bench", "click_replay")
    out = subprocess.run([tool, "--mean", str(int(blatant)), str(cps), "200000"], capture_output=True,
                         text=True, check=True).stdout
    return float(out.split()[3])


def measure_timing(run, args):
    """Holds the button in each case; returns per-case records and the replayed sequence."""
    run.click_panel(45, 72)  # arm
    records = []
    holds = []
    for name, blatant, cps in CASES:
        run.set_case(blatant, cps)
        for _ in range(args.holds):
            posted, real = run.hold(args.hold_seconds)
            presses = sum(1 for e in posted if e[1])
            holds.append((blatant, cps, presses))
            records.append((name, blatant, cps, posted, real))
    run.click_panel(45, 72)  # disarm
    return records, replay(args, holds)


def analyse(records, expected, args, cases=CASES):
    """Per case, from its holds (name, blatant, cps, posted, real) and the replayed timings: start
    latencies, overshoots, intervals, achieved and expected rates, broken pairs, late presses."""
    table = []
    i = 0
    by_case = {}
    for name, blatant, cps, posted, real in records:
        c = by_case.setdefault(name, {"latency": [], "press": [], "release": [], "clicks": 0, "span": 0.0,
                                      "intervals": [], "bad": 0, "late": 0, "blatant": blatant, "cps": cps})
        ok = all(e[1] == (k % 2 == 0) for k, e in enumerate(posted)) and (not posted or not posted[-1][1])
        c["bad"] += 0 if ok else 1
        real_press = next((t for t, p in real if p), None)
        real_release = next((t for t, p in real if not p), None)
        press_times = [e[0] for e in posted if e[1]]
        c["holds"] = c.get("holds", 0) + 1
        if real_press is not None and press_times:
            c["latency"].append((press_times[0] - real_press) / 1000.0)
        if real_release is not None:
            c["late"] += sum(1 for t in press_times if t > real_release + 5000)
        n = len(press_times)
        want = expected[i:i + n]
        i += n
        press, release, intervals = overshoots(posted, want)
        c["press"] += press
        c["release"] += release
        c["intervals"] += intervals
        if n > 1:
            c["clicks"] += n - 1
            c["span"] += (press_times[-1] - press_times[0]) / 1e6
    for name, blatant, cps in cases:
        c = by_case[name]
        c["achieved"] = c["clicks"] / c["span"] if c["span"] else float("nan")
        c["expected"] = expected_rate(args, blatant, cps)
        table.append((name, c))
    return table


def print_timing(title, table):
    print("\n### %s" % title)
    print("| case | start latency median / p95 | press overshoot median / p99 | release overshoot median / p99 "
          "| achieved cps / expected mean | clicks | pairs broken | presses after release |")
    print("|---|---|---|---|---|---|---|---|")
    for name, c in table:
        print("| %s | %.1f / %.1f ms | %.2f / %.2f ms | %.2f / %.2f ms | %.2f / %.2f | %d | %d | %d |" % (
            name, statistics.median(c["latency"]) if c["latency"] else float("nan"), percentile(c["latency"], 95),
            statistics.median(c["press"]), percentile(c["press"], 99),
            statistics.median(c["release"]), percentile(c["release"], 99),
            c["achieved"], c["expected"], len(c["press"]), c["bad"], c["late"]))


def baseline(run, table, args):
    """xdotool clicking at the same mean interval: press-to-press overshoot against its delay."""
    rows = []
    gx, gy, gw, gh = run.desktop.geometry(run.game)
    for name, c in table:
        delay = int(round(1000.0 / c["expected"]))
        run.desktop.move_to(gx + gw // 2, gy + gh // 2)
        mark = len(run.log.real)
        run.desktop.xdotool("click", "--repeat", 40, "--delay", delay, 1)
        time.sleep(0.5)
        presses = [t for t, p in run.log.real[mark:] if p]
        over = [(b - a) / 1000.0 - delay for a, b in zip(presses, presses[1:])]
        rows.append((name, delay, len(presses), over))
    print("\n| xdotool click --repeat 40 --delay D | D | clicks seen | interval overshoot median / p99 |")
    print("|---|---|---|---|")
    for name, delay, n, over in rows:
        print("| as %s | %d ms | %d | %.2f / %.2f ms |" % (name, delay, n, statistics.median(over) if over else float("nan"),
                                                        percentile(over, 99)))


def threads(pid):
    """Per thread: (CPU seconds, context switches). The scheduler's own count of the time run, in
    nanoseconds, where the kernel keeps it; else the clock ticks of /proc's stat."""
    out = {}
    for task in glob.glob("/proc/%d/task/*" % pid):
        try:
            with open(task + "/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(task + "/status") as f:
                status = f.read()
            cpu = (int(fields[11]) + int(fields[12])) / CLK_TCK
            if os.path.exists(task + "/schedstat"):
                with open(task + "/schedstat") as f:
                    cpu = int(f.read().split()[0]) / 1e9
        except OSError:
            continue
        switches = sum(int(line.split()[1]) for line in status.splitlines() if "ctxt_switches" in line)
        out[os.path.basename(task)] = (cpu, switches)
    return out



def since(before, after):
    """Per thread that both hold: what it spent between two reads of threads()."""
    return {t: (after[t][0] - before[t][0], after[t][1] - before[t][1]) for t in after if t in before}


def click_thread(run, delta):
    """The click thread, from a stretch of clicking: of the threads other than the panel's (the
    main thread), the one with the most context switches."""
    return max((t for t in delta if t != str(run.pid)), key=lambda t: delta[t][1])


def sample(run, seconds, during=None):
    """What the program spends while during runs (or for seconds): per thread (CPU seconds,
    context switches), the process's CPU in % of one core, the wall time, and frames drawn."""
    before = threads(run.pid)
    frames = run.frames
    start = time.time()
    if during:
        during(seconds)
    else:
        time.sleep(seconds)
    wall = time.time() - start
    frames = run.frames - frames
    after = threads(run.pid)
    delta = since(before, after)
    process = sum(d[0] for d in delta.values()) / wall * 100
    return delta, process, wall, frames


def measure_cost(run, args):
    """CPU and frames drawn: idle, the panel covered, the pointer over the panel, the slider
    dragged, and clicking; armed throughout, with a hotkey bound."""
    s = args.cost_seconds
    run.bind_hotkey()
    run.set_armed(True)
    d = run.desktop
    px, py = run.panel_origin()

    def away():
        d.xdotool("windowactivate", "--sync", run.other)
        ox, oy, ow, oh = d.geometry(run.other)
        d.move_to(ox + ow // 2, oy + oh // 2)
        time.sleep(1)

    def hover(seconds):
        end, i = time.time() + seconds, 0
        while time.time() < end:
            d.xdotool("mousemove", px + 100 + 5 * (i % 40), py + 130 + (i % 7))
            i += 1

    def drag_slider(seconds):
        d.move_to(px + 35 + 160, py + 108)
        d.xdotool("mousedown", 1)
        end, i = time.time() + seconds, 0
        while time.time() < end:
            d.xdotool("mousemove", px + 35 + 60 + 4 * (i % 50), py + 108)
            i += 1
        d.xdotool("mouseup", 1)

    def move_over_game(seconds):
        """The user playing: the pointer moving over the game window through the input device."""
        d.xdotool("windowactivate", "--sync", run.game)
        gx, gy, gw, gh = d.geometry(run.game)
        d.move_to(gx + gw // 2, gy + gh // 2)
        end, i = time.time() + seconds, 0
        while time.time() < end:
            d.xdotool("mousemove_relative", "--", 4 if i % 2 else -4, 0)
            i += 1

    def cover():
        d.xdotool("windowsize", "--sync", run.other, 500, 300)
        d.xdotool("windowmove", "--sync", run.other, px - 20, py - 30)
        d.xdotool("windowactivate", "--sync", run.other)
        time.sleep(1)

    cases = [("idle: panel in view, armed, waiting", away, None),
             ("hovering over the panel", None, hover),
             ("dragging the slider", None, drag_slider),
             ("clicking (button held over the game)", None, run.hold),
             ("the mouse moving over the game, button up", None, move_over_game),
             ("idle, panel covered by another window", cover, None)]
    samples, clicking = [], None
    for name, before, during in cases:
        if before:
            before()
        samples.append((name,) + sample(run, s, during))
        if during == run.hold:
            clicking = samples[-1][1]
    # Waiting, the click thread may not wake at all; clicking, it is the thread that switches most.
    tid = click_thread(run, clicking)
    rows = [(name, process, delta[tid][0] / wall * 100, delta[tid][1] / wall, frames / wall)
            for name, delta, process, wall, frames in samples]
    print("\n| %d s each, hotkey bound | process CPU (%% of one core) | click thread CPU | click thread context "
          "switches/s | frames drawn/s |" % s)
    print("|---|---|---|---|---|")
    for name, proc, thread, wakeups, fps in rows:
        print("| %s | %.2f %% | %.2f %% | %.0f | %.1f |" % (name, proc, thread, wakeups, fps))
    print("\npeak memory (VmHWM): %.1f MiB" % (memory_kib(run.pid)["VmHWM"] / 1024.0))


def chart(path, intervals, args):
    """Measured press-to-press intervals beside the expected distribution, as a PNG."""
    tool = os.path.join(args.linux_build, "bench", "click_replay")
    expected = subprocess.run([tool, "--cycles", "0", "13", "100000"], capture_output=True, text=True,
                              check=True).stdout.split()
    data = os.path.splitext(path)[0]
    with open(data + ".measured.dat", "w") as f:
        f.write("\n".join("%.3f" % v for v in intervals) + "\n")
    with open(data + ".expected.dat", "w") as f:
        f.write("\n".join(expected) + "\n")
    script = """
set terminal pngcairo size 800,450
set output '{png}'
set title 'Default mode at 13 cps: press-to-press interval at the game window'
set xlabel 'interval (ms)'
set ylabel 'share of clicks per 2 ms'
set xrange [30:160]
set style fill transparent solid 0.45 noborder
bin(x) = 2 * floor(x / 2) + 1
stats '{m}' nooutput
nm = STATS_records
stats '{e}' nooutput
ne = STATS_records
plot '{e}' using (bin($1)):(1.0 / ne) smooth frequency with boxes lc rgb '#808080' title 'expected (ClickTimer, same settings)', \\
     '{m}' using (bin($1)):(1.0 / nm) smooth frequency with linespoints lw 2 pt 7 ps 0.6 lc rgb '#b42828' title sprintf('measured, native (%d clicks)', nm)
""".format(png=path, m=data + ".measured.dat", e=data + ".expected.dat")
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    os.remove(data + ".measured.dat")
    os.remove(data + ".expected.dat")


BUSY_COUNTS = (0, 10, 40, 100)


def busy_desktop(args):
    """The Linux build with 0 to 100 other managed windows on the desktop, the game window of class
    LWJGL and of class GLFW30: Blatant Mode holds, and the X requests a pass waits for."""
    bench = os.path.join(args.linux_build, "bench")
    rows = []
    for game_class in ("LWJGL", "GLFW30"):
        run = Run(args, False, game_class, args.wm)
        try:
            run.bind_hotkey()
            run.set_armed(True)
            run.set_case(True, 13)
            holds, records = [], []
            for n in BUSY_COUNTS:
                filler = run.desktop.start([os.path.join(args.linux_build, "tests", "desktop_filler"), str(n), "790", "660"],
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                filler.stdout.readline()
                run.desktop.procs.append(filler)
                time.sleep(1.0)
                clicking = threads(run.pid)
                for _ in range(args.busy_holds):
                    posted, real = run.hold(args.hold_seconds)
                    holds.append((True, 13, sum(1 for e in posted if e[1])))
                    records.append((n, True, 13, posted, real))
                tid = click_thread(run, since(clicking, threads(run.pid)))
                # The click thread waiting, and the replies a pass waits for, on the same desktop.
                run.desktop.activate(run.game)
                time.sleep(0.3)
                delta, _, wall, _ = sample(run, args.busy_cost_seconds)
                waiting_cpu = delta[tid][0] / wall * 100
                # The program disarmed meanwhile: its clicks would leave the replayed sequence.
                run.set_armed(False)
                run.desktop.activate(run.game)
                gx, gy, gw, gh = run.desktop.geometry(run.game)
                run.desktop.move_to(gx + gw // 2, gy + gh // 2)
                out = run.desktop.run([os.path.join(bench, "pass_replies_bench"), "500", "20"])
                replies = [line.split(": ")[1].split()[0] for line in out.splitlines() if ": " in line]
                run.set_armed(True)
                rows.append([n, game_class, waiting_cpu, replies])
                filler.stdin.close()
                filler.wait(10)
                time.sleep(0.5)
            table = dict(analyse(records, replay(args, holds), args, [(n, True, 13) for n in BUSY_COUNTS]))
            for row in rows:
                if row[1] == game_class:
                    row.append(table[row[0]])
        finally:
            run.close()
    print("\n### Busy desktop, Linux build, Blatant Mode (%d holds of %.0f s each), window manager: %s" % (
        args.busy_holds, args.hold_seconds, args.wm))
    print("| other windows | game class | press overshoot median / p99 | release overshoot median / p99 "
          "| achieved cps / expected mean | clicks | click thread CPU, armed, waiting, hotkey bound "
          "| replies waited for per pass: button up / button up, the focus None / clicking |")
    print("|---|---|---|---|---|---|---|---|")
    for n, game_class, cpu, replies, c in rows:
        print("| %d | %s | %.2f / %.2f ms | %.2f / %.2f ms | %.2f / %.2f | %d | %.2f %% | %s |" % (
            n, game_class, statistics.median(c["press"]), percentile(c["press"], 99),
            statistics.median(c["release"]), percentile(c["release"], 99),
            c["achieved"], c["expected"], len(c["press"]), cpu,
            " / ".join(replies)))
    medians = {(n, g): statistics.median(c["press"] + c["release"]) for n, g, _, _, c in rows}
    print("\novershoot median (presses and releases), 100 other windows and class GLFW30 against the empty "
          "desktop with class LWJGL: %+.2f ms" % (medians[(100, "GLFW30")] - medians[(0, "LWJGL")]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux-build", required=True)
    parser.add_argument("--windows-build")
    parser.add_argument("--holds", type=int, default=10)
    parser.add_argument("--hold-seconds", type=float, default=2.0)
    parser.add_argument("--cost-seconds", type=int, default=10)
    parser.add_argument("--chart")
    parser.add_argument("--busy-holds", type=int, default=6)
    parser.add_argument("--busy-cost-seconds", type=float, default=10)
    parser.add_argument("--only", choices=["timing", "busy", "cost"], help="run one part only")
    parser.add_argument("--wm", default="openbox", help="the busy desktop's window manager (openbox, dwm)")
    args = parser.parse_args()

    if args.only in (None, "busy"):
        busy_desktop(args)
    if args.only == "busy":
        return 0

    builds = [("Linux build, native", False)]
    if args.windows_build:
        builds.append(("Windows build under Wine", True))
    for title, wine in builds:
        run = Run(args, wine)
        try:
            if args.only == "cost":
                print("\n### %s" % title)
                measure_cost(run, args)
                continue
            records, expected = measure_timing(run, args)
            table = analyse(records, expected, args)
            print_timing(title, table)
            baseline(run, table, args)
            measure_cost(run, args)
            if args.chart and not wine:
                chart(args.chart, dict(table)["default, 13 cps"]["intervals"], args)
        finally:
            run.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
