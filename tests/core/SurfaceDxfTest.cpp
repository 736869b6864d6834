// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/surface/SurfaceDxf.h"

#include "../CadReadBack.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The surface's entities of a grid from −5 to 5 m at a 1 m step with
// elevation f(e, n), in a drawing without points.
template <typename F>
QByteArray drawingOfGrid(F &&f, const SurfaceCadOptions &options)
{
    std::vector<double> e, n, z;
    for (int y = -5; y <= 5; ++y)
        for (int x = -5; x <= 5; ++x) {
            e.push_back(x);
            n.push_back(y);
            z.push_back(f(double(x), double(y)));
        }
    const SurfaceCadEntities entities({e.data(), n.data(), z.data(), qsizetype(e.size()), 0}, options);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    writeCadDrawing(out, [](const std::function<void(const CadPoint &)> &) {}, CadDrawingOptions(), &entities);
    return out.data();
}

} // namespace

// A hill whose top lies off the middle of the ground: the rings near its top
// close, the lower ones run out of the measured ground and stay open. A
// closed ring is a POLYLINE with flag 70 = 1, an open line has 70 = 0.
TEST(SurfaceDxf, ContoursRoundAHilltopAreClosedThoseReachingTheRimOpen)
{
    // z = 10.5 − max(|e − 2|, |n|): the level L lies on the square of half-size
    // 10.5 − L round (2, 0); the grid's lowest corners are at 3.5 m. Levels 8,
    // 9 and 10 (half-sizes 2.5 … 0.5) fit inside; 4 … 7 cross the rim.
    SurfaceCadOptions options;
    options.interval = 1;
    options.indexEvery = 5;
    const QByteArray bytes = drawingOfGrid(
        [](double e, double n) { return 10.5 - std::max(std::fabs(e - 2), std::fabs(n)); }, options);
    const CadReadBack dxf(bytes);
    const std::vector<CadReadBack::Polyline> lines = dxf.polylines();
    ASSERT_EQ(lines.size(), 7u);
    for (size_t k = 0; k < lines.size(); ++k) {
        const CadReadBack::Polyline &line = lines[k];
        const double level = 4 + double(k);
        SCOPED_TRACE(level);
        const bool closed = level >= 8;
        EXPECT_EQ(cadReal(line.head, 30), level);
        EXPECT_EQ(cadInt(line.head, 70), closed ? 1 : 0);
        EXPECT_EQ(cadValue(line.head, 8), level == 5 || level == 10 ? "EGRI_ANA" : "EGRI");
        EXPECT_TRUE(line.ended) << "a SEQEND ends the vertices";
        ASSERT_GE(line.vertices.size(), 2u);
        const double half = 10.5 - level;
        for (const CadRecord &vertex : line.vertices) {
            const double x = cadReal(vertex, 10), y = cadReal(vertex, 20);
            EXPECT_EQ(std::max(std::fabs(x - 2), std::fabs(y)), half) << x << " " << y;
            EXPECT_EQ(cadReal(vertex, 30), level);
        }
        // An open line begins and ends on the rim; a ring does not repeat its first vertex.
        const CadRecord &first = line.vertices.front(), &last = line.vertices.back();
        const auto onRim = [](const CadRecord &v) {
            return std::fabs(cadReal(v, 10)) == 5 || std::fabs(cadReal(v, 20)) == 5;
        };
        if (closed) {
            EXPECT_FALSE(cadReal(first, 10) == cadReal(last, 10) && cadReal(first, 20) == cadReal(last, 20));
        } else {
            EXPECT_TRUE(onRim(first));
            EXPECT_TRUE(onRim(last));
        }
    }
    // The vertices lie between the grid's points: the extents are the grid's.
    EXPECT_EQ(cadReal(dxf.variable("$EXTMIN"), 10), -5);
    EXPECT_EQ(cadReal(dxf.variable("$EXTMIN"), 20), -5);
    EXPECT_EQ(cadReal(dxf.variable("$EXTMIN"), 30), 3.5);
    EXPECT_EQ(cadReal(dxf.variable("$EXTMAX"), 10), 5);
    EXPECT_EQ(cadReal(dxf.variable("$EXTMAX"), 20), 5);
    EXPECT_EQ(cadReal(dxf.variable("$EXTMAX"), 30), 10.5);
}
