// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

// Inside files/ only. The single file-system steps of writing and placing
// outputs, each of which a test can make fail (setOutputFault), and the
// names the placement gives its hidden files: every hidden file beside a
// target is named "/folder/.NAME.kolmo-" followed by at most seven base-36
// digits, or "journal".

#include "core/files/OutputFiles.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace outputsteps {

/// Runs the test's fault for the step: false (errno set) when it is to fail.
bool stepAllowed(OutputStep step);

/// Gives an unnamed file a name; fails with EEXIST when the name is taken.
bool linkDescriptor(int fd, const QByteArray &name);
bool linkFile(const QByteArray &from, const QByteArray &to);
/// A rename; `flags` as renameat2 takes them.
bool renameFile(const QByteArray &from, const QByteArray &to, unsigned flags = 0);
bool removeFile(const QByteArray &name);
/// Every byte of a finished file reaches the disk before it takes a name.
bool syncData(int fd);
bool writeLoop(int fd, const char *data, size_t size);
/// Is the failed rename's flag unknown to the kernel or the file system?
bool flagUnsupported(int error);
/// Copies `from` to the new file `to` (mode kept) and syncs it; on failure
/// nothing stays at `to`.
bool copyFile(const QByteArray &from, const QByteArray &to, mode_t mode);

/// The message of a failed write: "Stream write error. " and the system's reason.
QString writeErrorText(int error);
QString absolutePath(const QString &path);

/// The name an output is placed under: a link to a file followed, the folder
/// absolute and canonical (no link, ".", ".." or doubled "/" in it), so that
/// a journal names it the same from any working folder.
QString placedTarget(const QString &target);

/// The start of every hidden name beside `target`: "/folder/.NAME.kolmo-".
/// A name too long for that is cut (at a character's start) and marked with
/// a digest of the whole name.
QByteArray hiddenPrefixOf(const QString &target);
QByteArray randomHiddenName(const QByteArray &prefix);
/// Whether `name` is a staged or backup name a placement makes beside the
/// target whose hidden prefix is `prefix` (not its journal).
bool isHiddenNameOf(const QByteArray &name, const QByteArray &prefix);
QByteArray journalPathOf(const QString &target);

/// A file's identity as a journal writes it: "device:inode".
QByteArray identity(dev_t device, ino_t inode);

/// Takes a shared lock on an open staged or kept file: while it is held, no
/// other run takes the file for one a killed run left. Never waits.
void holdFile(int fd);

} // namespace outputsteps
