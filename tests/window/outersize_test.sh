#!/bin/sh
# outersize_test.sh PROGRAM
# Runs the program on a virtual X display with a window manager that decorates windows (openbox)
# and checks what the user sees: the window with its frame is 441 x 399 and centred on the screen,
# and still is after the first seconds in which the program corrects the window manager.
# Exits 77 (skipped) where no such display can run.
set -u
program=$1
for tool in Xvfb openbox xwininfo xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (Debian packages xvfb, openbox, x11-utils)"
        exit 77
    fi
done

work=$(mktemp -d)
pids=""
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Polls a command for up to 30 s by the clock: on a loaded machine one poll takes far longer than
# its pause.
within_30s() {
    deadline=$(($(date +%s) + 30))
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}
# shellcheck disable=SC2317 # called through within_30s
wm_running() {
    kill -0 "$wm" 2>/dev/null || return 0
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"
}

# A display of its own with openbox on it. On a machine where many virtual displays come and go, a
# new one is now and then unreachable for openbox: it is then started again, at most three times.
display_with_openbox() {
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    if ! within_30s test -s "$work/display"; then
        echo "skipped: Xvfb did not start: $(cat "$work/xvfb.log")"
        exit 77
    fi
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
    openbox >"$work/openbox.log" 2>&1 &
    wm=$!
    # Done when openbox has taken the display, or has given up.
    within_30s wm_running && kill -0 "$wm" 2>/dev/null && return 0
    echo "openbox did not take the display $DISPLAY: $(cat "$work/openbox.log")" \
        "Xvfb: $(kill -0 "$xvfb" 2>&1 && echo running) $(cat "$work/xvfb.log")"
    kill "$wm" "$xvfb" 2>/dev/null
    wait "$wm" "$xvfb" 2>/dev/null
    return 1
}
display_with_openbox || display_with_openbox || display_with_openbox ||
    { echo "FAIL: no display with openbox in three tries"; exit 1; }
pids="$xvfb $wm"

HOME=$work QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
pids="$pids $!"
client() { xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Quellon Debug Terminal".*/\1/p'; }
within_30s sh -c "xwininfo -root -tree | grep -q '\"Quellon Debug Terminal\"'" ||
    { echo "FAIL: no window appeared: $(cat "$work/program.log")"; exit 1; }
id=$(client)

# The outer rectangle: the client's place and size grown by the frame the window manager reports.
outer() {
    info=$(xwininfo -id "$id")
    x=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    w=$(echo "$info" | sed -n 's/.*Width: *//p')
    h=$(echo "$info" | sed -n 's/.*Height: *//p')
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || return 1
    IFS=, read -r left right top bottom <<END
$extents
END
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom)) $extents"
}
# Centred within a pixel: twice the centre is the screen's size, give or take 2.
# shellcheck disable=SC2317,SC2086 # called through within_30s; the rectangle's words are wanted apart
placed() {
    # Not yet framed (no extents) is not placed yet: outer fails, and set must not run empty.
    rectangle=$(outer) || return 1
    set -- $rectangle
    [ "$3" -eq 441 ] && [ "$4" -eq 399 ] &&
        [ $(( (2 * $1 + $3 - 1024) * (2 * $1 + $3 - 1024) )) -le 4 ] &&
        [ $(( (2 * $2 + $4 - 768) * (2 * $2 + $4 - 768) )) -le 4 ]
}
fail() {
    echo "FAIL: $1 outer x y width height (frame left,right,top,bottom) is $(outer)," \
        "expected 441 x 399 centred on 1024 x 768"
    exit 1
}
within_30s placed || fail "never placed:"
# Where it stays once the program has stopped setting the window manager's moves right.
sleep 4
placed || fail "moved after it was placed:"
echo "outer x y width height (frame left,right,top,bottom): $(outer)"
