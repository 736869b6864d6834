#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# The layering shown by the source tree: only src/gui/ may include widget or
# print-support headers, src/core/ and src/cli/ never include the windows,
# and no two folders include each other, directly or through others.
# core/surface (triangulation, heights, contours) sits low: it includes only
# KolmoError.h, and records/ (its drawing for CAD) at most; view/ and printing/
# draw from it.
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

# Folder graph: an edge A -> B for every #include "B/..." in a file of folder A.
edges=$(for f in $(find core gui cli -name '*.h' -o -name '*.cpp'); do
    from=$(dirname "$f")
    grep -ho '#include "[a-z/]*/[A-Za-z]*\.h"' "$f" | sed 's|#include "||; s|/[A-Za-z]*\.h"$||' |
        while read -r to; do [ "$to" != "$from" ] && echo "$from $to"; done
done | sort -u)
# tsort reports a loop when the graph has a circle.
loop=$(echo "$edges" | tsort 2>&1 >/dev/null)
if [ -n "$loop" ]; then
    echo "FAIL: include circle between folders:" >&2
    echo "$loop" >&2
    status=1
fi
if grep -rnE '#include "core/(view|printing|layers|app)/' --include='*.h' --include='*.cpp' core/surface; then
    echo "FAIL: core/surface includes a folder that draws from it" >&2
    status=1
fi
[ $status -eq 0 ] && echo "layering ok: $(echo "$edges" | wc -l) folder dependencies, no circle"
exit $status
