#!/usr/bin/env python3
"""A soak run of the real program on a private X display with a window manager.

For the given time, a seeded random sequence of what a user does: hold and release the left
button over the game window, arm and disarm by the switch and by the hotkey, remove the hotkey and
capture it again, bring another window in front of the game and back while holding, close the game
window and open it again, flip Blatant Mode and move the slider between holds, type in another
window. Then the window system's close request.

Reports the program's memory and the X server's at the start and at the end. Fails (exit status 1)
only on broken behaviour: the program ends early or not with status 0, a press at a game window
without its release, or, for the Linux program, something it left in the X server: events that it
did not read after an action (unread bytes on its X connections, given ten seconds: only never is
a failure; how long it took is a figure, as are the unread bytes of its other sockets, and finding
no X connection of the program is a failure, not a pass), or more resources
held for its connections at the end than at the start (the server's X-Resource count of windows,
pixmaps, graphics contexts and the rest, and the bytes of its pixmaps). The server's own memory is
a figure only: its allocator grows in steps that depend on the machine. Where the program ends
early or badly, its last lines on standard error follow (under Wine, Wine's errors among them).

usage: soak.py --build DIR [--wine] [--seconds N] [--seed N]
"""

import argparse
import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import Scene, memory_kib, unread_after  # noqa: E402


class Soak(Scene):
    def __init__(self, args):
        self.args = args
        ext = ".exe" if args.wine else ""
        super().__init__(os.path.join(args.build, "src", "clicker" + ext),
                         os.path.join(args.build, "tests", "game_window" + ext),
                         os.path.join(args.build, "wineprefix") if args.wine else None, read_errors=True)
        self.counts = {}
        self.bound = False  # a hotkey (F8) is bound

    def act(self, rng):
        action = rng.choice(["hold", "hold", "hold", "switch", "hotkey", "hotkey", "unbind", "behind", "reopen",
                             "blatant", "slider", "type"])
        self.counts[action] = self.counts.get(action, 0) + 1
        if action == "hold":
            self.press_over_game()
            time.sleep(rng.uniform(0.2, 1.5))
            self.desktop.xdotool("mouseup", 1)
        elif action == "switch":
            self.click_panel(45, 72)
        elif action == "hotkey":
            if self.bound:
                self.desktop.xdotool("windowactivate", "--sync", self.game)
                self.key("F8", hold=0.12)
            else:
                self.bind_hotkey("F8")
                self.bound = True
        elif action == "unbind":
            self.unbind()
        elif action == "type":
            self.desktop.xdotool("windowactivate", "--sync", self.other)
            self.desktop.xdotool("key", "--delay", "0", "--repeat", str(rng.randint(200, 800)), "shift")
        elif action == "behind":
            self.press_over_game()
            time.sleep(0.3)
            self.desktop.xdotool("windowactivate", "--sync", self.other)
            time.sleep(rng.uniform(0.1, 0.5))
            self.desktop.xdotool("windowactivate", "--sync", self.game)
            time.sleep(0.3)
            self.desktop.xdotool("mouseup", 1)
        elif action == "reopen":
            self.close_game()
            self.open_game()
        elif action == "blatant":
            self.click_panel(40, 146)
        elif action == "slider":
            self.click_panel(35 + rng.randint(0, 330), 108)
        time.sleep(0.2)
        return action

    def unbind(self):
        """Back to the start: no hotkey, disarmed, when the click thread asks the layer nothing and
        only the panel's loop takes in what the server sends."""
        self.click_panel(360, 72)
        self.key("Delete")
        self.bound = False
        self.set_armed(False)

    def back_to_start(self):
        """The start state, and a burst of typing in another window for the panel's loop to take in."""
        self.unbind()
        self.desktop.xdotool("windowactivate", "--sync", self.other)
        self.desktop.xdotool("key", "--delay", "0", "--repeat", "500", "shift")

    def run(self):
        rng = random.Random(self.args.seed)
        judge_server = not self.args.wine
        # A hotkey to toggle with: F8, captured through the button.
        self.click_panel(360, 72)
        self.key("F8", hold=0.12)
        self.bound = True
        self.click_panel(45, 72)
        # Reading the screen makes the X server hold a whole screen's image from then on: the
        # server is measured after the first read.
        self.armed()
        start = memory_kib(self.pid)
        server_start = self.desktop.server_memory_kib()
        held_start = self.desktop.client_resources(self.pid)
        unread_late = []  # (action, unread bytes) where the X connections were not read in time
        unmeasured = []  # actions after which no X connection of the program was found
        slowest = 0.0  # the longest it took to read the X connections after an action
        other = []  # the other sockets' unread bytes (a session bus), after each action: figures

        def judge(action):
            nonlocal slowest
            unread = unread_after(self.pid)
            slowest = max(slowest, unread.seconds)
            other.append(sum(unread.other))
            if not unread.x:
                unmeasured.append(action)
            elif any(unread.x):
                unread_late.append((action, sum(unread.x)))

        end_at = time.time() + self.args.seconds
        while time.time() < end_at:
            if self.clicker.poll() is not None:
                break
            try:
                action = self.act(rng)
            except Exception:
                if self.clicker.poll() is None:
                    raise
                break  # the program ended during the action: its panel is gone
            if judge_server and self.clicker.poll() is None:
                judge(action)
        alive = self.clicker.poll() is None
        if alive:
            self.back_to_start()
            if judge_server:
                judge("back at the start")
        end = memory_kib(self.pid) if alive else {}
        held_end = self.desktop.client_resources(self.pid) if alive else {}
        server_end = self.desktop.server_memory_kib()
        self.desktop.xdotool("mouseup", 1)
        time.sleep(0.5)
        status = self.request_close() if alive else None
        time.sleep(0.3)
        posted = sum(len(log.entries) for log in self.logs)
        unpaired = 0
        for log in self.logs:
            for k, e in enumerate(log.entries):
                if e[1] != (k % 2 == 0):
                    unpaired += 1
                    break
            if log.entries and log.entries[-1][1]:
                unpaired += 1
        self.close()

        print("soak: %.0f s, seed %d, %s" % (self.args.seconds, self.args.seed,
                                             ", ".join("%s %d" % kv for kv in sorted(self.counts.items()))))
        print("messages at the game windows: %d posted, over %d windows" % (posted, len(self.logs)))
        print("memory: VmRSS %s KiB at the start, %s KiB at the end; peak %s KiB" % (
            start.get("VmRSS"), end.get("VmRSS", "?"), end.get("VmHWM", "?")))
        print("X server memory: VmRSS %d KiB at the start, %d KiB at the end (%+d KiB)" % (
            server_start["VmRSS"], server_end["VmRSS"], server_end["VmRSS"] - server_start["VmRSS"]))
        print("held in the X server for the program: %s at the start; %s at the end" % (
            describe(held_start), describe(held_end) if held_end else "?"))
        grown = {k: (held_start.get(k, 0), v) for k, v in held_end.items() if v > held_start.get(k, 0)}
        print("program alive until the close request: %s; exit status: %s" % (alive, status))
        print("game windows with a press lacking its release: %d" % unpaired)
        if not alive or status != 0:
            print("the program's last lines on stderr%s:" % (" (Wine's errors among them)" if self.args.wine else ""))
            for line in self.errors:
                print("  " + line)
        server_ok = True
        if judge_server:
            print("X connections read at most %.2f s after an action; events left unread: %s" % (
                slowest, ", ".join("%s (%d bytes)" % u for u in unread_late) if unread_late else "never"))
            print("other sockets' unread bytes after the actions (a session bus): %s" % (
                "none listed" if not any(other) else "at most %d" % max(other)))
            if unmeasured:
                print("no X connection of the program found after: %s" % ", ".join(unmeasured))
            if grown:
                print("the program holds more in the X server than at the start: %s" % ", ".join(
                    "%s %d -> %d" % (k, a, b) for k, (a, b) in sorted(grown.items())))
            server_ok = not unread_late and not unmeasured and not grown and bool(held_end)
        ok = alive and status == 0 and unpaired == 0 and posted > 0 and server_ok
        print("%d passed, %d failed" % (1 if ok else 0, 0 if ok else 1))
        return 0 if ok else 1


def describe(held):
    return ", ".join("%s %d" % kv for kv in sorted(held.items()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--seconds", type=float, default=300)
    parser.add_argument("--seed", type=int, default=int(time.time()) % 100000)
    args = parser.parse_args()
    soak = Soak(args)
    return soak.run()


if __name__ == "__main__":
    sys.exit(main())
