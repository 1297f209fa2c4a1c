# shellcheck shell=sh
# openboxdisplay.sh, sourced by the tests of the whole program under a window manager: a virtual X
# display of its own, 1024 x 768, with a window manager that decorates windows (openbox), and what
# those tests ask of it. Sets DISPLAY, work, a folder of their own, and XDG_RUNTIME_DIR in it, where
# the terminals they start find one another and no other; what they start they add to pids, and
# all of it ends with the test. Exits 77 (skipped) where no such display can run.
for tool in Xvfb openbox xwininfo xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (Debian packages xvfb, openbox, x11-utils)"
        exit 77
    fi
done

work=$(mktemp -d)
XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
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

# The outer rectangle of the client window ID: its place and size grown by the frame the window
# manager reports, as "x y width height left,right,top,bottom"; fails while it is not framed.
outer() {
    info=$(xwininfo -id "$1")
    x=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    w=$(echo "$info" | sed -n 's/.*Width: *//p')
    h=$(echo "$info" | sed -n 's/.*Height: *//p')
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || return 1
    IFS=, read -r left right top bottom <<END
$extents
END
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom)) $extents"
}
