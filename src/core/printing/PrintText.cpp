// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/PrintText.h"

#include "core/records/RecordListModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <string_view>

QString decodeForPrint(const QByteArray &bytes)
{
    // One table for the code page, made once: opening a decoder costs far
    // more than decoding a field, and a printout decodes millions of them.
    return decodeRecord(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void drawTextAt(QPainter &painter, int x, int y, const QString &text)
{
    drawTextAt(painter, x, y, text, painter.fontMetrics().ascent());
}

void drawTextAt(QPainter &painter, int x, int y, const QString &text, int ascent)
{
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(QPoint(x, y + ascent), text);
}

GlyphRunWriter::GlyphRunWriter(const QPainter &painter) : m_ascent(painter.fontMetrics().ascent())
{
    // Every pair of printable characters side by side, shaped once as a
    // field would be: a character qualifies when it gives one glyph of the
    // main font, always the same glyph with the same advance, whatever stands
    // next to it. Then a text of such characters is its glyphs one after the
    // other, exactly where the shaping of that text would put them.
    constexpr char16_t First = 0x20, Last = 0x7E;
    QString pairs;
    pairs.reserve((Last - First + 1) * (Last - First + 1) * 2);
    for (char16_t a = First; a <= Last; ++a)
        for (char16_t b = First; b <= Last; ++b)
            pairs.append(QChar(a)).append(QChar(b));

    QTextLayout layout(pairs, painter.font(), painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid() || line.textLength() != pairs.size())
        return;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1)
        return;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    if (glyphs.size() != pairs.size() || positions.size() != pairs.size())
        return;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const char16_t c = pairs[i].unicode();
        if (positions[i].y() != positions[0].y())
            return;
        if (m_known[c] && m_glyph[c] != glyphs[i])
            return;
        m_glyph[c] = glyphs[i];
        if (i + 1 == pairs.size())
            continue;  // its advance was seen where it stood before another
        const qreal advance = (positions[i + 1].x() - positions[i].x()) * 64;
        const int whole = qRound(advance);
        if (advance != whole || (m_known[c] && m_advance[c] != whole))
            return;
        m_advance[c] = whole;
        m_known[c] = true;
    }
    m_run.setRawFont(runs[0].rawFont());
    m_complete = true;
}

void GlyphRunWriter::write(QPainter &painter, int x, int y, std::string_view bytes)
{
    const size_t start = m_runGlyphs.size();
    int advance = 0;  // 1/64 pixel, so that every position is exact
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (!m_complete || c >= Characters || !m_known[c]) {
            m_runGlyphs.resize(start);
            m_runPositions.resize(start);
            drawTextAt(painter, x, y, decodeRecord(bytes), m_ascent);
            return;
        }
        m_runGlyphs.push_back(m_glyph[c]);
        m_runPositions.emplace_back(x + advance / 64.0, y + m_ascent);
        advance += m_advance[c];
    }
}

void GlyphRunWriter::flush(QPainter &painter)
{
    if (m_runGlyphs.empty())
        return;
    // Absolute positions: the run starts at the page's origin.
    m_run.setRawData(m_runGlyphs.data(), m_runPositions.data(), int(m_runGlyphs.size()));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawGlyphRun(QPointF(0, 0), m_run);
    m_runGlyphs.clear();
    m_runPositions.clear();
}
