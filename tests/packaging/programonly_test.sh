#!/usr/bin/env bash
# A configure with BUILD_TESTING=OFF in a clean folder: the program and its files only, with no
# test or benchmark library looked for and no alarming message; with QUELLON_DEMO=ON as well (the
# folder scripts/run makes), the emulated device too and still no test library.
# Usage: programonly_test.sh <build dir>
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh" "$@"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

# configure <folder> <options...>: a configure that says nothing alarming; sets targets to its
# target list.
configure() {
    cmake -S "$source_dir" -B "$work/$1" -G Ninja "${@:2}" >"$work/configure.log" 2>&1 ||
        fail "configure ${*:2}: $(cat "$work/configure.log")"
    ! grep -i -e 'could not' -e 'warning' -e 'not found' "$work/configure.log" ||
        fail "configure ${*:2} says more than it should: $(cat "$work/configure.log")"
    targets=$(cmake --build "$work/$1" --target help)
    grep -q '^quellon-debug-terminal:' <<<"$targets" || fail "no program target: $targets"
    for target in window_tests logview_bench; do
        ! grep -q "^$target:" <<<"$targets" || fail "$target is built with ${*:2}"
    done
}

# What was looked for lands in the cache, found or not.
looked_for() { grep -q "^$2_" "$work/$1/CMakeCache.txt"; }

configure program -DBUILD_TESTING=OFF
for library in GTest benchmark Qt6Test UMOCKDEV; do
    ! looked_for program "$library" || fail "$library was looked for"
done
grep -q '^quellon-capture:' <<<"$targets" || fail "no quellon-capture target: $targets"
! grep -q '^quellon-emulated-device:' <<<"$targets" || fail "the emulated device is built too"
grep -qx 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' "$work/program/CMakeCache.txt" ||
    fail "not the one build type: $(grep CMAKE_BUILD_TYPE "$work/program/CMakeCache.txt")"

configure demo -DBUILD_TESTING=OFF -DQUELLON_DEMO=ON
for library in GTest benchmark Qt6Test; do
    ! looked_for demo "$library" || fail "$library was looked for with the demo"
done
grep -q '^quellon-emulated-device:' <<<"$targets" || fail "no emulated device: $targets"
echo "BUILD_TESTING=OFF configures the program alone, and with QUELLON_DEMO=ON its demo too"
