// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

// Small file helpers shared by the test programs.

/// The whole file, or "<missing>" when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

/// Writes the bytes as the file's whole content.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// Waits (up to ten seconds) until the files of `folder` whose names start
/// with a dot hold `bytes`; returns what they hold then.
inline qint64 waitForHiddenBytes(const QString &folder, qint64 bytes)
{
    qint64 hidden = 0;
    for (int i = 0; i < 5000 && hidden < bytes; ++i) {
        ::usleep(2000);
        hidden = 0;
        for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
            if (info.fileName().startsWith(u'.'))
                hidden += info.size();
    }
    return hidden;
}
