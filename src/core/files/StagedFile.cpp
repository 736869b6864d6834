// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The staged file: one output being written. Until it is placed its target
// is untouched and nothing of it is visible under the target's name: it is
// an unnamed file in the target's folder, or, where the file system has no
// unnamed files, a hidden one beside the target that a cleanup signal
// removes. It holds a lock on its file, so that no other run takes it for
// one a killed run left; the hidden files such runs left beside the target
// are removed when it is made.
#include "core/files/FileSteps.h"
#include "core/files/PlacementRecovery.h"
#include "core/files/SignalCleanup.h"
#include "core/files/StagedFilePrivate.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace outputsteps;
using namespace signalcleanup;

namespace {

constexpr qsizetype WritebackSize = 8 << 20;

} // namespace

int StagedFile::Private::nameHidden()
{
    if (!unnamed || !tempPath.isEmpty())
        return 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = randomHiddenName(hiddenPrefix);
        if (linkDescriptor(fd, tempPath)) {
            rememberHiddenFile(tempPath.constData());
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    tempPath.clear();
    return error;
}

StagedFile::StagedFile(const QString &target, bool replacing) : d(new Private)
{
    d->replacing = replacing;
    // A link is followed, as the window's save does: the file it names is replaced.
    const QFileInfo info(target);
    d->target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
    d->canonical = placedTarget(target);
    d->targetPath = QFile::encodeName(d->canonical);
    d->hiddenPrefix = hiddenPrefixOf(d->canonical);
    d->backupPath = randomHiddenName(d->hiddenPrefix);
    removeStaleHiddenFiles(d->canonical);

    // A new file gets 0666 narrowed by the umask; a replaced one keeps its mode.
    mode_t mode = 0666;
    struct stat st;
    const bool keepMode = replacing && ::stat(d->targetPath.constData(), &st) == 0;
    if (keepMode)
        mode = st.st_mode & 07777;
    const QByteArray folder = QFile::encodeName(QFileInfo(d->canonical).absolutePath());
    if (stepAllowed(OutputStep::CreateUnnamed))
        d->fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (d->fd >= 0) {
        // Held before the file has any name.
        holdFile(d->fd);
        d->unnamed = true;
    } else {
        for (int attempt = 0; attempt < 100 && d->fd < 0; ++attempt) {
            d->tempPath = randomHiddenName(d->hiddenPrefix);
            const SignalBlocker blocked;
            if (stepAllowed(OutputStep::CreateNamed))
                d->fd = ::open(d->tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (d->fd < 0) {
                if (errno != EEXIST)
                    break;
                continue;
            }
            holdFile(d->fd);
            // Another run that took the new file for a left one before the
            // lock was held removed it: another name.
            struct stat named, held;
            if (::lstat(d->tempPath.constData(), &named) != 0 || ::fstat(d->fd, &held) != 0
                || named.st_ino != held.st_ino || named.st_dev != held.st_dev) {
                ::close(d->fd);
                d->fd = -1;
                errno = EEXIST;
                continue;
            }
            rememberHiddenFile(d->tempPath.constData());
        }
        if (d->fd < 0) {
            const int error = errno;
            d->tempPath.clear();
            delete d;
            throw OutputError(target, cannotCreateMessage(target, qt_error_string(error)), qt_error_string(error));
        }
    }
    if (keepMode)
        (void)::fchmod(d->fd, mode);
    if (::fstat(d->fd, &st) == 0) {
        d->device = st.st_dev;
        d->inode = st.st_ino;
    }
    setOpenMode(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

StagedFile::~StagedFile()
{
    if (!d->placed && !d->tempPath.isEmpty()) {
        ::unlink(d->tempPath.constData());
        forgetHiddenFile(d->tempPath.constData());
    }
    if (d->fd >= 0)
        ::close(d->fd);
    delete d;
}

const QString &StagedFile::writeError() const { return d->writeError; }

const QString &StagedFile::target() const { return d->target; }

qint64 StagedFile::writeData(const char *data, qint64 size)
{
    if (!d->writeError.isEmpty())
        return -1;
    if (!writeLoop(d->fd, data, size_t(size))) {
        d->writeError = writeErrorText(errno);
        setErrorString(d->writeError);
        return -1;
    }
    // Start writing the pages to the disk while the conversion goes on, so
    // that little is left for the final sync.
    d->unsynced += size;
    if (d->unsynced >= WritebackSize) {
        ::sync_file_range(d->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        d->unsynced = 0;
    }
    return size;
}

void StagedFile::writeAll(const char *data, qint64 size)
{
    if (size > 0 && writeData(data, size) != size)
        throw OutputError(d->target, d->writeError);
}

void StagedFile::finish()
{
    if (!d->writeError.isEmpty())
        throw OutputError(d->target, d->writeError);
    if (!syncData(d->fd))
        throw OutputError(d->target, writeErrorText(errno));
}
