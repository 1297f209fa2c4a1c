#!/usr/bin/env bash
# Builds the .deb with CPack and checks its files, its control fields and Depends, and that its
# postinst never fails the install. Usage: deb_test.sh <build dir>
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh" "$@"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}

# The files, owned by root, with their modes (dpkg-deb -c: mode owner size date time path).
expected="-rwxr-xr-x root/root ./usr/bin/$app
-rw-r--r-- root/root ./usr/lib/udev/rules.d/60-$app.rules
-rw-r--r-- root/root ./usr/share/applications/$app.desktop
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/$app.svg"
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3)
[ "$actual" = "$expected" ] || fail "package files differ:
$(diff <(echo "$expected") <(echo "$actual"))"

while read -r field value; do
    actual=$(dpkg-deb -f "$deb" "$field")
    [ "$actual" = "$value" ] || fail "$field is '$actual', not '$value'"
done <<EOF_FIELDS
Package $app
Section electronics
Architecture $(dpkg --print-architecture)
EOF_FIELDS
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no Description"

# Every runtime package, with or without a version or alternatives around it.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g')
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libusb-1.0-0 libasound2 \
    fonts-liberation; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done

# postinst reloads udev and re-applies the rule to the device; it succeeds whether udevadm fails or
# is missing.
dpkg-deb -e "$deb" "$work/control"
postinst=$work/control/postinst
[ -x "$postinst" ] || fail "no executable postinst"
mkdir "$work/fakebin" "$work/nobin"
printf '#!/bin/sh\necho "$*" >>"%s"\nexit 1\n' "$work/udevadm.log" >"$work/fakebin/udevadm"
chmod +x "$work/fakebin/udevadm"
PATH=$work/fakebin /bin/sh "$postinst" configure || fail "postinst fails when udevadm fails"
grep -qx 'control --reload' "$work/udevadm.log" || fail "postinst did not reload udev"
grep -q '^trigger .*--subsystem-match=usb' "$work/udevadm.log" ||
    fail "postinst did not trigger the device: $(cat "$work/udevadm.log")"
PATH=$work/nobin /bin/sh "$postinst" configure || fail "postinst fails without udevadm"
echo "package files, fields, Depends ($depends) and postinst as expected"
