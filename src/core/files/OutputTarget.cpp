// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The one rule for an output's place, for every output of the program (the
// windows' saves, the printouts' PDF files, the settings and kolmo-convert):
// a free name is fine; a taken one needs leave to replace it, and even then
// only a regular file, or a link to one, is replaced. A folder, a device, a
// pipe, a socket or a link that leads nowhere is refused.
#include "core/files/FileSteps.h"
#include "core/files/OutputFiles.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

QString cannotOpenMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(outputsteps::absolutePath(path), reason);
}

QString cannotCreateMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(outputsteps::absolutePath(path), reason);
}

QString linkLeadingNowhere(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode) || ::stat(name.constData(), &st) == 0)
        return {};
    return errno == ELOOP ? qt_error_string(ELOOP) : QStringLiteral("Dangling symbolic link");
}

QString refusedTargetReason(const QString &path)
{
    // Only a regular file can be replaced atomically: a folder, a device or a
    // pipe in the output's place is never renamed over. A link is followed;
    // one that leads to no file is neither replaced nor written through.
    QString reason = linkLeadingNowhere(path);
    struct stat st;
    if (reason.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            reason = qt_error_string(EISDIR);
        else if (!S_ISREG(st.st_mode))
            reason = QStringLiteral("Not a regular file");
    }
    return reason;
}

void checkOutputTarget(const QString &path, bool replacing)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    if (!replacing)
        throw OutputError(path, QStringLiteral("the file exists; use --force to replace it"));
    const QString reason = refusedTargetReason(path);
    if (!reason.isEmpty())
        throw OutputError(path, cannotCreateMessage(path, reason));
}
