// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <memory>
#include <string_view>

class QIODevice;
class RecordStore;
struct PointFields;

/// The four lines that begin every DXF file.
QByteArrayList dxfHeader();
/// The four lines that end every DXF file.
QByteArrayList dxfTrailer();
/// The 24 lines of one point: a TEXT on "NOKTANO", then a POINT on "NOKTA".
QByteArrayList dxfPointEntities(const PointFields &point);

/// Appends the header lines to `out`, each followed by CR LF.
void appendDxfHeader(QByteArray &out);
/// Appends the trailer lines to `out`, each followed by CR LF.
void appendDxfTrailer(QByteArray &out);
/// Appends the 24 lines of one point to `out`, each followed by CR LF. The
/// coordinate texts go in as read; the point number is trimmed of blanks and
/// control characters.
void appendDxfPoint(QByteArray &out, std::string_view number, std::string_view east,
                    std::string_view north, std::string_view elev);

/// The drawing built during a conversion: the header, then the entities of
/// every converted point in conversion order. It keeps only the texts of
/// each point (the code too, for the drawing for CAD) and makes the 24 lines
/// when asked. The texts go back to back, each behind its length; a text that
/// the point's record already holds (the NCN record of point i is record i of
/// the store given to reset()) is kept as its place in that record, so a
/// point costs about ten bytes beside its record.
class DxfBuffer
{
public:
    DxfBuffer() = default;

    /// Empties the buffer down to the header. Points appended later may keep
    /// their texts as places in `records` (shared, appended to, never
    /// changed): point i in record i, when the store holds it at appendPoint.
    void reset(std::shared_ptr<const RecordStore> records = {});
    /// Appends the entities of one converted point (appendDxfPoint).
    void appendPoint(const PointFields &point);

    int pointCount() const { return m_points; }
    /// Lines held: 4 for the header plus 24 per point.
    qsizetype lineCount() const { return 4 + qsizetype(pointCount()) * 24; }
    /// The whole buffer as lines (tests and small files).
    QByteArrayList lines() const;
    /// Writes the buffer followed by the trailer, each line ended by CR LF.
    /// Throws "Stream write error" when the device refuses the bytes.
    void writeFile(QIODevice &out) const;

    /// The texts kept of one converted point.
    struct PointTexts
    {
        std::string_view number;   ///< trimmed of blanks and control characters
        std::string_view east;
        std::string_view north;
        std::string_view elev;
        std::string_view code;
    };
    /// Calls `visit` for every point, in conversion order.
    template <typename Visit>
    void forEachPoint(Visit &&visit) const
    {
        const char *at = m_texts.constData();
        for (int i = 0; i < m_points; ++i)
            visit(nextPoint(at, i));
    }

private:
    /// The texts of point `index`, read from `at`, which moves past them.
    PointTexts nextPoint(const char *&at, int index) const;

    std::shared_ptr<const RecordStore> m_records;
    QByteArray m_texts;   // each point's five texts: literal or a place in its record
    int m_points = 0;
};
