// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

// Inside files/ only: what the placement needs of a staged file.

#include "core/files/OutputFiles.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

struct StagedFile::Private
{
    QString target;          // as named (a followed link resolved), for messages
    QString canonical;       // absolute, its folder canonical (placedTarget)
    QByteArray targetPath;
    QByteArray tempPath;     // the hidden name, while the file has one
    QByteArray backupPath;   // where an old target is kept while placing
    QByteArray hiddenPrefix;
    QString writeError;
    int fd = -1;
    bool placed = false;
    bool unnamed = false;
    bool replacing = false;
    qsizetype unsynced = 0;
    dev_t device = 0;
    ino_t inode = 0;

    /// Call with the cleanup signals blocked: gives an unnamed file a hidden
    /// name, so that it can replace its target by a rename. Returns 0 or the errno.
    int nameHidden();
};
