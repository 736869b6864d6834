// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <string_view>
#include <vector>

class QIODevice;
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
/// each point (the code too, for the drawing for CAD) and makes the 24 lines when asked, so a million points cost
/// tens of megabytes instead of a string per line.
class DxfBuffer
{
public:
    DxfBuffer() = default;

    /// Empties the buffer down to the header.
    void reset();
    /// Appends the entities of one converted point (appendDxfPoint).
    void appendPoint(const PointFields &point);

    int pointCount() const { return int(m_offsets.size() / TextsPerPoint); }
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
        for (size_t i = 0; i < m_offsets.size(); i += TextsPerPoint)
            visit(PointTexts{textAt(i), textAt(i + 1), textAt(i + 2), textAt(i + 3), textAt(i + 4)});
    }

private:
    static constexpr size_t TextsPerPoint = 5;

    std::string_view textAt(size_t index) const;

    QByteArray m_texts;                 // number, east, north, elev, code of each point, back to back
    std::vector<qsizetype> m_offsets;   // start of each text; its end is the next start
};
