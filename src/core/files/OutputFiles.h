// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/KolmoError.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <csignal>
#include <functional>
#include <vector>

// How every output of the program reaches the disk, in the windows and in the
// batch converter alike: each output is written to a staged file (unnamed, or
// hidden beside its target where the file system has no unnamed files),
// synced, and only then put in its target's place; several outputs are placed
// all or none. Hidden files are removed on INT, TERM, HUP and QUIT; a run
// killed outright while placing several outputs leaves a journal that the
// next placement of any of them completes.

/// The file-system steps by which outputs are written and placed.
enum class OutputStep {
    CreateUnnamed,   // an unnamed file in the output's folder
    CreateNamed,     // a hidden named file, where unnamed ones are not supported
    Write,
    Sync,            // the data of a finished output (or of a copy) flushed to the disk
    Link,            // a hard link: an unnamed file given its name, or a backup of an old output
    Exchange,        // the new file and the old one trade names atomically
    Rename,
    Copy,            // a backup copied, where hard links are not supported
    Remove,
    Journal,         // the journal of a placement of several outputs written
};

/// Lets tests make a step fail: called before each step, a non-zero result
/// makes it fail with that errno. An empty function (the default) lets every step run.
void setOutputFault(std::function<int(OutputStep)> fault);

/// An error about one output file; message() is the text to show.
class OutputError : public KolmoError
{
public:
    OutputError(QString file, const QString &message, QString reason = {})
        : KolmoError(message), m_file(std::move(file)), m_reason(std::move(reason))
    {
    }
    const QString &file() const { return m_file; }
    /// The system's reason alone ("No space left on device"), where the
    /// message has one; else an empty text.
    const QString &reason() const { return m_reason; }

private:
    QString m_file;
    QString m_reason;
};

/// The message for a file that cannot be opened: the absolute path and the reason.
QString cannotOpenMessage(const QString &path, const QString &reason);
/// The message for a file that cannot be created: the absolute path and the reason.
QString cannotCreateMessage(const QString &path, const QString &reason);

/// Why a file cannot be saved at `path` when a symbolic link stands there
/// that leads to no file (dangling, or a loop), or an empty text. A link that
/// leads to a file is followed: that file is replaced and the link stays.
QString linkLeadingNowhere(const QString &path);

/// Why a taken name cannot be replaced by an output: it is a folder, a
/// device, a pipe, a socket or a link that leads to no file. An empty text
/// for a free name, a regular file or a link to one.
QString refusedTargetReason(const QString &path);

/// The one rule for an output's place: a free name is fine; a taken one
/// (in any form) needs `replacing`, and even then only a regular file, or a
/// link to one, is replaced. Throws OutputError "Cannot create file "%s". %s"
/// (or "the file exists; use --force to replace it" when not `replacing`).
void checkOutputTarget(const QString &path, bool replacing);

/// While one lives, INT, TERM, HUP and QUIT remove the hidden files of every
/// staged output before the program ends as the signal would end it, and
/// SIGXFSZ is ignored (a write past the file-size limit fails with "File too
/// large" instead of killing the program). Nests; the outermost restores.
class OutputSignalGuard
{
public:
    OutputSignalGuard();
    ~OutputSignalGuard();
    OutputSignalGuard(const OutputSignalGuard &) = delete;
    OutputSignalGuard &operator=(const OutputSignalGuard &) = delete;

    /// The signals after which hidden files are removed.
    static const std::vector<int> &cleanupSignals();
};

/// One output being written. Until placed, its target is untouched and
/// nothing of it is visible under the target's name. Writes go straight to
/// the file; a failed write makes write() return -1 and error() tell why.
class StagedFile : public QIODevice
{
public:
    /// Opens the staged file beside `target` (a link to a file is followed;
    /// a replaced file's permissions are kept). Throws OutputError.
    StagedFile(const QString &target, bool replacing);
    ~StagedFile() override;

    /// Writes all bytes; throws OutputError "Stream write error" (followed by
    /// ". File too large" past the file-size limit).
    void writeAll(const char *data, qint64 size);
    void writeAll(const QByteArray &bytes) { writeAll(bytes.constData(), bytes.size()); }

    /// Syncs the data to the disk: the file is complete. Throws OutputError.
    void finish();

    /// The error of the first failed write, or an empty text.
    const QString &writeError() const;

    /// The target as named (a followed link resolved).
    const QString &target() const;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    friend class Placement;
    struct Private;
    Private *d;
};

/// Puts every finished output in its target's place, all or nothing: should
/// one fail, those already placed are taken back. With several outputs a
/// journal beside each target names them first, so that a run killed
/// meanwhile is completed by the next placement (completeInterruptedPlacement).
/// The cleanup signals wait until it ends. With `takenSignal`, one that came
/// meanwhile is taken (its number stored there, else 0) once every output is
/// placed, so that it no longer ends the program; without, or when placing
/// fails, it ends the program as soon as placing ends. Throws OutputError.
/// Returns the hidden files (an old copy, a journal) that could not be
/// removed once every output was placed; the next run over the output
/// removes them.
QStringList placeOutputs(const std::vector<StagedFile *> &files, int *takenSignal = nullptr);

/// What completeInterruptedPlacement did.
struct InterruptedPlacement
{
    QStringList placed;   // the targets whose new file was put in place now
    QStringList notes;    // journals and files left alone, each with the reason
};

/// Finishes a placement that a killed run left unfinished beside any of
/// `targets` (the outputs of the running program): a journal there is acted
/// on only when the trust rule takes it for the run's own (see Journal.h):
/// then every output it names takes its new file, unless another file has
/// been put in its place since, and the old copies and the journals go. A
/// journal left half written (the run died before placing anything) is
/// removed. Any other journal, and one that names an output not among
/// `targets`, is left alone and named in `notes`; one that a running
/// placement holds is skipped. Throws OutputError when a journal cannot be
/// completed; it then stays.
InterruptedPlacement completeInterruptedPlacement(const QStringList &targets);
