#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Installs the Debian packages that Kolmo needs, and only those missing:
#   tools/install-deps.sh build   building and running (run.sh)
#   tools/install-deps.sh test    the above and the test tools (test.sh)
# With everything present it touches neither apt nor sudo. Otherwise it runs
# apt-get as root, or through sudo, waiting for another apt to finish (its
# dpkg lock and its package lists' lock); when
# it cannot, it names the missing packages and the command that installs them.
set -euo pipefail

# Building and running: compiler and build tools, Qt, the surface's
# triangulation, the framed print's PDF page join (qpdf), the fonts and Qt
# translations the windows use, and what the packages and the build's
# version need (dpkg-dev, debhelper and xz-utils for the Debian packages,
# file for cpack's quick package, git).
build=(
  build-essential cmake ninja-build pkg-config dpkg-dev debhelper xz-utils file git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins qt6-image-formats-plugins
  qt6-translations-l10n fonts-liberation2 fonts-dejavu-core
  libcgal-dev libgmp-dev libmpfr-dev libqpdf-dev
)
# Testing: unit tests and benchmarks, the readers of the drawing for CAD, the
# desktop tests and screenshots (X server, window manager, xdotool,
# ImageMagick), the PDF readers, and the checks of the installed tree and the
# package (validators, mandoc, lintian, hardening-check from devscripts).
test=(
  libgtest-dev libgmock-dev libbenchmark-dev locales
  python3 python3-ezdxf python3-fonttools gdal-bin
  xvfb xauth x11-utils openbox xdotool imagemagick poppler-utils
  desktop-file-utils appstream shared-mime-info mandoc lintian devscripts
)

case ${1:-} in
  build) wanted=("${build[@]}") ;;
  test) wanted=("${build[@]}" "${test[@]}") ;;
  *) echo "Usage: $0 build|test" >&2; exit 2 ;;
esac

# One dpkg-query for all: a package counts as present when it is installed
# ("ii"); unknown names are simply missing.
declare -A present=()
while read -r name status; do
  [ "$status" = ii ] && present[${name%%:*}]=1
done < <(dpkg-query -W -f='${binary:Package} ${db:Status-Abbrev}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for p in "${wanted[@]}"; do
  [ -n "${present[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null || { [ -t 0 ] && command -v sudo >/dev/null; }; then
  as_root=(sudo)
else
  echo "Cannot install them without root rights. Ask an administrator to run:" >&2
  echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
# Waits up to 10 minutes for another apt or dpkg to release its lock.
# apt-get waits for the dpkg lock itself (DPkg::Lock::Timeout), but Debian
# 12's apt (2.6) does not wait for the package lists' lock: while another
# `apt-get update` holds /var/lib/apt/lists/lock, it fails at once (status
# 100). A failure that names a lock is therefore tried again, every
# KOLMO_APT_LOCK_POLL seconds, until the same 10 minutes (KOLMO_APT_LOCK_WAIT)
# have passed. The lock's path is looked for, not apt's message, which may be
# translated.
lock_wait=${KOLMO_APT_LOCK_WAIT:-600}
lock_poll=${KOLMO_APT_LOCK_POLL:-5}
apt=(apt-get -q -o DPkg::Lock::Timeout="$lock_wait")
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
waiting_apt() {
    local deadline=$((SECONDS + lock_wait)) status
    while true; do
        status=0
        "$@" 2>"$errors" || status=$?
        cat "$errors" >&2
        [ "$status" -ne 0 ] || return 0
        if ! grep -qE '/var/lib/(apt/lists|dpkg)/lock' "$errors" || [ "$SECONDS" -ge "$deadline" ]; then
            return "$status"
        fi
        echo "Waiting for another apt to finish..." >&2
        sleep "$lock_poll"
    done
}
waiting_apt "${as_root[@]}" "${apt[@]}" update
waiting_apt "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
