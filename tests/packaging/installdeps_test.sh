#!/usr/bin/env bash
# scripts/install-deps on systems it cannot change: a user without root or sudo is told the
# command to run as root; without apt, what is there is checked rather than installed.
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

# run <expected status> [arguments...]: install-deps with only the fakes on PATH.
run() {
    local status=0
    PATH=$work/bin "$bash" "$script" "${@:2}" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq "$1" ] || fail "exit status $status, not $1: $(cat "$work/err")"
}

reset() {
    rm -rf "${work:?}/bin" "$work/calls"
    mkdir "$work/bin"
    touch "$work/calls"
}

# apt, nothing installed, no root and no sudo: the apt-get command, and nothing run.
reset
fake id 'echo 1000'
fake dpkg-query 'exit 1'
fake apt-get 'exit 0'
run 1
grep -q '^apt-get update && apt-get install --no-install-recommends .*scdoc' "$work/err" ||
    fail "no command for root: $(cat "$work/err")"
! grep -q '^apt-get' "$work/calls" || fail "apt-get was run: $(cat "$work/calls")"

# The same user with sudo: installs through it, non-interactively.
fake sudo 'exit 0'
run 0
grep -q '^sudo apt-get update' "$work/calls" || fail "no update through sudo: $(cat "$work/calls")"
grep -q '^sudo env DEBIAN_FRONTEND=noninteractive apt-get install .*scdoc' "$work/calls" ||
    fail "no install through sudo: $(cat "$work/calls")"
! grep -q lintian "$work/calls" || fail "lintian installed without --checks"
run 0 --checks
grep -q '^sudo env .*apt-get install .*lintian' "$work/calls" || fail "--checks without lintian"

# Everything installed: nothing to do, whoever runs it.
reset
fake id 'echo 1000'
fake dpkg-query 'printf installed'
fake apt-get 'exit 1'
run 0
! grep -q -e '^apt-get' -e '^sudo' "$work/calls" || fail "installed anyway: $(cat "$work/calls")"

# No apt: the commands and modules are looked for; all there goes on.
reset
for command in c++ cmake ninja scdoc; do
    fake "$command" 'exit 0'
done
fake pkg-config 'exit 0'
run 0

# No apt and pieces missing: each is named.
rm "$work/bin/scdoc"
# shellcheck disable=SC2016 # expanded by the fake, not here
fake pkg-config '[ "$2" != gtest ]'
run 1
grep -q 'scdoc (command)' "$work/err" || fail "scdoc not named: $(cat "$work/err")"
grep -q 'gtest (pkg-config module)' "$work/err" || fail "gtest not named: $(cat "$work/err")"
! grep -q 'gmock (pkg-config' "$work/err" || fail "gmock named though there"
echo "install-deps without root, with sudo, with everything and without apt as expected"
