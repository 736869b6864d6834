#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# The layering shown by the source tree: only src/gui/ may include widget or
# print-support headers, src/core/ and src/cli/ never include the windows,
# and every folder includes only folders below it in the order below
# (ARCHITECTURE.md draws the same order). So no two folders include each
# other, directly or through others, and a new folder fails here until it is
# given its place.
set -u
src=${1:?usage: check-layering.sh SRC_DIR}
cd "$src" || exit 1
status=0

widgets='#include *<(Qt(Widgets|PrintSupport)/|Q(Widget|Dialog|MainWindow|Application|Menu|MenuBar|Action|Label|PushButton|ListView|TableWidget|ComboBox|StatusBar|ScrollArea|MessageBox|FileDialog|Printer|PrintDialog|ProgressDialog|Style)\b)'
if grep -rnE "$widgets" --include='*.h' --include='*.cpp' core cli; then
    echo "FAIL: a file outside src/gui includes a widget or print-support header" >&2
    status=1
fi
if grep -rnE '#include "gui/' --include='*.h' --include='*.cpp' core cli; then
    echo "FAIL: core or cli includes a window header" >&2
    status=1
fi

# The order, from the bottom up: a folder may include the folders on the
# lines above its own, never one on its own line or below it. Folders on one
# line sit beside each other and include neither.
order=(
    'core'                      # KolmoError.h, the one error type
    'core/files'                # every output's way to the disk
    'core/settings'             # the settings file and store
    'core/records'              # record formats, number rules, store, list, text files
    'core/drawing'              # the DXF stream and the drawing for CAD, written from records
    'core/surface core/lines core/layers'  # surface and lines by code (their CAD entities through drawing's interface); layer table
    'core/view'                 # the plot: extent, records, painter, cache, elevation readout
    'core/printing'             # the printouts, drawn with view's painter
    'core/app'                  # what both programs share: the open conversion, command line, typed numbers
    'cli gui'                   # the batch converter and the windows
)
declare -A rank
for level in "${!order[@]}"; do
    for folder in ${order[$level]}; do
        rank[$folder]=$level
    done
done

# An edge "A B file" for every #include "B/..." in a file of folder A.
edges=$(for f in $(find core gui cli -name '*.h' -o -name '*.cpp'); do
    from=$(dirname "$f")
    grep -ho '#include "[a-z/]*/[A-Za-z]*\.h"' "$f" | sed 's|#include "||; s|/[A-Za-z]*\.h"$||' |
        while read -r to; do [ "$to" != "$from" ] && echo "$from $to $f"; done
done | sort -u)
while read -r from to file; do
    [ -n "$from" ] || continue
    for folder in "$from" "$to"; do
        if [ -z "${rank[$folder]+set}" ]; then
            echo "FAIL: $file: folder $folder has no place in the order of check-layering.sh" >&2
            status=1
        fi
    done
    if [ -n "${rank[$from]+set}" ] && [ -n "${rank[$to]+set}" ] && [ "${rank[$from]}" -le "${rank[$to]}" ]; then
        echo "FAIL: $file includes $to/, which does not sit below $from/" >&2
        status=1
    fi
done <<< "$edges"

folders=$(echo "$edges" | awk 'NF { print $1, $2 }' | sort -u | wc -l)
[ $status -eq 0 ] && echo "layering ok: $folders folder dependencies, each one downwards"
exit $status
