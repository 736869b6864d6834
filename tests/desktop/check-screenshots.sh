#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Runs tools/screenshots.sh and checks that it gives every screenshot the
# AppStream metadata names, at the size the metadata states.
#   check-screenshots.sh SOURCE_DIR KOLMO_BINARY OUT_DIR
set -euo pipefail
source=$1 kolmo=$2 out=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$out"
bash "$source/tools/screenshots.sh" "$out" "$kolmo"
metainfo=$source/packaging/org.kolmo.Kolmo.metainfo.xml.in
names=$(grep -o '<image[^>]*>[^<]*' "$metainfo" | sed 's|.*/||')
[ -n "$names" ] || fail "the metadata names no screenshot"
for name in $names; do
    size=$(grep -o "<image[^>]*>[^<]*/$name" "$metainfo" | sed 's/.*width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/')
    [ -s "$out/$name" ] || fail "no $name"
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$out/$name")
    [ "$w $h" = "$size" ] || fail "$name is $w×$h, the metadata says $size"
done
echo "screenshots OK: $names"
