#!/bin/sh
# dbusleak_test.sh PROGRAM
# Runs the program (built with AddressSanitizer) on a virtual X display, where Qt starts its D-Bus
# thread, and closes it as a desktop session does. It must end with status 0 and no LeakSanitizer
# report, and the rule for libdbus must be among the suppressions that matched (LSAN_OPTIONS has
# print_suppressions=1). Exits 77 (skipped) where no such display can run.
set -u
program=$1
for tool in xvfb-run xwininfo; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (Debian packages xvfb, x11-utils)"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'pcm.!default { type null }\n' >"$work/.asoundrc"

# On the display: start the program, wait up to 10 s for its window and a second more for Qt's
# D-Bus thread, then SIGTERM; the program's status is the script's.
cat >"$work/session" <<'EOF_SESSION'
"$1" &
pid=$!
tries=0
until xwininfo -root -tree | grep -q '"Quellon Debug Terminal"'; do
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && { echo "no window appeared"; kill -KILL "$pid"; exit 2; }
    sleep 0.05
done
sleep 1
kill -TERM "$pid"
wait "$pid"
EOF_SESSION
HOME=$work QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    sh "$work/session" "$program" >"$work/program.log" 2>&1
status=$?
cat "$work/program.log"
[ "$status" -eq 0 ] || { echo "FAIL: the program ended with status $status"; exit 1; }
if grep -q 'LeakSanitizer' "$work/program.log"; then
    echo "FAIL: LeakSanitizer reported"
    exit 1
fi
grep -Eq '^ *[0-9]+ +[0-9]+ libdbus-1\.so$' "$work/program.log" ||
    { echo "FAIL: the rule for libdbus matched nothing: does the program still start Qt's D-Bus thread?"; exit 1; }
echo "ok: no report, libdbus left out by its rule"
