#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix, on the X display of the test run
# or, without one, on a private Xvfb.
# usage: wine-run.sh PREFIX PROGRAM [ARGS...]
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ -z "$DISPLAY" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$prefix" "$@"
fi
mkdir -p "$prefix"
exec wine "$@"
