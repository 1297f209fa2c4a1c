# shellcheck shell=bash disable=SC2034
# The start the packaging checks share: the build directory from the first argument, a scratch
# directory that goes away on exit, fail, and the .deb built from that build.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app=quellon-debug-terminal

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# build_deb: builds the .deb with CPack into the scratch directory and sets deb to its path.
build_deb() {
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
        fail "cpack: $(cat "$work/cpack.log")"
    local debs=("$work"/*.deb)
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb, got: ${debs[*]}"
    deb=${debs[0]}
}
