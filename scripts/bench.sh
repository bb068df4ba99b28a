#!/usr/bin/env bash
# Benchmarks: prints figures, never fails on a number. Builds what it needs first.
#   1. sleep accuracy of the platform sleep (1, 2, 11, 44 ms), natively and under Wine;
#   2. click timing at the game window, per case, for the real program (the Linux build natively,
#      the .exe under Wine) against xdotool's own clicking, and what the program costs;
#      a chart of measured intervals beside the expected distribution (docs/timing_13cps.png);
#   3. what finding the game libraries of a window's process costs, against a Java VM's map, and
#      what a burst of 100 new clients costs the click thread's passes;
#   4. each thread's wake-ups and CPU at rest, with the mouse moving and with typing elsewhere, and
#      the first click after a press against its floor;
#   5. the Linux panel's two renderers, and an idle panel's wake-ups on displays of 60 and 240 Hz;
#   6. the busy desktop once more under dwm, a window manager that keeps only the plain client list.
# BENCH_HOLDS, BENCH_HOLD_SECONDS and BENCH_COST_SECONDS shorten or lengthen the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh linux windows >/dev/null

prefix="$PWD/build/windows/wineprefix"
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
run tests/wine-prefix.sh "$prefix" >/dev/null 2>&1 || true

echo "machine: $(nproc) cores, $(uname -sr), $(wine --version), $(date -u +%Y-%m-%d)"
echo
echo "## Sleep overshoot, native (Linux, clock_nanosleep on an absolute deadline)"
build/linux/bench/sleep_bench 400
echo
echo "## Sleep overshoot, Windows build under Wine (high-resolution waitable timer)"
run tests/wine-run.sh "$prefix" build/windows/bench/sleep_bench.exe 400
echo
echo "## Click thread alone, 10 s armed with the button up"
echo "native:"
run build/linux/bench/idle_cpu_bench 10
echo "under Wine (the process's own CPU; wineserver's share is not counted):"
run tests/wine-run.sh "$prefix" build/windows/bench/idle_cpu_bench.exe 10
echo
echo "## The real program: click timing at the game window and cost"
python3 bench/click_timing.py --linux-build build/linux --windows-build build/windows \
  --holds "${BENCH_HOLDS:-10}" --hold-seconds "${BENCH_HOLD_SECONDS:-2}" \
  --cost-seconds "${BENCH_COST_SECONDS:-10}" --chart docs/timing_13cps.png 2>/dev/null
echo
echo "## The game window's process: what one lookup of its libraries costs, and a burst of new clients"
echo "(an LWJGL 2 game's Java virtual machine, as the program finds it, and stand-in maps of its size)"
run sh -c 'java -Djava.library.path=/usr/lib/jni -cp /usr/share/java/lwjgl.jar:build/linux/tests/lwjgl_game.jar \
  LwjglGame "Blockgame 1.2" 40 40 60 >/dev/null & game=$!; sleep 5; build/linux/bench/owner_lookup_bench --burst 100 $game
  kill $game'
echo
echo "## At rest, and the first click after a press: each thread's wake-ups and CPU"
echo "native:"
python3 bench/wakeups.py --clicker build/linux/src/clicker --game build/linux/tests/game_window \
  --floor build/linux/bench/press_floor --seconds "${BENCH_COST_SECONDS:-10}"
echo "the .exe under Wine (its click thread keeps Windows' 2 ms and 100 ms sleeps):"
python3 bench/wakeups.py --clicker build/windows/src/clicker.exe --game build/windows/tests/game_window.exe \
  --wine "$prefix" --seconds "${BENCH_COST_SECONDS:-10}"
echo
echo "## The Linux panel's renderer: SDL in software (the program's) against OpenGL on llvmpipe"
python3 bench/renderer_cost.py --build build/linux
echo
echo "## An idle panel on displays of 60 and 240 Hz"
python3 bench/idle_refresh.py --build build/linux
echo
echo "## The busy desktop under dwm (the plain client list only)"
python3 bench/click_timing.py --linux-build build/linux --only busy --wm dwm \
  --busy-holds "${BENCH_DWM_HOLDS:-2}" --hold-seconds "${BENCH_HOLD_SECONDS:-2}" 2>/dev/null
