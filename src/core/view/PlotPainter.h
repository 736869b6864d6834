// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/view/Viewport.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <atomic>
#include <memory>
#include <optional>

class PlotRecords;
class QPainter;
struct LayerTable;

/// Where a plan position lands on the drawing surface, in whole pixels.
class PlotMapping
{
public:
    virtual ~PlotMapping() = default;
    /// Pixel of a plan position; false when it cannot be computed, which
    /// ends the drawing at that record.
    virtual bool map(double east, double north, int &x, int &y) const = 0;
    /// A plan rectangle (x easting, y northing) holding every record that
    /// maps into `pixels`, when the mapping can tell and no record of
    /// `recordBounds` would fail to map; otherwise nothing, and the painter
    /// maps every record in turn.
    virtual std::optional<QRectF> planWindow(const QRect &pixels, const QRectF &recordBounds) const
    {
        Q_UNUSED(pixels);
        Q_UNUSED(recordBounds);
        return std::nullopt;
    }
};

/// The plan view's mapping: the extent spread over a paint box of `box` pixels
/// (EastToScreenX / NorthToScreenY).
class ScreenMapping final : public PlotMapping
{
public:
    ScreenMapping(const ViewExtent &extent, QSize box) : m_extent(extent), m_box(box) {}
    bool map(double east, double north, int &x, int &y) const override
    {
        return m_extent.eastToScreenX(m_box.width(), east, x)
            && m_extent.northToScreenY(m_box.height(), north, y);
    }
    std::optional<QRectF> planWindow(const QRect &pixels, const QRectF &recordBounds) const override;

private:
    ViewExtent m_extent;
    QSize m_box;
};

/// What the plot draws and how big. Layer arrays are indexed 1..3 like the
/// layer table: 1 marker, 2 point number, 3 elevation.
struct PlotStyle
{
    int offset = 1;              ///< texts sit this many pixels off the point (the magnification)
    int penWidth = 1;            ///< marker outline width, pixels
    int markerHalf = 0;          ///< marker: rounded square ±markerHalf, corner markerHalf
    int numberPointSize = 3;
    int elevationPointSize = 3;
    bool visible[4] = {};
    QRgb colour[4] = {};

    /// The plan view's sizes for a magnification (a factor below 1 counts as
    /// 1): font size clamped to 3..14 points, pen width and offset the factor,
    /// marker half Round(factor ÷ 3) up to 2; layers as the table holds them.
    static PlotStyle forZoom(int zoomFactor, const LayerTable &layers);

    bool operator==(const PlotStyle &other) const;
    bool operator!=(const PlotStyle &other) const { return !(*this == other); }
};

/// Paints the plot: for every record in list order, the marker (layer 1,
/// hollow rounded square, a single dot when markerHalf is 0), the point
/// number (layer 2, Arial, top-left corner at (x − offset, y + offset)) and
/// the elevation (layer 3, Arial italic, "%7.2f", turned 45° counter-clockwise
/// about its top-left corner at (x + offset, y − offset − markerHalf)).
/// Records whose drawing cannot reach the area asked for are skipped; the
/// drawing ends at the first record that cannot be mapped, and the records
/// list ends at its first unreadable line.
class PlotPainter
{
public:
    PlotPainter();
    ~PlotPainter();
    PlotPainter(const PlotPainter &) = delete;
    PlotPainter &operator=(const PlotPainter &) = delete;

    /// Draws on any painter (screen, printer, PDF, image) whose device pixels
    /// are the mapping's pixels, only what can reach `exposed`.
    static void paint(QPainter &painter, const PlotRecords &records, const PlotMapping &mapping,
                      const PlotStyle &style, const QRect &exposed);

    /// The same picture drawn straight into `image` (Format_RGB32 or
    /// Format_ARGB32_Premultiplied), whose pixel (0, 0) is mapping pixel
    /// `origin`; only image pixels inside `clip` change. Glyphs (once per
    /// style) and the marker (at each paint) are rendered and then copied,
    /// band by band of rows, which keeps a plot of a million points well
    /// under a second. With `cancel`, the drawing stops between bands once
    /// it is set (another thread may set it): returns false when it stopped
    /// so, leaving the pixels inside `clip` half drawn; true when finished.
    bool paintImage(QImage &image, QPoint origin, const QRect &clip, const PlotRecords &records,
                    const PlotMapping &mapping, const PlotStyle &style, const std::atomic<bool> *cancel = nullptr);

    /// At most this many threads draw a large plot in paintImage (default 4,
    /// never more than the processor has; below 1 counts as 1). The picture
    /// is the same on any number.
    static void setMostThreads(int threads);

    /// Fonts of the point number and of the elevation.
    static QFont numberFont(const PlotStyle &style);
    static QFont elevationFont(const PlotStyle &style);

private:
    struct Caches;
    std::unique_ptr<Caches> m_caches;
};
