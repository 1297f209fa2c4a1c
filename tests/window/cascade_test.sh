#!/bin/sh
# cascade_test.sh PROGRAM
# Runs terminals side by side on a virtual X display with a window manager (openbox): the first
# window opens centred, a second one a cascade step (32 px) right of and below it, at the same
# size, instead of over it; once the first has ended, the next opens centred in its place.
# Exits 77 (skipped) where no such display can run.
set -u
program=$1
# shellcheck source=openboxdisplay.sh
. "$(dirname "$0")/openboxdisplay.sh"

# Starts a terminal; its process id is in started.
start() {
    HOME=$work QT_QPA_PLATFORM=xcb "$program" >>"$work/program.log" 2>&1 &
    started=$!
    pids="$pids $started"
}
# The client window of the terminal with process id $1.
window_of() {
    for id in $(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Quellon Debug Terminal".*/\1/p'); do
        xprop -id "$id" _NET_WM_PID | grep -q "= $1\$" && echo "$id" && return 0
    done
    return 1
}
# Whether the window of terminal $1 is 441 x 399 with its frame, its corner at $2 $3.
# shellcheck disable=SC2317,SC2086 # called through within_30s; the rectangle's words are wanted apart
placed_at() {
    id=$(window_of "$1") || return 1
    rectangle=$(outer "$id") || return 1
    set -- $rectangle "$2" "$3"
    [ "$3" -eq 441 ] && [ "$4" -eq 399 ] && [ "$1" -eq "$6" ] && [ "$2" -eq "$7" ]
}
expect_at() {
    within_30s placed_at "$1" "$2" "$3" && return 0
    id=$(window_of "$1")
    echo "FAIL: the $4 terminal's window (x y width height frame) is $(outer "$id" 2>&1)," \
        "expected 441 x 399 at $2 $3: $(cat "$work/program.log")"
    exit 1
}

x=$(((1024 - 441) / 2))
y=$(((768 - 399) / 2))
start
first=$started
expect_at "$first" "$x" "$y" first
start
expect_at "$started" $((x + 32)) $((y + 32)) second
kill "$first"
wait "$first"
start
expect_at "$started" "$x" "$y" "next (the first has ended)"
echo "first and next at $x $y, second at $((x + 32)) $((y + 32))"
