/*
 * Builds the DXF drawing of a point list as pairs of lines, a group code and its value. Each point
 * gives a TEXT entity with its number and a POINT entity with its elevation. DxfBuffer keeps only
 * the four texts of each point, packed end to end, and the entities are made again whenever lines
 * or writeFile runs.
 */
#include "conversion/DxfStream.h"

#include "conversion/RecordFormats.h"
#include "conversion/TextFile.h"

#include <QIODevice>

namespace {

QByteArrayList entities(const QByteArray &number, const QByteArray &east, const QByteArray &north,
                        const QByteArray &elev)
{
    return {"  0", "TEXT", "  8", "NOKTANO", " 10", east, " 20", north, " 40", "    0.0500",
            "  1", number, " 50", "  0.00",
            "  0", "POINT", "  8", "NOKTA", " 10", east, " 20", north, " 30", elev};
}

} // namespace

QByteArrayList dxfHeader() { return {"  0", "SECTION", "  2", "ENTITIES"}; }

QByteArrayList dxfTrailer() { return {"  0", "ENDSEC", "  0", "EOF"}; }

QByteArrayList dxfPointEntities(const PointFields &point)
{
    return entities(trimControl(point.number), point.eastText, point.northText, point.elevText);
}

void DxfBuffer::reset()
{
    m_texts.clear();
    m_offsets.clear();
}

// Four offsets are stored for each point, in the order number, east, north, elevation. The readers
// step by four and depend on it.
void DxfBuffer::appendPoint(const PointFields &point)
{
    for (const QByteArray &text : {trimControl(point.number), point.eastText, point.northText, point.elevText}) {
        m_offsets.push_back(m_texts.size());
        m_texts += text;
    }
}

// Returns a view into m_texts, not a copy, so it must not outlive the next appendPoint or reset.
QByteArray DxfBuffer::textAt(size_t index) const
{
    const qsizetype begin = m_offsets[index];
    // The last text has no following offset and ends with the buffer.
    const qsizetype end = index + 1 < m_offsets.size() ? m_offsets[index + 1] : m_texts.size();
    return QByteArray::fromRawData(m_texts.constData() + begin, end - begin);
}

QByteArrayList DxfBuffer::lines() const
{
    QByteArrayList out = dxfHeader();
    for (size_t i = 0; i < m_offsets.size(); i += 4) {
        for (const QByteArray &line : entities(textAt(i), textAt(i + 1), textAt(i + 2), textAt(i + 3)))
            out.append(QByteArray(line.constData(), line.size()));
    }
    return out;
}

void DxfBuffer::writeFile(QIODevice &out) const
{
    for (const QByteArray &line : dxfHeader())
        writeLine(out, line);
    for (size_t i = 0; i < m_offsets.size(); i += 4) {
        for (const QByteArray &line : entities(textAt(i), textAt(i + 1), textAt(i + 2), textAt(i + 3)))
            writeLine(out, line);
    }
    for (const QByteArray &line : dxfTrailer())
        writeLine(out, line);
}
