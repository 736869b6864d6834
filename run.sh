#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Installs what building and running need, builds Kolmo and starts it:
#   ./run.sh [FILE.MES]
# A file name is taken relative to the folder the command is given in.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
# Without a display the program could not open a window: say so before
# spending minutes on the build (the program itself checks it the same way).
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "kolmo: Ekran bulunamadı, pencere açılamıyor / no display found, cannot open a window" >&2
  exit 1
fi
"$root/tools/install-deps.sh" build
# The first configuration leaves tests and benchmarks out; a build folder
# that test.sh made keeps its settings.
options=()
[ -f "$root/build/CMakeCache.txt" ] || options=(-DKOLMO_BUILD_TESTS=OFF -DKOLMO_BUILD_BENCH=OFF)
cmake -S "$root" -B "$root/build" -G Ninja "${options[@]}" >/dev/null
# The programs and what installing them needs (icons, manual pages), so that
# "cpack -G DEB" in build/ works afterwards.
cmake --build "$root/build" --target kolmo kolmo-convert kolmo_desktop_files
exec "$root/build/bin/kolmo" "$@"
