/*
 * Reads text files into byte lines and writes such lines back, without decoding them. Loading
 * takes the whole file into memory before splitting it; saving passes a callback that fills a
 * temporary file, which replaces the target at commit. Failures to open, create or write surface
 * as KolmoError.
 */
#include "conversion/TextFile.h"

#include "app/KolmoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QByteArrayList splitLines(const QByteArray &text)
{
    qsizetype end = text.indexOf('\0');
    if (end < 0)
        end = text.size();
    const char *data = text.constData();

    QByteArrayList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(QByteArray(data + start, i - start));
        // CR LF counts as one line end; without this step the LF would add an empty line.
        // "a\r\nb\rc" gives a, b, c.
        if (c == '\r' && i + 1 < end && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < end)
        lines.append(QByteArray(data + start, end - start));
    return lines;
}

QByteArrayList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw KolmoError(QStringLiteral("Cannot open file \"%1\". %2")
                             .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                  file.errorString()));
    }
    return splitLines(file.readAll());
}

void saveAtomically(const QString &path, const std::function<void(QIODevice &)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw KolmoError(QStringLiteral("Cannot create file \"%1\". %2")
                             .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                  file.errorString()));
    }
    // If the callback throws, QSaveFile is destroyed without a commit and discards the temporary
    // file.
    write(file);
    if (!file.commit())
        throw KolmoError(std::string("Stream write error"));
}

void writeLine(QIODevice &out, const QByteArray &line)
{
    // A short write counts as a failure too, not just the -1 of an error.
    if (out.write(line) != line.size() || out.write("\r\n", 2) != 2)
        throw KolmoError(std::string("Stream write error"));
}

void saveLines(const QString &path, const QByteArrayList &lines)
{
    saveAtomically(path, [&lines](QIODevice &out) {
        for (const QByteArray &line : lines)
            writeLine(out, line);
    });
}
