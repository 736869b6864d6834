#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Builds one target from two copies of the source tree that lie in folders of
# different names and depths, each with its build folder inside, and
# compares the two programs byte for byte (debugging information and
# build-id included): a build does not depend on the folder it is made in.
#   check-reproducible.sh SOURCE_DIR [TARGET [WORK_DIR]]
# TARGET is kolmo-convert unless named (the project's code, its generated
# files and CGAL); render-svg is the quick one. WORK_DIR is a fresh
# temporary folder unless named.
set -uo pipefail
source=$1 target=${2:-kolmo-convert}
work=${3:-$(mktemp -d)}
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The tree as committed, with the changes of committed files not yet committed.
tree=$(git -C "$source" stash create)
tree=${tree:-HEAD}
copies=("$work/a/kolmo" "$work/second/folder/kolmo-$RANDOM")
programs=()
for copy in "${copies[@]}"; do
    mkdir -p "$copy"
    git -C "$source" archive --format=tar "$tree" | tar -x -C "$copy" || fail "git archive"
    cmake -S "$copy" -B "$copy/build" -G Ninja -DKOLMO_BUILD_TESTS=OFF -DKOLMO_BUILD_BENCH=OFF \
        >"$copy.log" 2>&1 || { cat "$copy.log"; fail "configure in $copy"; }
    cmake --build "$copy/build" --target "$target" >>"$copy.log" 2>&1 || { cat "$copy.log"; fail "build in $copy"; }
    program=$(find "$copy/build" -type f -name "$target" -perm -u+x | head -n1)
    [ -n "$program" ] || fail "no $target built in $copy"
    programs+=("$program")
done
cmp "${programs[0]}" "${programs[1]}" || {
    readelf -n "${programs[@]}" | grep 'Build ID'
    fail "$target differs between ${copies[0]} and ${copies[1]}"
}
echo "$target the same from two folders: $(readelf -n "${programs[0]}" | sed -n 's/.*Build ID: //p')"
