// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/KolmoError.h"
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

/// The decimals of an interval as written in its shortest text ("0.25": 2,
/// "2.5": 1, "1": 0); more than 9 count as 9.
int intervalDecimals(double interval);

/// Level number `k` of an interval: k × interval, exact to the interval's
/// decimals (the double nearest to the decimal value, so level 8127 at 0.1 m
/// is 812.7, never 812.7000000000001).
double contourLevel(qint64 k, double interval);

/// The label of a contour level: its value rounded to the interval's
/// decimals, written without an exponent or trailing zeros ("812.7", "815",
/// "0.25", "0.00005").
QString levelText(double level, double interval);

/// The direction a label along a line from (0, 0) to (dx, dy) is written in,
/// y pointing up, degrees counter-clockwise from the x axis, turned so that
/// it reads from the bottom or from the right as maps are read: in (−90, 90].
/// A line straight up or down is labelled upwards (90).
double uprightLabelAngle(double dx, double dy);

/// The work and memory contours take, known from each triangle's lowest and
/// highest elevation before any of it is done.
struct ContourWork
{
    qint64 levels = 0;      ///< levels between the lowest and the highest vertex; above MaxContourLevels: too many to count
    quint64 segments = 0;   ///< line pieces: one per kept triangle and level it crosses
    quint64 bytes = 0;      ///< memory the tracing takes at most, estimated
};

/// The contour work for a surface and interval (the interval is not checked).
ContourWork estimateContourWork(const Surface &surface, double interval);

/// Memory the contours may take: the smaller of MaxContourBytes and half the
/// memory the process can still have (the system's available memory and the
/// process's address-space and data limits).
quint64 contourMemoryBudget();
inline constexpr quint64 MaxContourBytes = quint64(1) << 30;

/// The contours would give more than MaxContourLevels levels or take more
/// memory than they may.
class ContourWorkError : public KolmoError
{
public:
    ContourWorkError(double interval, const ContourWork &work, quint64 budget, double fitting);
    double interval;      ///< the interval asked for, metres
    ContourWork work;     ///< what it would take
    quint64 budget;       ///< the memory allowed, bytes
    double fitting;       ///< the smallest interval of the 1-2-2.5-5 series that fits, metres; 0: none
};

/// Throws ContourWorkError (Turkish text naming the cause and an interval
/// that fits) when the contours at `interval` would give more than
/// MaxContourLevels levels or take more than `budget` bytes.
void checkContourWork(const Surface &surface, double interval, quint64 budget);

/// The contours of `surface` at every multiple of the interval between its
/// lowest and highest vertex. A vertex exactly at a level counts as above
/// it, so every kept triangle gives at most one segment per level and a flat
/// triangle at a level gives none. Segments are joined across triangles into
/// polylines: open ones end at the rim of the kept triangles, the others are
/// closed rings. Lines are ordered by level, then by their first segment.
/// The work is checked against contourMemoryBudget() before any memory is
/// taken for it. Throws KolmoError when the options are out of range or
/// would give more than MaxContourLevels levels, ContourWorkError when the
/// work is too big; returns nothing when `progress` stopped it (it is asked
/// at least every 65536 triangles and at every level).
std::optional<std::vector<ContourLine>> traceContours(const Surface &surface, const ContourOptions &options,
                                                      const SurfaceProgress &progress = {});
