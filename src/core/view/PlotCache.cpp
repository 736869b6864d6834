// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/PlotCache.h"

#include "core/view/PlotRecords.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Moves the pixels of a 32-bit image by `delta` within it, as a scroll
// does; the rows and columns it uncovers keep stale pixels.
void shiftPixels(QImage &image, QPoint delta)
{
    const int w = image.width(), h = image.height();
    const int dx = delta.x(), dy = delta.y();
    // A move by the full width or height leaves no pixel in both places, so there is nothing to
    // copy.
    if (std::abs(dx) >= w || std::abs(dy) >= h)
        return;
    // Bytes of a row that stay in view, at 4 per pixel. With w = 100 and dx = -30, 70 pixels (280
    // bytes) go from column 30 to column 0.
    const size_t bytes = size_t(w - std::abs(dx)) * 4;
    const int fromX = dx < 0 ? -dx : 0, toX = dx > 0 ? dx : 0;
    // QImage shares pixels until written, so bits() first copies them if a snapshot or the kept
    // overview still uses them.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // Source and destination overlap within one row when dy is 0, which memmove allows and memcpy
    // does not.
    const auto moveRow = [&](int y) {
        std::memmove(bits + (y + dy) * stride + toX * 4, bits + y * stride + fromX * 4, bytes);
    };
    // Moving down starts at the bottom so that no row is overwritten before it is read: with h =
    // 100 and dy = 10, row 89 goes to 99 first and row 0 to 10 last. Moving up needs the opposite
    // order.
    if (dy > 0) {
        for (int y = h - 1 - dy; y >= 0; --y)
            moveRow(y);
    } else {
        for (int y = -dy; y < h; ++y)
            moveRow(y);
    }
}

} // namespace

QRegion outlineRegion(const QRect &rect, int penWidth)
{
    const int reach = std::max(1, penWidth) + 1;
    QRegion outline(rect.adjusted(-reach, -reach, reach, reach));
    // With a pen of 3 the reach is 4, so a rectangle 5 pixels wide has an inner width of -3: no
    // hole is cut and the whole outer rectangle is returned.
    const QRect inner = rect.adjusted(reach, reach, -reach, -reach);
    if (inner.isValid())
        outline -= QRegion(inner);
    return outline;
}

bool PlotCache::Key::operator==(const Key &o) const
{
    return records == o.records && extent.MinNorth == o.extent.MinNorth && extent.MinEast == o.extent.MinEast
        && extent.NorthRange == o.extent.NorthRange && extent.EastRange == o.extent.EastRange && box == o.box
        && style == o.style && background == o.background && dotsPerMeter == o.dotsPerMeter
        && underlay == o.underlay;
}

void PlotCache::clear()
{
    // The old keys stay behind, but the two flags keep them from being matched. The underlay and
    // the draw count are kept.
    m_image = QImage();
    m_rect = QRect();
    m_valid = QRegion();
    m_hasKey = false;
    m_whole = QImage();
    m_hasWhole = false;
}

bool PlotCache::holds(const QRect &visible, const QRect &exposed, const Key &key) const
{
    if (visible.isEmpty())
        return true;
    // The pixels prepare() would find valid, as it finds them.
    QRegion valid;
    if (m_hasKey && m_key == key) {
        valid = m_valid;
    } else {
        const QRect wholeBox(QPoint(0, 0), m_key.box);
        const bool currentIsWhole = m_hasKey && m_rect == wholeBox && QRegion(wholeBox).subtracted(m_valid).isEmpty();
        // The kept overview counts only if the current picture is not itself whole, because
        // prepare() would replace the kept one with it before comparing keys.
        if ((currentIsWhole && m_key == key) || (!currentIsWhole && m_hasWhole && m_wholeKey == key))
            valid = QRegion(QRect(QPoint(0, 0), key.box));
    }
    return QRegion(exposed.intersected(visible)).subtracted(valid.intersected(visible)).isEmpty();
}

PlotCache::Snapshot PlotCache::snapshot() const
{
    Snapshot shot;
    shot.image = m_image;
    shot.origin = m_rect.topLeft();
    shot.valid = m_valid.intersected(m_rect);
    shot.key = m_key;
    shot.hasKey = m_hasKey && !m_image.isNull();
    return shot;
}

void PlotCache::Snapshot::paintAs(QPainter &painter, const QRect &exposed, const Key &target, QRgb background) const
{
    // The background goes down first, so each early return below still leaves the exposed area
    // painted.
    painter.fillRect(exposed, QColor::fromRgb(background));
    if (!hasKey || valid.isEmpty() || key.records != target.records || key.box.isEmpty() || target.box.isEmpty())
        return;
    // Paint-box pixel x of this picture shows the plan position that pixel
    // sx·x + dx shows in the target (rows likewise, northing downwards).
    double sx = 0, sy = 0, dx = 0, dy = 0;
    const ViewExtent &from = key.extent, &to = target.extent;
    const double w0 = key.box.width(), h0 = key.box.height(), w1 = target.box.width(), h1 = target.box.height();
    // With the same extent only the box size matters, so this also works for ranges of zero, which
    // the general formula would divide by.
    if (from.MinEast == to.MinEast && from.EastRange == to.EastRange && from.MinNorth == to.MinNorth
        && from.NorthRange == to.NorthRange) {
        sx = w1 / w0;
        sy = h1 / h0;
    } else if (from.EastRange > 0 && from.NorthRange > 0 && to.EastRange > 0 && to.NorthRange > 0) {
        // Zooming from east 1000, range 200 to east 1050, range 100 in boxes 800 wide gives sx = 2
        // and dx = -400: old pixel 400 (east 1100) lands on 2·400 - 400 = 400.
        sx = from.EastRange * w1 / (w0 * to.EastRange);
        dx = (from.MinEast - to.MinEast) * w1 / to.EastRange;
        sy = from.NorthRange * h1 / (h0 * to.NorthRange);
        // Row 0 shows the northern edge, so the offset is taken from MinNorth + NorthRange, not
        // from MinNorth.
        dy = h1 - (from.MinNorth - to.MinNorth + from.NorthRange) * h1 / to.NorthRange;
    } else {
        return;
    }
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(dx) || !std::isfinite(dy) || sx <= 0 || sy <= 0)
        return;
    painter.save();
    // The clip is in target pixels and must be set before the transform, which switches the
    // painter to this picture's pixels.
    painter.setClipRect(exposed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setTransform(QTransform(sx, 0, 0, sy, dx, dy), true);
    for (const QRect &part : valid)
        painter.drawImage(part, image, part.translated(-origin));
    painter.restore();
}

bool PlotCache::prepare(const QRect &visible, const QRect &exposed, const Key &key, const PlotRecords &records,
                        const std::atomic<bool> *cancel)
{
    if (visible.isEmpty())
        return true;
    const bool samePlot = m_hasKey && m_key == key;
    if (!samePlot) {
        const QRect wholeBox(QPoint(0, 0), m_key.box);
        // This must run before m_image is moved, replaced or drawn on below. Only a picture valid
        // over its entire box qualifies, since taking it back marks every pixel valid.
        if (m_hasKey && m_rect == wholeBox && QRegion(wholeBox).subtracted(m_valid).isEmpty()) {
            m_whole = m_image;
            m_wholeKey = m_key;
            m_hasWhole = true;
        }
        if (m_hasWhole && m_wholeKey == key) {
            // Back to the kept picture: it holds every pixel of this plot.
            m_image = m_whole;
            m_rect = QRect(QPoint(0, 0), key.box);
            m_valid = QRegion(m_rect);
        } else {
            // Only the validity is dropped; the image itself can be reused for the new plot.
            m_valid = QRegion();
        }
    }
    if (visible != m_rect && !m_image.isNull() && visible.size() == m_rect.size()
        && m_image.dotsPerMeterX() == key.dotsPerMeter) {
        // A scroll: the pixels that stay in view move within the picture.
        if (!m_valid.isEmpty())
            shiftPixels(m_image, m_rect.topLeft() - visible.topLeft());
        // The strips just uncovered lay outside the old rectangle, so they are not in m_valid and
        // their stale pixels get redrawn.
        m_valid = m_valid.intersected(visible);
        m_rect = visible;
    } else if (visible != m_rect || m_image.isNull()) {
        // The new image starts uninitialised; outside `kept` its pixels mean nothing until the
        // loop below fills them.
        QImage image(visible.size(), QImage::Format_RGB32);
        image.setDotsPerMeterX(key.dotsPerMeter);
        image.setDotsPerMeterY(key.dotsPerMeter);
        const QRegion kept = m_valid.intersected(visible);
        if (!kept.isEmpty()) {
            // A scroll: keep the pixels that stay in view.
            QPainter p(&image);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(m_rect.topLeft() - visible.topLeft(), m_image);
        }
        m_image = image;
        m_rect = visible;
        m_valid = kept;
    }
    m_key = key;
    m_hasKey = true;

    const QRegion missing = QRegion(exposed.intersected(visible)).subtracted(m_valid);
    if (missing.isEmpty())
        return true;
    // A few rectangles are drawn one by one; a ragged region as its bounding rectangle.
    const QList<QRect> parts = missing.rectCount() <= 4 ? QList<QRect>(missing.begin(), missing.end())
                                                         : QList<QRect>{missing.boundingRect()};
    const ScreenMapping mapping(key.extent, key.box);
    for (const QRect &part : parts) {
        // Regions are in paint-box pixels, the image counts from its own corner: with m_rect at
        // (100, 50), a part at (300, 60) becomes (200, 10).
        const QRect local = part.translated(-m_rect.topLeft());
        {
            // The inner block ends this painter before paintImage() writes to the image's pixels
            // directly.
            QPainter p(&m_image);
            p.fillRect(local, QColor::fromRgb(key.background));
            if (m_underlay) {
                // After this shift the underlay and its clip work in paint-box pixels, hence
                // `part` and not `local`.
                p.translate(-m_rect.topLeft());
                p.setClipRect(part);
                m_underlay(p, part);
            }
        }
        if (!m_painter.paintImage(m_image, m_rect.topLeft(), local, records, mapping, key.style, cancel))
            return false;
        m_valid += part;
        ++m_draws;
    }
    return true;
}
