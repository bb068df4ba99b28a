#!/usr/bin/env python3
"""What the Linux panel costs with SDL's software renderer (the program's) and with OpenGL 3 (a
benchmark build that draws the same panel so; here on Mesa's llvmpipe, the software GL driver of
machines without a GPU), at the scales 1 and 2, on an X server with GLX. For each: the resident
memory at rest, the CPU per frame drawn while the pointer moves over the panel, and the idle cost
(disarmed, no hotkey, nothing changing). And the program on an X server without GLX, which the
OpenGL build cannot use. Figures only.

usage: renderer_cost.py --build DIR [--seconds N]
"""

import argparse
import glob
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import Desktop, memory_kib  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")


def cpu(pid):
    total = 0.0
    for task in glob.glob("/proc/%d/task/*" % pid):
        try:
            with open(task + "/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / CLK_TCK
        except OSError:
            pass
    return total


def measure(program_path, server_args, seconds, scale):
    desktop = Desktop(server_args=server_args)
    try:
        subprocess.run(["xrdb", "-merge"], input="Xft.dpi: %d\n" % (96 * scale), text=True, env=desktop.env,
                       check=True)
        program = desktop.start([program_path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        desktop.procs.append(program)
        frames = [0]

        def count():
            for line in program.stdout:
                if line.startswith("frame"):
                    frames[0] += 1
        threading.Thread(target=count, daemon=True).start()
        panel = desktop.find_window("Clicker")
        time.sleep(3.0)
        rss = memory_kib(program.pid)["VmRSS"] / 1024
        # Idle: the pointer away from the panel.
        desktop.xdotool("mousemove", 5, 5)
        time.sleep(1.0)
        c0, t0 = cpu(program.pid), time.time()
        time.sleep(seconds)
        idle = (cpu(program.pid) - c0) / (time.time() - t0) * 100
        # Hovering: the pointer moving over the panel, a frame at every move.
        x, y, w, h = desktop.geometry(panel)
        f0, c0, t0 = frames[0], cpu(program.pid), time.time()
        i = 0
        while time.time() < t0 + seconds:
            desktop.xdotool("mousemove", x + w // 4 + 5 * (i % 40), y + h * 2 // 3 + (i % 7))
            i += 1
        wall = time.time() - t0
        drawn = frames[0] - f0
        used = cpu(program.pid) - c0
        return rss, used / max(drawn, 1) * 1000, drawn / wall, idle
    finally:
        desktop.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    software = os.path.join(args.build, "bench", "clicker_fixed_seed")
    opengl = os.path.join(args.build, "bench", "clicker_opengl")
    print("| renderer | X server | scale | RSS at rest | CPU per frame drawn (hovering) | frames/s | idle CPU "
          "(% of one core) |")
    print("|---|---|---|---|---|---|---|")
    for name, program, server, server_args, scale in (
            ("SDL, software (the program)", software, "with GLX", (), 1),
            ("OpenGL 3 on llvmpipe", opengl, "with GLX", (), 1),
            ("SDL, software (the program)", software, "with GLX", (), 2),
            ("OpenGL 3 on llvmpipe", opengl, "with GLX", (), 2),
            ("SDL, software (the program)", software, "without GLX", ("-extension", "GLX"), 1)):
        rss, per_frame, fps, idle = measure(program, server_args, args.seconds, scale)
        print("| %s | %s | %d | %.1f MiB | %.2f ms | %.1f | %.2f %% |" % (name, server, scale, rss, per_frame, fps,
                                                                        idle))


if __name__ == "__main__":
    sys.exit(main())
