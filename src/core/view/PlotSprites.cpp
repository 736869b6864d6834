// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/PlotSprites.h"

#include "core/view/PlotRecords.h"

#include <QFontMetricsF>

#include <cmath>

namespace plotsprites {

// Renders each text byte once as a small premultiplied picture and keeps it, so that drawing a
// text only blends pictures. The constructor measures the font at the device's resolution, glyph()
// adds a picture on first use, and bindPixels() caches the pixel pointer and the drawn row spans
// that the blend reads. prepare() has to run before prepared() and rowSpan(), which know only the
// glyphs rendered so far.
void Sprite::bindPixels()
{
    pixels = image.isNull() ? nullptr : reinterpret_cast<const uint *>(image.constBits());
    width = image.width();
    height = image.height();
    stride = int(image.bytesPerLine() / 4);
    rows.assign(size_t(height), {0, 0});
    for (int y = 0; y < height; ++y) {
        const uint *line = pixels + y * stride;
        int first = 0, last = width;
        while (first < last && line[first] == 0)
            ++first;
        while (last > first && line[last - 1] == 0)
            --last;
        // A blank row ends up as {width, width}, an empty span for which blend() copies nothing.
        rows[size_t(y)] = {first, last};
    }
}

GlyphSet::GlyphSet(const QFont &font, qreal angle, QRgb colour, const QImage &device)
    : m_font(font), m_angle(angle), m_colour(colour),
      m_dpmX(device.dotsPerMeterX()), m_dpmY(device.dotsPerMeterY()), m_index(256, -1)
{
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(m_dpmX);
    probe.setDotsPerMeterY(m_dpmY);
    const QFontMetricsF metrics(m_font, &probe);
    m_ascent = metrics.ascent();
    m_maxAdvance = metrics.maxWidth();
    // Room around the anchor for one glyph turned to any angle; glyph() renders in a square of 2 *
    // m_pad + 1 pixels a side.
    m_pad = int(std::ceil(metrics.height() + metrics.maxWidth())) + 2;
    const qreal radians = angle * M_PI / 180;
    m_cos = std::cos(radians);
    m_sin = std::sin(radians);
}

bool GlyphSet::matches(const QFont &font, qreal angle, QRgb colour, const QImage &device) const
{
    return m_font == font && m_angle == angle && m_colour == colour
        && m_dpmX == device.dotsPerMeterX() && m_dpmY == device.dotsPerMeterY();
}

// A new glyph may make m_sprites grow and move its elements, so a reference returned earlier must
// not be used after it.
const Sprite &GlyphSet::glyph(uchar byte)
{
    int &slot = m_index[byte];
    if (slot < 0) {
        const QChar c(PlotRecords::decode(byte));
        const QString text{c};
        Sprite sprite = renderSprite(m_pad, m_dpmX, m_dpmY, [&](QPainter &p, int pad) {
            p.setFont(m_font);
            p.setPen(opaque(m_colour));
            p.translate(pad, pad);
            // QPainter turns clockwise for a positive angle, so the sign is flipped to turn
            // counterclockwise, as rowSpan() assumes.
            p.rotate(-m_angle);
            p.drawText(QPointF(0, 0), text);
        });
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        probe.setDotsPerMeterX(m_dpmX);
        probe.setDotsPerMeterY(m_dpmY);
        sprite.advance = QFontMetricsF(m_font, &probe).horizontalAdvance(c);
        // A character without drawn pixels, such as a blank, still has its advance but adds no
        // rows.
        if (sprite.pixels) {
            m_above = std::max(m_above, sprite.origin.y());
            m_below = std::max(m_below, sprite.height - sprite.origin.y());
        }
        m_widest = std::max(m_widest, sprite.advance);
        slot = int(m_sprites.size());
        m_sprites.push_back(std::move(sprite));
    }
    return m_sprites[size_t(slot)];
}

void GlyphSet::prepare(const std::vector<uchar> &bytes)
{
    for (const uchar byte : bytes)
        glyph(byte);
}

std::pair<int, int> GlyphSet::rowSpan(qsizetype length) const
{
    // Glyph k's anchor row: corner + round(ascent·cos − pen·sin), with the
    // pen at most (length − 1) widest advances along; a row to spare for rounding.
    const qreal last = qreal(std::max<qsizetype>(0, length - 1)) * m_widest;
    const qreal a = m_ascent * m_cos, b = a - last * m_sin;
    const int low = int(std::floor(std::min(a, b) + 0.5)) - 1;
    const int high = int(std::floor(std::max(a, b) + 0.5)) + 1;
    // With ascent 12, angle 0, 9 rows above and 3 below, the anchor rows 11 to 13 give {2, 16}.
    return {low - m_above, high + m_below};
}

} // namespace plotsprites
