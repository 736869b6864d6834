// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/drawing/DxfStream.h"

#include "core/KolmoError.h"
#include "core/records/RecordFormats.h"
#include "core/records/RecordStore.h"
#include "core/records/TextFile.h"

#include <QIODevice>

#include <algorithm>
#include <climits>

namespace {

// Keeps the texts of converted points in a compact byte stream and turns them into DXF lines on
// request. appendPoint packs five texts per point, each literally or as a place in the point's
// record; forEachPoint unpacks them in the same order through nextPoint. From there lines() builds
// a list through entities(), and writeFile sends bytes made by appendDxfPoint to the device. Those
// two spell out the same 24 lines separately, so a change to one must be made in the other.
// reset() must come before the points that are to refer to its store.
QByteArray bytes(std::string_view text) { return QByteArray(text.data(), qsizetype(text.size())); }

QByteArrayList entities(std::string_view number, std::string_view east, std::string_view north,
                        std::string_view elev)
{
    const QByteArray x = bytes(east), y = bytes(north);
    return {"  0", "TEXT", "  8", "NOKTANO", " 10", x, " 20", y, " 40", "    0.0500",
            "  1", bytes(trimControlView(number)), " 50", "  0.00",
            "  0", "POINT", "  8", "NOKTA", " 10", x, " 20", y, " 30", bytes(elev)};
}

// The fixed texts of a point's 24 lines around its variable texts.
constexpr std::string_view BeforeTextEast = "  0\r\nTEXT\r\n  8\r\nNOKTANO\r\n 10\r\n";
// Begins with the line end of the value before it; it serves both the TEXT and the POINT, as both
// carry the same east and north.
constexpr std::string_view BeforeNorth = "\r\n 20\r\n";
constexpr std::string_view BeforeNumber = "\r\n 40\r\n    0.0500\r\n  1\r\n";
constexpr std::string_view BeforePointEast = "\r\n 50\r\n  0.00\r\n  0\r\nPOINT\r\n  8\r\nNOKTA\r\n 10\r\n";
constexpr std::string_view BeforeElev = "\r\n 30\r\n";
constexpr std::string_view LineEnd = "\r\n";

constexpr qsizetype FlushSize = 1 << 20;

// Returns the position after the copied text, so calls can be chained. It checks no bounds: the
// caller must have made the room.
char *put(char *p, std::string_view text) { return std::copy(text.begin(), text.end(), p); }

// Numbers of the buffer's stream: seven bits a byte, low bits first, the
// high bit set on every byte but the last.
void appendNumber(QByteArray &out, quint64 value)
{
    // 300, for example, goes out as AC 02 (hex): its low seven bits, 44, with the high bit set,
    // then 2.
    while (value >= 0x80) {
        out.append(char((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

// Undoes appendNumber and leaves `at` behind the number: AC 02 gives 44 + (2 << 7) = 300. Only a
// byte without the high bit ends the loop, so `at` must stand at the start of a complete number.
quint64 readNumber(const char *&at)
{
    quint64 value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

void appendLines(QByteArray &out, const QByteArrayList &lines)
{
    for (const QByteArray &line : lines) {
        out += line;
        out += "\r\n";
    }
}

} // namespace

QByteArrayList dxfHeader() { return {"  0", "SECTION", "  2", "ENTITIES"}; }

QByteArrayList dxfTrailer() { return {"  0", "ENDSEC", "  0", "EOF"}; }

QByteArrayList dxfPointEntities(const PointFields &point)
{
    return entities(viewOf(point.number), viewOf(point.eastText), viewOf(point.northText),
                    viewOf(point.elevText));
}

void appendDxfHeader(QByteArray &out) { appendLines(out, dxfHeader()); }

void appendDxfTrailer(QByteArray &out) { appendLines(out, dxfTrailer()); }

void appendDxfPoint(QByteArray &out, std::string_view number, std::string_view east,
                    std::string_view north, std::string_view elev)
{
    // Trimmed before the size is summed, since the sum must match the bytes copied below exactly.
    number = trimControlView(number);
    const size_t size = BeforeTextEast.size() + east.size() + BeforeNorth.size() + north.size()
                        + BeforeNumber.size() + number.size() + BeforePointEast.size() + east.size()
                        + BeforeNorth.size() + north.size() + BeforeElev.size() + elev.size()
                        + LineEnd.size();
    const qsizetype old = out.size();
    out.resize(old + qsizetype(size));
    // Taken after the resize, which may move the array's storage.
    char *p = out.data() + old;
    p = put(p, BeforeTextEast);
    p = put(p, east);
    p = put(p, BeforeNorth);
    p = put(p, north);
    p = put(p, BeforeNumber);
    p = put(p, number);
    p = put(p, BeforePointEast);
    p = put(p, east);
    p = put(p, BeforeNorth);
    p = put(p, north);
    p = put(p, BeforeElev);
    p = put(p, elev);
    put(p, LineEnd);
}

void DxfBuffer::reset(std::shared_ptr<const RecordStore> records)
{
    m_records = std::move(records);
    // Places in these texts mean nothing without the store they were made for, so the texts and
    // the count are dropped along with it.
    m_texts.clear();
    m_points = 0;
}

void DxfBuffer::appendPoint(const PointFields &point)
{
    // Refused before any text is packed, so the stream and the count still agree after the throw.
    if (m_points == INT_MAX)
        throw KolmoError(std::string(RecordStore::FullMessage));
    // Without a store, or with one that has no record for this point yet, the view is empty and
    // every text is kept literally.
    const std::string_view record =
        m_records && m_records->size() > m_points ? m_records->at(m_points) : std::string_view();
    // A text is its length (doubled) and its bytes, or, when its record holds
    // the same bytes, their place (doubled, plus one) and its length.
    for (const std::string_view text : {trimControlView(viewOf(point.number)), viewOf(point.eastText),
                                        viewOf(point.northText), viewOf(point.elevText), viewOf(point.code)}) {
        // find() would report an empty text at place 0, costing two numbers; the literal form
        // needs the single byte 0. Any match will do, even inside another field, since only the
        // bytes count.
        const size_t place = text.empty() ? std::string_view::npos : record.find(text);
        if (place != std::string_view::npos) {
            // The low bit tells the two forms apart: four bytes found at place 20 are kept as 41
            // and 4, while as a literal they would be 8 and the bytes themselves.
            appendNumber(m_texts, (quint64(place) << 1) | 1);
            appendNumber(m_texts, text.size());
        } else {
            appendNumber(m_texts, quint64(text.size()) << 1);
            m_texts.append(text.data(), qsizetype(text.size()));
        }
    }
    ++m_points;
}

DxfBuffer::PointTexts DxfBuffer::nextPoint(const char *&at, int index) const
{
    std::string_view record;   // looked up once, when a text lies in it
    std::string_view texts[5];
    // Points vary in size, so one can be found only by reading all those before it; `at` must
    // stand at the start of point `index`.
    for (std::string_view &text : texts) {
        const quint64 head = readNumber(at);
        if (head & 1) {
            if (!record.data())
                record = m_records->at(index);
            const quint64 length = readNumber(at);
            // Relies on the record being unchanged since appendPoint, as only the place and length
            // were kept.
            text = record.substr(size_t(head >> 1), size_t(length));
        } else {
            // This view points into m_texts itself, so it must not be used after the buffer is
            // appended to or reset.
            text = std::string_view(at, size_t(head >> 1));
            at += head >> 1;
        }
    }
    return {texts[0], texts[1], texts[2], texts[3], texts[4]};
}

QByteArrayList DxfBuffer::lines() const
{
    QByteArrayList out = dxfHeader();
    out.reserve(lineCount());
    forEachPoint([&out](const PointTexts &p) { out += entities(p.number, p.east, p.north, p.elev); });
    return out;
}

void DxfBuffer::writeFile(QIODevice &out) const
{
    // The lines are made a chunk at a time and written in large blocks.
    QByteArray chunk;
    // The size is checked after a point is added, so a chunk can pass FlushSize by one point; the
    // extra room usually spares a reallocation.
    chunk.reserve(FlushSize + 4096);
    appendDxfHeader(chunk);
    forEachPoint([&](const PointTexts &p) {
        appendDxfPoint(chunk, p.number, p.east, p.north, p.elev);
        if (chunk.size() >= FlushSize) {
            writeBytes(out, chunk);
            // Empties the chunk but keeps its reserved memory for the next block.
            chunk.resize(0);
        }
    });
    // The last block holds at least the trailer; with no points, the header goes out here as well.
    appendDxfTrailer(chunk);
    writeBytes(out, chunk);
}
