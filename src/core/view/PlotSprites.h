// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

// Inside view/ only: the pre-rendered pictures the plot's raster path
// blends (the marker and the glyphs of the texts) and the blend itself.
// A picture is premultiplied and cropped to its drawn pixels; blending one
// onto the target is source-over, exact for alpha 0 and 255, clipped to the
// target's rectangle. The blend and what it calls stay in this header so
// that they are inlined into the painter's band loop.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRgb>

#include <algorithm>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace plotsprites {

inline QColor opaque(QRgb rgb)
{
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// Source-over of a premultiplied pixel's colour scaled by alpha (Qt's BYTE_MUL).
inline uint byteMul(uint x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// A small premultiplied picture (a glyph or the marker) and the pixel in it
// that lands on the anchor point.
struct Sprite
{
    QImage image;
    QPoint origin;
    qreal advance = 0;
    // The image's pixels, read without a call per copy.
    const uint *pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  ///< in pixels
    std::vector<std::pair<int, int>> rows;  ///< drawn span of each row: first column, one past the last

    void bindPixels();
};

// Renders `paint` around the centre of a square transparent image and crops
// it to its drawn pixels.
template <typename Paint>
Sprite renderSprite(int pad, int dotsPerMeterX, int dotsPerMeterY, Paint &&paint)
{
    QImage image(2 * pad + 1, 2 * pad + 1, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(dotsPerMeterX);
    image.setDotsPerMeterY(dotsPerMeterY);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        paint(p, pad);
    }
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    Sprite sprite;
    if (right >= 0) {
        // Three transparent columns on the right let every row be blended in
        // whole groups of four pixels (a transparent pixel changes nothing).
        sprite.image = image.copy(QRect(QPoint(left, top), QPoint(right + 3, bottom)));
        sprite.origin = QPoint(pad - left, pad - top);
    }
    sprite.bindPixels();
    return sprite;
}

// Glyph pictures of one font, angle and colour at one resolution.
class GlyphSet
{
public:
    GlyphSet(const QFont &font, qreal angle, QRgb colour, const QImage &device);

    bool matches(const QFont &font, qreal angle, QRgb colour, const QImage &device) const;

    /// The glyph of a text byte rendered by prepare(); nothing for any other
    /// byte. Only reads, so bands may be drawn on several threads at once.
    const Sprite &prepared(uchar byte) const
    {
        static const Sprite none;
        const int slot = m_index[byte];
        return slot < 0 ? none : m_sprites[size_t(slot)];
    }

    /// The glyph of a text byte (Windows-1254), rendered on first use.
    const Sprite &glyph(uchar byte);

    /// Renders the glyph of every byte in `bytes` now, so rowSpan() covers them.
    void prepare(const std::vector<uchar> &bytes);

    /// Rows (first, one past the last) that a text of `length` characters
    /// can touch, relative to the row of its top-left corner, for the
    /// characters rendered so far.
    std::pair<int, int> rowSpan(qsizetype length) const;

    qreal ascent() const { return m_ascent; }
    /// How far a text of `length` characters can reach from its corner, in any direction.
    int reach(qsizetype length) const { return int(length * m_maxAdvance) + m_pad; }
    qreal cosine() const { return m_cos; }
    qreal sine() const { return m_sin; }

private:
    QFont m_font;
    qreal m_angle;
    QRgb m_colour;
    int m_dpmX, m_dpmY;
    qreal m_ascent = 0;
    qreal m_maxAdvance = 0;
    int m_pad = 8;
    qreal m_cos = 1, m_sin = 0;
    int m_above = 0, m_below = 0;  ///< rows of the rendered glyphs above / from their anchor
    qreal m_widest = 0;            ///< largest advance of the rendered glyphs
    std::vector<int> m_index;
    std::vector<Sprite> m_sprites;
};

// The target of the raster path: its pixels and the clip rectangle (inclusive left/top, exclusive right/bottom).
struct Canvas
{
    uchar *bits = nullptr;
    qsizetype bytesPerLine = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Premultiplied source over destination for one row; exact for alpha 0 and
// 255 and the same arithmetic as byteMul in the vector part.
inline void blendRow(uint *dst, const uint *src, int count)
{
    int k = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi16(0x80);
    for (; k + 4 <= count; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + k));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + k));
        __m128i ia = _mm_sub_epi32(full, _mm_srli_epi32(s, 24));
        ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
        const __m128i iaLow = _mm_unpacklo_epi32(ia, ia), iaHigh = _mm_unpackhi_epi32(ia, ia);
        __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), iaLow);
        __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), iaHigh);
        low = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), half), 8);
        high = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)), half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + k), _mm_add_epi8(s, _mm_packus_epi16(low, high)));
    }
#endif
    for (; k < count; ++k)
        dst[k] = src[k] + byteMul(dst[k], 255 - (src[k] >> 24));
}

Q_ALWAYS_INLINE void blend(const Canvas &canvas, const Sprite &sprite, int x, int y)
{
    const int left = x - sprite.origin.x(), top = y - sprite.origin.y();
    const int x0 = std::max(left, canvas.left), x1 = std::min(left + sprite.width, canvas.right);
    const int y0 = std::max(top, canvas.top), y1 = std::min(top + sprite.height, canvas.bottom);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Only the drawn span of each row: transparent pixels change nothing.
    for (int row = y0; row < y1; ++row) {
        const auto &span = sprite.rows[size_t(row - top)];
        const int from = std::max(x0, left + span.first);
        int to = std::min(x1, left + span.second);
        // Whole groups of four where the sprite and the clip allow: the
        // extra pixels are transparent and leave the target as it is.
        const int grouped = from + ((to - from + 3) & ~3);
        if (grouped <= x1)
            to = grouped;
        if (from < to)
            blendRow(reinterpret_cast<uint *>(canvas.bits + row * canvas.bytesPerLine) + from,
                     sprite.pixels + (row - top) * sprite.stride + (from - left), to - from);
    }
}

} // namespace plotsprites
