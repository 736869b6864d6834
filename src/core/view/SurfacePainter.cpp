// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/SurfacePainter.h"

#include "core/layers/LayerTable.h"
#include "core/surface/SurfaceSettings.h"
#include "core/view/PlotPainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// Draws a surface model's triangle edges and contour lines into one area of a painter, with level
// labels along the index contours. fromLayers() takes the switches and colours from the layer
// table. paintSurface() turns the area into a plan window, skips what cannot reach it, maps the
// rest to device points and draws the triangles first, then the contours. mapLine() and
// drawLabels() serve the contour pass, and drawLabels() relies on the font and pen set there.
QColor opaque(QRgb rgb)
{
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// Whether a plan rectangle (x east, y north) may reach the window; a line's
// bounds may be flat, which QRectF::intersects would not count.
bool reaches(const std::optional<QRectF> &window, const QRectF &bounds)
{
    return !window
        || (bounds.left() <= window->right() && bounds.right() >= window->left() && bounds.top() <= window->bottom()
            && bounds.bottom() >= window->top());
}

// The line's device points, a point that lands on the pixel of the one before left out.
bool mapLine(const PlotMapping &mapping, const std::vector<QPointF> &plan, std::vector<QPoint> &out)
{
    out.clear();
    int x = 0, y = 0;
    for (const QPointF &p : plan) {
        // A point that cannot be mapped ends the line here: the points before it stay in `out`,
        // and false tells the caller that the line is cut short.
        if (!mapping.map(p.x(), p.y(), x, y))
            return false;
        if (out.empty() || out.back() != QPoint(x, y))
            out.emplace_back(x, y);
    }
    return true;
}

// Labels every `spacing` along the line, the first half a spacing from its
// start; each only where the line runs on for half the text's width past it.
void drawLabels(QPainter &painter, const std::vector<QPoint> &line, bool closed, const QString &text,
                const SurfaceStyle &style)
{
    const QFontMetricsF metrics(style.labelFont, painter.device());
    const qreal width = metrics.horizontalAdvance(text);
    const qreal height = metrics.height();
    const size_t n = line.size();
    // A closed line has one more segment, from the last point back to the first, which the % n
    // below reaches. The line must not be empty, since n - 1 is unsigned; paintSurface() passes at
    // least two points.
    const size_t segments = closed ? n : n - 1;
    qreal total = 0;
    for (size_t i = 0; i < segments; ++i)
        total += std::hypot(line[(i + 1) % n].x() - line[i].x(), line[(i + 1) % n].y() - line[i].y());
    qreal next = style.labelSpacing / 2, run = 0;
    for (size_t i = 0; i < segments && next + width / 2 <= total; ++i) {
        const QPointF a = line[i], b = line[(i + 1) % n];
        const qreal length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // One long segment can carry several labels. A zero length is kept out because it divides
        // below.
        while (length > 0 && run + length >= next && next + width / 2 <= total) {
            // `run` is the length before this segment: with run 80, length 50 and next 100, the
            // label sits 0.4 of the way along.
            const qreal t = (next - run) / length;
            const QPointF at = a + t * (b - a);
            // The device's y runs down: the upright angle is found with y up and turned back.
            const qreal angle = -uprightLabelAngle(b.x() - a.x(), a.y() - b.y());
            painter.save();
            painter.translate(at);
            painter.rotate(angle);
            const QRectF box(-width / 2 - 1, -height / 2, width + 2, height);
            // The background box covers the line under the text, with one pixel to spare at each
            // side.
            painter.fillRect(box, opaque(style.background));
            painter.drawText(box, Qt::AlignCenter, text);
            painter.restore();
            // The spacing must be above zero, or `next` would stand still and the loop would not
            // end.
            next += style.labelSpacing;
        }
        run += length;
    }
}

} // namespace

// Only the two switches and the two colours come from the layers; the other fields keep the values
// a new SurfaceStyle has.
SurfaceStyle SurfaceStyle::fromLayers(const LayerTable &layers)
{
    SurfaceStyle style;
    style.contours = layers.drawn(LayerTable::ContourLayer);
    style.triangles = layers.drawn(LayerTable::TriangleLayer);
    style.contourColour = layers.Colour[LayerTable::ContourLayer];
    style.triangleColour = layers.Colour[LayerTable::TriangleLayer];
    return style;
}

bool SurfaceStyle::operator==(const SurfaceStyle &o) const
{
    return triangles == o.triangles && contours == o.contours && triangleColour == o.triangleColour
        && contourColour == o.contourColour && lineWidth == o.lineWidth && indexWidth == o.indexWidth
        && labelFont == o.labelFont && labelSpacing == o.labelSpacing && background == o.background;
}

void paintSurface(QPainter &painter, const SurfaceModel &model, const PlotMapping &mapping, const SurfaceStyle &style,
                  const QRect &area)
{
    if (!style.drawsAnything() || area.isEmpty())
        return;
    const Surface &s = model.surface;
    // Lines that run just outside the area can still show inside it by their pen width or label
    // height, so the search window is widened by that much.
    const int reach = int(std::ceil(style.indexWidth + QFontMetricsF(style.labelFont, painter.device()).height())) + 2;
    const QRect wide = area.adjusted(-reach, -reach, reach, reach);
    // Without a window reaches() accepts everything, so nothing is skipped by its bounds.
    const std::optional<QRectF> window = mapping.planWindow(wide, s.bounds);
    painter.save();
    // Intersecting keeps a clip the caller has already set.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Through pixel centres: a one-pixel line stays one pixel wide and crisp.
    painter.translate(0.5, 0.5);
    painter.setBrush(Qt::NoBrush);

    if (style.triangles) {
        painter.setPen(QPen(opaque(style.triangleColour), style.lineWidth));
        std::vector<QLine> edges;
        int x[3], y[3];
        for (const auto &t : s.triangles) {
            // Plan bounds of the triangle; the smallest north is the rectangle's top because y
            // runs north here.
            const QRectF bounds = QRectF(QPointF(std::min({s.east[t[0]], s.east[t[1]], s.east[t[2]]}),
                                                 std::min({s.north[t[0]], s.north[t[1]], s.north[t[2]]})),
                                         QPointF(std::max({s.east[t[0]], s.east[t[1]], s.east[t[2]]}),
                                                 std::max({s.north[t[0]], s.north[t[1]], s.north[t[2]]})));
            if (!reaches(window, bounds))
                continue;
            bool placed = true;
            for (int k = 0; k < 3 && placed; ++k)
                placed = mapping.map(s.east[t[size_t(k)]], s.north[t[size_t(k)]], x[k], y[k]);
            // A triangle is left out whole when a corner cannot be mapped, and also when its three
            // corners fall on one pixel.
            if (!placed || (x[0] == x[1] && x[1] == x[2] && y[0] == y[1] && y[1] == y[2]))
                continue;
            for (int k = 0; k < 3; ++k)
                edges.emplace_back(x[k], y[k], x[(k + 1) % 3], y[(k + 1) % 3]);
            // Edges are drawn in batches to bound the buffer. Each triangle adds three, so a batch
            // goes out at 4098 edges, and the remainder after the loop.
            if (edges.size() >= 4096) {
                painter.drawLines(edges.data(), int(edges.size()));
                edges.clear();
            }
        }
        if (!edges.empty())
            painter.drawLines(edges.data(), int(edges.size()));
    }

    if (style.contours) {
        const QPen thin(opaque(style.contourColour), style.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        const QPen thick(opaque(style.contourColour), style.indexWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setFont(style.labelFont);
        std::vector<QPoint> points;
        // Plain contours go first, so the index contours and their label boxes lie on top of them.
        for (const bool index : {false, true}) {
            painter.setPen(index ? thick : thin);
            for (const ContourLine &line : model.contours) {
                if (line.index != index || !reaches(window, line.bounds))
                    continue;
                const bool whole = mapLine(mapping, line.points, points);
                // A line can shrink to one pixel or be cut at its start; a single point draws
                // nothing and has no segment to label.
                if (points.size() < 2)
                    continue;
                // A closed line that was cut short is drawn open, as closing it would add an edge
                // from the last mapped point to the first that the contour does not have.
                if (line.closed && whole)
                    painter.drawPolygon(points.data(), int(points.size()));
                else
                    painter.drawPolyline(points.data(), int(points.size()));
                // The same condition as for the polygon, so labels are placed along the closing
                // segment only when it was drawn.
                if (index)
                    drawLabels(painter, points, line.closed && whole, levelText(line.level, model.options.interval),
                               style);
            }
        }
    }
    // Takes back the clip, the half-pixel shift, the pen, the font and the render hint together.
    painter.restore();
}
