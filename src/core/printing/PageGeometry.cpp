// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/PageGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

PaperSize paperSize(bool landscape)
{
    return landscape ? PaperSize{A4LongMM, A4ShortMM} : PaperSize{A4ShortMM, A4LongMM};
}

std::optional<int> roundToInt(long double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // nearbyint rounds in the current mode, which is to-nearest-even.
    const long double rounded = std::nearbyintl(value);
    if (rounded < static_cast<long double>(INT_MIN) || rounded > static_cast<long double>(INT_MAX))
        return std::nullopt;
    return static_cast<int>(rounded);
}

int mmToPixels(int mm, int pageWidthPx, int paperWidthMM)
{
    if (paperWidthMM == 0)
        return 0;
    const long double ratio = static_cast<long double>(mm) / paperWidthMM;
    return roundToInt(pageWidthPx * ratio).value_or(0);
}

SummaryGeometry summaryGeometry(int pageWidthPx, int paperWidthMM)
{
    SummaryGeometry g;
    g.pageWidthPx = pageWidthPx;
    g.paperWidthMM = paperWidthMM;
    g.left = g.mm(10);
    g.right = g.mm(paperWidthMM - 10);
    g.top = g.mm(20);
    g.bottom = g.top + g.mm(7 * (SummaryRuledLines - 1));
    const long double span = static_cast<long double>(g.right) - g.left;
    for (int j = 0; j < 5; ++j)
        g.column[j] = g.left + roundToInt(j * span / 4).value_or(0);
    return g;
}

QByteArray summaryField(const QByteArray &ncnLine, int j)
{
    const std::string_view field = summaryFieldText(ncnLine, j);
    return QByteArray(field.data(), qsizetype(field.size()));
}

std::string_view summaryFieldText(const QByteArray &ncnLine, int j)
{
    static constexpr int start[4] = {0, 10, 22, 34};
    static constexpr int width[4] = {10, 12, 12, 10};
    if (j < 0 || j > 3 || ncnLine.size() <= start[j])
        return {};
    const qsizetype length = std::min<qsizetype>(width[j], ncnLine.size() - start[j]);
    return std::string_view(ncnLine.constData() + start[j], size_t(length));
}

std::optional<FrameHalfSize> frameHalfSize(double metresPerPixel, bool landscape, int scale)
{
    return frameHalfSize(metresPerPixel, metresPerPixel, landscape, scale);
}

std::optional<FrameHalfSize> frameHalfSize(double eastMetresPerPixel, double northMetresPerPixel, bool landscape,
                                           int scale)
{
    const auto usable = [](double m) { return m > 0 && std::isfinite(m); };
    if (!usable(eastMetresPerPixel) || !usable(northMetresPerPixel))
        return std::nullopt;
    // Half the paper across the view's columns at the east scale, half of it
    // along the rows at the north scale.
    const long double halfWidthMM = landscape ? 148.5L : 105.0L;
    const long double halfHeightMM = landscape ? 105.0L : 148.5L;
    const auto width = roundToInt(halfWidthMM / static_cast<long double>(eastMetresPerPixel) * scale);
    const auto height = roundToInt(halfHeightMM / static_cast<long double>(northMetresPerPixel) * scale);
    // A frame this large could never be shown; refusing it keeps the outline
    // arithmetic around the pointer clear of integer overflow.
    constexpr int largest = 1 << 24;
    if (!width || !height || *width > largest || *height > largest)
        return std::nullopt;
    return FrameHalfSize{*width, *height};
}

FramePrintArea framePrintArea(double centreEast, double centreNorth, PaperSize paper, int scale,
                              int pageWidthPx)
{
    FramePrintArea area;
    area.scale = scale;
    area.west = static_cast<long double>(centreEast) - static_cast<long double>(paper.widthMM) * scale / 2;
    area.north = static_cast<long double>(centreNorth) + static_cast<long double>(paper.heightMM) * scale / 2;
    area.pixelsPerMM = paper.widthMM != 0 ? static_cast<long double>(pageWidthPx) / paper.widthMM : 0;
    return area;
}

std::optional<QPoint> pagePosition(const FramePrintArea &area, double east, double north)
{
    if (area.scale == 0)
        return std::nullopt;
    const auto x = roundToInt((east - area.west) / area.scale * area.pixelsPerMM);
    const auto y = roundToInt((area.north - north) / area.scale * area.pixelsPerMM);
    // A point this far off any page is cut off anyway; leaving it out keeps
    // the offsets added around it clear of integer overflow.
    constexpr int farOff = 1 << 24;
    if (!x || !y || std::abs(*x) > farOff || std::abs(*y) > farOff)
        return std::nullopt;
    return QPoint(*x, *y);
}
