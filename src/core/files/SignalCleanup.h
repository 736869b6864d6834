// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

// Inside files/ only: the hidden files that a cleanup signal removes, and
// blocking those signals while that list or a placement changes.

#include <csignal>

namespace signalcleanup {

/// INT, TERM, HUP and QUIT.
const sigset_t &cleanupSet();

/// Remembers a hidden file to remove should a cleanup signal end the
/// program. Call with the cleanup signals blocked; `name` stays valid until
/// forgotten.
void rememberHiddenFile(const char *name);
/// Forgets it again (blocks the signals itself).
void forgetHiddenFile(const char *name);

/// Blocks the cleanup signals for its lifetime; one that comes meanwhile is
/// handled when they are unblocked.
class SignalBlocker
{
public:
    SignalBlocker();
    ~SignalBlocker();
    SignalBlocker(const SignalBlocker &) = delete;
    SignalBlocker &operator=(const SignalBlocker &) = delete;

private:
    sigset_t m_old;
};

} // namespace signalcleanup
