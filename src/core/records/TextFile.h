// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/files/OutputFiles.h"
#include "core/records/RecordStore.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>

#include <functional>
#include <string_view>

class QIODevice;

/// Splits text into lines at CR LF, lone CR and lone LF. A last line without
/// a line end counts; a line end at the very end adds no line; a NUL ends the text.
QByteArrayList splitLines(const QByteArray &text);

/// Reads a whole file and splits it into lines. Throws KolmoError
/// "Cannot open file "%s". %s" (absolute path, system reason).
QByteArrayList readLines(const QString &path);

/// Reads a file line by line with the rules of splitLines, a block at a time,
/// so that a large file is never held whole. A line is held whole however long.
class LineReader
{
public:
    /// Which files may be read: a window reads only regular files, since a
    /// pipe or a device would block it or never end; the batch converter
    /// reads from pipes too.
    enum class Source { RegularFile, AnyFile };

    /// Opens the file; throws "Cannot open file "%s". %s" as readLines does
    /// (the reason "Not a regular file" for a pipe or device, unless `source`
    /// allows any file; opening never waits for a pipe's writer then).
    explicit LineReader(const QString &path, qsizetype blockSize = 1 << 20, Source source = Source::RegularFile);

    /// The next line, valid until the next call; false after the last line.
    /// Throws "Stream read error" when reading fails.
    bool next(std::string_view &line);
    /// Number of the line last returned, from 1.
    qint64 lineNumber() const { return m_lineNumber; }
    /// The line an error belongs to: the one being read while next() runs
    /// (or when it failed), else the one last returned; 0 after the last line.
    qint64 lineInProgress() const { return m_reading ? m_lineNumber + 1 : m_finished ? 0 : m_lineNumber; }

private:
    bool fill();

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_blockSize;
    qsizetype m_begin = 0;      // start of the unread text in m_buffer
    qsizetype m_scanned = 0;    // bytes from m_begin known to hold no line end
    bool m_atEnd = false;       // no more bytes will come (end of file or a NUL)
    qint64 m_lineNumber = 0;
    bool m_reading = false;     // inside next()
    bool m_finished = false;    // next() has said there is no more line
};

/// Writes a file atomically: `write` fills a staged file (OutputFiles) that
/// replaces `path` only when everything was written and synced. Throws
/// "Cannot create file "%s". %s" when the file cannot be created or `path`
/// is no regular file (nor a link to one), and "Stream write error" (or "File
/// too large") when writing fails; the old file is then left as it was.
void saveAtomically(const QString &path, const std::function<void(QIODevice &)> &write);

/// Saves the lines, each followed by CR LF (an empty list gives an empty file).
void saveLines(const QString &path, const RecordLines &lines);

/// Writes bytes as they are; throws "Stream write error" on failure.
void writeBytes(QIODevice &out, const QByteArray &bytes);

/// How much of a line a message quotes; a longer one is cut with "…".
constexpr qsizetype QuotedLineLength = 80;

/// The message for a line of a file that cannot be converted, in Turkish:
/// the file's absolute path and the line's number, the line decoded from
/// Windows-1254 (control characters shown as blanks, cut after
/// QuotedLineLength characters with "…"), then `reason` unchanged.
QString badLineMessage(const QString &path, qint64 lineNumber, std::string_view line, const QString &reason);

/// A line as a message quotes it: decoded from Windows-1254, control
/// characters as blanks, cut after QuotedLineLength characters with "…".
QString quotedLine(std::string_view line);

/// Text of the ANSI code page (Windows-1254) as Unicode, for what is shown or printed.
QString decodeAnsi(std::string_view bytes);
