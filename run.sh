#!/usr/bin/env bash
# Installs what is missing, builds Kolmo and starts it: ./run.sh [FILE.MES]
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DKOLMO_BUILD_TESTS=OFF -DKOLMO_BUILD_BENCH=OFF >/dev/null
cmake --build build --target kolmo kolmo-convert
exec build/bin/kolmo "$@"
