#!/usr/bin/env bash
# A FIFO or a folder where the settings file should be: the terminal says so in one line and opens
# its window all the same (a FIFO used to keep it waiting for a writer before any window).
# Usage: settingsfile_test.sh <program>
set -uo pipefail
program=$1
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for kind in fifo folder; do
    config=$work/$kind
    file=$config/quellon-debug-terminal/quellon-debug-terminal.conf
    mkdir -p "$(dirname "$file")"
    if [ "$kind" = fifo ]; then mkfifo "$file"; else mkdir "$file"; fi
    XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=offscreen "$program" 2>"$work/err" &
    pid=$!
    # The window is made after the settings are read; its close handler ends the program with 0.
    for _ in $(seq 100); do
        grep -q 'settings file' "$work/err" && break
        sleep 0.1
    done
    sleep 0.5
    kill -TERM "$pid"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$kind: still running after SIGTERM: $(cat "$work/err")"
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "$kind: exit status $status, not 0: $(cat "$work/err")"
    said=$(grep -c 'settings file' "$work/err")
    [ "$said" -eq 1 ] || fail "$kind: said $said times: $(cat "$work/err")"
    grep -qx "quellon-debug-terminal: the settings file '$file' is not a regular file; ignored" \
        "$work/err" || fail "$kind: says $(cat "$work/err")"
    [ "$kind" = folder ] || [ -p "$file" ] || fail "the FIFO was replaced"
done
echo "a FIFO and a folder at the settings file's path were said once and left alone"
