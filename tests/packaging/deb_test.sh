#!/usr/bin/env bash
# Builds the .deb with CPack and checks its files, its control fields and Depends, that its
# changelog and metainfo name its version, and that its postinst and postrm never fail.
# Usage: deb_test.sh <build dir>
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh" "$@"

build_deb

metainfo=example.c_seed_ce902de0.quellon_debug_terminal.metainfo.xml
# The files, owned by root, with their modes (dpkg-deb -c: mode owner size date time path).
expected="-rwxr-xr-x root/root ./usr/bin/quellon-capture
-rwxr-xr-x root/root ./usr/bin/$app
-rw-r--r-- root/root ./usr/lib/udev/rules.d/60-$app.rules
-rw-r--r-- root/root ./usr/share/applications/$app.desktop
-rw-r--r-- root/root ./usr/share/doc/$app/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/$app/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/$app.svg
-rw-r--r-- root/root ./usr/share/man/man1/quellon-capture.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/$app.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/$metainfo"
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
    qt6-translations-l10n fonts-liberation; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done

# The version the package carries is the one its changelog and its metainfo release name.
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -x "$deb" "$work/root"
zcat "$work/root/usr/share/doc/$app/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
    fail "the changelog's last entry is $changelog_version, the package $version"
grep -q "<release version=\"$version\"" "$work/root/usr/share/metainfo/$metainfo" ||
    fail "the metainfo has no release $version"

# Each program's manual page names every option its --help shows.
for program in "$app:window" quellon-capture:capture; do
    name=${program%%:*}
    man_text=$(zcat "$work/root/usr/share/man/man1/$name.1.gz" | sed 's/\\f[BIR]//g')
    options=$("$build/${program##*:}/$name" --help | grep -o -- '--[a-z-]*' | sort -u)
    [ -n "$options" ] || fail "$name --help shows no options"
    for option in $options; do
        grep -q -- "$option" <<<"$man_text" || fail "the manual page of $name lacks $option"
    done
done

# postinst and postrm reload udev and re-apply the rules to the device; they succeed whether
# udevadm fails or is missing.
dpkg-deb -e "$deb" "$work/control"
mkdir "$work/fakebin" "$work/nobin"
printf '#!/bin/sh\necho "$*" >>"%s"\nexit 1\n' "$work/udevadm.log" >"$work/fakebin/udevadm"
chmod +x "$work/fakebin/udevadm"
for script in "postinst configure" "postrm remove" "postrm purge"; do
    read -r name action <<<"$script"
    path=$work/control/$name
    [ -x "$path" ] || fail "no executable $name"
    rm -f "$work/udevadm.log"
    PATH=$work/fakebin /bin/sh "$path" "$action" || fail "$script fails when udevadm fails"
    grep -qx 'control --reload' "$work/udevadm.log" || fail "$script did not reload udev"
    grep -q '^trigger .*--subsystem-match=usb' "$work/udevadm.log" ||
        fail "$script did not trigger the device: $(cat "$work/udevadm.log")"
    PATH=$work/nobin /bin/sh "$path" "$action" || fail "$script fails without udevadm"
done
# An upgrade keeps the rule: postrm leaves udev alone then.
rm -f "$work/udevadm.log"
PATH=$work/fakebin /bin/sh "$work/control/postrm" upgrade || fail "postrm upgrade fails"
[ ! -e "$work/udevadm.log" ] || fail "postrm upgrade ran udevadm: $(cat "$work/udevadm.log")"
echo "package files, fields, Depends ($depends), versions, manual page, postinst and postrm as expected"
