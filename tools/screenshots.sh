#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Takes the screenshots the AppStream metadata shows from the real program,
# under its own Xvfb (1024x768) with the openbox window manager:
#   tools/screenshots.sh OUT_DIR [KOLMO_BINARY]
# writes OUT_DIR/main-window.png, conversion-window.png and plan-view.png
# (a made-up parcel survey, converted and drawn). For a release
# they are published under <homepage>/screenshots/<version>/, the addresses
# the metadata names. Needs Xvfb, openbox, xdotool, xprop and ImageMagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
kolmo=$(realpath "${2:-$root/build/bin/kolmo}")

source "$root/tools/x-session.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

start_x openbox || fail "no X server"

export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
export KOLMO_SETTINGS=$work/Kolmo.reg KOLMO_INSTANCE_MARKER=$work/run/Kolmo
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 ASAN_OPTIONS=detect_leaks=0
unset QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME
mkdir -m 700 -p "$work/run"
cd "$work"
# A made-up parcel survey: 48 points over 140 m x 90 m of gently sloping
# ground, with the codes a surveyor gives (always the same points).
awk 'BEGIN {
    split("KOSE BINA YOL AGAC DIREK CIT", code, " ")
    n = 1
    for (row = 0; row < 6; row++)
        for (col = 0; col < 8; col++) {
            e = 456700 + col * 20 + (row * 7 + col * 3) % 5
            nn = 4512300 + row * 18 + (col * 5 + row) % 4
            z = 1020 + col * 0.85 + row * 0.42 + ((col + row) % 3) * 0.17
            printf "%d\t%d,%.3f,%.3f,%.3f,%s\r\n", n, n, e, nn, z, code[(row + col) % 6 + 1]
            n++
        }
}' >ARAZI.MES
# All four layers on, in colours: markers black, numbers red, elevations
# blue, the fourth layer green.
printf '%s\n' '[HKEY_CURRENT_USER\SOFTWARE\Tasko\Kolmo\Config]' \
    '"acik1"="1"' '"acik2"="1"' '"acik3"="1"' '"acik4"="1"' \
    '"renk1"="1"' '"renk2"="10"' '"renk3"="13"' '"renk4"="3"' >"$KOLMO_SETTINGS"

shot() { sleep 1; import -window root "$out/$1.png"; }

# The main window alone.
"$kolmo" >"$work/kolmo1.log" 2>&1 &
app=$!
pids+=($app)
main=$(wait_window 'TREVOS Tasko') || fail "no main window"
shot main-window
xdotool windowactivate --sync "$main" key alt+F4
wait "$app" || true

# A raw list converted, then drawn in the plan view (the conversion window's
# first menu item, "Görünüm").
"$kolmo" ARAZI.MES >"$work/kolmo2.log" 2>&1 &
pids+=($!)
conversion=$(wait_window 'Rasat Düzenlemesi') || fail "no conversion window"
shot conversion-window
x=$(xwininfo -id "$conversion" | sed -n 's/.*Absolute upper-left X: *//p')
y=$(xwininfo -id "$conversion" | sed -n 's/.*Absolute upper-left Y: *//p')
xdotool windowactivate --sync "$conversion"
xdotool mousemove $((x + 25)) $((y + 10)) click 1
sleep 0.4
xdotool key Down Return
wait_window 'Koordinat Görünüm' >/dev/null || fail "no plan view"
shot plan-view
echo "screenshots in $out"
