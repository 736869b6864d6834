#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# The program started without a display, and with a display that cannot be
# reached: one line on standard error saying that no display was found, and
# status 1 (not Qt's abort, status 134 with a core dump).
# --version and --help print their text on standard output and end with
# status 0, without a display too.
#   no_display_test.sh KOLMO_BINARY VERSION
set -u
kolmo=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
message='kolmo: Ekran bulunamadı, pencere açılamıyor / no display found, cannot open a window'
failures=0
check() { # NAME ENV...
    local name=$1 rc
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" HOME="$work" XDG_RUNTIME_DIR="$work" \
        KOLMO_SETTINGS="$work/Kolmo.reg" "$kolmo" >"$work/out" 2>"$work/err" </dev/null
    rc=$?
    [ "$rc" -eq 1 ] || { echo "FAIL $name: status $rc"; failures=$((failures + 1)); }
    [ "$(tail -n1 "$work/err")" = "$message" ] || { echo "FAIL $name: $(cat "$work/err")"; failures=$((failures + 1)); }
    [ ! -s "$work/out" ] || { echo "FAIL $name: printed on standard output"; failures=$((failures + 1)); }
}
check "no display"
[ "$(wc -l <"$work/err")" -eq 1 ] || { echo "FAIL no display: more than one line"; failures=$((failures + 1)); }
# A display named but without a server behind it (the socket folder has none).
check "unreachable display" DISPLAY=:4093 QT_QPA_PLATFORM=xcb
check "unreachable Wayland display" WAYLAND_DISPLAY=kolmo-none QT_QPA_PLATFORM=wayland
for option in --version --help -h; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" "$kolmo" "$option" >"$work/out" 2>"$work/err" </dev/null
    rc=$?
    case $option in
        --version) first="kolmo $version" ;;
        *) first="Usage: kolmo [FILE.MES]" ;;
    esac
    [ "$rc" -eq 0 ] || { echo "FAIL $option: status $rc"; failures=$((failures + 1)); }
    [ "$(head -n1 "$work/out")" = "$first" ] || { echo "FAIL $option printed: $(cat "$work/out")"; failures=$((failures + 1)); }
    [ ! -s "$work/err" ] || { echo "FAIL $option: $(cat "$work/err")"; failures=$((failures + 1)); }
done
grep -qx 'There is NO WARRANTY, to the extent permitted by law.' <(env -u DISPLAY "$kolmo" --version) ||
    { echo "FAIL --version names no warranty"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "no display: OK"
exit $((failures > 0))
