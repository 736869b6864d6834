// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/records/RecordFormats.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes `width - len` spaces (when positive), then the text.
char *putPadded(char *p, const char *text, size_t len, size_t width)
{
    // Both sizes are unsigned, so the subtraction may run only after this test; a text as long as
    // the width or longer is written whole, not cut.
    if (len < width) {
        std::memset(p, ' ', width - len);
        p += width - len;
    }
    return std::copy_n(text, len, p);
}

// Must give the same count putPadded writes, because appendNcnLine sizes the record with it before
// any byte is put down.
size_t paddedSize(size_t len, size_t width) { return len < width ? width : len; }

// Width of a coordinate field: its columns while the value fits; a value that
// fills or passes them gets one blank in front, so that it never joins the
// field before it and every reader still finds the words.
size_t separatedWidth(size_t len, size_t width) { return len < width ? width : len + 1; }

// Returns the end of what it wrote, so calls chain; no terminating zero is added.
char *putText(char *p, std::string_view text) { return std::copy(text.begin(), text.end(), p); }

} // namespace

// ---- Raw lines -------------------------------------------------------------

RawWords cutRawWords(std::string_view raw)
{
    // Only the first TAB ends the prefix; a line without one is cut from its start. "A\t7
    // 100.5,200,3" gives number 7, east 100.5, north 200, elev 3 and an empty code.
    const size_t tab = raw.find('\t');
    if (tab != std::string_view::npos)
        raw.remove_prefix(tab + 1);

    // After the prefix TABs and commas count as spaces; a word is a maximal
    // run of other bytes, and a missing word reads "0".
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
    size_t pos = 0;
    const size_t n = raw.size();
    const auto next = [&]() -> std::string_view {
        // A run of separators is skipped as one, so an empty field between two commas is not a
        // missing word: "1,,2" gives number 1 and east 2, and north reads "0".
        while (pos < n && separator(raw[pos]))
            ++pos;
        const size_t begin = pos;
        while (pos < n && !separator(raw[pos]))
            ++pos;
        // The word is empty only at the end of the text. The literal has static storage, so its
        // view outlives this call.
        return begin == pos ? std::string_view("0") : raw.substr(begin, pos - begin);
    };

    // Each call moves the shared position on, so the words must be taken in this order; anything
    // after the fifth is ignored.
    RawWords words;
    words.number = next();
    words.east = next();
    words.north = next();
    words.elev = next();
    words.code = next();
    if (words.code == "0")
        words.code = std::string_view();
    return words;
}

std::optional<RawPoint> readRawPoint(std::string_view raw)
{
    RawPoint point;
    point.words = cutRawWords(raw);
    point.east = readCoordinate(point.words.east);
    point.north = readCoordinate(point.words.north);
    point.elev = readCoordinate(point.words.elev);
    // Tested after all three words are read, so a bad word throws even beside zeros. A line with
    // no words reads as three zeros and ends here too; "-0" also counts as zero.
    if (point.east == 0 && point.north == 0 && point.elev == 0)
        return std::nullopt;
    return point;
}

PointFields pointFieldsOf(const RawPoint &read, PointTexts texts)
{
    // fromRawData neither copies the bytes nor ends them with a zero, so readers of such a text
    // must go by its size.
    const auto bytes = [texts](std::string_view v) {
        return texts == PointTexts::Views ? QByteArray::fromRawData(v.data(), qsizetype(v.size()))
                                          : QByteArray(v.data(), qsizetype(v.size()));
    };
    PointFields point;
    point.number = bytes(read.words.number);
    point.eastText = bytes(read.words.east);
    point.northText = bytes(read.words.north);
    point.elevText = bytes(read.words.elev);
    point.code = bytes(read.words.code);
    point.east = read.east;
    point.north = read.north;
    point.elev = read.elev;
    return point;
}

std::optional<PointFields> cutRawLine(const QByteArray &raw)
{
    const std::optional<RawPoint> read = readRawPoint(viewOf(raw));
    if (!read)
        return std::nullopt;
    // The words still point into `raw`; copying them lets the result outlive it.
    return pointFieldsOf(*read, PointTexts::Copies);
}

// ---- NCN and CSV records -------------------------------------------------

void appendNcnLine(QByteArray &out, const RawPoint &point)
{
    char east[Fixed3BufferSize], north[Fixed3BufferSize], elev[Fixed3BufferSize];
    const size_t eastLen = size_t(formatFixed3(point.east, east));
    const size_t northLen = size_t(formatFixed3(point.north, north));
    const size_t elevLen = size_t(formatFixed3(point.elev, elev));
    const std::string_view number = point.words.number;
    const std::string_view code = point.words.code;
    constexpr std::string_view head = " 0 \"";
    constexpr std::string_view tail = "\" \"\" \"\"";

    // A text of 11 characters fills up to 12 and gets one blank; one of 12 takes 13. Either way a
    // blank precedes it, which also parts the easting from a number that fills its 10 columns.
    const size_t eastWidth = separatedWidth(eastLen, 12);
    const size_t northWidth = separatedWidth(northLen, 12);
    const size_t elevWidth = separatedWidth(elevLen, 10);
    // This sum must match the puts below byte for byte: 10 + 12 + 12 + 10 for the columns, 4 for
    // the head and 7 for the tail make 55 plus the code.
    const size_t size = paddedSize(number.size(), 10) + eastWidth + northWidth + elevWidth + head.size()
                        + code.size() + tail.size();
    const qsizetype old = out.size();
    // Growing may move the buffer, so the write pointer is taken afterwards, and the words of
    // `point` must not view bytes of `out`.
    out.resize(old + qsizetype(size));
    char *p = out.data() + old;
    p = putPadded(p, number.data(), number.size(), 10);
    p = putPadded(p, east, eastLen, eastWidth);
    p = putPadded(p, north, northLen, northWidth);
    p = putPadded(p, elev, elevLen, elevWidth);
    p = putText(p, head);
    p = putText(p, code);
    putText(p, tail);
}

QByteArray toNcnLine(const PointFields &point)
{
    // The coordinate texts are only carried along; the record is written from the three values, so
    // "100.5" comes out as 100.500.
    RawPoint raw;
    raw.words = {viewOf(point.number), viewOf(point.eastText), viewOf(point.northText),
                 viewOf(point.elevText), viewOf(point.code)};
    raw.east = point.east;
    raw.north = point.north;
    raw.elev = point.elev;
    QByteArray line;
    line.reserve(64 + point.code.size());
    appendNcnLine(line, raw);
    return line;
}

std::string_view trimControlView(std::string_view text)
{
    size_t b = 0, e = text.size();
    // Without the cast, bytes from 128 up would be negative where char is signed, and would be
    // trimmed as blanks.
    while (b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    return text.substr(b, e - b);
}

QByteArray trimControl(const QByteArray &text)
{
    const std::string_view trimmed = trimControlView(viewOf(text));
    // The trimmed view lies inside `text`, so the pointer difference is its offset there.
    return text.mid(qsizetype(trimmed.data() - text.constData()), qsizetype(trimmed.size()));
}

void appendCsvLine(QByteArray &out, std::string_view ncnLine)
{
    // Words end at spaces only; a missing word reads "0".
    size_t pos = 0;
    const size_t n = ncnLine.size();
    const auto next = [&]() -> std::string_view {
        while (pos < n && ncnLine[pos] == ' ')
            ++pos;
        const size_t begin = pos;
        while (pos < n && ncnLine[pos] != ' ')
            ++pos;
        return begin == pos ? std::string_view("0") : ncnLine.substr(begin, pos - begin);
    };
    const std::string_view number = next();
    const std::string_view east = next();
    const std::string_view north = next();
    const std::string_view elev = next();
    next();   // the constant 0 field; the quoted code replaces it
    std::string_view code = next();
    // The word still has its quotes here, so a bare 0 or a missing word becomes empty while a
    // quoted "0" keeps its digit. An empty code arrives as two quotes and is emptied by the
    // trimming below.
    if (code == "0")
        code = std::string_view();

    // Double quotes become spaces, then blanks and control characters are
    // trimmed from both ends: the same as trimming both and turning the
    // quotes left inside into spaces.
    const auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32 || c == '"'; };
    size_t b = 0, e = code.size();
    while (b < e && trimmed(code[b]))
        ++b;
    while (e > b && trimmed(code[e - 1]))
        --e;
    code = code.substr(b, e - b);

    // Five commas: four from the loop and the closing one. 7, 100.500, 200.000, 3.000 and TREE
    // take 24 + 5 = 29 bytes.
    const size_t size = number.size() + east.size() + north.size() + elev.size() + code.size() + 5;
    const qsizetype old = out.size();
    out.resize(old + qsizetype(size));
    char *p = out.data() + old;
    for (const std::string_view word : {number, east, north, elev}) {
        p = putText(p, word);
        *p++ = ',';
    }
    // A quote is replaced, not dropped, so the length counted above still holds.
    for (const char c : code)
        *p++ = c == '"' ? ' ' : c;
    *p = ',';
}

QByteArray toCsvLine(const QByteArray &ncnLine)
{
    QByteArray line;
    // Only a hint to save reallocations: an empty line already gives the 9 bytes "0,0,0,0,,", and
    // the append grows the buffer as needed.
    line.reserve(ncnLine.size() + 8);
    appendCsvLine(line, viewOf(ncnLine));
    return line;
}
