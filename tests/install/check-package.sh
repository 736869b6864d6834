#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Builds the Debian package with cpack and inspects it: its name, version
# (worked out from git), architecture, the Qt
# libraries and plugins it depends on, its file list, lintian --pedantic,
# hardening-check on both programs, a copyright file that covers every
# bundled file, and a second build that gives the same bytes. A build
# without the hardening flags (the sanitizer build) makes no release
# package: hardening-check and lintian are left out there.
#   check-package.sh BUILD_DIR SOURCE_DIR RELEASE_VERSION RELEASE_EPOCH APP_ID HARDENED(ON|OFF)
set -euo pipefail
build=$1 source=$2 release=$3 release_epoch=$4 app_id=$5 hardened=$6
work=$(mktemp -d -p "$build" package-check.XXXXXX)
# The git trees of the version checks lie outside the project's own tree.
repo=$(mktemp -d)
trap 'rm -rf "$work" "$repo"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
package_version() { # SOURCE_DIR
    cmake -DSOURCE_DIR="$1" -DRELEASE_VERSION="$release" -DRELEASE_EPOCH="$release_epoch" \
          -P "$source/packaging/package-version.cmake"
}
make_package() { # OUT_DIR
    mkdir -p "$1"
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$1" >"$1.log" 2>&1 || { cat "$1.log"; fail "cpack"; }
    ls "$1"/kolmo_*.deb
}

deb=$(make_package "$work/first")
version=$(package_version "$source")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "kolmo_${version}_$arch.deb" ] || fail "package name $(basename "$deb"), version $version"

[ "$(dpkg-deb -f "$deb" Package)" = kolmo ] || fail "Package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6svg6 qt6-qpa-plugins fonts-liberation2; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# Versions: a build sorts above the first package (1.0); the order of the
# versions of a tree's states is checked by check-versions.sh.
dpkg --compare-versions "$version" gt 1.0 || fail "$version does not sort above 1.0"
[ "$(package_version "$repo")" = "$release" ] || fail "outside git the version is not $release"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/files"
expected=(
    /usr/bin/kolmo /usr/bin/kolmo-convert /usr/share/kolmo/Kolmo.html
    /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml
    /usr/share/mime/packages/kolmo.xml /usr/share/icons/hicolor/scalable/apps/kolmo.svg
    /usr/share/icons/hicolor/48x48/apps/kolmo.png /usr/share/man/man1/kolmo.1.gz
    /usr/share/man/man1/kolmo-convert.1.gz /usr/share/bash-completion/completions/kolmo-convert
    /usr/share/doc/kolmo/copyright /usr/share/doc/kolmo/changelog.gz
)
for f in "${expected[@]}"; do
    grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
outside=$(grep -v '^/usr/' "$work/files" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
root=$work/root
dpkg-deb -x "$deb" "$root"
# The programs come without their debugging information, built hardened.
for program in kolmo kolmo-convert; do
    ! readelf -S "$root/usr/bin/$program" | grep -q '\.debug_info' || fail "$program is not stripped"
done
# Control-flow protection is compiled in, but Debian 12's C start files (Scrt1.o,
# crti.o, crtn.o) carry no IBT/SHSTK note, so the linker cannot mark any
# program of this release as protected: that one check is left out.
if [ "$hardened" = ON ]; then
    hardening-check --quiet --nocfprotection "$root/usr/bin/kolmo" "$root/usr/bin/kolmo-convert" || fail "hardening-check"
fi
# The changelog's top entry names the package's version.
zcat "$root/usr/share/doc/kolmo/changelog.gz" | head -n1 | grep -qF "kolmo ($version) " || fail "changelog top entry"

# The copyright file: machine-readable, and every bundled file (the pictures,
# cursors, icons and help page compiled into the program or installed) is
# named by a stanza of its own, not only by the catch-all "Files: *".
copyright=$root/usr/share/doc/kolmo/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright format"
cmp -s "$source/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL-3 text"
read -r -a patterns <<<"$(sed -n 's/^Files: //p' "$copyright" | tr '\n' ' ')"
while read -r file; do
    covered=
    for pattern in "${patterns[@]}"; do
        [ "$pattern" != '*' ] && [[ $file == $pattern ]] && covered=1
    done
    [ -n "$covered" ] || fail "the copyright file does not name $file"
done < <(cd "$source" && git ls-files src/resources 2>/dev/null || find src/resources -type f)

# lintian, pedantic tags included: no error and no warning.
if [ "$hardened" = ON ]; then
    lintian --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 \
        || { cat "$work/lintian.log"; fail "lintian"; }
    cat "$work/lintian.log"
else
    echo "not a hardened build: hardening-check and lintian left out"
fi

# A second package of the same build is the same to the byte.
second=$(make_package "$work/second")
cmp "$deb" "$second" || fail "two packages of one build differ"
echo "package $(basename "$deb") OK: Depends: $depends"
