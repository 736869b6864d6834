// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The journal's text and its trust rule: a journal is acted on only when it
// is the run's own kind of file, naming only the run's own outputs and the
// hidden files a placement makes beside them; anything else is left alone,
// with the reason, so that no file another user wrote decides what a run
// removes or moves.
#include "core/files/Journal.h"

#include "core/files/FileSteps.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace outputsteps;

namespace {

const QByteArray Header = "kolmo placement 1";
// Far more than the three outputs of a run take.
constexpr qsizetype MaxJournalSize = 64 * 1024;

bool isIdentity(const QByteArray &text)
{
    const QByteArrayList parts = text.split(':');
    if (parts.size() != 2)
        return false;
    for (const QByteArray &part : parts) {
        bool ok = false;
        part.toULongLong(&ok);
        if (!ok || part.isEmpty() || part.startsWith('+') || part.startsWith('-'))
            return false;
    }
    return true;
}

// Why an entry may not be acted on, or an empty text.
QString entryRefused(const journal::Entry &entry, const std::vector<QByteArray> &ownTargets)
{
    const QString target = QFile::decodeName(entry.target);
    if (!entry.target.startsWith('/') || entry.target.contains('\0')
        || QFile::encodeName(placedTarget(target)) != entry.target)
        return QStringLiteral("it names a path that is not absolute and canonical: ") + target;
    if (std::find(ownTargets.begin(), ownTargets.end(), entry.target) == ownTargets.end())
        return QStringLiteral("it names a file that is not an output of this run: ") + target;
    const QByteArray prefix = hiddenPrefixOf(target);
    for (const QByteArray *hidden : {&entry.staged, &entry.backup})
        if (!isHiddenNameOf(*hidden, prefix))
            return QStringLiteral("it names a file that no placement of %1 makes: %2")
                .arg(target, QFile::decodeName(*hidden));
    if (!isIdentity(entry.newFile) || (entry.replaced != "-" && !isIdentity(entry.replaced)))
        return QStringLiteral("it is malformed");
    return {};
}

} // namespace

namespace journal {

QByteArray journalText(const std::vector<Entry> &entries)
{
    QByteArray text = Header + '\n';
    for (const Entry &e : entries)
        text += e.target.toPercentEncoding() + '\t' + e.staged.toPercentEncoding() + '\t'
                + e.backup.toPercentEncoding() + '\t' + e.newFile + '\t' + e.replaced + '\n';
    return text + "end\n";
}

Reading::Reading(Reading &&other) noexcept
    : state(other.state), path(std::move(other.path)), reason(std::move(other.reason)), entries(std::move(other.entries)),
      text(std::move(other.text)), fd(other.fd)
{
    other.fd = -1;
}

Reading::~Reading()
{
    if (fd >= 0)
        ::close(fd);
}

Reading readJournal(const QByteArray &path, const std::vector<QByteArray> &ownTargets)
{
    Reading reading;
    reading.path = path;
    const auto untrusted = [&reading](const QString &reason) {
        reading.state = Reading::State::Untrusted;
        reading.reason = reason;
        reading.entries.clear();
        return std::move(reading);
    };
    // Never through a link, never waiting on a pipe, never opening a device.
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return reading;   // none there, or none that can be reached: the run meets the reason itself
    if (S_ISLNK(st.st_mode))
        return untrusted(QStringLiteral("it is a symbolic link"));
    if (!S_ISREG(st.st_mode))
        return untrusted(QStringLiteral("it is not a regular file"));
    reading.fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (reading.fd < 0) {
        if (errno == ENOENT)
            return reading;
        return untrusted(errno == ELOOP ? QStringLiteral("it is a symbolic link") : qt_error_string(errno));
    }
    if (::fstat(reading.fd, &st) != 0)
        return untrusted(qt_error_string(errno));
    if (!S_ISREG(st.st_mode))
        return untrusted(QStringLiteral("it is not a regular file"));
    if (st.st_uid != ::geteuid())
        return untrusted(QStringLiteral("it belongs to another user"));
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return untrusted(QStringLiteral("others may write it"));
    if (st.st_nlink != 1)
        return untrusted(QStringLiteral("it has other names"));
    if (st.st_size > MaxJournalSize)
        return untrusted(QStringLiteral("it is malformed"));
    if (::flock(reading.fd, LOCK_EX | LOCK_NB) != 0) {
        reading.state = Reading::State::Busy;
        return reading;
    }
    QFile file;
    if (!file.open(reading.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return untrusted(file.errorString());
    reading.text = file.read(MaxJournalSize + 1);
    const QByteArrayList lines = reading.text.split('\n');
    // "header", entries, "end", and the empty text after the last line end.
    const bool complete = lines.size() >= 4 && lines.first() == Header && lines.at(lines.size() - 2) == "end"
                          && lines.last().isEmpty();
    if (!complete) {
        // Left half written by a run that died before placing anything.
        if (reading.text.isEmpty() || (Header + '\n').startsWith(reading.text)
            || (reading.text.startsWith(Header + '\n') && !reading.text.contains("\nend\n"))) {
            reading.state = Reading::State::Incomplete;
            return reading;
        }
        return untrusted(QStringLiteral("it is malformed"));
    }
    bool namesItself = false;
    for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
        const QByteArrayList fields = lines.at(i).split('\t');
        if (fields.size() != 5)
            return untrusted(QStringLiteral("it is malformed"));
        Entry entry{QByteArray::fromPercentEncoding(fields.at(0)), QByteArray::fromPercentEncoding(fields.at(1)),
                    QByteArray::fromPercentEncoding(fields.at(2)), fields.at(3), fields.at(4)};
        const QString refused = entryRefused(entry, ownTargets);
        if (!refused.isEmpty())
            return untrusted(refused);
        namesItself = namesItself || journalPathOf(QFile::decodeName(entry.target)) == path;
        reading.entries.push_back(std::move(entry));
    }
    if (!namesItself)
        return untrusted(QStringLiteral("it does not name the output it stands beside"));
    reading.state = Reading::State::Complete;
    return reading;
}

bool isHeld(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace journal
