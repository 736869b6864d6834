// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/surface/Surface.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

/// How contours are drawn from a surface.
struct ContourOptions
{
    double interval = 1.0;  ///< metres between levels; levels are whole multiples of it
    int indexEvery = 5;     ///< every Nth level (level ÷ interval divisible by N) is an index contour

    static constexpr int MaxIndexEvery = 1000;
    /// Throws KolmoError (Turkish text) when the interval is not a positive
    /// finite number or indexEvery is outside 1..MaxIndexEvery.
    void check() const;
};

/// One contour line: a polyline at one level, x easting and y northing.
struct ContourLine
{
    double level = 0;     ///< metres
    bool index = false;   ///< an index contour (thicker, labelled)
    bool closed = false;  ///< a ring: the last point joins the first (not repeated)
    std::vector<QPointF> points;
    QRectF bounds;
};

/// Most levels one call may trace; more is refused as a mistaken interval.
inline constexpr qint64 MaxContourLevels = 100000;

/// The contours of `surface` at every multiple of the interval between its
/// lowest and highest vertex. A vertex exactly at a level counts as above
/// it, so every kept triangle gives at most one segment per level and a flat
/// triangle at a level gives none. Segments are joined across triangles into
/// polylines: open ones end at the rim of the kept triangles, the others are
/// closed rings. Lines are ordered by level, then by their first segment.
/// Throws KolmoError when the options are out of range or would give more
/// than MaxContourLevels levels; returns nothing when `progress` stopped it.
std::optional<std::vector<ContourLine>> traceContours(const Surface &surface, const ContourOptions &options,
                                                      const SurfaceProgress &progress = {});
