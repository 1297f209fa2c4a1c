#!/usr/bin/env bash
# A configure with BUILD_TESTING=OFF in a clean folder: the program and its files only, with no
# test or benchmark library looked for and no alarming message. Usage: programonly_test.sh <build dir>
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh" "$@"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

cmake -S "$source_dir" -B "$work/build" -G Ninja -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 ||
    fail "configure: $(cat "$work/configure.log")"
! grep -i -e 'could not' -e 'warning' -e 'not found' "$work/configure.log" ||
    fail "configure says more than it should: $(cat "$work/configure.log")"

# What was looked for lands in the cache, found or not.
for library in GTest benchmark Qt6Test UMOCKDEV; do
    ! grep -q "^${library}_" "$work/build/CMakeCache.txt" || fail "$library was looked for"
done
targets=$(cmake --build "$work/build" --target help)
for program in quellon-debug-terminal quellon-capture; do
    grep -q "^$program:" <<<"$targets" || fail "no $program target: $targets"
done
for target in window_tests logview_bench quellon-emulated-device; do
    ! grep -q "^$target:" <<<"$targets" || fail "$target is built too"
done
grep -qx 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' "$work/build/CMakeCache.txt" ||
    fail "not the one build type: $(grep CMAKE_BUILD_TYPE "$work/build/CMakeCache.txt")"
echo "BUILD_TESTING=OFF configures the program alone"
