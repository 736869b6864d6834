#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Runs the real program under Xvfb (1024x768) with the openbox window
# manager and checks what only a window manager shows: the help opens beside
# the window it was asked from, not over it, also on this small screen; a
# click on a window makes it the active one, in front of the others; F1 in a
# message box, in the "Yüzey" window and in Nokta Bul opens a help window.
# With a SCREENSHOT_DIR it leaves a picture of each step there.
#
# Usage: help_beside_test.sh KOLMO_BINARY DATA_DIR [SCREENSHOT_DIR]
set -u

kolmo=$(realpath "$1")
data=$(realpath "$2")
shots=${3:+$(mkdir -p "$3" && realpath "$3")}

for tool in Xvfb openbox xdotool xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done

source "$(dirname "$0")/../../tools/x-session.sh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

start_x openbox || exit 1

enter_kolmo_home "$data" || exit 1

# The active window, as a number; waits up to 5 s for the window manager to set it.
active() {
    local out
    for _ in $(seq 50); do
        out=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null)
        case $out in *"# 0x"*) out=${out#*# }; echo "${out%%,*}"; return 0 ;; esac
        sleep 0.1
    done
}
same() {
    [[ $1 =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ && $2 =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ ]] || return 1
    [ $(($1)) -eq $(($2)) ]
}
is_active() { for _ in $(seq 30); do same "$(active)" "$1" && return 0; sleep 0.1; done; return 1; }
# The topmost of the windows given, by the window manager's stacking order.
topmost_of() {
    local order top=""
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g')
    for id in $order; do
        for w in "$@"; do same "$id" "$w" && top=$w; done
    done
    echo "$top"
}
shot() { [ -n "$shots" ] && command -v import >/dev/null && import -window root "$shots/$1.png"; }
# The frame of window $1 (decorations included) as "x y width height".
frame() {
    local x y w h left right top bottom
    eval "$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/G\1=/p')"
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    x=$((GX - ${left:-0})) y=$((GY - ${top:-0}))
    w=$((GWIDTH + ${left:-0} + ${right:-0})) h=$((GHEIGHT + ${top:-0} + ${bottom:-0}))
    echo "$x $y $w $h"
}
# The share (percent) of window $2's frame that window $1's frame covers.
covered() {
    local ax ay aw ah bx by bw bh w h
    read -r ax ay aw ah < <(frame "$1")
    read -r bx by bw bh < <(frame "$2")
    w=$(( (ax + aw < bx + bw ? ax + aw : bx + bw) - (ax > bx ? ax : bx) ))
    h=$(( (ay + ah < by + bh ? ay + ah : by + bh) - (ay > by ? ay : by) ))
    [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || { echo 0; return; }
    echo $(( 100 * w * h / (bw * bh) ))
}
click_in() {
    local x y w h
    read -r x y w h < <(frame "$1")
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    sleep 0.3
}
# Opens the menu bar's first menu ("Dosya") of window $1 and takes item $2 (1 = first).
menu_item() {
    local x y
    x=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p')
    xdotool windowactivate --sync "$1" 2>/dev/null
    xdotool mousemove $((x + 25)) $((y + 10)) click 1
    sleep 0.4
    for _ in $(seq "$2"); do xdotool key Down; done
    xdotool key Return
}
wait_exit() {
    for _ in $(seq 100); do
        kill -0 "$1" 2>/dev/null || { wait "$1"; return 0; }
        sleep 0.1
    done
    kill "$1" 2>/dev/null
}

# ---- 1. F1 in the conversion window: the help beside it; clicks bring each forward ----
"$kolmo" ORNEK.MES >"$work/kolmo1.log" 2>&1 &
app=$!
pids+=($app)
if rasat=$(wait_window 'Rasat Düzenlemesi'); then
    sleep 0.5
    xdotool windowactivate --sync "$rasat" key F1
    if help=$(wait_window 'Kolmo Yardım'); then
        sleep 0.8
        shot help-beside-conversion-window
        share=$(covered "$help" "$rasat")
        [ "$share" -eq 0 ] || fail "the help covers $share % of the conversion window ($(frame "$help") over $(frame "$rasat"))"
        main=$(wait_window 'TREVOS Tasko')
        # A click on a window: it becomes the active one and the topmost of the two.
        click_in "$rasat"
        is_active "$rasat" || fail "a click on the conversion window did not make it active"
        click_in "$help"
        is_active "$help" || fail "a click on the help did not make it active"
        click_in "$rasat"
        is_active "$rasat" || fail "a second click on the conversion window did not make it active"
        if [ -n "$main" ] && [ "$(covered "$main" "$rasat")" -gt 0 ]; then
            [ "$(topmost_of "$main" "$rasat")" = "$rasat" ] || fail "the clicked conversion window is behind the main window"
        fi
        shot conversion-window-clicked
        xdotool windowactivate --sync "$help" key Escape
    else
        fail "F1 in the conversion window opened no help"
    fi

    # ---- 2. F1 in a message box: the overwrite question of Kaydet ----
    echo old >a.ncn
    menu_item "$rasat" 3   # Görünüm, Sırala, Kaydet
    if wait_window 'Kaydedilecek Koordinat Dosyası' >/dev/null; then
        sleep 0.5
        xdotool type --delay 10 a.ncn
        xdotool key Return
    fi
    if question=$(wait_window 'Uyarı'); then
        sleep 0.5
        xdotool windowactivate --sync "$question" key F1
        if help=$(wait_window 'Kolmo Yardım'); then
            sleep 0.8
            shot help-from-message-box
            echo "note: the help covers $(covered "$help" "$question") % of the message box"
            xdotool windowactivate --sync "$help" key Escape
        else
            fail "F1 in the message box opened no help"
        fi
        sleep 0.3
        xdotool windowactivate --sync "$question" key Escape
    else
        fail "no overwrite question"
    fi
    sleep 0.5

    # ---- 3. F1 in the "Yüzey" window and in Nokta Bul ----
    menu_item "$rasat" 1   # Görünüm
    if plan=$(wait_window 'Koordinat Görünüm'); then
        sleep 1
        xdotool mousemove 500 400 click 3
        sleep 0.4
        xdotool key Down Down Down Down Down Down Return   # Büyüt, Ayarlar, Çerçeveli Yazdır, Nokta Bul, Eşit ölçek, Yüzey
        if surface=$(wait_window 'Yüzey'); then
            sleep 0.5
            xdotool windowactivate --sync "$surface" key F1
            if help=$(wait_window 'Kolmo Yardım'); then
                sleep 0.8
                shot help-from-surface-window
                echo "note: the help covers $(covered "$help" "$surface") % of the Yüzey window"
                xdotool windowactivate --sync "$help" key Escape
            else
                fail "F1 in the Yüzey window opened no help"
            fi
            sleep 0.3
            xdotool windowactivate --sync "$surface" key Escape
        else
            fail "the Yüzey window did not open"
        fi
        sleep 0.5
        xdotool windowactivate --sync "$plan" key ctrl+f
        if find=$(wait_window 'Nokta Bul'); then
            sleep 0.5
            xdotool windowactivate --sync "$find" key F1
            if help=$(wait_window 'Kolmo Yardım'); then
                sleep 0.8
                shot help-from-nokta-bul
                echo "note: the help covers $(covered "$help" "$find") % of Nokta Bul"
                xdotool windowactivate --sync "$help" key Escape
            else
                fail "F1 in Nokta Bul opened no help"
            fi
            sleep 0.3
            xdotool windowactivate --sync "$find" key Escape
        else
            fail "Nokta Bul did not open"
        fi
        sleep 0.3
        xdotool windowactivate --sync "$plan" key alt+F4
    else
        fail "the plan view did not open"
    fi
else
    fail "the conversion window did not open"
fi
main=$(wait_window 'TREVOS Tasko') && xdotool windowactivate --sync "$main" key alt+F4
wait_exit "$app"

# ---- 4. a list whose only line is all zeros: the arrow top right, no coordinates ----
printf '0,0,0,0\r\n' >SIFIR.MES
"$kolmo" SIFIR.MES >"$work/kolmo2.log" 2>&1 &
app=$!
pids+=($app)
if rasat=$(wait_window 'Rasat Düzenlemesi'); then
    sleep 0.5
    menu_item "$rasat" 1   # Görünüm
    if plan=$(wait_window 'Koordinat Görünüm'); then
        sleep 1
        xdotool mousemove 300 300 click 1
        sleep 0.5
        shot all-zeros-plan-view
        xdotool windowactivate --sync "$plan" key alt+F4
    else
        echo "note: no plan view for an all-zero line (Görünüm not offered)"
        shot all-zeros-conversion-window
    fi
fi
main=$(wait_window 'TREVOS Tasko') && xdotool windowactivate --sync "$main" key alt+F4
wait_exit "$app"

# ---- 5. the file dialog of "XYZ ye çevir": a picture of its type column ----
cp "$data/conversion/sample.csv" ORNEK.csv
"$kolmo" >"$work/kolmo3.log" 2>&1 &
app=$!
pids+=($app)
if main=$(wait_window 'TREVOS Tasko'); then
    sleep 0.5
    menu_item "$main" 1   # XYZ ye çevir
    if dialog=$(wait_window 'Ham Data Dosyası'); then
        sleep 1
        shot file-dialog-types
        xdotool windowactivate --sync "$dialog" key F1
        if help=$(wait_window 'Kolmo Yardım'); then
            sleep 0.8
            shot help-from-file-dialog
            xdotool windowactivate --sync "$help" key Escape
        else
            fail "F1 in the file dialog opened no help"
        fi
        sleep 0.3
        xdotool windowactivate --sync "$dialog" key Escape
    else
        fail "XYZ ye çevir showed no file dialog"
    fi
    sleep 0.3
    xdotool windowactivate --sync "$main" key alt+F4
fi
wait_exit "$app"

[ "$failures" -eq 0 ] && echo "all help placement checks passed"
[ "$failures" -eq 0 ]
