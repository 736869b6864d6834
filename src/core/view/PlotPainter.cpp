// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/PlotPainter.h"

#include "core/layers/LayerTable.h"
#include "core/view/PlotRecords.h"
#include "core/view/PlotSprites.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QThread>

#include <cmath>
#include <atomic>
#include <thread>
#include <vector>

using namespace plotsprites;

namespace {

constexpr qreal ElevationAngle = 45;  // degrees, counter-clockwise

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
