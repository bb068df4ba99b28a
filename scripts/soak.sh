#!/usr/bin/env bash
# A soak run of the real program, natively and under Wine: scripts/soak.sh [SECONDS] (default 300).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh linux windows >/dev/null
seconds=${1:-300}
xvfb-run -a tests/wine-prefix.sh "$PWD/build/windows/wineprefix" >/dev/null 2>&1 || true
status=0
echo "== Linux build, native"
python3 bench/soak.py --build build/linux --seconds "$seconds" 2>/dev/null || status=1
echo "== Windows build under Wine"
python3 bench/soak.py --build build/windows --wine --seconds "$seconds" 2>/dev/null || status=1
exit $status
