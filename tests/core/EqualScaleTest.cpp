// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/PlotRecords.h"
#include "core/view/Viewport.h"

#include <gtest/gtest.h>

// The equal-scale extent and the search by point number, without a window.

TEST(EqualScale, WidensTheFinerAxisAboutItsCentre)
{
    struct Case
    {
        const char *name;
        ViewExtent extent;
        QSize box;
        double metresPerPixel;  // both axes afterwards
    } cases[] = {
        {"east coarser: north widens", {4970, 900, 5330, 2100, 360, 1200}, {600, 360}, 2.0},
        {"north coarser: east widens", {0, 0, 2000, 100, 2000, 100}, {500, 400}, 5.0},
        {"already equal", {0, 0, 300, 600, 300, 600}, {600, 300}, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ViewExtent equal = c.extent.withEqualScale(c.box);
        EXPECT_DOUBLE_EQ(equal.EastRange / c.box.width(), c.metresPerPixel);
        EXPECT_DOUBLE_EQ(equal.NorthRange / c.box.height(), c.metresPerPixel);
        EXPECT_DOUBLE_EQ(equal.MinEast + equal.EastRange / 2, c.extent.MinEast + c.extent.EastRange / 2);
        EXPECT_DOUBLE_EQ(equal.MinNorth + equal.NorthRange / 2, c.extent.MinNorth + c.extent.NorthRange / 2);
        // Every record of the extent is still inside it.
        EXPECT_LE(equal.MinEast, c.extent.MinEast);
        EXPECT_LE(equal.MinNorth, c.extent.MinNorth);
        EXPECT_GE(equal.MinEast + equal.EastRange, c.extent.MinEast + c.extent.EastRange);
        EXPECT_GE(equal.MinNorth + equal.NorthRange, c.extent.MinNorth + c.extent.NorthRange);
    }

    // Nothing to widen without ranges or a box: the extent stays as it is.
    const ViewExtent empty;  // the start values: no records
    for (const ViewExtent &e : {empty, ViewExtent{0, 0, 10, 10, 0, 10}}) {
        const ViewExtent same = e.withEqualScale({600, 400});
        EXPECT_EQ(same.MinEast, e.MinEast);
        EXPECT_EQ(same.NorthRange, e.NorthRange);
    }
    const ViewExtent wide{0, 0, 100, 200, 100, 200};
    EXPECT_EQ(wide.withEqualScale({0, 400}).EastRange, 200.0);
}

TEST(FindPointNumber, FirstRecordWithTheNumberInListOrder)
{
    const PlotRecords records(QByteArrayList{"  A1 1 2 3", "B2 4 5 6", "A1 7 8 9", "\xC7" "3 1 1 1"});
    EXPECT_EQ(records.indexOfNumber(u"A1"), 0);
    EXPECT_EQ(records.indexOfNumber(u"B2"), 1);
    EXPECT_EQ(records.indexOfNumber(QStringLiteral("Ç3")), 3);  // numbers are matched as shown
    EXPECT_FALSE(records.indexOfNumber(u"a1").has_value());
    EXPECT_FALSE(records.indexOfNumber(u"A").has_value());
    EXPECT_FALSE(PlotRecords().indexOfNumber(u"A1").has_value());
}
