// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/ElevationEstimate.h"

#include "core/KolmoError.h"
#include "core/view/PlotRecords.h"
#include "core/view/Viewport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Point
{
    double east, north, z;
};

QByteArrayList linesOf(std::initializer_list<Point> points)
{
    QByteArrayList lines;
    int number = 1;
    for (const Point &p : points)
        lines << QByteArray::number(number++) + ' ' + QByteArray::number(p.east, 'f', 3) + ' '
                     + QByteArray::number(p.north, 'f', 3) + ' ' + QByteArray::number(p.z, 'f', 3);
    return lines;
}

std::optional<double> estimate(std::initializer_list<Point> points, double north, double east)
{
    return estimateElevation(PlotRecords(linesOf(points)), north, east);
}

QString errorOf(const QByteArrayList &lines)
{
    try {
        estimateElevation(PlotRecords(lines), 0, 0);
    } catch (const KolmoError &e) {
        return e.message();
    }
    return {};
}

// The estimate as the text describes it, with exact rounded distances for every record.
double reference(const std::vector<Point> &points, double north, double east)
{
    struct Slot
    {
        double d;
        Point p;
    } s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = {PlanDistance(points[i].east, points[i].north, east, north), points[i]};
    if (s[0].d > s[1].d)
        std::swap(s[0], s[1]);
    if (s[0].d > s[2].d)
        std::swap(s[0], s[2]);
    if (s[1].d > s[2].d)
        std::swap(s[1], s[2]);
    for (size_t i = 3; i < points.size(); ++i) {
        const Slot c{PlanDistance(points[i].east, points[i].north, east, north), points[i]};
        if (c.d >= s[2].d)
            continue;
        if (c.d < s[0].d) {
            s[2] = s[1];
            s[1] = s[0];
            s[0] = c;
        } else if (c.d < s[1].d) {
            s[2] = s[1];
            s[1] = c;
        } else {
            s[2] = c;
        }
    }
    return RoundTo(2, (static_cast<long double>(s[0].p.z) + s[1].p.z) / 2);
}

} // namespace

TEST(EstimateElevation, WorkedExample)
{
    // A, B, C seed; B, A, C after ordering; D displaces A; E takes slot 3.
    EXPECT_EQ(estimate({{1003, 2004, 10}, {1000, 2001, 11}, {1010, 2000, 12}, {999, 2000, 13}, {1002, 2000, 14}},
                       2000, 1000),
              12);
}

TEST(EstimateElevation, TiesAndOrdering)
{
    struct Case
    {
        const char *name;
        std::initializer_list<Point> points;
        double expected;
    };
    const Case cases[] = {
        // B and D exchanged in the list: same result.
        {"tied records swapped", {{1003, 2004, 10}, {999, 2000, 13}, {1010, 2000, 12}, {1000, 2001, 11}, {1002, 2000, 14}}, 12},
        // Records 1 and 2 tie at 1.00 and record 3 is nearer: the seed order
        // steps move record 3 to slot 1, pushing record 1 to slot 3 and
        // leaving record 2 in slot 2: result (3 + 20) ÷ 2.
        {"seed network is not stable", {{1001, 2000, 10}, {999, 2000, 20}, {1000, 2000.5, 3}}, 11.5},
        // Exactly three records: the third never counts.
        {"exactly three", {{1000, 2010, 100}, {1000, 2001, 1}, {1000, 2002, 2}}, 1.5},
        // A later record at the same distance as slot 1 does not displace it.
        {"later equal distance stays behind", {{1000, 2001, 1}, {1000, 2005, 5}, {1000, 2009, 9}, {1001, 2000, 7}}, 4},
        // A record under the pointer still averages with the next one.
        {"point under the pointer", {{1000, 2000, 50}, {1000, 2003, 10}, {1000, 2004, 20}}, 30},
        {"mean rounds up", {{1000, 2001, 101.00}, {1000, 2002, 102.25}, {1000, 2009, 0}}, 101.63},
        {"negative mean rounds towards +", {{1000, 2001, -0.25}, {1000, 2002, 0}, {1000, 2009, 0}}, -0.12},
        {"far outside the points", {{0, 0, 1}, {1, 1, 3}, {5, 5, 9}}, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(estimate(c.points, 2000, 1000), c.expected);
    }
}

TEST(EstimateElevation, TieRuleKeepsTheEarlierRecord)
{
    // Every comparison is strict: a record at the same rounded distance as a
    // kept one never displaces it, in the seed ordering or in the scan. Each
    // case gives a different result if one of those comparisons lets a tie through.
    struct Case
    {
        const char *name;
        std::initializer_list<Point> points;
        double expected;
    };
    // Distances from (E 1000, N 2000): (1000, 2001) and (999, 2000) and (1001, 2000) are 1.00,
    // (1000, 2002) and (1002, 2000) 2.00, (1000, 2005) 5.00, (1000, 2000.5) 0.50.
    const Case cases[] = {
        // Seeds 1.00 (10), 2.00 (20), 5.00 (50); the fourth ties the second
        // nearest at 2.00 and goes to slot 3: (10 + 20) ÷ 2. Were it let in, (10 + 40) ÷ 2 = 25.
        {"scan: tie with the second nearest", {{1000, 2001, 10}, {1000, 2002, 20}, {1000, 2005, 50}, {1002, 2000, 40}}, 15},
        // A third record tying the nearest two stays in slot 3: (10 + 20) ÷ 2, not (40 + 10) ÷ 2.
        {"scan: tie with the nearest", {{1000, 2001, 10}, {999, 2000, 20}, {1000, 2005, 50}, {1001, 2000, 40}}, 15},
        // Seeds 2 and 3 tie at 2.00: no exchange, so slot 2 keeps record 2: (10 + 20) ÷ 2, not (10 + 40) ÷ 2.
        {"seed: slots 2 and 3 tie", {{1000, 2001, 10}, {1000, 2002, 20}, {1002, 2000, 40}}, 15},
        // Seeds 1 and 2 tie at 1.00 and stay in list order; a nearer fourth
        // record (0.50) pushes slot 2 out: (40 + 10) ÷ 2, not (40 + 20) ÷ 2 = 30.
        {"seed: slots 1 and 2 tie", {{1000, 2001, 10}, {999, 2000, 20}, {1000, 2005, 50}, {1000, 2000.5, 40}}, 25},
        // Seeds 1 and 3 tie at 1.00: the ordering gives 10, 30, 20; the 0.50
        // record then keeps record 1 beside it: (40 + 10) ÷ 2, not (40 + 30) ÷ 2 = 35.
        {"seed: slots 1 and 3 tie", {{1000, 2001, 10}, {1000, 2002, 20}, {999, 2000, 30}, {1000, 2000.5, 40}}, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(estimate(c.points, 2000, 1000), c.expected);
    }
}

TEST(EstimateElevation, FewRecords)
{
    // None: no estimate; one: its own elevation; two: their mean; three: the
    // two nearer ones. Rounded as every estimate: halves upwards.
    struct Case
    {
        const char *name;
        QByteArrayList lines;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"one", {"1 1000 2005 101.625"}, 101.63},
        {"two", {"1 1000 2005 101.00", "2 990 2000 102.25"}, 101.63},
        {"two, the farther first", {"1 1500 2500 -0.25", "2 1000 2001 0"}, -0.12},
        {"three", {"1 1000 2009 7", "2 1000 2001 101.00", "3 1000 2002 102.25"}, 101.63},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(estimateElevation(PlotRecords(c.lines), 2000, 1000), c.expected);
    }
}

TEST(EstimateElevation, Failures)
{
    // A bad record is reported, wherever it is, also in a list too short for three slots.
    EXPECT_EQ(errorOf({"1 1 1 1", "2 2 2 zz"}), QStringLiteral("'zz' is not a valid floating point value"));
    EXPECT_EQ(errorOf({"1 1 1 1", "2 2 2 2", "3 3 3 3", "4 4 4 4", "5 5 5 5", "6 q 6 6"}),
              QStringLiteral("'q' is not a valid floating point value"));
}

TEST(EstimateElevation, ShortcutMatchesTheFullScan)
{
    // Many records at equal and near-equal rounded distances around the
    // pointer: the pass-over shortcut must keep exactly the full scan's choice.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cm(-300, 300);
    for (int round = 0; round < 20; ++round) {
        std::vector<Point> points;
        QByteArrayList lines;
        for (int i = 0; i < 400; ++i) {
            const Point p{500000 + cm(rng) / 100.0, 4200000 + cm(rng) / 100.0, double(i)};
            points.push_back(p);
            lines << QByteArray::number(i) + ' ' + QByteArray::number(p.east, 'f', 2) + ' '
                         + QByteArray::number(p.north, 'f', 2) + ' ' + QByteArray::number(p.z, 'f', 2);
        }
        const double north = 4200000 + cm(rng) / 100.0, east = 500000 + cm(rng) / 100.0;
        EXPECT_EQ(estimateElevation(PlotRecords(lines), north, east), reference(points, north, east)) << round;
    }
}
