// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The cleanup after signals: while an OutputSignalGuard lives, INT, TERM,
// HUP and QUIT remove every hidden file of a staged output and then end the
// program as the signal would; a signal the caller ignores stays ignored;
// SIGXFSZ is ignored, so that a write past the file-size limit fails with
// "File too large" instead of ending the program.
#include "core/files/OutputFiles.h"
#include "core/files/SignalCleanup.h"

#include <atomic>
#include <iterator>
#include <unistd.h>

namespace {

const int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Names of the hidden files that exist now; only changed with the cleanup
// signals blocked, so the handler never sees a half-made entry. Atomic slots:
// two threads (settings saved from two) may register at once.
constexpr int MaxHiddenFiles = 64;
std::atomic<const char *> g_hiddenFiles[MaxHiddenFiles];

void removeHiddenFilesAndEnd(int signal)
{
    for (const auto &slot : g_hiddenFiles)
        if (const char *name = slot.load())
            ::unlink(name);
    // The handler was reset on entry and the signal is not blocked: it now
    // ends the program with its usual status.
    ::raise(signal);
}

std::atomic<int> g_guardDepth{0};
struct sigaction g_oldActions[std::size(CleanupSignals)];
struct sigaction g_oldFileSize;

} // namespace

namespace signalcleanup {

const sigset_t &cleanupSet()
{
    static const sigset_t set = [] {
        sigset_t s;
        sigemptyset(&s);
        for (int signal : CleanupSignals)
            sigaddset(&s, signal);
        return s;
    }();
    return set;
}

SignalBlocker::SignalBlocker() { sigprocmask(SIG_BLOCK, &cleanupSet(), &m_old); }

SignalBlocker::~SignalBlocker() { sigprocmask(SIG_SETMASK, &m_old, nullptr); }

void rememberHiddenFile(const char *name)
{
    for (auto &slot : g_hiddenFiles) {
        const char *empty = nullptr;
        if (slot.compare_exchange_strong(empty, name))
            return;
    }
}

void forgetHiddenFile(const char *name)
{
    const SignalBlocker blocked;
    for (auto &slot : g_hiddenFiles) {
        const char *expected = name;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

} // namespace signalcleanup

const std::vector<int> &OutputSignalGuard::cleanupSignals()
{
    static const std::vector<int> list(std::begin(CleanupSignals), std::end(CleanupSignals));
    return list;
}

OutputSignalGuard::OutputSignalGuard()
{
    if (g_guardDepth.fetch_add(1) > 0)
        return;
    struct sigaction action = {};
    action.sa_handler = removeHiddenFilesAndEnd;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(CleanupSignals); ++i) {
        sigaction(CleanupSignals[i], nullptr, &g_oldActions[i]);
        // A signal the caller ignores stays ignored.
        if (g_oldActions[i].sa_handler != SIG_IGN)
            sigaction(CleanupSignals[i], &action, nullptr);
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &g_oldFileSize);
}

OutputSignalGuard::~OutputSignalGuard()
{
    if (g_guardDepth.fetch_sub(1) > 1)
        return;
    for (size_t i = 0; i < std::size(CleanupSignals); ++i)
        sigaction(CleanupSignals[i], &g_oldActions[i], nullptr);
    sigaction(SIGXFSZ, &g_oldFileSize, nullptr);
}
