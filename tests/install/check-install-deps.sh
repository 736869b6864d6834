#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Runs tools/install-deps.sh with apt-get, apt and sudo replaced by stand-ins
# that only note that they were called:
#   - on this machine, where test.sh has installed everything: status 0 for
#     both sets, and neither apt nor sudo is called;
#   - a package missing, as a user who may not use sudo: status 1 and a
#     message naming the package, and apt is not called;
#   - a package missing, as root: apt-get installs exactly that package.
#   check-install-deps.sh SOURCE_DIR
set -uo pipefail
script=$1/tools/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/bin" "$work/missing" "$work/user" "$work/root"
for tool in apt-get apt sudo; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n[ "$1" != -n ]\n' "$tool" "$work" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
# dpkg-query that reports xdotool as not installed; id -u of a user or of root.
printf '#!/bin/sh\n/usr/bin/dpkg-query "$@" | sed "s/^xdotool ii.*/xdotool un/"\n' >"$work/missing/dpkg-query"
printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000 || exec /usr/bin/id "$@"\n' >"$work/user/id"
printf '#!/bin/sh\n[ "$1" = -u ] && echo 0 || exec /usr/bin/id "$@"\n' >"$work/root/id"
chmod +x "$work"/missing/* "$work"/user/* "$work"/root/*
run() { # PATH_PREFIX SET
    rm -f "$work/calls"
    PATH="$1:$work/bin:$PATH" bash "$script" "$2" </dev/null >"$work/out" 2>&1
}

for set in build test; do
    run "$work/user" "$set" || { cat "$work/out"; fail "install-deps.sh $set with everything present"; }
    [ ! -e "$work/calls" ] || fail "install-deps.sh $set called $(cat "$work/calls")"
    [ ! -s "$work/out" ] || fail "install-deps.sh $set printed: $(cat "$work/out")"
done

run "$work/missing:$work/user" test
[ $? -eq 1 ] || { cat "$work/out"; fail "a missing package without sudo: status is not 1"; }
grep -q 'Missing Debian packages: xdotool$' "$work/out" || fail "no message names xdotool: $(cat "$work/out")"
grep -q 'apt-get install --no-install-recommends xdotool$' "$work/out" || fail "no command given: $(cat "$work/out")"
! grep -q '^apt' "$work/calls" 2>/dev/null || fail "apt was called: $(cat "$work/calls")"

run "$work/missing:$work/root" test || { cat "$work/out"; fail "a missing package as root"; }
grep -q '^apt-get .* update$' "$work/calls" || fail "no apt-get update: $(cat "$work/calls")"
grep -q '^apt-get .* install -y --no-install-recommends xdotool$' "$work/calls" \
    || fail "not exactly xdotool installed: $(cat "$work/calls")"
! grep -q '^sudo' "$work/calls" || fail "sudo called as root"

# Building needs no test tools: xdotool belongs to the test set only.
run "$work/missing:$work/user" build || fail "build set asks for xdotool"
echo "install-deps.sh OK"
