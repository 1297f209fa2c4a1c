#!/usr/bin/env bash
# The program without any display: --help and --version print and succeed, a wrong command line
# fails with status 64 (EX_USAGE), anything that would open the window fails in one line with
# status 1, without Qt's abort. Usage: nodisplay_test.sh <program>
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# run <DISPLAY value or "unset"> <args...>: the program with no window system but that DISPLAY.
run() {
    local display=$1
    shift
    local environment=(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DISPLAY -u XDG_SESSION_TYPE)
    [ "$display" = unset ] || environment+=("DISPLAY=$display")
    # No core file even where cores are enabled: an abort must show as status 134, not as a file.
    (ulimit -c 0 && "${environment[@]}" "$program" "$@" >"$work/out" 2>"$work/err")
    status=$?
}

run unset --help
[ "$status" -eq 0 ] || fail "--help exits $status: $(cat "$work/err")"
grep -q -- '--record-raw <file>' "$work/out" || fail "--help output lacks the options: $(cat "$work/out")"
# Its own name, not the path it was called by.
[ "$(head -n 1 "$work/out")" = 'Usage: quellon-debug-terminal [options]' ] ||
    fail "--help's usage line: $(head -n 1 "$work/out")"
[ ! -s "$work/err" ] || fail "--help writes to stderr: $(cat "$work/err")"

run unset --version
[ "$status" -eq 0 ] || fail "--version exits $status"
grep -qx 'quellon-debug-terminal [0-9]\+\.[0-9]\+\.[0-9]\+' "$work/out" ||
    fail "--version prints: $(cat "$work/out")"

# Unset, and set to a display where no server listens.
for display in unset :93; do
    run "$display"
    [ "$status" -eq 1 ] || fail "DISPLAY=$display: exit status $status, not 1: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "DISPLAY=$display: not one line: $(cat "$work/err")"
    grep -q '^quellon-debug-terminal: cannot open the window: .*display' "$work/err" ||
        fail "DISPLAY=$display: says $(cat "$work/err")"
done

run unset --record a --record-raw b
[ "$status" -eq 64 ] || fail "both records: exit status $status, not 64"
grep -q 'cannot be used together' "$work/err" || fail "both records: says $(cat "$work/err")"
echo "help, version and the missing display as expected"
