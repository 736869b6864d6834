#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# The Debian source package's files, without building: the changelog parses
# and packages the upstream release, the control file names the two binary
# packages, the batch converter's package holds no file of the windows, the
# copyright file is the upstream one plus the packaging's stanza, and the
# scripts are executable.
#   check-debian.sh SOURCE_DIR
set -uo pipefail
source=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
cd "$source" || exit 1

[ "$(dpkg-parsechangelog -S Source)" = kolmo ] || fail "debian/changelog: source is not kolmo"
version=$(dpkg-parsechangelog -S Version) || fail "debian/changelog does not parse"
release=$(dpkg-parsechangelog -l packaging/changelog -S Version)
[ "${version%-*}" = "$release" ] || fail "debian/changelog packages $version, the upstream release is $release"
[ "$(dpkg-parsechangelog -S Distribution)" != UNRELEASED ] || fail "debian/changelog's top entry is UNRELEASED"
[ "$(cat debian/source/format)" = "3.0 (quilt)" ] || fail "source format $(cat debian/source/format)"
[ "$(dh_listpackages 2>/dev/null | sort | tr '\n' ' ')" = "kolmo kolmo-convert " ] ||
    fail "binary packages: $(dh_listpackages 2>&1)"
grep -qx 'Build-Depends: debhelper-compat (= 13),' debian/control || fail "not debhelper compat 13"
# The batch converter's package: the program, its manual page and completion.
grep -v -e '^usr/bin/kolmo-convert$' -e 'man1/kolmo-convert.1' -e 'completions/kolmo-convert$' \
    debian/kolmo-convert.install && fail "kolmo-convert holds other files"
grep -q 'kolmo-convert' debian/kolmo.install && fail "kolmo holds the batch converter's files"
# The packaging's copyright file is the upstream one with the stanza of debian/*.
diff <(sed '/^Files: debian\/\*$/,/^$/d' debian/copyright) packaging/copyright >/dev/null ||
    fail "debian/copyright and packaging/copyright differ beyond the debian/* stanza"
grep -q '^Built-Using: ${kolmo:Built-Using}$' debian/control || fail "no Built-Using"
for script in debian/rules debian/tests/convert debian/tests/windows tools/debian-source.sh; do
    [ -x "$script" ] || fail "$script is not executable"
done
for test in $(sed -n 's/^Tests: //p' debian/tests/control); do
    [ -x "debian/tests/$test" ] || fail "debian/tests/$test is missing"
done
[ "$failures" -eq 0 ] && echo "debian/ OK: kolmo $version"
exit $((failures > 0))
