// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>
#include <QGlyphRun>
#include <QPointF>
#include <QString>

#include <array>
#include <string_view>
#include <vector>

class QPainter;

// Text on a printed page: record bytes decoded for printing, and text placed
// by the top-left corner of its character cell, as the printouts lay it out.

/// Record bytes (Windows-1254) as text for printing.
QString decodeForPrint(const QByteArray &bytes);

/// Writes `text` in the painter's font and pen with the top-left corner of
/// its character cell at (x, y); the background stays transparent.
void drawTextAt(QPainter &painter, int x, int y, const QString &text);
/// The same with the ascent of the painter's font already measured.
void drawTextAt(QPainter &painter, int x, int y, const QString &text, int ascent);

/// Writes code-page texts in one font as drawTextAt places them, without
/// shaping each text: the glyph and advance of every printable ASCII character
/// are taken once from the shaping of the font on the painter's device, and
/// texts of those characters are gathered into one glyph run, drawn at
/// flush(). The glyphs land exactly where shaping each text would put them.
class GlyphRunWriter
{
public:
    /// A writer for the painter's current font on its device.
    explicit GlyphRunWriter(const QPainter &painter);

    /// True when the printable ASCII characters come from the table (false
    /// when the font's shaping joins or moves them: every text is then shaped).
    bool usesTable() const { return m_complete; }

    /// Writes `bytes` (Windows-1254) with the top-left corner of its cell at
    /// (x, y), as drawTextAt(painter, x, y, decodeForPrint(bytes)) would, in
    /// the writer's font, which must still be the painter's. A text of table
    /// characters waits for flush(); any other is drawn at once. An empty text
    /// draws nothing.
    void write(QPainter &painter, int x, int y, std::string_view bytes);
    /// Draws the texts written since the last flush as one glyph run.
    void flush(QPainter &painter);

private:
    static constexpr int Characters = 128;

    bool m_complete = false;
    int m_ascent = 0;
    std::array<quint32, Characters> m_glyph{};
    std::array<int, Characters> m_advance{};  ///< in 1/64 pixel, as the shaping gives it
    std::array<bool, Characters> m_known{};
    QGlyphRun m_run;
    std::vector<quint32> m_runGlyphs;
    std::vector<QPointF> m_runPositions;
};
