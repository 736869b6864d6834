// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The recovery of an interrupted placement: a journal that the trust rule
// takes for the run's own is completed (each output takes its new file,
// unless another file was put in its place since), and the hidden files a
// killed or failed run left beside an output are removed by the next run
// over it. Nothing that the journal does not name, that belongs to another
// user or that a running placement holds is touched.
#include "core/files/PlacementRecovery.h"

#include "core/files/FileSteps.h"
#include "core/files/Journal.h"
#include "core/files/OutputFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace outputsteps;

namespace {

// A regular file of the user's own at `name`, and its identity; else empty.
QByteArray ownFileIdentity(const QByteArray &name)
{
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    return identity(st.st_dev, st.st_ino);
}

QString leftAlone(const QByteArray &journalPath, const QString &reason)
{
    return QStringLiteral("%1: left alone, %2").arg(QFile::decodeName(journalPath), reason);
}

// Completes one entry; returns whether its new file was placed now.
bool completeEntry(const journal::Entry &e, const QByteArray &journalPath, QStringList &notes)
{
    const QString target = QFile::decodeName(e.target);
    struct stat st;
    const QByteArray now = ::lstat(e.target.constData(), &st) == 0 ? identity(st.st_dev, st.st_ino) : QByteArray("-");
    bool placed = false;
    if (::lstat(e.staged.constData(), &st) == 0) {
        const QByteArray staged = ownFileIdentity(e.staged);
        if (!staged.isEmpty() && staged == e.newFile && now == e.replaced) {
            // The new file still waits under its hidden name and the file it
            // replaces is still the one the journal names: it takes its place.
            if (!renameFile(e.staged, e.target))
                throw OutputError(target, cannotCreateMessage(target, qt_error_string(errno))
                                              + QStringLiteral("; the journal %1 stays").arg(QFile::decodeName(journalPath)));
            placed = true;
        } else if (!staged.isEmpty() && (staged == e.newFile || staged == e.replaced)) {
            // A new file another file has been put in place of since, or the
            // old one swapped out.
            ::unlink(e.staged.constData());
        } else {
            notes.append(QStringLiteral("%1: left alone, not the file the journal %2 names")
                             .arg(QFile::decodeName(e.staged), QFile::decodeName(journalPath)));
        }
    }
    if (!ownFileIdentity(e.backup).isEmpty())
        ::unlink(e.backup.constData());
    return placed;
}

} // namespace

void removeStaleHiddenFiles(const QString &target)
{
    const QByteArray prefix = hiddenPrefixOf(target);
    struct stat st;
    if (::lstat((prefix + "journal").constData(), &st) == 0)
        return;
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray start = prefix.mid(folder.size() + 1);
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, start.constData(), size_t(start.size())) != 0)
            continue;
        const QByteArray name = folder + '/' + entry->d_name;
        const QByteArray before = ownFileIdentity(name);
        if (!isHiddenNameOf(name, prefix) || before.isEmpty())
            continue;
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held by no running placement, and still the file looked at.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && identity(st.st_dev, st.st_ino) == before
            && ownFileIdentity(name) == before)
            ::unlink(name.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

InterruptedPlacement completeInterruptedPlacement(const QStringList &targets)
{
    std::vector<QByteArray> own;
    for (const QString &target : targets)
        own.push_back(QFile::encodeName(placedTarget(target)));
    InterruptedPlacement result;
    std::vector<QByteArray> handled;
    for (const QByteArray &target : own) {
        const QByteArray path = journalPathOf(QFile::decodeName(target));
        if (std::find(handled.begin(), handled.end(), path) != handled.end())
            continue;
        handled.push_back(path);
        journal::Reading reading = journal::readJournal(path, own);
        switch (reading.state) {
        case journal::Reading::State::None:
        case journal::Reading::State::Busy:   // its run places these outputs now
            continue;
        case journal::Reading::State::Untrusted:
            result.notes.append(leftAlone(path, reading.reason));
            continue;
        case journal::Reading::State::Incomplete:   // no output changed
            ::unlink(path.constData());
            continue;
        case journal::Reading::State::Complete:
            break;
        }
        // Every journal of the placement is held and checked before any output changes.
        std::vector<journal::Reading> others;
        QString refused;
        bool busy = false;
        for (const journal::Entry &e : reading.entries) {
            const QByteArray other = journalPathOf(QFile::decodeName(e.target));
            if (other == path)
                continue;
            handled.push_back(other);
            journal::Reading r = journal::readJournal(other, own);
            if (r.state == journal::Reading::State::Busy)
                busy = true;
            else if (r.state == journal::Reading::State::Complete && r.text == reading.text)
                others.push_back(std::move(r));
            else if (r.state != journal::Reading::State::None && refused.isEmpty())
                refused = leftAlone(other, r.state == journal::Reading::State::Untrusted
                                               ? r.reason
                                               : QStringLiteral("it is not the journal of the same placement"));
        }
        if (busy)
            continue;
        if (!refused.isEmpty()) {
            result.notes.append(refused);
            result.notes.append(leftAlone(path, QStringLiteral("another journal of its placement is not its own")));
            continue;
        }
        for (const journal::Entry &e : reading.entries)
            if (completeEntry(e, path, result.notes))
                result.placed.append(QFile::decodeName(e.target));
        // Removed while held: only the journals read and checked above.
        ::unlink(path.constData());
        for (const QByteArray &other : handled)
            if (std::any_of(others.begin(), others.end(), [&](const journal::Reading &r) { return r.path == other; }))
                ::unlink(other.constData());
    }
    return result;
}
