#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Makes the Debian source package of the git tree this script lies in:
#   tools/debian-source.sh OUT_DIR
# OUT_DIR gets the upstream tarball kolmo_<version>.orig.tar.xz (the commit,
# with the changes of committed files not yet committed; debian/ left out),
# the source package kolmo_<version>-<revision>.dsc beside it, and the
# unpacked tree kolmo-<version>/, in which `dpkg-buildpackage -us -uc` builds
# the binary packages. <version> is what packaging/package-version.cmake
# gives (the release at its tag, a snapshot elsewhere); a snapshot gets a
# debian/changelog entry of its own, dated like its commit.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)

release=$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Version)
release_epoch=$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Timestamp)
version=$(cmake -DSOURCE_DIR="$source" -DRELEASE_VERSION="$release" -DRELEASE_EPOCH="$release_epoch" \
                -P "$source/packaging/package-version.cmake")
# The tree to pack: the commit, or a stash commit holding the edits too.
tree=$(git -C "$source" stash create)
tree=${tree:-HEAD}
commit=$(git -C "$source" rev-parse --short=7 HEAD)
time=$(git -C "$source" log -1 --format=%ct "$tree")

orig=$out/kolmo_$version.orig.tar.xz
unpacked=$out/kolmo-$version
rm -rf "$unpacked"
git -C "$source" archive --format=tar --prefix="kolmo-$version/" "$tree" -- . ':!debian' \
    | xz -6 >"$orig"
mkdir -p "$unpacked"
tar -xJf "$orig" -C "$out"
git -C "$source" archive --format=tar "$tree" debian | tar -x -C "$unpacked"

packaged=$(dpkg-parsechangelog -l "$unpacked/debian/changelog" -S Version)
if [ "${packaged%-*}" != "$version" ]; then
    # A snapshot: its own entry above the released ones. Before its release
    # is tagged, the top entry (that release's, prepared) sorts above the
    # snapshot: the snapshot's entry takes its place.
    released=$unpacked/debian/changelog
    if dpkg --compare-versions "$version-1" lt "$packaged"; then
        awk 'done { print; next } /^ -- / { done = 1; getline; next }' "$released" >"$unpacked/debian/changelog.rest"
        released=$unpacked/debian/changelog.rest
    fi
    {
        echo "kolmo ($version-1) UNRELEASED; urgency=medium"
        echo
        echo "  * Development snapshot of commit $commit$([ "$tree" = HEAD ] || echo ", with changes not yet committed")."
        echo
        echo " -- The Kolmo developers <kolmo@kolmo.org>  $(LC_ALL=C date -u -R -d "@$time")"
        if [ -s "$released" ]; then
            echo
            cat "$released"
        fi
    } >"$unpacked/debian/changelog.new"
    rm -f "$unpacked/debian/changelog.rest"
    mv "$unpacked/debian/changelog.new" "$unpacked/debian/changelog"
fi
(cd "$out" && dpkg-source -b "kolmo-$version" >/dev/null)
ls "$out"/kolmo_"$version"-*.dsc
