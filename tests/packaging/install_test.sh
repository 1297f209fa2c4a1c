#!/usr/bin/env bash
# Installs the build into scratch DESTDIRs and checks that each file lands where udev and the XDG
# desktop-entry and icon-theme conventions look for it. Usage: install_test.sh <build dir>
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh" "$@"

root=$work/usr
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/usr.log" 2>&1 ||
    fail "$(cat "$work/usr.log")"
metainfo=usr/share/metainfo/example.c_seed_ce902de0.quellon_debug_terminal.metainfo.xml
expected="./usr/bin/quellon-capture
./usr/bin/$app
./usr/lib/udev/rules.d/60-$app.rules
./usr/share/applications/$app.desktop
./usr/share/doc/$app/changelog.gz
./usr/share/doc/$app/copyright
./usr/share/icons/hicolor/scalable/apps/$app.svg
./usr/share/man/man1/quellon-capture.1.gz
./usr/share/man/man1/$app.1.gz
./$metainfo"
actual=$(cd "$root" && find . -type f -o -type l | sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$actual"))"
[ -x "$root/usr/bin/$app" ] || fail "the program is not executable"

# One rule line that matches the device and grants access both ways.
rule=$(grep -v -e '^#' -e '^[[:space:]]*$' "$root/usr/lib/udev/rules.d/60-$app.rules")
[ "$(wc -l <<<"$rule")" -eq 1 ] || fail "expected one rule line, got: $rule"
for key in 'SUBSYSTEM=="usb"' 'ATTR{idVendor}=="1002"' 'ATTR{idProduct}=="6666"' 'TAG+="uaccess"' \
    'MODE="0660"' 'GROUP="plugdev"'; do
    [[ $rule == *"$key"* ]] || fail "the rule lacks $key: $rule"
done

# The entry names what was installed: its program on PATH, its icon in hicolor.
entry=$root/usr/share/applications/$app.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
exec=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$root/usr/bin/${exec%% *}" ] || fail "Exec=$exec is not the installed program"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is not installed"
! grep -q 'udev does not look' "$work/usr.log" || fail "the /usr install warns about the rule"

# Software centres take the metainfo as it is: valid, launching the installed entry.
appstreamcli validate --pedantic --no-net "$root/$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli rejects the metainfo: $(cat "$work/appstream.log")"
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$root/$metainfo" ||
    fail "the metainfo does not launch $app.desktop"

# Any other prefix keeps the rule inside it and says where udev wants it.
local_root=$work/local
DESTDIR=$local_root cmake --install "$build" --prefix /usr/local >"$work/local.log" 2>&1 ||
    fail "$(cat "$work/local.log")"
[ -f "$local_root/usr/local/lib/udev/rules.d/60-$app.rules" ] || fail "the rule left /usr/local"
[ -f "$local_root/usr/local/share/applications/$app.desktop" ] || fail "the entry left /usr/local"
grep -q '/etc/udev/rules.d' "$work/local.log" || fail "no hint where the rule must go:
$(cat "$work/local.log")"
echo "installed files, rule and entry as expected"
