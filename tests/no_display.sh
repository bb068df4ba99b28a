#!/bin/sh
# Without an X display the Linux program says so on stderr and exits with status 1.
program=$1
err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>&1 >/dev/null)
status=$?
echo "status $status, stderr: $err"
[ "$status" -eq 1 ] || { echo "FAIL: status $status"; exit 1; }
echo "$err" | grep -q "X display" || { echo "FAIL: no message about the X display"; exit 1; }
echo "1 passed, 0 failed"
