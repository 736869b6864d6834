// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/records/TextFile.h"

#include "core/KolmoError.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads text files as lines and writes lines back through a staged file. findBreak() finds the
// line ends both for splitLines(), which has the whole text, and for LineReader, whose next()
// hands out views into a buffer that fill() tops up block by block. Saving runs from saveLines()
// through saveAtomically(), which puts the staged file in place only after the writing has
// succeeded. Failures surface as KolmoError, and badLineMessage() words the one for a line that
// cannot be converted.
constexpr qsizetype FlushSize = 1 << 20;

bool isBreak(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// Index of the first CR, LF or NUL in [from, end), or `end`. Eight bytes at
// a time: a word none of whose bytes is below 14 holds no line end.
qsizetype findBreak(const char *data, qsizetype from, qsizetype end)
{
    constexpr uint64_t Ones = 0x0101010101010101ULL;
    constexpr uint64_t Highs = 0x8080808080808080ULL;
    qsizetype i = from;
    for (; i + 8 <= end; i += 8) {
        uint64_t word;
        // Copied rather than cast, because data + i need not be aligned for a 64-bit load.
        std::memcpy(&word, data + i, sizeof word);
        // Taking 14 from a byte below 14 wraps and sets its high bit (13 gives 255, while 65 gives
        // 51); ~word drops bytes that were 128 or more to begin with. A tab (9) trips the test
        // too, so the bytes are then looked at one by one.
        if (((word - Ones * 14) & ~word & Highs) == 0)
            continue;
        for (int k = 0; k < 8; ++k)
            if (isBreak(data[i + k]))
                return i + k;
    }
    for (; i < end; ++i)
        if (isBreak(data[i]))
            return i;
    return end;
}

} // namespace

QString quotedLine(std::string_view line)
{
    // Cutting bytes before decoding cuts characters, as the code page has one byte for each.
    const bool cut = qsizetype(line.size()) > QuotedLineLength;
    QString quoted = decodeAnsi(cut ? line.substr(0, size_t(QuotedLineLength)) : line);
    for (QChar &c : quoted)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    if (cut)
        quoted += QChar(0x2026);
    return quoted;
}

QString badLineMessage(const QString &path, qint64 lineNumber, std::string_view line, const QString &reason)
{
    const QString quoted = quotedLine(line);
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // One arg() call fills all four places, so a "%1" inside the path or the quoted line is not
    // taken for a placeholder.
    return QStringLiteral("\"%1\" dosyasının %2. satırı dönüştürülemedi:\n\"%3\"\n%4")
        .arg(file, QString::number(lineNumber), quoted, reason);
}

QByteArrayList splitLines(const QByteArray &text)
{
    qsizetype end = text.indexOf('\0');
    if (end < 0)
        end = text.size();
    const char *data = text.constData();

    QByteArrayList lines;
    qsizetype start = 0;
    // "a\r\n\nb" breaks at 1, where the LF is skipped with its CR, then at 3, giving "a", "" and,
    // below, "b".
    for (qsizetype i = findBreak(data, 0, end); i < end; i = findBreak(data, start, end)) {
        lines.append(QByteArray(data + start, i - start));
        if (data[i] == '\r' && i + 1 < end && data[i + 1] == '\n')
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
    if (!file.open(QIODevice::ReadOnly))
        throw KolmoError(cannotOpenMessage(path, file.errorString()));
    return splitLines(file.readAll());
}

// The block size is at least 1: a read of zero bytes would look like the end of the file to
// fill().
LineReader::LineReader(const QString &path, qsizetype blockSize, Source source)
    : m_file(path), m_blockSize(std::max<qsizetype>(blockSize, 1))
{
    if (source == Source::AnyFile) {
        if (!m_file.open(QIODevice::ReadOnly))
            throw KolmoError(cannotOpenMessage(path, m_file.errorString()));
        return;
    }
    // Opened without waiting, so that a pipe without a writer is refused
    // instead of blocking; then read as usual.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw KolmoError(cannotOpenMessage(path, qt_error_string(errno)));
    // The open descriptor is examined, not the path, so the file checked is the one that is read.
    struct stat st;
    QString reason;
    if (::fstat(fd, &st) != 0)
        reason = qt_error_string(errno);
    else if (S_ISDIR(st.st_mode))
        reason = qt_error_string(EISDIR);
    else if (!S_ISREG(st.st_mode))
        reason = QStringLiteral("Not a regular file");
    if (reason.isEmpty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        reason = qt_error_string(errno);
    if (reason.isEmpty() && !m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        reason = m_file.errorString();
    // A reason means m_file has not taken the descriptor over, so it must be closed here.
    if (!reason.isEmpty()) {
        ::close(fd);
        throw KolmoError(cannotOpenMessage(path, reason));
    }
}

// Shifts the unread text to the front of the buffer and may reallocate it, so positions and views
// from before the call are stale. That is why next() looks up size and i afresh after each call
// and m_scanned counts from m_begin.
bool LineReader::fill()
{
    // Drop what was handed out, then append one block.
    const qsizetype kept = m_buffer.size() - m_begin;
    // With a line longer than a block nothing has been handed out, and the buffer just grows by
    // another block.
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + m_begin, size_t(kept));
        m_buffer.resize(kept);
        m_begin = 0;
    }
    m_buffer.resize(kept + m_blockSize);
    const qint64 got = m_file.read(m_buffer.data() + kept, m_blockSize);
    if (got < 0)
        throw KolmoError(std::string("Stream read error"));
    m_buffer.resize(kept + qsizetype(got));
    if (got == 0) {
        m_atEnd = true;
        m_file.close();
    }
    return got > 0;
}

bool LineReader::next(std::string_view &line)
{
    // Stays true when fill() throws, so that lineInProgress() names the line that failed.
    m_reading = true;
    for (;;) {
        const qsizetype size = m_buffer.size();
        // Resumes after the bytes already searched, so a line spanning many blocks is not scanned
        // from its start each time.
        const qsizetype i = findBreak(m_buffer.constData(), m_begin + m_scanned, size);
        if (i < size) {
            const char c = m_buffer.at(i);
            if (c == '\0') {
                // The text ends at a NUL: nothing after it is read.
                m_buffer.resize(i);
                // With the buffer cut at the NUL, the next turn finds no break and returns the
                // text before it as the last line, if there is any.
                m_atEnd = true;
                m_file.close();
                continue;
            }
            if (c == '\r' && i + 1 == size && !m_atEnd) {
                // Is the CR followed by an LF? The next block tells.
                m_scanned = i - m_begin;
                fill();
                continue;
            }
            line = std::string_view(m_buffer.constData() + m_begin, size_t(i - m_begin));
            m_begin = i + 1;
            if (c == '\r' && m_begin < size && m_buffer.at(m_begin) == '\n')
                ++m_begin;
            m_scanned = 0;
            ++m_lineNumber;
            m_reading = false;
            return true;
        }
        if (m_atEnd) {
            // Nothing left means the text was empty or closed with a line end, which adds no line.
            if (m_begin >= size) {
                m_reading = false;
                m_finished = true;
                return false;
            }
            line = std::string_view(m_buffer.constData() + m_begin, size_t(size - m_begin));
            m_begin = size;
            m_scanned = 0;
            ++m_lineNumber;
            m_reading = false;
            return true;
        }
        m_scanned = size - m_begin;
        fill();
    }
}

void saveAtomically(const QString &path, const std::function<void(QIODevice &)> &write)
{
    // The batch converter's rule and way: only a regular file (or a link to
    // one) is replaced, through a staged file whose hidden name no signal but
    // KILL leaves behind.
    checkOutputTarget(path, true);
    const OutputSignalGuard cleanup;
    StagedFile file(path, true);
    write(file);
    // Asked even after a normal return, so a write error the callback did not throw for still
    // keeps the file from being placed.
    if (!file.writeError().isEmpty())
        throw KolmoError(std::string("Stream write error"));
    try {
        file.finish();
        placeOutputs({&file});
    } catch (const OutputError &e) {
        // The window names no reason for a failed write.
        throw KolmoError(e.message().startsWith(QStringLiteral("Stream write error")) ? QStringLiteral("Stream write error")
                                                                                       : e.message());
    }
}

void writeBytes(QIODevice &out, const QByteArray &bytes)
{
    // A short write counts as a failure just as -1 does.
    if (out.write(bytes) != bytes.size())
        throw KolmoError(std::string("Stream write error"));
}

void saveLines(const QString &path, const RecordLines &lines)
{
    saveAtomically(path, [&lines](QIODevice &out) {
        // Lines are gathered into large blocks: one write per line would
        // cost more than the copying.
        QByteArray chunk;
        // The spare room takes the line that crosses FlushSize; a longer one makes the block grow.
        chunk.reserve(FlushSize + 4096);
        for (const QByteArrayView line : lines) {
            chunk.append(line);
            chunk.append("\r\n", 2);
            if (chunk.size() >= FlushSize) {
                writeBytes(out, chunk);
                // Unlike clear(), resize(0) keeps the reserved memory for the next block.
                chunk.resize(0);
            }
        }
        writeBytes(out, chunk);
    });
}

QString decodeAnsi(std::string_view bytes)
{
    QStringDecoder decoder("windows-1254");
    // Latin-1 also gives one character a byte and agrees on ASCII, but shows byte 0xF0 as "ð"
    // instead of "ğ".
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}
