#!/bin/sh
# outersize_test.sh PROGRAM
# Runs the program on a virtual X display with a window manager that decorates windows (openbox)
# and checks what the user sees: the window with its frame is 441 x 399 and centred on the screen,
# and still is after the first seconds in which the program corrects the window manager.
# Exits 77 (skipped) where no such display can run.
set -u
program=$1
# shellcheck source=openboxdisplay.sh
. "$(dirname "$0")/openboxdisplay.sh"

HOME=$work QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
pids="$pids $!"
client() { xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Quellon Debug Terminal".*/\1/p'; }
within_30s sh -c "xwininfo -root -tree | grep -q '\"Quellon Debug Terminal\"'" ||
    { echo "FAIL: no window appeared: $(cat "$work/program.log")"; exit 1; }
id=$(client)

# Centred within a pixel: twice the centre is the screen's size, give or take 2.
# shellcheck disable=SC2317,SC2086 # called through within_30s; the rectangle's words are wanted apart
placed() {
    # Not yet framed (no extents) is not placed yet: outer fails, and set must not run empty.
    rectangle=$(outer "$id") || return 1
    set -- $rectangle
    [ "$3" -eq 441 ] && [ "$4" -eq 399 ] &&
        [ $(( (2 * $1 + $3 - 1024) * (2 * $1 + $3 - 1024) )) -le 4 ] &&
        [ $(( (2 * $2 + $4 - 768) * (2 * $2 + $4 - 768) )) -le 4 ]
}
fail() {
    echo "FAIL: $1 outer x y width height (frame left,right,top,bottom) is $(outer "$id")," \
        "expected 441 x 399 centred on 1024 x 768"
    exit 1
}
within_30s placed || fail "never placed:"
# Where it stays once the program has stopped setting the window manager's moves right.
sleep 4
placed || fail "moved after it was placed:"
echo "outer x y width height (frame left,right,top,bottom): $(outer "$id")"
