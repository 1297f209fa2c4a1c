#!/usr/bin/env bash
# lintian, pedantic, on the .deb: not a tag, not even an informational one.
# Usage: lintian_test.sh <build dir>
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh" "$@"

if ! command -v lintian >/dev/null 2>&1; then
    echo "lintian is not installed (Debian: lintian): the package is not checked"
    exit 77
fi
build_deb
# lintian warns on stderr when run as root; its tags go to stdout.
lintian --pedantic --info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
    fail "lintian: $(cat "$work/lintian.log" "$work/lintian.err")"
[ ! -s "$work/lintian.log" ] || fail "lintian reports:
$(cat "$work/lintian.log")"
echo "lintian --pedantic has nothing to say"
