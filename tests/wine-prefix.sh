#!/bin/sh
# Makes (or updates) the private Wine prefix of the Windows tests and benchmarks. Wine's Direct3D
# command-stream thread is switched off there: it spins a whole core while the program waits, which
# no Windows system does, and takes that core from the click thread.
# usage: wine-prefix.sh PREFIX
prefix=$1
here=$(dirname "$0")
"$here/wine-run.sh" "$prefix" wineboot -u || exit 1
"$here/wine-run.sh" "$prefix" reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >/dev/null || exit 1
WINEPREFIX="$prefix" wineserver -w
