// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/surface/Contours.h"
#include "core/surface/Surface.h"

#include "core/KolmoError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

struct P
{
    double e, n, z;
};

Surface build(const std::vector<P> &points, double maxEdge = 0)
{
    std::vector<double> e, n, z;
    for (const P &p : points) {
        e.push_back(p.e);
        n.push_back(p.n);
        z.push_back(p.z);
    }
    SurfaceInput in{e.data(), n.data(), z.data(), qsizetype(points.size()), maxEdge};
    return *buildSurface(in);
}

// Triangles as sets of the records they join, so the vertex order inside does not count.
std::set<std::set<qsizetype>> trianglesOf(const Surface &s)
{
    std::set<std::set<qsizetype>> out;
    for (const auto &t : s.triangles)
        out.insert({s.record[t[0]], s.record[t[1]], s.record[t[2]]});
    return out;
}

double signedArea(const Surface &s, const std::array<quint32, 3> &t)
{
    return (s.east[t[1]] - s.east[t[0]]) * (s.north[t[2]] - s.north[t[0]])
           - (s.east[t[2]] - s.east[t[0]]) * (s.north[t[1]] - s.north[t[0]]);
}

// A 10 m square (records 0-3, counter-clockwise from the south-west) with its centre (record 4).
const std::vector<P> SquareWithCentre = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 10}};

// Grid points from -r to r in both directions at a 1 m step, elevation f(e, n).
template <typename F>
std::vector<P> grid(int from, int to, F &&f)
{
    std::vector<P> out;
    for (int n = from; n <= to; ++n)
        for (int e = from; e <= to; ++e)
            out.push_back({double(e), double(n), f(double(e), double(n))});
    return out;
}

} // namespace

TEST(Triangulation, SmallSetsGiveTheHandDrawnTriangles)
{
    using Set = std::set<std::set<qsizetype>>;
    const struct
    {
        const char *name;
        std::vector<P> points;
        Set expected;
    } cases[] = {
        {"square with centre: four triangles round the centre", SquareWithCentre,
         Set{{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}},
        {"no point", {}, Set{}},
        {"one point", {{1, 1, 1}}, Set{}},
        {"two points", {{1, 1, 1}, {2, 5, 1}}, Set{}},
        {"three points", {{0, 0, 1}, {4, 0, 2}, {0, 3, 3}}, Set{{0, 1, 2}}},
        {"collinear points", {{0, 0, 1}, {1, 1, 2}, {3, 3, 3}, {2, 2, 4}}, Set{}},
        // Cocircular: the lexicographically greatest point (largest easting,
        // then northing) counts as outside the circle of the other three, so
        // the three smallest make a triangle: in the unit square the diagonal
        // runs from (1, 0) to (0, 1) ...
        {"cocircular square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, Set{{0, 1, 3}, {1, 2, 3}}},
        {"cocircular square, other order", {{1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}}, Set{{1, 2, 3}, {0, 1, 2}}},
        // ... and in the diamond from (0, −1) to (0, 1), the smallest three
        // are (−1, 0), (0, −1), (0, 1): the diagonal is the north-south one.
        {"cocircular diamond", {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, Set{{0, 1, 2}, {0, 2, 3}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Surface s = build(c.points);
        EXPECT_EQ(trianglesOf(s), c.expected);
        for (const auto &t : s.triangles)
            EXPECT_GT(signedArea(s, t), 0) << "triangles turn counter-clockwise";
        EXPECT_TRUE(s.duplicates.empty());
    }
}

TEST(Triangulation, ARecordAtATakenPositionIsReportedAndTheFirstGivesTheElevation)
{
    const Surface s = build({{0, 0, 1}, {10, 0, 2}, {0, 0, 9}, {0, 10, 3}, {10, 0, 7}, {0, 0, 5}});
    EXPECT_EQ(s.vertexCount(), 3);
    EXPECT_EQ(s.record, (std::vector<qsizetype>{0, 1, 3}));
    ASSERT_EQ(s.duplicates.size(), 3u);
    const qsizetype expected[3][2] = {{2, 0}, {4, 1}, {5, 0}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(s.duplicates[k].record, expected[k][0]);
        EXPECT_EQ(s.duplicates[k].keptBy, expected[k][1]);
    }
    EXPECT_EQ(s.heightAt(0, 0), 1.0);
    EXPECT_EQ(s.heightAt(10, 0), 2.0);
}

TEST(Triangulation, RecordsWithoutFiniteCoordinatesAreLeftOut)
{
    const double inf = std::numeric_limits<double>::infinity();
    const Surface s = build({{0, 0, 1}, {inf, 0, 2}, {4, 0, 2}, {0, 3, std::nan("")}, {0, 3, 3}});
    EXPECT_EQ(s.leftOut, (std::vector<qsizetype>{1, 3}));
    EXPECT_EQ(trianglesOf(s), (std::set<std::set<qsizetype>>{{0, 2, 4}}));
}

TEST(Triangulation, MaximumEdgeLeavesOutLongTriangles)
{
    // The square with centre and one point 20.6 m east of its two eastern corners.
    std::vector<P> points = SquareWithCentre;
    points.push_back({30, 5, 0});
    const struct
    {
        const char *name;
        double maxEdge;
        size_t triangles;
    } cases[] = {
        {"below 20.6 m: the eastern triangle goes", 15, 4},
        {"above it: kept", 25, 5},
        {"automatic: 10 × 7.07 m, kept", 0, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Surface s = build(points, c.maxEdge);
        EXPECT_EQ(s.allTriangles, 5);
        EXPECT_EQ(s.triangles.size(), c.triangles);
        EXPECT_EQ(s.heightAt(15, 5).has_value(), c.triangles == 5);
    }
    // Nearest neighbours: five at 7.07 m (corners and centre), one at 20.6 m; the median is 7.07 m.
    const Surface automatic = build(points);
    EXPECT_NEAR(automatic.medianSpacing, std::sqrt(50.0), 1e-12);
    EXPECT_NEAR(automatic.maxEdge, 10 * std::sqrt(50.0), 1e-12);

    // 95 m away, the far point's triangle is longer than the automatic 70.7 m.
    points.back() = {100, 5, 0};
    EXPECT_EQ(build(points).triangles.size(), 4u);
}

TEST(SurfaceHeight, InterpolatesLinearlyInsideTheTriangleUnderThePosition)
{
    // Corners at 0, centre at 10: the triangle on the south side is z = 2 × northing.
    const Surface pyramid = build(SquareWithCentre);
    // A plane z = 2e + 3n + 1 on the same positions is reproduced everywhere.
    std::vector<P> planePoints = SquareWithCentre;
    for (P &p : planePoints)
        p.z = 2 * p.e + 3 * p.n + 1;
    const Surface plane = build(planePoints);
    const struct
    {
        const char *name;
        const Surface &surface;
        double e, n;
        std::optional<double> expected;
    } cases[] = {
        {"pyramid at its centre vertex", pyramid, 5, 5, 10.0},
        {"pyramid at a corner vertex", pyramid, 10, 0, 0.0},
        {"pyramid on the edge from the corner to the centre", pyramid, 2.5, 2.5, 5.0},
        {"pyramid on the rim", pyramid, 4, 0, 0.0},
        {"pyramid inside the southern triangle", pyramid, 5, 2, 4.0},
        {"pyramid inside the eastern triangle", pyramid, 9, 5, 2.0},
        {"plane at a vertex", plane, 10, 10, 51.0},
        {"plane on an edge", plane, 5, 0, 11.0},
        {"plane inside", plane, 2, 1, 8.0},
        {"outside, west", pyramid, -1, 5, std::nullopt},
        {"outside, beyond a corner", pyramid, 10.001, 10, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> h = c.surface.heightAt(c.e, c.n);
        ASSERT_EQ(h.has_value(), c.expected.has_value());
        if (h) {
            EXPECT_NEAR(*h, *c.expected, 1e-12);
        }
    }
    EXPECT_FALSE(build({{0, 0, 1}, {1, 1, 2}}).heightAt(0, 0)) << "no triangle, no height";
}

TEST(Contours, APlaneGivesStraightEvenlySpacedLines)
{
    // z = e + 0.5 on a 10 m × 10 m grid of 1 m: elevations 0.5 to 10.5.
    const Surface s = build(grid(0, 10, [](double e, double) { return e + 0.5; }));
    const struct
    {
        const char *name;
        double interval;
        int indexEvery;
        int lines;        // levels above 0.5 up to 10.5
        double first;     // the lowest level
        int indexLines;
    } cases[] = {
        {"1 m, every fifth: 1 … 10, index at 5 and 10", 1, 5, 10, 1, 2},
        {"2 m: 2, 4, … 10", 2, 5, 5, 2, 1},
        {"0.25 m, every fourth: 0.75 … 10.5, index on the whole metres", 0.25, 4, 40, 0.75, 10},
        {"5 m: 5 and 10", 5, 5, 2, 5, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ContourLine> lines = *traceContours(s, {c.interval, c.indexEvery});
        ASSERT_EQ(int(lines.size()), c.lines) << "one line per level: every segment joined";
        int index = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            const ContourLine &line = lines[k];
            EXPECT_DOUBLE_EQ(line.level, c.first + double(k) * c.interval);
            EXPECT_FALSE(line.closed);
            index += line.index;
            // The line lies on e = level − 0.5 and runs the grid's whole height.
            double low = 1e9, high = -1e9;
            for (const QPointF &p : line.points) {
                EXPECT_DOUBLE_EQ(p.x(), line.level - 0.5);
                low = std::min(low, p.y());
                high = std::max(high, p.y());
            }
            EXPECT_EQ(low, 0);
            EXPECT_EQ(high, 10);
        }
        EXPECT_EQ(index, c.indexLines);
    }
}

TEST(Contours, APyramidGivesClosedSquareRings)
{
    // z = 10.5 − max(|e|, |n|) on −5 … 5: levels 6 … 10 ring the top at half-sizes 4.5 … 0.5.
    const Surface s = build(grid(-5, 5, [](double e, double n) { return 10.5 - std::max(std::fabs(e), std::fabs(n)); }));
    const std::vector<ContourLine> lines = *traceContours(s, {1, 5});
    ASSERT_EQ(lines.size(), 5u);
    for (size_t k = 0; k < lines.size(); ++k) {
        const ContourLine &ring = lines[k];
        SCOPED_TRACE(ring.level);
        EXPECT_EQ(ring.level, 6.0 + double(k));
        EXPECT_TRUE(ring.closed);
        EXPECT_NE(ring.points.front(), ring.points.back()) << "a ring does not repeat its first point";
        const double half = 10.5 - ring.level;
        for (const QPointF &p : ring.points)
            EXPECT_DOUBLE_EQ(std::max(std::fabs(p.x()), std::fabs(p.y())), half);
        // Joined in order round the ring: neighbours at most one grid step apart.
        for (size_t i = 0; i < ring.points.size(); ++i) {
            const QPointF d = ring.points[(i + 1) % ring.points.size()] - ring.points[i];
            EXPECT_LE(std::hypot(d.x(), d.y()), std::sqrt(2.0) + 1e-12);
        }
        EXPECT_EQ(ring.bounds, QRectF(QPointF(-half, -half), QPointF(half, half)));
    }
    EXPECT_TRUE(lines[4].index);
}

TEST(Contours, AVertexAtALevelCountsAsAbove)
{
    // z = e on 0 … 4: the level 0 (the lowest) gives no line, the level 4 runs
    // along the eastern rim, and a flat triangle at a level gives none.
    const Surface s = build(grid(0, 4, [](double e, double) { return e; }));
    const std::vector<ContourLine> lines = *traceContours(s, {1, 5});
    ASSERT_EQ(lines.size(), 4u);
    for (const ContourLine &line : lines) {
        EXPECT_FALSE(line.closed);
        for (const QPointF &p : line.points)
            EXPECT_EQ(p.x(), line.level);
    }
    const Surface flat = build(grid(0, 3, [](double, double) { return 2.0; }));
    EXPECT_TRUE(traceContours(flat, {1, 5})->empty());
}

TEST(Contours, StopAtTheRimOfTheKeptTriangles)
{
    // The square with centre (corners 0, centre 10) and a far point at 10 m:
    // with the far triangle left out, no line reaches east of the square.
    std::vector<P> points = SquareWithCentre;
    points.push_back({30, 5, 10});
    for (const double maxEdge : {15.0, 25.0}) {
        SCOPED_TRACE(maxEdge);
        const std::vector<ContourLine> lines = *traceContours(build(points, maxEdge), {1, 5});
        double east = 0;
        for (const ContourLine &line : lines)
            east = std::max(east, line.bounds.right());
        EXPECT_EQ(east > 10, maxEdge > 20);
    }
}

TEST(Contours, RefuseOptionsOutOfRange)
{
    const Surface s = build(SquareWithCentre);
    const struct
    {
        const char *name;
        ContourOptions options;
    } cases[] = {
        {"zero interval", {0, 5}},
        {"negative interval", {-1, 5}},
        {"interval not a number", {std::nan(""), 5}},
        {"infinite interval", {std::numeric_limits<double>::infinity(), 5}},
        {"index every 0", {1, 0}},
        {"index every too many", {1, ContourOptions::MaxIndexEvery + 1}},
        {"more levels than allowed", {10.0 / double(MaxContourLevels + 10), 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(traceContours(s, c.options), KolmoError);
    }
    EXPECT_TRUE(traceContours(build({{0, 0, 1}, {1, 1, 2}}), {1, 5})->empty()) << "no triangle, no line";
}

TEST(Contours, ProgressCanStopTheWork)
{
    const Surface s = build(grid(0, 10, [](double e, double) { return e + 0.5; }));
    EXPECT_FALSE(traceContours(s, {1, 5}, [](double) { return false; }).has_value());
    std::vector<double> e(3), n(3), z(3);
    e = {0, 1, 0};
    n = {0, 0, 1};
    SurfaceInput in{e.data(), n.data(), z.data(), 3, 0};
    EXPECT_FALSE(buildSurface(in, [](double) { return false; }).has_value());
}
