#!/usr/bin/env bash
# scripts/install-deps against fake apt, dpkg and sudo: each purpose asks for its own packages; a
# user without root or sudo is told the command to run as root and the command to run again; an
# install says one line per step and keeps apt's output in a log named when it fails; without apt,
# what is there is checked rather than installed.
# Usage: installdeps_test.sh <build dir>
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh" "$@"
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps
bash=$(command -v bash)

# fake <name> <shell body>: a command in the scratch PATH; every call is logged.
fake() {
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n%s\n' "$1" "$work" "$2" >"$work/bin/$1"
    chmod +x "$work/bin/$1"
}

# run <expected status> [arguments...]: install-deps with only the fakes and a few tools on PATH.
run() {
    local status=0
    PATH=$work/bin TMPDIR=$work/tmp "$bash" "$script" "${@:2}" >"$work/out" 2>"$work/err" ||
        status=$?
    [ "$status" -eq "$1" ] || fail "exit status $status, not $1: $(cat "$work/err")"
}

reset() {
    rm -rf "${work:?}/bin" "$work/calls" "$work/tmp"
    mkdir "$work/bin" "$work/tmp"
    touch "$work/calls"
    for tool in mktemp grep awk tail sed rm env cat; do
        ln -s "$(command -v "$tool")" "$work/bin/$tool"
    done
}

# apt that talks a lot, as it does: two packages to install, 1.5 MB each; an install fails
# where $work/broken exists.
# shellcheck disable=SC2016 # expanded by the fake, not here
apt='case "$*" in
*-s\ install*) echo "NOTE: This is only a simulation!"; echo "Inst a (1 Debian)"; echo "Inst b (2 Debian)" ;;
*--print-uris*) echo "'"'"'http://deb/a.deb'"'"' a.deb 1500000 SHA256:00"
    echo "'"'"'http://deb/b.deb'"'"' b.deb 1500000 SHA256:00" ;;
*install*) for i in 1 2 3 4 5 6 7 8; do echo "Selecting previously unselected package $i."; done
    [ ! -e '"$work"'/broken ] || { echo "E: Sub-process /usr/bin/dpkg returned an error code (1)"; exit 100; } ;;
*) echo "Hit:1 http://deb.debian.org/debian bookworm InRelease" ;;
esac'

# apt, nothing installed, no root and no sudo: the apt-get command for root, the command that
# was typed, and nothing run.
reset
fake id 'echo 1000'
fake dpkg-query 'exit 1'
fake apt-get "$apt"
run 1 run "scripts/run --demo"
grep -q '^apt-get update && apt-get install --no-install-recommends .*scdoc' "$work/err" ||
    fail "no command for root: $(cat "$work/err")"
grep -q 'then run scripts/run --demo again' "$work/err" ||
    fail "the command typed is not named: $(cat "$work/err")"
! grep -q '^apt-get' "$work/calls" || fail "apt-get was run: $(cat "$work/calls")"

# Each purpose asks for its own set: running needs no test tool, testing needs them all.
root_command() { grep '^apt-get update' "$work/err"; }
for needed in umockdev libumockdev-dev qt6-base-dev; do
    grep -qw -- "$needed" <<<"$(root_command)" || fail "run leaves out $needed: $(root_command)"
done
for unneeded in clang libgtest-dev libbenchmark-dev xvfb openbox lintian dpkg-dev; do
    ! grep -qw -- "$unneeded" <<<"$(root_command)" || fail "run asks for $unneeded"
done
run 1 package
grep -qw dpkg-dev <<<"$(root_command)" || fail "package leaves out dpkg-dev: $(root_command)"
! grep -qw clang <<<"$(root_command)" || fail "package asks for clang"
run 1 test
for needed in scdoc umockdev dpkg-dev clang libgtest-dev xvfb openbox lintian clang-format; do
    grep -qw -- "$needed" <<<"$(root_command)" || fail "test leaves out $needed: $(root_command)"
done
run 2 everything

# The same user with sudo: installs through it, non-interactively, one line per step on the
# terminal and apt's chatter nowhere; the log goes once the install has worked.
# shellcheck disable=SC2016 # expanded by the fake, not here
fake sudo '"$@"'
run 0 run scripts/run
grep -q '^sudo apt-get update' "$work/calls" || fail "no update through sudo: $(cat "$work/calls")"
grep -q '^sudo env DEBIAN_FRONTEND=noninteractive apt-get install .*scdoc' "$work/calls" ||
    fail "no install through sudo: $(cat "$work/calls")"
if [ -s "$work/out" ] || [ "$(wc -l <"$work/err")" -ne 2 ]; then
    fail "not one line per step: $(cat "$work/out" "$work/err")"
fi
grep -q '^scripts/run: installing .*(2 packages, 3 MB to download)…$' "$work/err" ||
    fail "the install's size is not said: $(cat "$work/err")"
[ -z "$(ls "$work/tmp")" ] || fail "a log was left after an install that worked"

# An install that fails: its status, apt's last words and the log that holds all of it.
touch "$work/broken"
run 1 test scripts/test
log=$(sed -n 's/.*apt.s whole output is in //p' "$work/err")
[ -f "$log" ] || fail "no log named: $(cat "$work/err")"
grep -q 'Selecting previously unselected package 8' "$log" || fail "the log lacks apt's output"
grep -q 'returned an error code' "$work/err" || fail "apt's error is not shown: $(cat "$work/err")"
rm "$work/broken"

# Everything installed: nothing to do, whoever runs it.
reset
fake id 'echo 1000'
fake dpkg-query 'printf installed'
fake apt-get 'exit 1'
run 0 test
! grep -q -e '^apt-get' -e '^sudo' "$work/calls" || fail "installed anyway: $(cat "$work/calls")"

# No apt: the commands and modules are looked for; all there goes on.
reset
for command in c++ cmake ninja scdoc; do
    fake "$command" 'exit 0'
done
fake pkg-config 'exit 0'
run 0 test

# No apt and pieces missing: each is named, and only what the purpose needs.
rm "$work/bin/scdoc"
# shellcheck disable=SC2016 # expanded by the fake, not here
fake pkg-config '[ "$2" != gtest ]'
run 1 test
grep -q 'scdoc (command)' "$work/err" || fail "scdoc not named: $(cat "$work/err")"
grep -q 'gtest (pkg-config module)' "$work/err" || fail "gtest not named: $(cat "$work/err")"
! grep -q 'gmock (pkg-config' "$work/err" || fail "gmock named though there"
run 1 run
! grep -q 'gtest' "$work/err" || fail "running asks for gtest: $(cat "$work/err")"
echo "install-deps by purpose, without root, with sudo, failing, with everything and without apt" \
    "as expected"
