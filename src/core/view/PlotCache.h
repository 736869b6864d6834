// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/view/PlotPainter.h"
#include "core/view/Viewport.h"

#include <QImage>
#include <QRegion>

#include <atomic>
#include <functional>

class PlotRecords;

/// The pixels an outline of `rect` drawn with a pen `penWidth` wide can touch
/// (with a pixel to spare): what must be repainted to move or remove it.
QRegion outlineRegion(const QRect &rect, int penWidth);

/// The plot of the visible part of the paint box, kept as a picture so that
/// outlines drawn over it (rubber band, print frame) and repaints of parts
/// of the window cost no plot drawing. Only pixels that the picture does not
/// hold yet for the same plot are drawn: after a scroll, the strips that came
/// into view; after any change of records, extent, box size or style, the
/// exposed area again. The last picture that held the whole paint box (the
/// overview) is kept aside when the plot changes, so coming back to that
/// same plot (wheel back to magnification 1, "Genel Görünüm", "Uygula" that
/// changed nothing) costs no drawing.
class PlotCache
{
public:
    /// Everything that decides the plot's pixels.
    struct Key
    {
        quint64 records = 0;   ///< generation of the parsed records
        ViewExtent extent;
        QSize box;
        PlotStyle style;
        QRgb background = 0;
        int dotsPerMeter = 0;
        quint64 underlay = 0;  ///< changes whenever the underlay would draw differently
        bool operator==(const Key &other) const;
    };

    /// Drawn under the records in every area the cache draws: the painter is
    /// on the picture in paint-box pixels, clipped to the area it gets.
    using Underlay = std::function<void(QPainter &painter, const QRect &area)>;
    void setUnderlay(Underlay underlay) { m_underlay = std::move(underlay); }

    /// Makes the picture cover `visible` (paint-box pixels) and hold the plot
    /// of `key` at least inside `exposed`, drawing only what it lacks. With
    /// `cancel`, the drawing stops between bands once it is set (another
    /// thread may set it) and returns false; the pixels drawn so far stay
    /// unused. Returns true when the picture holds all of it.
    bool prepare(const QRect &visible, const QRect &exposed, const Key &key, const PlotRecords &records,
                 const std::atomic<bool> *cancel = nullptr);

    /// Whether prepare() with these arguments would draw nothing (moving
    /// pixels of a scroll or taking back the kept overview aside).
    bool holds(const QRect &visible, const QRect &exposed, const Key &key) const;

    /// The picture as it stands, with the plot it shows, sharing its pixels.
    struct Snapshot;
    Snapshot snapshot() const;

    /// The picture and the paint-box pixel of its top-left corner.
    const QImage &image() const { return m_image; }
    QPoint origin() const { return m_rect.topLeft(); }

    /// Forgets the pictures (the next prepare draws everything it needs).
    void clear();

    /// How many areas have been drawn so far (tests use it to see that
    /// nothing was redrawn); may be read while another thread draws.
    int draws() const { return m_draws.load(); }

private:
    QImage m_image;
    QRect m_rect;
    QRegion m_valid;
    Key m_key;
    bool m_hasKey = false;
    std::atomic<int> m_draws{0};
    // The last picture of a whole paint box, and the plot it shows.
    QImage m_whole;
    Key m_wholeKey;
    bool m_hasWhole = false;
    PlotPainter m_painter;
    Underlay m_underlay;
};

/// A picture of the plot kept to stand in for the next one while that is
/// drawn: what it holds of the plot, scaled and moved to where the same
/// plan positions lie in the next plot, and the background elsewhere.
struct PlotCache::Snapshot
{
    QImage image;
    QPoint origin;   ///< paint-box pixel of the image's top-left corner
    QRegion valid;   ///< paint-box pixels holding the plot of `key`
    Key key;
    bool hasKey = false;

    /// Paints `exposed` (paint-box pixels of the plot of `target`) with what
    /// this picture shows there and `background` elsewhere. Nearest pixels,
    /// no smoothing: one pass over the exposed pixels.
    void paintAs(QPainter &painter, const QRect &exposed, const Key &target, QRgb background) const;
};
