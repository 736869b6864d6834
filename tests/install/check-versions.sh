#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# The package version of packaging/package-version.cmake through a table of
# git states in a temporary repository, in the order a developer meets them:
# each state's version has the expected form, and sorts above the one before
# (dpkg --compare-versions): development builds below the release they lead
# to, the release at its tag, later builds above it and below the next one;
# an edit, a new file, the revert of an edit, an amend and a revert commit
# never sort lower.
#   check-versions.sh SOURCE_DIR
set -uo pipefail
source=$1
repo=$(mktemp -d)
trap 'rm -rf "$repo"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
version_of() { # RELEASE
    cmake -DSOURCE_DIR="$repo" -DRELEASE_VERSION="$1" -DRELEASE_EPOCH=0 -P "$source/packaging/package-version.cmake"
}
git_() { git -C "$repo" -c user.name=Kolmo -c user.email=kolmo@kolmo.org "$@" >/dev/null 2>&1; }
at() { GIT_COMMITTER_DATE="2026-01-01T$1Z" GIT_AUTHOR_DATE="2026-01-01T$1Z" "${@:2}"; }
write() { echo "$2" >"$repo/$1"; touch -d "2026-01-01 $3Z" "$repo/$1"; } # FILE TEXT TIME

[ "$(version_of 1.0.0)" = 1.0.0 ] || fail "outside git the version is not the release: $(version_of 1.0.0)"

h='[0-9a-f]{7}'
names=() versions=() patterns=()
state() { # NAME RELEASE PATTERN
    names+=("$1")
    versions+=("$(version_of "$2")")
    patterns+=("$3")
}
git_ init -q
write a 1 09:00:00
git_ add a
at 10:00:00 git_ commit -qm one
state "first commit, release not tagged" 1.0.0 "1\.0\.0~git20260101100000\.1\.$h"
write a 2 11:00:00
state "a committed file edited" 1.0.0 "1\.0\.0~git20260101100000\.1\.$h\.dirty20260101110000"
write b 3 12:00:00
state "a new file" 1.0.0 "1\.0\.0~git20260101100000\.1\.$h\.dirty20260101120000"
git_ checkout -- a
touch -d '2026-01-01 12:30:00Z' "$repo/a"
state "the edited file put back (written at 12:30)" 1.0.0 "1\.0\.0~git20260101100000\.1\.$h\.dirty20260101123000"
git_ add b
at 13:00:00 git_ commit -qm two
state "second commit" 1.0.0 "1\.0\.0~git20260101130000\.2\.$h"
at 13:00:05 git_ commit -q --amend -m 'two, amended'
state "the same commit amended, same day" 1.0.0 "1\.0\.0~git20260101130005\.2\.$h"
at 13:10:00 git_ revert --no-edit HEAD
state "a revert commit" 1.0.0 "1\.0\.0~git20260101131000\.3\.$h"
git_ tag v1.0.0
state "the release tagged" 1.0.0 "1\.0\.0"
write a 4 13:20:00
state "an edit at the release's tag" 1.0.0 "1\.0\.0\+git20260101131000\.3\.$h\.dirty20260101132000"
git_ add a
at 14:00:00 git_ commit -qm three
state "a commit after the release" 1.0.0 "1\.0\.0\+git20260101140000\.4\.$h"
rm "$repo/a"
state "a committed file deleted" 1.0.0 "1\.0\.0\+git20260101140000\.4\.$h\.dirty[0-9]{14}"
git_ add -A
at 15:00:00 git_ commit -qm 'next release begun'
state "the next release's entry, not tagged" 1.0.1 "1\.0\.1~git20260101150000\.5\.$h"
git_ tag v1.0.1
state "the next release tagged" 1.0.1 "1\.0\.1"

for i in "${!names[@]}"; do
    [[ ${versions[i]} =~ ^${patterns[i]}$ ]] || fail "${names[i]}: ${versions[i]} is not ${patterns[i]}"
    if [ "$i" -gt 0 ]; then
        dpkg --compare-versions "${versions[i]}" gt "${versions[i - 1]}" ||
            fail "${names[i]}: ${versions[i]} does not sort above ${names[i - 1]}: ${versions[i - 1]}"
    fi
done
[ "$failures" -eq 0 ] && printf '%s\n' "${versions[@]}" && echo "package versions OK"
exit $((failures > 0))
