# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# A private X server for the scripts that run the real program (the desktop
# tests, the install test, the screenshots). Sourcing it makes a temporary
# folder `work` and an array `pids`; on exit the processes in `pids` are
# ended and the folder removed.
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The window manager lists every hint named in _NET_SUPPORTED.
wm_supports() {
    local supported hint
    supported=$(xprop -root _NET_SUPPORTED 2>/dev/null) || return 1
    for hint in "$@"; do
        grep -qw -- "$hint" <<<"$supported" || return 1
    done
}

# Starts Xvfb (1024x768) on a free display and sets DISPLAY; with
# "openbox", also the window manager. On a loaded machine either may take
# seconds to start: each is waited for up to 30 s, and start_x fails when one
# is not ready by then. The window manager is ready when it lists what the
# scripts use (xdotool refuses to activate a window before): activating a
# window, the active window and the stacking order.
start_x() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
    [ "${1:-}" = openbox ] || return 0
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
            wm_supports _NET_ACTIVE_WINDOW _NET_CLIENT_LIST_STACKING && return 0
        sleep 0.1
    done
    echo "the window manager did not start" >&2
    return 1
}

# Prints the id of the window whose title is exactly $1, waiting up to 10 s.
wait_window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Makes `work` the home of a user who starts Kolmo on this X server, with its
# own settings, runtime folder and instance marker, changes into it and puts
# the test data's sample raw file there as ORNEK.MES. DATA: the tests' data folder.
enter_kolmo_home() {
    export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
    export KOLMO_SETTINGS="$work/Kolmo.reg" KOLMO_INSTANCE_MARKER="$work/run/Kolmo"
    export QT_QPA_PLATFORM=xcb LANG=C.UTF-8
    unset QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME
    mkdir -m 700 -p "$work/run"
    cd "$work" && cp "$1/conversion/sample.MES" ORNEK.MES
}
