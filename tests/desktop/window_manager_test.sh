#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Runs the real program under Xvfb with the openbox window manager and checks
# what only a window manager shows: which window is on top and active, that
# the program ends with its main window, and that its arguments reach its own
# argument check. Starts its own X server; needs no display of the caller's.
#
# Usage: window_manager_test.sh KOLMO_BINARY DATA_DIR [SCREENSHOT_DIR]
set -u

kolmo=$(realpath "$1")
data=$(realpath "$2")
shots=${3:+$(realpath "$3")}

for tool in Xvfb openbox xdotool xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done

source "$(dirname "$0")/../../tools/x-session.sh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# ---- the X server and the window manager ----
start_x openbox || exit 1

enter_kolmo_home "$data" || exit 1

# The window manager's topmost managed window and the active one, as numbers.
# A busy window manager may not have set a property yet: wait up to 5 s for it.
root_windows() {
    local out
    for _ in $(seq 50); do
        out=$(xprop -root "$1" 2>/dev/null)
        case $out in *"# 0x"*) echo "${out#*# }"; return 0 ;; esac
        sleep 0.1
    done
}
topmost() { root_windows _NET_CLIENT_LIST_STACKING | sed 's/, /\n/g' | tail -n1; }
active() { root_windows _NET_ACTIVE_WINDOW | sed 's/,.*//'; }
# Two window ids are the same window; anything that is not an id is not.
same() {
    [[ $1 =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ && $2 =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ ]] || return 1
    [ $(($1)) -eq $(($2)) ]
}
# Window $1 is (or within 3 s becomes) the topmost / the active window.
is_topmost() { for _ in $(seq 30); do same "$(topmost)" "$1" && return 0; sleep 0.1; done; return 1; }
is_active() { for _ in $(seq 30); do same "$(active)" "$1" && return 0; sleep 0.1; done; return 1; }
title() { xdotool getwindowname "$1"; }
shot() { [ -n "$shots" ] && command -v import >/dev/null && import -window root "$shots/$1.png"; }
# Opens the menu bar's first menu ("Dosya") of window $1 and takes item $2 (1 = first).
menu_item() {
    local x y
    [ -n "$1" ] || return 1
    x=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p')
    xdotool windowactivate --sync "$1" 2>/dev/null
    xdotool mousemove $((x + 25)) $((y + 10)) click 1
    sleep 0.4
    for _ in $(seq "$2"); do xdotool key Down; done
    xdotool key Return
}
# Waits up to 10 s for process $1 to end; sets status to its exit status,
# or to "running".
wait_exit() {
    for _ in $(seq 100); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            status=$?
            return 0
        fi
        sleep 0.1
    done
    status=running
}

# ---- 1. the overwrite question after Kaydet is the topmost, active window ----
echo old >a.ncn
"$kolmo" ORNEK.MES >"$work/kolmo1.log" 2>&1 &
app=$!
pids+=($app)
rasat=$(wait_window 'Rasat Düzenlemesi') || fail "the conversion window did not open"

# ---- 0. a second start while the conversion window (which stays on top) is
# open: its "Uyarı" box is the topmost window, not hidden behind it ----
"$kolmo" ORNEK.MES >"$work/kolmo-second.log" 2>&1 &
second=$!
pids+=($second)
if warning=$(wait_window 'Uyarı'); then
    sleep 0.5
    shot second-instance
    is_topmost "$warning" || fail "the second copy's box is not on top (top: $(title "$(topmost)"))"
    xdotool windowactivate --sync "$warning" key Return
    wait_exit "$second"
    [ "$status" = 0 ] || fail "the second copy ended with $status"
else
    fail "a second copy beside the conversion window showed no \"Uyarı\" box"
    kill "$second" 2>/dev/null
fi
menu_item "$rasat" 3   # Görünüm, Sırala, Kaydet (Sil shows only with a record chosen)
if wait_window 'Kaydedilecek Koordinat Dosyası' >/dev/null; then
    xdotool type --delay 10 a.ncn
    xdotool key Return
fi
if question=$(wait_window 'Uyarı'); then
    sleep 0.5
    shot overwrite-question
    is_topmost "$question" || fail "overwrite question is not on top (top: $(title "$(topmost)"))"
    is_active "$question" || fail "overwrite question is not the active window"
    xdotool key Escape
else
    fail "no overwrite question"
fi
sleep 0.5
[ "$(cat a.ncn)" = old ] || fail "a.ncn was changed although the question was cancelled"

# ---- 2. plan view above the conversion window, layers dialog above the
# plan view, help above the layers dialog ----
menu_item "$rasat" 1   # Görünüm
if plan=$(wait_window 'Koordinat Görünüm'); then
    sleep 1
    shot plan-view
    is_topmost "$plan" || fail "plan view is not on top (top: $(title "$(topmost)"))"
    xdotool mousemove 500 400 click 3
    sleep 0.4
    xdotool key Down Down Return   # Büyüt, Ayarlar
    if layers=$(wait_window 'Tabakalar'); then
        sleep 0.5
        is_topmost "$layers" || fail "layers dialog is not on top (top: $(title "$(topmost)"))"
        xdotool key F1
        if help=$(wait_window 'Kolmo Yardım'); then
            sleep 0.5
            shot help-over-layers-dialog
            is_topmost "$help" || fail "help is not above the layers dialog (top: $(title "$(topmost)"))"
            xdotool windowactivate --sync "$help" key alt+F4
        else
            fail "F1 in the layers dialog opened no help"
        fi
        sleep 0.3
        xdotool windowactivate --sync "$layers" key alt+F4
    else
        fail "the layers dialog did not open"
    fi
    sleep 0.3
    xdotool windowactivate --sync "$plan" key alt+F4
else
    fail "the plan view did not open"
fi
sleep 0.5
xdotool windowactivate --sync "$rasat" key alt+F4

# ---- 3. help open, then Dosya → Çıkış: the program ends; a new start works ----
if main=$(wait_window 'TREVOS Tasko'); then
    xdotool windowactivate --sync "$main" key F1
    if help=$(wait_window 'Kolmo Yardım'); then
        sleep 0.5
        shot help-over-main-window
        is_topmost "$help" || fail "help window is not on top"
        # Moved aside, as a user would, to reach the main window's menu.
        xdotool windowmove --sync "$help" 0 500
    else
        fail "F1 opened no help window"
    fi
    menu_item "$main" 3   # XYZ ye çevir, XYZ den çevir, Çıkış
    wait_exit "$app"
    [ "$status" = 0 ] || fail "after F1 and Çıkış the program is $status"
    [ "$status" = running ] && kill "$app"
else
    fail "the main window did not appear"
fi
"$kolmo" >"$work/kolmo2.log" 2>&1 &
app=$!
pids+=($app)
if main=$(wait_window 'TREVOS Tasko'); then
    xdotool search --onlyvisible --name '^Uyarı$' >/dev/null && fail "the new start was refused"
    # A second copy's "Uyarı" box carries the program's window class and icon,
    # so the task bar groups it with the main window.
    "$kolmo" >"$work/kolmo3.log" 2>&1 &
    second=$!
    pids+=($second)
    if warning=$(wait_window 'Uyarı'); then
        [ "$(xprop -id "$warning" WM_CLASS)" = "$(xprop -id "$main" WM_CLASS)" ] ||
            fail "the second copy's box has another window class: $(xprop -id "$warning" WM_CLASS)"
        xprop -id "$warning" _NET_WM_ICON | head -n1 | grep -q 'Icon' ||
            fail "the second copy's box has no icon"
        xdotool windowactivate --sync "$warning" key Return
        wait_exit "$second"
        [ "$status" = 0 ] || fail "the second copy ended with $status"
    else
        fail "a second copy showed no \"Uyarı\" box"
        kill "$second" 2>/dev/null
    fi
    xdotool windowactivate --sync "$main" key alt+F4
    wait_exit "$app"
    [ "$status" = 0 ] || fail "closing the main window did not end the program"
else
    fail "a new start after Çıkış shows no main window"
fi

# ---- 4. Qt's options are the program's arguments: each is refused ----
for args in "-platform ORNEK.MES" "-reverse" "-style ORNEK.MES"; do
    # shellcheck disable=SC2086
    "$kolmo" $args >"$work/kolmo-args.log" 2>&1 &
    app=$!
    pids+=($app)
    if refusal=$(wait_window 'Geçersiz Dosya!'); then
        xdotool windowactivate --sync "$refusal" key Return
        wait_exit "$app"
        [ "$status" = 0 ] || fail "kolmo $args: exit status $status after the refusal"
    else
        wait_exit "$app"
        fail "kolmo $args: no refusal message (exit $status)"
        kill "$app" 2>/dev/null
    fi
done

# ---- 5. the save and open dialogs never lead to a file of another kind ----
# Convert a raw list, Kaydet as sample.ncn, close; convert another raw list,
# then DXF and Enter twice: the coordinate file must stay as it was. Then
# XYZ den çevir and its CSV Kaydet, Enter at each step: the raw sample.csv
# the NCN file came from must stay as it was.
# Types `$2` into the file dialog titled `$1` (replacing what it proposes)
# and accepts it; with no `$2`, accepts what it proposes.
file_dialog() {
    local dialog
    dialog=$(wait_window "$1") || { fail "no dialog \"$1\""; return 1; }
    sleep 0.5
    xdotool windowactivate --sync "$dialog" 2>/dev/null
    if [ -n "${2-}" ]; then
        xdotool key ctrl+a
        xdotool type --delay 10 "$2"
    fi
    xdotool key Return
}
cp "$data/conversion/sample.MES" sample.csv
cp "$data/conversion/sample.MES" other.csv
raw_sum=$(md5sum <sample.csv)
"$kolmo" >"$work/kolmo5.log" 2>&1 &
app=$!
pids+=($app)
if main=$(wait_window 'TREVOS Tasko'); then
    menu_item "$main" 1   # XYZ ye çevir
    file_dialog 'Ham Data Dosyası' "$work/sample.csv"
    rasat=$(wait_window 'Rasat Düzenlemesi') || fail "no conversion window for sample.csv"
    menu_item "$rasat" 3   # Görünüm, Sırala, Kaydet
    file_dialog 'Kaydedilecek Koordinat Dosyası' sample.ncn
    for _ in $(seq 50); do [ -s sample.ncn ] && break; sleep 0.1; done
    ncn_sum=$(md5sum <sample.ncn)
    xdotool windowactivate --sync "$rasat" key alt+F4
    sleep 0.5
    menu_item "$main" 1
    file_dialog 'Ham Data Dosyası' "$work/other.csv"
    rasat=$(wait_window 'Rasat Düzenlemesi') || fail "no conversion window for other.csv"
    menu_item "$rasat" 4   # Görünüm, Sırala, Kaydet, DXF
    file_dialog 'Kaydedilecek DXF Dosyası'
    sleep 0.5
    shot after-dxf
    xdotool key Return
    sleep 1
    [ "$(md5sum <sample.ncn)" = "$ncn_sum" ] || fail "two Enter presses after DXF changed sample.ncn"
    head -c 12 other.dxf 2>/dev/null | grep -q SECTION || fail "DXF did not propose other.dxf"
    xdotool search --onlyvisible --name '^Uyarı$' >/dev/null && xdotool key Escape
    xdotool windowactivate --sync "$rasat" key alt+F4
    sleep 0.5

    menu_item "$main" 2   # XYZ den çevir: proposes no raw .csv
    if dialog=$(wait_window 'Koordinat Dosyası'); then
        sleep 0.5
        xdotool windowactivate --sync "$dialog" key Return
        sleep 1
        xdotool search --onlyvisible --name '^Rasat Düzenlemesi$' >/dev/null \
            && fail "XYZ den çevir converted a file it proposed without a name"
        xdotool search --onlyvisible --name '^Koordinat Dosyası$' >/dev/null && xdotool key Escape
    else
        fail "no dialog for XYZ den çevir"
    fi
    sleep 0.5
    menu_item "$main" 2
    file_dialog 'Koordinat Dosyası' "$work/sample.ncn"
    rasat=$(wait_window 'Rasat Düzenlemesi') || fail "no conversion window for sample.ncn"
    menu_item "$rasat" 2   # Sırala, Kaydet
    file_dialog 'Kaydedilecek Koordinat Dosyası'
    sleep 0.5
    xdotool key Return
    sleep 1
    [ "$(md5sum <sample.csv)" = "$raw_sum" ] || fail "the CSV Kaydet replaced the raw sample.csv"
    grep -q '^101,' sample_koordinat.csv 2>/dev/null || fail "the CSV Kaydet did not propose sample_koordinat.csv"
    xdotool search --onlyvisible --name '^Uyarı$' >/dev/null && xdotool key Escape
    xdotool windowactivate --sync "$rasat" key alt+F4
    sleep 0.3
    xdotool windowactivate --sync "$main" key alt+F4
    wait_exit "$app"
    [ "$status" = running ] && kill "$app"
else
    fail "the main window did not appear for the dialog checks"
fi

[ "$failures" -eq 0 ] && echo "all window-manager checks passed"
[ "$failures" -eq 0 ]
