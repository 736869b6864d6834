// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The file-system steps of writing and placing outputs and the hidden names
// beside a target. Each step asks the test's fault first; none changes any
// file other than the ones it names.
#include "core/files/FileSteps.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Longest file name the file systems take, in bytes.
constexpr qsizetype NameMax = NAME_MAX;
// ".NAME" + ".kolmo-" + at most seven base-36 digits (or "journal").
constexpr qsizetype HiddenOverhead = 1 + 7 + 7;
constexpr qsizetype RandomDigits = 7;

std::function<int(OutputStep)> &outputFault()
{
    static std::function<int(OutputStep)> fault;
    return fault;
}

} // namespace

void setOutputFault(std::function<int(OutputStep)> fault) { outputFault() = std::move(fault); }

namespace outputsteps {

bool stepAllowed(OutputStep step)
{
    const auto &fault = outputFault();
    if (!fault)
        return true;
    if (const int error = fault(step)) {
        errno = error;
        return false;
    }
    return true;
}

QString absolutePath(const QString &path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

QString writeErrorText(int error)
{
    return QStringLiteral("Stream write error. ") + qt_error_string(error);
}

bool linkDescriptor(int fd, const QByteArray &name)
{
    if (!stepAllowed(OutputStep::Link))
        return false;
    if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without the right to link by descriptor, through its /proc entry.
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

bool linkFile(const QByteArray &from, const QByteArray &to)
{
    return stepAllowed(OutputStep::Link) && ::link(from.constData(), to.constData()) == 0;
}

bool renameFile(const QByteArray &from, const QByteArray &to, unsigned flags)
{
    if (!stepAllowed(flags == RENAME_EXCHANGE ? OutputStep::Exchange : OutputStep::Rename))
        return false;
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) == 0;
}

bool removeFile(const QByteArray &name) { return stepAllowed(OutputStep::Remove) && ::unlink(name.constData()) == 0; }

bool syncData(int fd) { return stepAllowed(OutputStep::Sync) && ::fdatasync(fd) == 0; }

bool writeLoop(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t done = stepAllowed(OutputStep::Write) ? ::write(fd, data, size) : -1;
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        data += done;
        size -= size_t(done);
    }
    return true;
}

bool flagUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

bool copyFile(const QByteArray &from, const QByteArray &to, mode_t mode)
{
    if (!stepAllowed(OutputStep::Copy))
        return false;
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    bool ok = true;
    bool copied = false;   // has the kernel copied any bytes?
    for (;;) {
        const ssize_t done = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (done > 0)
            copied = true;
        if (done == 0)
            break;
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0) {
            ok = !copied && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP);
            break;
        }
    }
    if (ok && !copied) {
        // Where the kernel cannot copy, a block at a time.
        std::vector<char> block(1 << 20);
        for (;;) {
            const ssize_t got = ::read(in, block.data(), block.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            ok = writeLoop(out, block.data(), size_t(got));
            if (!ok)
                break;
        }
    }
    ok = ok && syncData(out);
    const int error = errno;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        ::unlink(to.constData());
        errno = error;
    }
    return ok;
}

QString placedTarget(const QString &target)
{
    const QFileInfo info(target);
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    // A folder that does not exist: the name as written, made absolute and
    // clean; creating the file there fails anyway.
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return folder == QStringLiteral("/") ? folder + info.fileName() : folder + u'/' + info.fileName();
}

// A name too long for the hidden files is cut and marked with a digest of
// the whole name, so that two long names that differ only at their ends
// never share hidden names (their journals above all).
QByteArray hiddenPrefixOf(const QString &target)
{
    const QFileInfo info(target);
    QByteArray name = QFile::encodeName(info.fileName());
    if (name.size() > NameMax - HiddenOverhead) {
        const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(8);
        qsizetype cut = NameMax - HiddenOverhead - 1 - digest.size();
        // Back to the start of the character the cut falls in.
        while (cut > 0 && (uchar(name[cut]) & 0xC0) == 0x80)
            --cut;
        name = name.left(cut) + '~' + digest;
    }
    return QFile::encodeName(info.absolutePath()) + "/." + name + ".kolmo-";
}

QByteArray randomHiddenName(const QByteArray &prefix)
{
    // Seven base-36 digits at most: 36^7 > 2^32.
    return prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

bool isHiddenNameOf(const QByteArray &name, const QByteArray &prefix)
{
    if (!name.startsWith(prefix))
        return false;
    const QByteArray digits = name.mid(prefix.size());
    if (digits.isEmpty() || digits.size() > RandomDigits)
        return false;
    for (const char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    // Seven digits of a 32-bit number begin with 0 or 1: "journal" is never one.
    return digits.size() < RandomDigits || digits[0] == '1' || digits[0] == '0';
}

QByteArray journalPathOf(const QString &target) { return hiddenPrefixOf(placedTarget(target)) + "journal"; }

QByteArray identity(dev_t device, ino_t inode)
{
    return QByteArray::number(qulonglong(device)) + ':' + QByteArray::number(qulonglong(inode));
}

void holdFile(int fd)
{
    (void)::flock(fd, LOCK_SH | LOCK_NB);
}

} // namespace outputsteps
