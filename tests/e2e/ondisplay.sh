#!/bin/sh
# ondisplay.sh COMMAND [ARGS...]
# Runs COMMAND on a virtual X display of its own (Xvfb) with Qt's xcb platform, for tests of what
# only X has, such as its primary selection. Where Xvfb is missing or does not start, COMMAND runs
# as it is and such tests say why they skip.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    exec "$@"
fi
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
tries=0
until [ -s "$work/display" ] || [ "$tries" -gt 200 ]; do
    tries=$((tries + 1))
    sleep 0.05
done
if [ -s "$work/display" ]; then
    DISPLAY=":$(cat "$work/display")"
    QT_QPA_PLATFORM=xcb
    # No session bus for a display of its own: libdbus would start one through X (autolaunch),
    # and its reader leaks a buffer that LeakSanitizer reports.
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
    export DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
fi
"$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$work"
exit "$status"
