#!/usr/bin/env python3
"""What an idle panel costs on displays of 60 and 240 Hz: the Linux program, disarmed with no
hotkey and nothing changing on the panel, on a private X display put on a mode of each rate.
Prints, for 10 s each, the panel thread's wake-ups a second (its context switches) and CPU, and
the whole process's CPU. Figures only.

usage: idle_refresh.py --build DIR [--seconds N]
"""

import argparse
import glob
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import Desktop  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")


def task(pid, tid):
    with open("/proc/%d/task/%d/stat" % (pid, tid)) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    with open("/proc/%d/task/%d/status" % (pid, tid)) as f:
        switches = sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)
    return (int(fields[11]) + int(fields[12])) / CLK_TCK, switches


def process_cpu(pid):
    return sum(task(pid, int(os.path.basename(t)))[0] for t in glob.glob("/proc/%d/task/*" % pid))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    print("| display | panel thread wake-ups/s | panel thread CPU | process CPU (% of one core) |")
    print("|---|---|---|---|")
    for hertz in (60, 240):
        desktop = Desktop()
        try:
            desktop.run([os.path.join(args.build, "bench", "refresh_mode"), str(hertz)], check=True)
            clicker = desktop.start([os.path.join(args.build, "src", "clicker")], stderr=subprocess.DEVNULL)
            desktop.procs.append(clicker)
            desktop.find_window("Clicker")
            time.sleep(2.0)  # drawn, and settled
            pid = clicker.pid
            cpu0, switches0 = task(pid, pid)
            all0, start = process_cpu(pid), time.time()
            time.sleep(args.seconds)
            cpu1, switches1 = task(pid, pid)
            all1, wall = process_cpu(pid), time.time() - start
            print("| %d Hz | %.0f | %.2f %% | %.2f %% |" % (hertz, (switches1 - switches0) / wall,
                                                           (cpu1 - cpu0) / wall * 100, (all1 - all0) / wall * 100))
        finally:
            desktop.close()


if __name__ == "__main__":
    sys.exit(main())
