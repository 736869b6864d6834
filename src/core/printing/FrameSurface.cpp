// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/FrameSurface.h"

#include "core/view/PlotPainter.h"
#include "core/view/SurfacePainter.h"

#include <QPainter>

namespace {

// Plan positions onto the page of a framed print.
class PageMapping final : public PlotMapping
{
public:
    explicit PageMapping(const FramePrintArea &area) : m_area(area) {}
    bool map(double east, double north, int &x, int &y) const override
    {
        // A point pagePosition refuses (scale 0, or more than 2^24 pixels off) returns false and
        // leaves x and y as they were.
        const std::optional<QPoint> at = pagePosition(m_area, east, north);
        if (!at)
            return false;
        x = at->x();
        y = at->y();
        return true;
    }
    std::optional<QRectF> planWindow(const QRect &pixels, const QRectF &) const override
    {
        // The page's pixels back to the ground: x = Ew + px ÷ p × S, y = Nn − py ÷ p × S.
        if (m_area.pixelsPerMM <= 0)
            return std::nullopt;
        // One millimetre of paper is S metres of ground, so at S = 2 and 10 pixels per mm a pixel
        // covers 0.2 m.
        const long double metresPerPixel = m_area.scale / m_area.pixelsPerMM;
        // The window reaches one pixel past each edge, since map() rounds to whole pixels.
        // QRect::right() is the last column inside, hence + 2: columns 0 to 99 give -1 to 101.
        const double west = double(m_area.west + (pixels.left() - 1) * metresPerPixel);
        const double east = double(m_area.west + (pixels.right() + 2) * metresPerPixel);
        const double north = double(m_area.north - (pixels.top() - 1) * metresPerPixel);
        const double south = double(m_area.north - (pixels.bottom() + 2) * metresPerPixel);
        return QRectF(QPointF(west, south), QPointF(east, north));
    }

private:
    FramePrintArea m_area;
};

} // namespace

void drawFramedSurface(QPainter &painter, const FramePrintArea &area, const SurfaceModel &surface,
                       const LayerTable &layers, const QRect &page)
{
    SurfaceStyle style = SurfaceStyle::fromLayers(layers);
    if (!style.drawsAnything())
        return;
    const qreal mm = qreal(area.pixelsPerMM);
    // Widths follow the printer's resolution but never fall below one pixel: at 4 pixels per mm,
    // 0.18 mm would be 0.72 and becomes 1.
    style.lineWidth = qMax<qreal>(1, 0.18 * mm);
    style.indexWidth = qMax<qreal>(1, 0.35 * mm);
    style.labelFont = QFont(QStringLiteral("Arial"), 6);
    style.labelSpacing = 60 * mm;
    style.background = qRgb(255, 255, 255);
    paintSurface(painter, surface, PageMapping(area), style, page);
}
