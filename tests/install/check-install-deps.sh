#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Runs tools/install-deps.sh with apt-get, apt and sudo replaced by stand-ins
# that only note that they were called:
#   - on this machine, where test.sh has installed everything: status 0 for
#     both sets, and neither apt nor sudo is called;
#   - a package missing, as a user who may not use sudo: status 1 and a
#     message naming the package, and apt is not called;
#   - a package missing, as root: apt-get installs exactly that package;
#   - as root while another apt holds the package lists' lock: apt-get fails
#     at once, as Debian 12's apt does, and install-deps.sh tries again once
#     the lock is free; a lock that stays held ends it with apt's status 100.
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

# The lists' lock, held by this shell (flock on fd 9) as another apt-get
# update would hold it. The stand-in apt-get fails as apt 2.6 does while the
# lock is held; on its first failure it frees the lock through the inherited
# descriptor, as the other apt would when it finishes.
lock=$work/lists.lock
mkdir "$work/locked"
cat >"$work/locked/apt-get" <<STANDIN
#!/bin/sh
echo "apt-get \$*" >>"$work/calls"
if ! flock -n "$lock" true; then
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    [ -e "$work/never-free" ] || [ -e "$work/freed" ] || { touch "$work/freed"; flock -u 9; }
    exit 100
fi
STANDIN
chmod +x "$work/locked/apt-get"
exec 9>"$lock"
flock 9
KOLMO_APT_LOCK_POLL=0 run "$work/locked:$work/missing:$work/root" test
status=$?
[ "$status" -eq 0 ] || { cat "$work/out"; fail "a held lists lock: status $status instead of waiting"; }
[ "$(grep -c ' update$' "$work/calls")" -eq 2 ] || fail "update not tried again after the lock: $(cat "$work/calls")"
grep -q '^apt-get .* install -y --no-install-recommends xdotool$' "$work/calls" \
    || fail "nothing installed after the lock was freed: $(cat "$work/calls")"
grep -q 'Waiting for another apt' "$work/out" || fail "no word of the wait: $(cat "$work/out")"
flock 9
touch "$work/never-free"
KOLMO_APT_LOCK_POLL=0 KOLMO_APT_LOCK_WAIT=0 run "$work/locked:$work/missing:$work/root" test
status=$?
[ "$status" -eq 100 ] || fail "a lock never freed: status $status, not apt's 100"
! grep -q ' install ' "$work/calls" || fail "installed although the lists were never updated"
exec 9>&-

# Building needs no test tools: xdotool belongs to the test set only.
run "$work/missing:$work/user" build || fail "build set asks for xdotool"
echo "install-deps.sh OK"
