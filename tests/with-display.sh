#!/bin/sh
# Runs a program on the X display of the test run or, without one, on a private Xvfb.
if [ -z "$DISPLAY" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
exec "$@"
