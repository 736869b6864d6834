// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/PlotPainter.h"

#include "core/layers/LayerTable.h"
#include "core/view/PlotRecords.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QThread>

#include <cmath>
#include <atomic>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qreal ElevationAngle = 45;  // degrees, counter-clockwise

QColor opaque(QRgb rgb)
{
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// How far from its point a record's drawing can reach, in pixels.
int reachOf(const PlotStyle &style, const PlotRecords &records, const QPaintDevice *device)
{
    const QFontMetricsF numbers(PlotPainter::numberFont(style), device);
    const QFontMetricsF elevations(PlotPainter::elevationFont(style), device);
    const qreal text = records.longestText() * std::max(numbers.maxWidth(), elevations.maxWidth())
                       + std::max(numbers.height(), elevations.height());
    return int(std::ceil(text)) + style.offset + style.markerHalf + style.penWidth + 2;
}

// Calls draw(i, x, y) in list order for every record whose point lies in
// `area`, ending at the first record that cannot be mapped.
template <typename Draw>
void visitRecords(const PlotRecords &records, const PlotMapping &mapping, const QRect &area, Draw &&draw)
{
    if (area.isEmpty() || records.size() == 0)
        return;
    int x = 0, y = 0;
    const std::optional<QRectF> window = mapping.planWindow(area, records.bounds());
    const QRectF bounds = records.bounds();
    const bool coversAll = !window || (window->left() <= bounds.left() && window->right() >= bounds.right()
                                       && window->top() <= bounds.top() && window->bottom() >= bounds.bottom());
    if (!coversAll) {
        std::vector<quint32> picked;
        records.select(window->left(), window->right(), window->top(), window->bottom(), picked);
        for (const quint32 i : picked) {
            if (!mapping.map(records.east(i), records.north(i), x, y))
                return;
            if (area.contains(x, y))
                draw(qsizetype(i), x, y);
        }
        return;
    }
    const qsizetype count = records.size();
    const double *east = records.eastData();
    const double *north = records.northData();
    for (qsizetype i = 0; i < count; ++i) {
        if (!mapping.map(east[i], north[i], x, y))
            return;
        if (area.contains(x, y))
            draw(i, x, y);
    }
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

    void bindPixels()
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
            rows[size_t(y)] = {first, last};
        }
    }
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
    GlyphSet(const QFont &font, qreal angle, QRgb colour, const QImage &device)
        : m_font(font), m_angle(angle), m_colour(colour),
          m_dpmX(device.dotsPerMeterX()), m_dpmY(device.dotsPerMeterY()), m_index(256, -1)
    {
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        probe.setDotsPerMeterX(m_dpmX);
        probe.setDotsPerMeterY(m_dpmY);
        const QFontMetricsF metrics(m_font, &probe);
        m_ascent = metrics.ascent();
        m_maxAdvance = metrics.maxWidth();
        m_pad = int(std::ceil(metrics.height() + metrics.maxWidth())) + 2;
        const qreal radians = angle * M_PI / 180;
        m_cos = std::cos(radians);
        m_sin = std::sin(radians);
    }

    bool matches(const QFont &font, qreal angle, QRgb colour, const QImage &device) const
    {
        return m_font == font && m_angle == angle && m_colour == colour
            && m_dpmX == device.dotsPerMeterX() && m_dpmY == device.dotsPerMeterY();
    }

    /// The glyph of a text byte rendered by prepare(); nothing for any other
    /// byte. Only reads, so bands may be drawn on several threads at once.
    const Sprite &prepared(uchar byte) const
    {
        static const Sprite none;
        const int slot = m_index[byte];
        return slot < 0 ? none : m_sprites[size_t(slot)];
    }

    /// The glyph of a text byte (Windows-1254), rendered on first use.
    const Sprite &glyph(uchar byte)
    {
        int &slot = m_index[byte];
        if (slot < 0) {
            const QChar c(PlotRecords::decode(byte));
            const QString text{c};
            Sprite sprite = renderSprite(m_pad, m_dpmX, m_dpmY, [&](QPainter &p, int pad) {
                p.setFont(m_font);
                p.setPen(opaque(m_colour));
                p.translate(pad, pad);
                p.rotate(-m_angle);
                p.drawText(QPointF(0, 0), text);
            });
            QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
            probe.setDotsPerMeterX(m_dpmX);
            probe.setDotsPerMeterY(m_dpmY);
            sprite.advance = QFontMetricsF(m_font, &probe).horizontalAdvance(c);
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

    /// Renders the glyph of every byte in `bytes` now, so rowSpan() covers them.
    void prepare(const std::vector<uchar> &bytes)
    {
        for (const uchar byte : bytes)
            glyph(byte);
    }

    /// Rows (first, one past the last) that a text of `length` characters
    /// can touch, relative to the row of its top-left corner, for the
    /// characters rendered so far.
    std::pair<int, int> rowSpan(qsizetype length) const
    {
        // Glyph k's anchor row: corner + round(ascent·cos − pen·sin), with the
        // pen at most (length − 1) widest advances along; a row to spare for rounding.
        const qreal last = qreal(std::max<qsizetype>(0, length - 1)) * m_widest;
        const qreal a = m_ascent * m_cos, b = a - last * m_sin;
        const int low = int(std::floor(std::min(a, b) + 0.5)) - 1;
        const int high = int(std::floor(std::max(a, b) + 0.5)) + 1;
        return {low - m_above, high + m_below};
    }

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

} // namespace

PlotStyle PlotStyle::forZoom(int zoomFactor, const LayerTable &layers)
{
    const int z = zoomFactor < 1 ? 1 : zoomFactor;
    PlotStyle style;
    style.offset = z;
    style.penWidth = z;
    style.markerHalf = markerHalfFor(z);
    style.numberPointSize = plotFontSize(z);
    style.elevationPointSize = plotFontSize(z);
    for (int n = 1; n <= 3; ++n) {
        style.visible[n] = layers.drawn(n);
        style.colour[n] = layers.Colour[n];
    }
    return style;
}

bool PlotStyle::operator==(const PlotStyle &o) const
{
    if (offset != o.offset || penWidth != o.penWidth || markerHalf != o.markerHalf
        || numberPointSize != o.numberPointSize || elevationPointSize != o.elevationPointSize)
        return false;
    for (int n = 1; n <= 3; ++n)
        if (visible[n] != o.visible[n] || qRgb(qRed(colour[n]), qGreen(colour[n]), qBlue(colour[n]))
                                              != qRgb(qRed(o.colour[n]), qGreen(o.colour[n]), qBlue(o.colour[n])))
            return false;
    return true;
}

std::optional<QRectF> ScreenMapping::planWindow(const QRect &pixels, const QRectF &recordBounds) const
{
    const int w = m_box.width(), h = m_box.height();
    if (m_extent.EastRange <= 0 || m_extent.NorthRange <= 0 || w <= 0 || h <= 0 || pixels.isEmpty())
        return std::nullopt;
    // The transforms are monotonic: when the outermost records map, all do.
    int x = 0, y = 0;
    if (!map(recordBounds.left(), recordBounds.top(), x, y) || !map(recordBounds.right(), recordBounds.bottom(), x, y))
        return std::nullopt;
    // One pixel of slack on each side covers the rounding to whole pixels.
    const long double east0 = m_extent.MinEast, north0 = m_extent.MinNorth;
    const long double eastLow = east0 + (static_cast<long double>(pixels.left()) - 1) * m_extent.EastRange / w;
    const long double eastHigh = east0 + (static_cast<long double>(pixels.right()) + 1) * m_extent.EastRange / w;
    const long double northLow = north0 + (static_cast<long double>(h) - pixels.bottom() - 1) * m_extent.NorthRange / h;
    const long double northHigh = north0 + (static_cast<long double>(h) - pixels.top() + 1) * m_extent.NorthRange / h;
    return QRectF(QPointF(double(eastLow), double(northLow)), QPointF(double(eastHigh), double(northHigh)));
}

// A record in reach of the area being drawn and its pixel in the image.
struct Hit
{
    quint32 record;
    int x, y;
};

// Rows of one band of the raster path: a band of a screen-wide picture (about
// 0.7 MB) stays in the processor's cache while its records are drawn.
constexpr int BandRows = 128;
// Plots with fewer records than this in view are drawn on one thread.
constexpr size_t ThreadedHits = 20000;
std::atomic<int> mostThreads{4};

struct PlotPainter::Caches
{
    std::unique_ptr<GlyphSet> numbers;
    std::unique_ptr<GlyphSet> elevations;
};

void PlotPainter::setMostThreads(int threads)
{
    mostThreads = threads;
}

PlotPainter::PlotPainter() : m_caches(std::make_unique<Caches>()) {}
PlotPainter::~PlotPainter() = default;

QFont PlotPainter::numberFont(const PlotStyle &style)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(std::max(1, style.numberPointSize));
    return font;
}

QFont PlotPainter::elevationFont(const PlotStyle &style)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(std::max(1, style.elevationPointSize));
    font.setItalic(true);
    return font;
}

void PlotPainter::paint(QPainter &painter, const PlotRecords &records, const PlotMapping &mapping,
                        const PlotStyle &style, const QRect &exposed)
{
    const QRect area = exposed.adjusted(-1, -1, 1, 1)
                           .marginsAdded(QMargins(1, 1, 1, 1) * reachOf(style, records, painter.device()));
    const QFont numberFont = PlotPainter::numberFont(style);
    const QFont elevationFont = PlotPainter::elevationFont(style);
    const qreal numberAscent = QFontMetricsF(numberFont, painter.device()).ascent();
    const qreal elevationAscent = QFontMetricsF(elevationFont, painter.device()).ascent();
    const int z = style.offset, mh = style.markerHalf;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QPen markerPen(opaque(style.colour[1]), std::max(1, style.penWidth));
    visitRecords(records, mapping, area, [&](qsizetype i, int x, int y) {
        if (style.visible[1]) {
            painter.setPen(markerPen);
            if (mh == 0)
                painter.drawPoint(x, y);
            else
                painter.drawRoundedRect(QRectF(x - mh, y - mh, 2 * mh, 2 * mh), mh, mh);
        }
        if (style.visible[2]) {
            painter.setFont(numberFont);
            painter.setPen(opaque(style.colour[2]));
            painter.drawText(QPointF(x - z, y + z + numberAscent), records.number(i));
        }
        if (style.visible[3]) {
            painter.setFont(elevationFont);
            painter.setPen(opaque(style.colour[3]));
            painter.save();
            painter.translate(x + z, y - z - mh);
            painter.rotate(-ElevationAngle);
            painter.drawText(QPointF(0, elevationAscent), records.elevationText(i));
            painter.restore();
        }
    });
    painter.restore();
}

bool PlotPainter::paintImage(QImage &image, QPoint origin, const QRect &clip, const PlotRecords &records,
                             const PlotMapping &mapping, const PlotStyle &style, const std::atomic<bool> *cancel)
{
    Q_ASSERT(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied);
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    const QRect target = clip & image.rect();
    if (target.isEmpty() || records.size() == 0)
        return !cancelled();
    Caches &c = *m_caches;
    const bool any = style.visible[1] || style.visible[2] || style.visible[3];
    if (!any)
        return !cancelled();

    // The marker is rendered anew for every paint: one small picture, and a
    // marker picture kept from an earlier paint measured up to twice as slow
    // to blend from (0.40 s against 0.20 s for the records in view at a
    // million points, the same blends; apparently where it lies in memory).
    Sprite marker;
    if (style.visible[1]) {
        const int mh = style.markerHalf;
        const QPen pen(opaque(style.colour[1]), std::max(1, style.penWidth));
        marker = renderSprite(mh + style.penWidth + 2, image.dotsPerMeterX(), image.dotsPerMeterY(),
                              [&](QPainter &p, int pad) {
                                  p.setPen(pen);
                                  p.setBrush(Qt::NoBrush);
                                  if (mh == 0)
                                      p.drawPoint(pad, pad);
                                  else
                                      p.drawRoundedRect(QRectF(pad - mh, pad - mh, 2 * mh, 2 * mh), mh, mh);
                              });
    }
    const QFont numberFont = PlotPainter::numberFont(style);
    const QFont elevationFont = PlotPainter::elevationFont(style);
    if (style.visible[2] && (!c.numbers || !c.numbers->matches(numberFont, 0, style.colour[2], image)))
        c.numbers = std::make_unique<GlyphSet>(numberFont, 0, style.colour[2], image);
    if (style.visible[3] && (!c.elevations || !c.elevations->matches(elevationFont, ElevationAngle, style.colour[3], image)))
        c.elevations = std::make_unique<GlyphSet>(elevationFont, ElevationAngle, style.colour[3], image);
    // Every glyph the texts use, so that the rows a text can touch are known.
    if (style.visible[2])
        c.numbers->prepare(records.textBytes());
    if (style.visible[3])
        c.elevations->prepare(records.textBytes());

    Canvas canvas;
    canvas.bits = image.bits();
    canvas.bytesPerLine = image.bytesPerLine();
    canvas.left = target.left();
    canvas.top = target.top();
    canvas.right = target.right() + 1;
    canvas.bottom = target.bottom() + 1;
    const int z = style.offset, mh = style.markerHalf;

    // Glyph k of a text sits on the baseline, one ascent below the text's
    // top-left corner, turned with the text about that corner.
    auto write = [](const Canvas &canvas, const GlyphSet &glyphs, QByteArrayView text, int left, int top) {
        const int r = glyphs.reach(text.size());
        if (left + r < canvas.left || left - r >= canvas.right || top + r < canvas.top || top - r >= canvas.bottom)
            return;
        const qreal cosA = glyphs.cosine(), sinA = glyphs.sine(), ascent = glyphs.ascent();
        qreal pen = 0;
        for (const char byte : text) {
            const Sprite &s = glyphs.prepared(uchar(byte));
            if (s.pixels) {
                const qreal gx = left + pen * cosA + ascent * sinA;
                const qreal gy = top - pen * sinA + ascent * cosA;
                blend(canvas, s, int(std::floor(gx + 0.5)), int(std::floor(gy + 0.5)));
            }
            pen += s.advance;
        }
    };

    const int reach = reachOf(style, records, &image);
    const QRect area = target.translated(origin).adjusted(-1, -1, 1, 1).marginsAdded(QMargins(reach, reach, reach, reach));
    // The records in reach, in list order, with their pixels in the image.
    // Room for every record at once: a vector doubling its way up to a
    // million hits would hold two copies for a moment. Pages never written
    // (a zoomed view reaches only some records) cost no memory.
    std::vector<Hit> hits;
    hits.reserve(size_t(records.size()));
    if (cancelled())
        return false;
    visitRecords(records, mapping, area, [&](qsizetype i, int x, int y) {
        hits.push_back({quint32(i), x - origin.x(), y - origin.y()});
    });
    if (cancelled())
        return false;
    const auto draw = [&](const Canvas &canvas, const Hit &hit) {
        if (style.visible[1] && marker.pixels)
            blend(canvas, marker, hit.x, hit.y);
        if (style.visible[2])
            write(canvas, *c.numbers, records.numberBytes(hit.record), hit.x - z, hit.y + z);
        if (style.visible[3])
            write(canvas, *c.elevations, records.elevationBytes(hit.record), hit.x + z, hit.y - z - mh);
    };

    // A record blends a few pixels in a place of its own, so in list order
    // the blends jump all over the picture and most of them wait for memory.
    // Band by band, the pixels of one band stay in the processor's cache.
    // Each band gets every record whose drawing can reach it, in list order,
    // so every pixel sees the same blends in the same order as in one pass.
    // The rows a record's drawing can touch, relative to its point's row.
    int low = 0, high = 0;
    bool anyRows = false;
    const auto cover = [&](std::pair<int, int> rows) {
        low = anyRows ? std::min(low, rows.first) : rows.first;
        high = anyRows ? std::max(high, rows.second) : rows.second;
        anyRows = true;
    };
    if (style.visible[1] && marker.pixels)
        cover({-marker.origin.y(), marker.height - marker.origin.y()});
    if (style.visible[2]) {
        const std::pair<int, int> rows = c.numbers->rowSpan(records.longestText());
        cover({rows.first + z, rows.second + z});
    }
    if (style.visible[3]) {
        const std::pair<int, int> rows = c.elevations->rowSpan(records.longestText());
        cover({rows.first - z - mh, rows.second - z - mh});
    }
    // Each band gets the records whose rows reach it, in list order (a
    // counting sort of the hits by band keeps their order within a band).
    const int top = canvas.top, bottom = canvas.bottom;
    const int bands = (bottom - top + BandRows - 1) / BandRows;
    const auto bandOf = [&](int row) {
        const int band = row < top ? -1 : (row - top) / BandRows;
        return std::clamp(band, 0, bands - 1);
    };
    std::vector<quint32> bandStart(size_t(bands) + 1, 0);
    for (const Hit &hit : hits) {
        if (hit.y + high <= top || hit.y + low >= bottom)
            continue;
        for (int b = bandOf(hit.y + low), last = bandOf(hit.y + high - 1); b <= last; ++b)
            ++bandStart[size_t(b) + 1];
    }
    for (size_t b = 1; b < bandStart.size(); ++b)
        bandStart[b] += bandStart[b - 1];
    std::vector<quint32> bandHits(bandStart.back());
    {
        std::vector<quint32> next(bandStart.begin(), bandStart.end() - 1);
        for (size_t k = 0; k < hits.size(); ++k) {
            const Hit &hit = hits[k];
            if (hit.y + high <= top || hit.y + low >= bottom)
                continue;
            for (int b = bandOf(hit.y + low), last = bandOf(hit.y + high - 1); b <= last; ++b)
                bandHits[next[size_t(b)]++] = quint32(k);
        }
    }
    const bool texts = style.visible[2] || style.visible[3];
    // Bands first, step, first + 2·step, … on one thread.
    const auto drawBands = [&](int firstBand, int step) {
        Canvas band = canvas;
        for (int b = firstBand; b < bands; b += step) {
            if (cancelled())
                return;
            band.top = top + b * BandRows;
            band.bottom = std::min(bottom, band.top + BandRows);
            const quint32 first = bandStart[size_t(b)], end = bandStart[size_t(b) + 1];
            for (quint32 k = first; k < end; ++k) {
                // The records of a band lie scattered over the list: ask for
                // their texts early, or each one waits for memory.
                if (texts) {
                    if (k + 16 < end)
                        records.prefetchTextStart(hits[bandHits[k + 16]].record);
                    if (k + 8 < end)
                        records.prefetchTexts(hits[bandHits[k + 8]].record);
                }
                draw(band, hits[bandHits[k]]);
            }
        }
    };
    // Bands share no pixel, so each is drawn by one thread, its records in
    // list order: the same picture on any number of threads. A small plot
    // is not worth a thread.
    const int threads = bandHits.size() < ThreadedHits ? 1 : std::clamp(QThread::idealThreadCount(), 1, std::max(1, mostThreads.load()));
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min(threads, bands); ++t)
        helpers.emplace_back(drawBands, t, threads);
    drawBands(0, std::max(1, std::min(threads, bands)));
    for (std::thread &helper : helpers)
        helper.join();
    return !cancelled();
}
