#!/usr/bin/env bash
# Builds the Debian package with cpack and inspects it with dpkg-deb: its
# name, version, architecture, the Qt libraries and plugins it depends on,
# and its file list.
#   check-package.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1 version=$2 app_id=$3
work=$(mktemp -d -p "$build" package-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
deb=$work/kolmo_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"

[ "$(dpkg-deb -f "$deb" Package)" = kolmo ] || fail "Package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6svg6 qt6-qpa-plugins; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/files"
expected=(
    /usr/bin/kolmo /usr/bin/kolmo-convert /usr/share/kolmo/Kolmo.html
    /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml
    /usr/share/mime/packages/kolmo.xml /usr/share/icons/hicolor/scalable/apps/kolmo.svg
    /usr/share/icons/hicolor/48x48/apps/kolmo.png /usr/share/man/man1/kolmo.1.gz
    /usr/share/man/man1/kolmo-convert.1.gz /usr/share/bash-completion/completions/kolmo-convert
)
for f in "${expected[@]}"; do
    grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
outside=$(grep -v '^/usr/' "$work/files" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
# The programs come without their debugging information.
dpkg-deb -x "$deb" "$work/root"
for program in kolmo kolmo-convert; do
    ! readelf -S "$work/root/usr/bin/$program" | grep -q '\.debug_info' || fail "$program is not stripped"
done
echo "package $(basename "$deb") OK: Depends: $depends"
