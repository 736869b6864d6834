// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/surface/Surface.h"

#include <algorithm>

std::optional<double> Surface::heightAt(double x, double y) const
{
    if (triangles.empty() || !bounds.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(x, y))
        return std::nullopt;
    // A small tolerance, relative to the triangle, takes positions on an edge
    // that rounding would put a hair outside.
    constexpr double Tolerance = 1e-12;
    for (const auto &t : triangles) {
        const double x0 = east[t[0]], x1 = east[t[1]], x2 = east[t[2]];
        if (x < std::min({x0, x1, x2}) || x > std::max({x0, x1, x2}))
            continue;
        const double y0 = north[t[0]], y1 = north[t[1]], y2 = north[t[2]];
        if (y < std::min({y0, y1, y2}) || y > std::max({y0, y1, y2}))
            continue;
        const double d = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
        if (d == 0)
            continue;
        const double l0 = ((y1 - y2) * (x - x2) + (x2 - x1) * (y - y2)) / d;
        const double l1 = ((y2 - y0) * (x - x2) + (x0 - x2) * (y - y2)) / d;
        const double l2 = 1 - l0 - l1;
        if (l0 < -Tolerance || l1 < -Tolerance || l2 < -Tolerance)
            continue;
        return l0 * elevation[t[0]] + l1 * elevation[t[1]] + l2 * elevation[t[2]];
    }
    return std::nullopt;
}
