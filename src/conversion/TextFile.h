#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>

class QIODevice;

/// Splits text into lines at CR LF, lone CR and lone LF. A last line without
/// a line end counts; a line end at the very end adds no line; a NUL ends the text.
QByteArrayList splitLines(const QByteArray &text);

/// Reads a whole file and splits it into lines. Throws KolmoError
/// "Cannot open file "%s". %s" (absolute path, system reason).
QByteArrayList readLines(const QString &path);

/// Writes a file atomically: `write` fills a temporary file that replaces
/// `path` only when everything was written. Throws "Cannot create file "%s". %s"
/// when the file cannot be created and "Stream write error" when writing fails;
/// the old file is then left as it was.
void saveAtomically(const QString &path, const std::function<void(QIODevice &)> &write);

/// Saves the lines, each followed by CR LF (an empty list gives an empty file).
void saveLines(const QString &path, const QByteArrayList &lines);

/// Writes one line and its CR LF; throws "Stream write error" on failure.
void writeLine(QIODevice &out, const QByteArray &line);
