#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Installs the build under /usr into a temporary DESTDIR and checks the tree:
# both programs run, the installed kolmo finds its help page (F1 under a
# private Xvfb), the icons have their sizes, and the desktop entry, file type,
# metadata, manual pages and bash completion are present and valid.
#   check-install.sh BUILD_DIR VERSION APP_ID "16;22;..." RELEASE_DATE
set -euo pipefail
build=$1 version=$2 app_id=$3 sizes=${4//;/ } release_date=$5
source "$(dirname "$0")/../../tools/x-session.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
cp "$build/install_manifest.txt" "$work/manifest"
usr=$root/usr
share=$usr/share
[ "$(ls "$root")" = usr ] || fail "files installed outside /usr: $(ls "$root")"

# The programs.
[ "$("$usr/bin/kolmo-convert" --version)" = "kolmo-convert $version" ] || fail "kolmo-convert --version"
"$usr/bin/kolmo-convert" -h | head -n 1 | grep -qx 'Usage:' || fail "kolmo-convert -h"
[ -x "$usr/bin/kolmo" ] || fail "kolmo not installed"

# The files of the tree.
for f in kolmo/Kolmo.html applications/$app_id.desktop metainfo/$app_id.metainfo.xml mime/packages/kolmo.xml \
         icons/hicolor/scalable/apps/kolmo.svg man/man1/kolmo.1.gz man/man1/kolmo-convert.1.gz \
         bash-completion/completions/kolmo-convert doc/kolmo/copyright doc/kolmo/changelog.gz; do
    [ -s "$share/$f" ] || fail "missing $f"
done
cmp -s "$share/kolmo/Kolmo.html" "$(dirname "$0")/../../src/resources/Kolmo.html" || fail "help page differs"

# Each PNG icon is as large as its folder says (width and height from the PNG header).
for s in $sizes; do
    png=$share/icons/hicolor/${s}x$s/apps/kolmo.png
    [ -s "$png" ] || fail "missing $s×$s icon"
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "$w $h" = "$s $s" ] || fail "$png is $w×$h"
done

# Desktop entry and metadata.
desktop-file-validate "$share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 \
    || { cat "$work/appstream.log"; fail "appstreamcli validate"; }
grep -qx 'Exec=kolmo %f' "$share/applications/$app_id.desktop" || fail "Exec line"

# The file type: the database built from the installed file maps both globs
# to the type that the desktop entry opens.
mime_type=$(sed -n 's/^MimeType=\(.*\);$/\1/p' "$share/applications/$app_id.desktop")
update-mime-database "$share/mime" || fail "update-mime-database"
for glob in '*.MES' '*.mes'; do
    grep -qF ":$mime_type:$glob" "$share/mime/globs2" || fail "$glob is not $mime_type"
done
# The README's cache command for a plain install makes Kolmo the program of the type.
update-desktop-database "$share/applications" || fail "update-desktop-database"
grep -qx "$mime_type=$app_id.desktop;" "$share/applications/mimeinfo.cache" || fail "$mime_type does not open Kolmo"

# Manual pages: dated with the release, clean for mandoc's lint, with the
# sections a packager looks for.
for page in kolmo kolmo-convert; do
    zcat "$share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1 $release_date \"Kolmo $version\"" || fail "$page.1 header"
    lint=$(zcat "$share/man/man1/$page.1.gz" | mandoc -Tlint -W warning 2>&1) || fail "$page.1: $lint"
    for section in FILES ENVIRONMENT; do
        zcat "$share/man/man1/$page.1.gz" | grep -qx "\.SH $section" || fail "$page.1 has no $section section"
    done
    if command -v groff >/dev/null; then
        warnings=$(zcat "$share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1) || true
        [ -z "$warnings" ] || fail "$page.1: $warnings"
    fi
done

# Bash completion: it offers the commands and every option the usage lists.
completion=$share/bash-completion/completions/kolmo-convert
bash -n "$completion" || fail "completion syntax"
complete_words() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _kolmo_convert; printf "%s\n" "${COMPREPLY[@]}"' \
        _ "$completion" "$@"
}
[ "$(complete_words kolmo-convert '' | sort | tr '\n' ' ')" = "csv ncn " ] || fail "completion of the command"
offered=$(complete_words kolmo-convert ncn -)
for option in $("$usr/bin/kolmo-convert" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
    grep -qx -- "$option" <<<"$offered" || fail "completion does not offer $option"
done

# The installed program finds its help page: F1 in its main window opens the
# help window, not the message naming a missing file.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    mkdir -p "$work/home" "$work/runtime"
    chmod 700 "$work/runtime"
    start_x || fail "no X server"
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime \
        KOLMO_SETTINGS=$work/home/settings.reg KOLMO_INSTANCE_MARKER=$work/runtime/marker \
        QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 "$usr/bin/kolmo" >"$work/kolmo.log" 2>&1 &
    kolmo=$!
    pids+=($kolmo)
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$kolmo" | head -n 1) || true
    [ -n "$window" ] || { cat "$work/kolmo.log"; fail "kolmo shows no window"; }
    xdotool windowfocus --sync "$window" key F1
    timeout 10 xdotool search --sync --onlyvisible --name '^Kolmo Yardım$' >/dev/null \
        || fail "F1 in the installed kolmo did not open its help page"
else
    echo "Xvfb or xdotool missing: the help page check is skipped" >&2
fi
# Removal as the README says (the list names the files without DESTDIR):
# every installed file goes, only the caches made above stay.
sed "s|^|$root|" "$work/manifest" | xargs -d '\n' rm -f
left=$(find "$root" -type f | grep -v -e "^$share/mime/" -e "^$share/applications/mimeinfo.cache$" || true)
[ -z "$left" ] || fail "left after removal: $left"
echo "installed tree OK"
