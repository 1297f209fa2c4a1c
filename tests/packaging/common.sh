# shellcheck shell=bash disable=SC2034
# The start both packaging checks share: the build directory from the first argument, a scratch
# directory that goes away on exit, and fail.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app=quellon-debug-terminal

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
