#!/usr/bin/env bash
# Benchmarks: prints figures, never fails on a number. Builds what it needs first.
#   sleep accuracy of the platform sleep (1, 2, 11, 44 ms), natively and under Wine;
#   CPU time of the click thread over 10 s armed with the button up.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh linux windows >/dev/null

seconds=${BENCH_SECONDS:-10}
prefix="$PWD/build/windows/wineprefix"
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

echo "## Sleep overshoot, native (Linux, clock_nanosleep on an absolute deadline)"
build/linux/bench/sleep_bench 400
echo
echo "## Sleep overshoot, Windows build under Wine (high-resolution waitable timer)"
run tests/wine-run.sh "$prefix" build/windows/bench/sleep_bench.exe 400
echo
echo "## Click thread CPU, ${seconds} s armed with the button up, native (X11)"
run build/linux/bench/idle_cpu_bench "$seconds"
echo
echo "## Click thread CPU, ${seconds} s armed with the button up, Windows build under Wine"
echo "(the process's own CPU; wineserver's share is not counted)"
run tests/wine-run.sh "$prefix" build/windows/bench/idle_cpu_bench.exe "$seconds"
