#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Draws the program's pictures from their SVG sources (needs qt6-svg-dev):
#   src/resources/render.sh
# The results are kept in the repository; run this after changing an SVG.
set -euo pipefail
cd "$(dirname "$0")"
tool=$(mktemp -d)/render-svg
trap 'rm -rf "$(dirname "$tool")"' EXIT
g++ -std=c++17 -O1 -fPIC tools/render-svg.cpp -o "$tool" $(pkg-config --cflags --libs Qt6Svg Qt6Gui)
export QT_QPA_PLATFORM=offscreen

"$tool" --jpeg images/photo.svg images/photo.jpg
"$tool" --background white images/about.svg images/about.png
"$tool" images/kolmo-icon.svg images/kolmo-icon.png
"$tool" --crisp images/north.svg images/north.png
for n in 1 2 3 4 5 6; do
    "$tool" --crisp "cursors/cur$n.svg" "cursors/cur$n.png"
done
for n in 0 1 2 3 4 5 6 7; do
    "$tool" "icons/imagelist-$n.svg" "icons/imagelist-$n.png"
done
"$tool" icons/ok-tick.svg icons/ok-tick.png
