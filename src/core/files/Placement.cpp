// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The all-or-nothing placement: every finished output takes its target's
// place, or, should one fail, those already placed are taken back. With
// several outputs a journal beside each target names them all first and is
// held (locked) while placing, so that a run killed meanwhile is completed
// by the next run over them, and no other run takes it for a dead one's.
// The cleanup signals wait until placing ends.
#include "core/files/FileSteps.h"
#include "core/files/Journal.h"
#include "core/files/SignalCleanup.h"
#include "core/files/StagedFilePrivate.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace outputsteps;
using namespace signalcleanup;

class Placement
{
public:
    explicit Placement(const std::vector<StagedFile *> &files) : m_files(files) {}

    ~Placement()
    {
        for (const int fd : m_heldFds)
            ::close(fd);
    }

    QStringList run(int *takenSignal)
    {
        const SignalBlocker blocked;
        m_placed.reserve(m_files.size());
        // Several outputs: each gets its hidden name and the journal names
        // them all before any target changes.
        if (m_files.size() > 1) {
            for (StagedFile *file : m_files)
                if (const int error = file->d->nameHidden())
                    fail(file, error);
            writeJournals();
        }
        for (StagedFile *file : m_files)
            place(file);
        // Every output is in place: the old files go, then the journals.
        // What cannot be removed is one the next run over its output removes.
        QStringList left;
        for (const Placed &p : m_placed) {
            if (p.undo != Undo::RemoveNew) {
                if (::unlink(p.old.constData()) != 0 && errno != ENOENT)
                    left.append(QFile::decodeName(p.old));
                forgetHiddenFile(p.old.constData());
            }
        }
        left += removeJournals();
        if (takenSignal) {
            *takenSignal = 0;
            sigset_t pending;
            sigpending(&pending);
            for (int signal : OutputSignalGuard::cleanupSignals()) {
                if (sigismember(&pending, signal)) {
                    sigset_t one;
                    sigemptyset(&one);
                    sigaddset(&one, signal);
                    const timespec now = {0, 0};
                    if (sigtimedwait(&one, nullptr, &now) == signal)
                        *takenSignal = signal;
                }
            }
        }
        return left;
    }

private:
    enum class Undo { RemoveNew, SwapBack, RestoreBackup };
    struct Placed
    {
        StagedFile *file;
        Undo undo;
        QByteArray old;   // where the replaced file is kept until the end
    };

    // Takes back what was placed, removes the journals and throws.
    [[noreturn]] void fail(StagedFile *file, int error, const QString &reason = {})
    {
        QStringList kept, left;
        for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it) {
            const QByteArray &target = it->file->d->targetPath;
            if (it->undo == Undo::RemoveNew) {
                if (!removeFile(target))
                    left.append(it->file->target());
                continue;
            }
            // The old file comes back; should that fail, it stays, never
            // removed, under its hidden name.
            if (!renameFile(it->old, target))
                kept.append(QFile::decodeName(it->old));
            forgetHiddenFile(it->old.constData());
        }
        // Nothing of this run is to be completed later: what could not be
        // taken back is named in the message instead.
        removeJournals();
        QString message = cannotCreateMessage(file->target(), reason.isEmpty() ? qt_error_string(error) : reason);
        if (!kept.isEmpty())
            message += QStringLiteral("; the old file is kept as ") + kept.join(QStringLiteral(", "));
        if (!left.isEmpty())
            message += QStringLiteral("; the new file could not be removed: ") + left.join(QStringLiteral(", "));
        throw OutputError(file->target(), message);
    }

    // Written and synced beside every target, and held; a placement begins
    // only once all are complete.
    void writeJournals()
    {
        std::vector<journal::Entry> entries;
        for (const StagedFile *file : m_files) {
            const auto *d = file->d;
            struct stat old;
            const QByteArray replaced = ::lstat(d->targetPath.constData(), &old) == 0 ? identity(old.st_dev, old.st_ino)
                                                                                     : QByteArray("-");
            entries.push_back({d->targetPath, d->tempPath, d->backupPath, identity(d->device, d->inode), replaced});
        }
        const QByteArray text = journal::journalText(entries);
        for (StagedFile *file : m_files) {
            const QByteArray path = journalPathOf(file->d->canonical);
            const int fd = stepAllowed(OutputStep::Journal)
                ? ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                : -1;
            if (fd < 0 && errno == EEXIST)
                fail(file, 0, journal::isHeld(path)
                         ? QStringLiteral("Another run is placing these outputs")
                         : QStringLiteral("The journal of another placement stands beside it: ") + QFile::decodeName(path));
            if (fd < 0)
                fail(file, errno);
            m_journals.push_back(path);
            m_heldFds.push_back(fd);
            // Held while placing, so that no other run takes the journal for a
            // dead one's. Another run that took the new, empty journal for one
            // left half written holds it, or has removed it: it is placing too.
            struct stat named, held;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0
                || ::lstat(path.constData(), &named) != 0 || named.st_ino != held.st_ino
                || named.st_dev != held.st_dev) {
                m_journals.pop_back();
                fail(file, 0, QStringLiteral("Another run is placing these outputs"));
            }
            if (!writeLoop(fd, text.constData(), size_t(text.size())) || !syncData(fd))
                fail(file, errno);
        }
    }

    // Returns the journals that could not be removed.
    QStringList removeJournals()
    {
        QStringList left;
        for (const QByteArray &path : m_journals)
            if (::unlink(path.constData()) != 0 && errno != ENOENT)
                left.append(QFile::decodeName(path));
        m_journals.clear();
        return left;
    }

    // Holds the file about to be swapped out, so that it is never taken for
    // one a killed run left while it has a hidden name.
    void holdOld(const QByteArray &target)
    {
        const int fd = ::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        holdFile(fd);
        m_heldFds.push_back(fd);
    }

    // A new target gets the file by a link or rename that never replaces; an
    // old one is swapped with it atomically where the file system can, and
    // otherwise replaced by a rename once a backup (a hard link, or failing
    // that a copy) is made.
    void place(StagedFile *file)
    {
        auto *d = file->d;
        const QByteArray &target = d->targetPath;
        struct stat st;
        bool exists = ::lstat(target.constData(), &st) == 0;
        if (!exists) {
            // A name that is taken meanwhile is not replaced.
            const bool done = d->tempPath.isEmpty()
                ? linkDescriptor(d->fd, target)
                : renameFile(d->tempPath, target, RENAME_NOREPLACE)
                      || (flagUnsupported(errno) && renameFile(d->tempPath, target));
            if (done) {
                if (!d->tempPath.isEmpty())
                    forgetHiddenFile(d->tempPath.constData());
                d->placed = true;
                m_placed.push_back({file, Undo::RemoveNew, {}});
                return;
            }
            if (errno != EEXIST)
                fail(file, errno);
            exists = ::lstat(target.constData(), &st) == 0;
        }
        if (!d->replacing)
            fail(file, 0, QStringLiteral("the file exists; use --force to replace it"));
        if (!exists || !S_ISREG(st.st_mode))
            fail(file, 0, QStringLiteral("Not a regular file"));
        if (const int error = d->nameHidden())
            fail(file, error);
        holdOld(target);
        if (renameFile(d->tempPath, target, RENAME_EXCHANGE)) {
            // The old file now has the hidden name.
            d->placed = true;
            m_placed.push_back({file, Undo::SwapBack, d->tempPath});
            return;
        }
        if (!flagUnsupported(errno))
            fail(file, errno);
        const QByteArray &backup = d->backupPath;
        rememberHiddenFile(backup.constData());
        if (!linkFile(target, backup) && !copyFile(target, backup, st.st_mode & 07777)) {
            const int error = errno;
            forgetHiddenFile(backup.constData());
            fail(file, error);
        }
        if (!renameFile(d->tempPath, target)) {
            const int error = errno;
            ::unlink(backup.constData());
            forgetHiddenFile(backup.constData());
            fail(file, error);
        }
        forgetHiddenFile(d->tempPath.constData());
        d->placed = true;
        m_placed.push_back({file, Undo::RestoreBackup, backup});   // shares the registered bytes
    }

    const std::vector<StagedFile *> &m_files;
    std::vector<Placed> m_placed;
    std::vector<QByteArray> m_journals;
    std::vector<int> m_heldFds;   // the journals and the files swapped out
};

QStringList placeOutputs(const std::vector<StagedFile *> &files, int *takenSignal)
{
    return Placement(files).run(takenSignal);
}
