// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

// Inside files/ only: the journal of a placement of several outputs, its
// text, and the one rule by which a journal found beside an output is
// trusted (readJournal).

#include <QByteArray>
#include <QString>

#include <vector>

namespace journal {

/// One output of a placement: its target (absolute, canonical), its hidden
/// new file, the hidden name of its backup, the new file's identity and the
/// identity of the file it replaces ("-" for none).
struct Entry
{
    QByteArray target, staged, backup, newFile, replaced;
};

/// The journal's text: a header, one line per output, "end".
QByteArray journalText(const std::vector<Entry> &entries);

/// A journal found beside an output, read under the trust rule.
struct Reading
{
    enum class State {
        None,         // no journal there
        Busy,         // a running placement holds it
        Untrusted,    // not this run's own kind of file: left alone, `reason` says why
        Incomplete,   // the run's own, left half written: no output changed
        Complete,     // the run's own, naming `entries`
    };
    State state = State::None;
    QByteArray path;
    QString reason;
    std::vector<Entry> entries;
    QByteArray text;
    int fd = -1;   // open and locked for the reading's lifetime

    Reading() = default;
    Reading(Reading &&other) noexcept;
    Reading &operator=(Reading &&) = delete;
    ~Reading();
};

/// Reads the journal at `path` and decides whether it may be acted on. It
/// is the run's own only when it is a regular file reached through no link,
/// owned by the user running, writable by nobody else and known by no other
/// name; when it names only targets among `ownTargets` (absolute and
/// canonical, as the run's outputs are placed), the journal at `path` being
/// one of theirs, and beside each only hidden names of the form the
/// placement makes there; with identities of the form it writes.
Reading readJournal(const QByteArray &path, const std::vector<QByteArray> &ownTargets);

/// Whether a running placement holds the journal at `path`.
bool isHeld(const QByteArray &path);

} // namespace journal
