// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/Viewport.h"

#include "core/records/TextFields.h"
#include "core/KolmoError.h"
#include "core/view/PlotRecords.h"

#include <gtest/gtest.h>

#include <climits>

#include <cmath>

namespace {

// The QByteArray around number makes each + join text; a bare pointer plus ' ' would move the
// pointer. Format 'f' with three decimals keeps large northings out of exponent form.
QByteArray line(const char *number, double east, double north, double z)
{
    return QByteArray(number) + ' ' + QByteArray::number(east, 'f', 3) + ' '
           + QByteArray::number(north, 'f', 3) + ' ' + QByteArray::number(z, 'f', 3) + " KOD";
}

// An unreadable record makes gather throw, and the half-filled extent is then lost with this
// function. A test that inspects what remains after a failure has to call gather on its own
// extent.
ViewExtent extentOf(const QByteArrayList &lines)
{
    ViewExtent extent;
    extent.gather(PlotRecords(lines));
    return extent;
}

// The cases share no state; the fixture only groups them.
class ViewportTest : public ::testing::Test
{
};

} // namespace

TEST(RoundTo, HalvesUpwardsInExtendedPrecision)
{
    struct Case
    {
        const char *name;
        int decimals;
        // The expected values agree with scaling, adding a half and cutting towards zero. So 123.4
        // + 0.5 = 123.9 gives 1.23, while -123.4 + 0.5 = -122.9 gives -1.22, and -124 + 0.5 =
        // -123.5 gives -1.23.
        double value;
        double expected;
    };
    const Case cases[] = {
        // In double precision 2.675 × 100 is 267.5 exactly and would give 2.68.
        {"stored 2.675 lies below the half", 2, 2.675, 2.67},
        {"plain", 2, 1.234, 1.23},
        {"exact half goes up", 2, 0.125, 0.13},
        {"negative -1.234", 2, -1.234, -1.22},
        {"negative -1.235", 2, -1.235, -1.23},
        {"negative -1.24", 2, -1.24, -1.23},
        {"mean -0.125", 2, -0.125, -0.12},
        {"whole", 0, 7.5, 8},
        {"large northing, stored below the half", 2, 4512345.675, 4512345.67},
        {"large northing", 2, 4512345.6751, 4512345.68},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RoundTo(c.decimals, c.value), c.expected);
    }
}

TEST(RoundTo, RoundHalfEvenAndPlanDistance)
{
    // The L suffix passes long doubles, and each of these halves is exact in binary, so the tie
    // rule alone decides the result: 2.5 goes down to 2 and 3.5 up to 4.
    EXPECT_EQ(roundHalfEven(2.5L), 2);
    EXPECT_EQ(roundHalfEven(3.5L), 4);
    EXPECT_EQ(roundHalfEven(50.5L), 50);
    EXPECT_EQ(roundHalfEven(51.5L), 52);
    EXPECT_EQ(roundHalfEven(-2.5L), -2);
    // The arguments are two points, one coordinate pair after the other: differences of 3 and 4
    // give 5. The result is rounded to two decimals, so the square root of 2 comes back as exactly
    // 1.41.
    EXPECT_EQ(PlanDistance(1003, 2004, 1000, 2000), 5.0);
    EXPECT_EQ(PlanDistance(0, 0, 1, 1), 1.41);
    EXPECT_EQ(PlanDistance(1, 1, 1, 1), 0.0);
}

TEST_F(ViewportTest, ExtentWorkedExample)
{
    // The raw east range, 100.2, rounds to 100 and gives a margin of 10: 1000.4 − 10 = 990.4
    // becomes 990 and 1100.6 + 10 = 1110.6 becomes 1111. The final ranges are taken between the
    // widened edges, so EastRange is 1111 − 990 = 121.
    const ViewExtent e = extentOf({line("1", 1000.4, 2000.0, 1), line("2", 1050.0, 2020.0, 1),
                                   line("3", 1100.6, 2050.5, 1)});
    EXPECT_EQ(e.MinNorth, 1995);
    EXPECT_EQ(e.MinEast, 990);
    EXPECT_EQ(e.MaxNorth, 2056);
    EXPECT_EQ(e.MaxEast, 1111);
    EXPECT_EQ(e.EastRange, 121);
    EXPECT_EQ(e.NorthRange, 61);
}

TEST_F(ViewportTest, ExtentEdgeCases)
{
    // Empty list: the "no extent" minimum grows by a tenth of a negative range.
    const ViewExtent empty = extentOf({});
    EXPECT_EQ(empty.MinNorth, 11000000);
    EXPECT_EQ(empty.MinEast, 11000000);
    // The maximum starts at 0 and the minimum at 10,000,000, so the range is −10,000,000 and its
    // tenth moves the maximum down to −1,000,000. Minimum above maximum is how an empty extent can
    // be told apart.
    EXPECT_EQ(empty.MaxNorth, -1000000);

    // One record: both ranges 0, the edges are the rounded coordinates.
    const ViewExtent single = extentOf({line("1", 500123.456, 4200456.789, 5)});
    EXPECT_EQ(single.EastRange, 0);
    EXPECT_EQ(single.NorthRange, 0);
    EXPECT_EQ(single.MinEast, 500123);
    EXPECT_EQ(single.MaxEast, 500123);
    EXPECT_EQ(single.MinNorth, 4200457);
    // With a zero range the pixel has no weight, so every position reads back as the one rounded
    // coordinate.
    for (int y : {0, 17, 400}) {
        EXPECT_EQ(single.screenToNorth(y, 411), 4200457);
        EXPECT_EQ(single.screenToEast(y, 628), 500123);
    }
    int x = 0;
    // The other direction would have to divide by the zero range, so it reports failure through
    // its return value instead of giving a pixel.
    EXPECT_FALSE(single.eastToScreenX(628, 500123.456, x));

    // Northings above 10,000,000 keep the starting minimum until the margin.
    const ViewExtent high = extentOf({line("1", 1000, 10000100, 1), line("2", 1100, 10000200, 1)});
    // The highest northing less the untouched minimum is 10000200 − 10000000 = 200, hence a margin
    // of 20 on both sides and a final range of 240.
    EXPECT_EQ(high.NorthRange, 240);
    EXPECT_EQ(high.MinNorth, 9999980);
    EXPECT_EQ(high.MaxNorth, 10000220);

    // Raw ranges of 50.5 and 51.5 round to even before the margin.
    const ViewExtent halves = extentOf({line("1", 0.25, 100, 1), line("2", 51.75, 150.5, 1)});
    EXPECT_EQ(halves.MinNorth, 95);   // 100 − 50 ÷ 10
    EXPECT_EQ(halves.MinEast, -5);    // 0.25 − 52 ÷ 10 = −4.95
}

TEST_F(ViewportTest, UnreadableRecordEndsTheExtentPass)
{
    ViewExtent e;
    // These marker values show whether gather got as far as writing the ranges. It stops at the
    // second record, so they must survive.
    e.EastRange = 77;
    e.NorthRange = 88;
    const PlotRecords records({line("1", 1000, 2000, 1), "2 1100 abc 5", line("3", 5000, 9000, 1)});
    try {
        e.gather(records);
        FAIL() << "no error";
    } catch (const KolmoError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("'abc' is not a valid floating point value"));
    }
    // The edges hold the first record's plain coordinates, without margin or rounding step applied
    // afterwards, and the third record's northing of 9000 has not been taken in.
    EXPECT_EQ(e.MinEast, 1000);
    EXPECT_EQ(e.MaxNorth, 2000);
    EXPECT_EQ(e.EastRange, 77);
    EXPECT_EQ(e.NorthRange, 88);
}

TEST_F(ViewportTest, TransformsOnAGivenExtent)
{
    // The members are filled in the order MinNorth, MinEast, MaxNorth, MaxEast, NorthRange,
    // EastRange. North comes first throughout, so swapping a pair compiles but turns the plan on
    // its side.
    ViewExtent view{1995, 990, 2056, 1111, 61, 121};
    const int w = 628, h = 411;
    EXPECT_EQ(ScreenToEast(view, 0, w), 990);
    EXPECT_EQ(ScreenToNorth(view, 0, h), 2056);
    EXPECT_EQ(ScreenToEast(view, 1, w), 990.19);  // 990 + 121 ÷ 628 = 990.1927
    // Screen y grows downwards while north grows upwards, so row 0 is the top edge and one row
    // down is 2056 − 61 ÷ 411 = 2055.8516, rounded to 2055.85.
    EXPECT_EQ(ScreenToNorth(view, 1, h), 2055.85);
    EXPECT_EQ(ScreenToNorth(view, h, h), 1995);
    EXPECT_EQ(EastToScreenX(view, w, 990), 0);
    EXPECT_EQ(EastToScreenX(view, w, 1111), 628);
    EXPECT_EQ(NorthToScreenY(view, h, 2056), 0);
    EXPECT_EQ(NorthToScreenY(view, h, 1995), 411);
    // Forward then back agrees to the rounding.
    const int x = EastToScreenX(view, w, 1050.0), y = NorthToScreenY(view, h, 2020.0);
    EXPECT_EQ(x, 311);  // 60 × 628 ÷ 121 = 311.40
    EXPECT_EQ(y, 243);  // 411 − 25 × 411 ÷ 61 = 242.56
    // The tolerance is the ground width of one pixel. Pixel 311 reads back as about 1049.92,
    // because the forward step dropped 0.40 of a pixel.
    EXPECT_NEAR(ScreenToEast(view, x, w), 1050.0, 121.0 / 628);
    EXPECT_NEAR(ScreenToNorth(view, y, h), 2020.0, 61.0 / 411);

    // Pixels round halves to even, on both sides of the edge.
    ViewExtent halves{0, 0, 4, 4, 4, 4};
    const struct
    {
        double value;
        int pixel;
    } pixelCases[] = {{1, 2}, {3, 8}, {-1, -2}, {-3, -8}, {1.2, 3}, {-1.2, -3}, {0, 0}};
    for (const auto &c : pixelCases) {
        // No case expects 99, so a call that returns true without writing its pixel is caught,
        // even where the expected pixel is 0.
        int px = 99, py = 99;
        ASSERT_TRUE(halves.eastToScreenX(10, c.value, px));
        EXPECT_EQ(px, c.pixel) << c.value;
        // North is mirrored as 4 − value so that both axes work out to 2.5 × value and can share
        // one expected pixel.
        ASSERT_TRUE(halves.northToScreenY(10, 4 - c.value, py));
        EXPECT_EQ(py, c.pixel) << c.value;  // 10 − (4 − v) × 10 ÷ 4 = 2.5 v
    }
    int far = 0;
    EXPECT_FALSE(halves.eastToScreenX(10, 1e12, far));
    EXPECT_FALSE(halves.eastToScreenX(10, 858993459, far));  // 2147483647.5 rounds to the even 2^31: too far
    // 858993458.8 × 2.5 = 2147483647, the largest int, which is still accepted.
    EXPECT_TRUE(halves.eastToScreenX(10, 858993458.8, far));
    EXPECT_EQ(far, 2147483647);

    // A zero range makes the forward pair fail as the platform would.
    view.EastRange = 0;
    try {
        EastToScreenX(view, w, 1000);
        FAIL();
    } catch (const KolmoError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Floating point division by zero"));
    }
    try {
        // At the edge itself the quotient is 0 ÷ 0 rather than 10 ÷ 0, which is a different
        // floating point error and so has its own message.
        EastToScreenX(view, w, 990);
        FAIL();
    } catch (const KolmoError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid floating point operation"));
    }
    // A paint box without size reads the edge instead of dividing by it.
    EXPECT_EQ(ScreenToEast(view, 5, 0), 990);
    // Without a height the answer is the bottom edge, although row 0 of a box with a height reads
    // the top edge.
    EXPECT_EQ(ScreenToNorth(view, 5, 0), 1995);
}

TEST(Zoom, WorkedExampleAndDragDirections)
{
    struct Case
    {
        const char *name;
        QPoint first, second;
        bool zoomed;
        QPoint scroll;
    };
    // The factor is the box diagonal over the dragged diagonal: 750.5 ÷ 116.6 = 6.44, rounded to
    // 6. The scroll is one drag point times the factor: the first point, or the second when the
    // drag ends further left, as in 100 × 6 and 160 × 6 for "down and left".
    const Case cases[] = {
        {"down and right", {100, 100}, {200, 160}, true, {600, 600}},
        {"up and left", {200, 160}, {100, 100}, true, {600, 600}},
        {"down and left", {200, 100}, {100, 160}, true, {600, 960}},
        {"up and right", {100, 160}, {200, 100}, false, {}},
        {"straight right", {100, 100}, {200, 100}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZoomStep step = zoomToRectangle(QSize(628, 411), c.first, c.second);
        EXPECT_EQ(step.zoomed, c.zoomed);
        // Without a zoom the remaining members are not part of what is checked.
        if (!c.zoomed)
            continue;
        EXPECT_EQ(step.factor, 6);
        EXPECT_EQ(step.boxSize, QSize(3768, 2466));
        EXPECT_EQ(step.scroll, c.scroll);
    }
    // The raw ratio is 750.5 ÷ 14.1, and the factor is capped at 10.
    EXPECT_EQ(zoomToRectangle(QSize(628, 411), {100, 100}, {110, 110}).factor, 10);  // raw 53
    // A rectangle with a diagonal more than twice the box's counts as factor 1.
    const ZoomStep wide = zoomToRectangle(QSize(628, 411), {0, 0}, {3000, 2000});
    EXPECT_EQ(wide.factor, 1);
    EXPECT_EQ(wide.boxSize, QSize(628, 411));
    // Far outside the window: no overflow of the sums of squares.
    EXPECT_EQ(zoomToRectangle(QSize(628, 411), {0, 0}, {60000, 60000}).factor, 1);
}

TEST(Zoom, EveryIntInputGivesAFactorAndSizesInRange)
{
    // Corners and box sizes at the ends of the int range: the squares of the
    // differences need 65 bits, the factor's products more than 32.
    struct Case
    {
        const char *name;
        QSize box;
        QPoint first, second;
        int factor;
        QSize boxSize;
        QPoint scroll;
    };
    // Products that leave the int range are held at its ends: 2147483645 × 2 becomes INT_MAX, and
    // INT_MIN × 10 stays INT_MIN. The second case has a raw ratio of INT_MAX, cut to 10.
    const Case cases[] = {
        {"corners at both ends of the range", {628, 411}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX},
         1, {628, 411}, {INT_MIN, INT_MIN}},
        {"largest box into a one-pixel step", {INT_MAX, INT_MAX}, {INT_MIN + 1, INT_MAX - 1}, {INT_MIN, INT_MAX},
         10, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}},
        {"equal diagonals of 2^31 - 1", {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {-1, -1},
         1, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}},
        // 2147483645 = 5 × 429496729: a diagonal of 2/5 of it gives exactly 2.5.
        {"exact half at the top of the range rounds to even", {INT_MAX - 2, 0}, {0, 0}, {0, 858993458},
         2, {INT_MAX, 0}, {0, 0}},
        {"just above the half", {INT_MAX - 2, 0}, {0, 0}, {0, 858993457},
         3, {INT_MAX, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZoomStep step = zoomToRectangle(c.box, c.first, c.second);
        EXPECT_TRUE(step.zoomed);
        EXPECT_EQ(step.factor, c.factor);
        EXPECT_EQ(step.boxSize, c.boxSize);
        EXPECT_EQ(step.scroll, c.scroll);
    }
}

TEST(DrawingSizes, FollowTheMagnification)
{
    // Entry z − 1 belongs to magnification z. The font stays at 3 up to magnification 3 and then
    // equals it up to 10; beyond that it grows more slowly, reaching 14 at 20.
    const int font[] = {3, 3, 3, 4, 5, 6, 7, 8, 9, 10};
    const int half[] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2};
    for (int z = 1; z <= 10; ++z) {
        SCOPED_TRACE(z);
        EXPECT_EQ(plotFontSize(z), font[z - 1]);
        EXPECT_EQ(markerHalfFor(z), half[z - 1]);
    }
    EXPECT_EQ(plotFontSize(20), 14);
}

TEST(NumberFormats, GeneralAndElevation)
{
    const struct
    {
        const char *name;
        double value;
        const char *text;
    } general[] = {
        {"large northing", 4512345.67, "4512345.67"},
        {"whole number", 12, "12"},
        {"whole double", 12.0, "12"},
        {"two decimals", 101.63, "101.63"},
        {"negative below one", -0.12, "-0.12"},
        {"negative zero", -0.0, "0"},
        {"fifteen significant digits", 121.0 / 628, "0.192675159235669"},
        {"no extent minimum", 11000000, "11000000"},
    };
    for (const auto &c : general) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatGeneral(c.value), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(scaleText(121.0 / 628), QStringLiteral("1 pixel = 0.192675159235669metre"));

    struct Case
    {
        double value;
        const char *text;
    };
    // Text is padded on the left to seven characters, and longer numbers run over instead of being
    // cut. 100.125 is an exact half and goes up to 100.13, and a value that rounds to zero loses
    // its minus sign.
    const Case cases[] = {
        {100.125, " 100.13"}, {-5.5, "  -5.50"}, {1234.567, "1234.57"}, {2.675, "   2.67"},
        {0, "   0.00"},       {-0.001, "   0.00"}, {99.995, " 100.00"}, {123456.789, "123456.79"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatElevation(c.value), QByteArray(c.text)) << c.value;
}

TEST(PlotRecords, ReadsWordsAsNextTokenDoes)
{
    const QByteArrayList lines = {"  P1   100.5  200.25 3 CODE X", "P2 1 2", "", "P\t4 1e2 -2 .5"};
    const PlotRecords records(lines);
    ASSERT_EQ(records.size(), 4);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // NextToken takes the word it returns off its argument, so the loop works on a copy and
        // must read number, east, north and elevation in that order.
        QByteArray text = lines[i];
        const QByteArray number = NextToken(text);
        const double e = NextToken(text).toDouble(), n = NextToken(text).toDouble(), z = NextToken(text).toDouble();
        EXPECT_EQ(records.east(i), e);
        EXPECT_EQ(records.north(i), n);
        EXPECT_EQ(records.elevation(i), z);
        EXPECT_EQ(records.number(i), QString::fromLatin1(number.trimmed()));
    }
    EXPECT_EQ(records.elevationText(0), QStringLiteral("   3.00"));
    EXPECT_EQ(records.number(2), QStringLiteral("0"));  // an empty line reads "0" everywhere
    EXPECT_FALSE(records.failure());

    // In the Turkish single-byte code pages 0xDE is Ş and 0xFD is ı, so number must decode the
    // bytes as Turkish text, not as Latin-1.
    const PlotRecords turkish({QByteArray("\xDE\xFD") + " 1 2 3"});
    EXPECT_EQ(turkish.number(0), QStringLiteral("Şı"));

    const PlotRecords bad({"1 1 1 1", "2 2 2 2", "3 x 3 3", "4 4 4 4"});
    // Only the records before the first unreadable one count towards size, while lineCount covers
    // the whole list. A valid fourth line does not bring reading back.
    EXPECT_EQ(bad.size(), 2);
    EXPECT_EQ(bad.lineCount(), 4);
    ASSERT_TRUE(bad.failure());
    EXPECT_STREQ(bad.failure()->what(), "'x' is not a valid floating point value");
}

TEST(PlotRecords, SelectKeepsListOrder)
{
    QByteArrayList lines;
    // 37 and 50 share no factor, so the eastings are 0 to 49 in mixed order and a result sorted by
    // easting would differ from list order. Records 3, 10 and 30 have eastings 11, 20 and 10,
    // which also tests both inclusive edges.
    for (int i = 0; i < 50; ++i)
        lines << QByteArray::number(i) + ' ' + QByteArray::number((i * 37) % 50) + ' ' + QByteArray::number(i % 7) + " 0";
    const PlotRecords records(lines);
    std::vector<quint32> picked;
    records.select(10, 20, 2, 4, picked);
    std::vector<quint32> expected;
    for (quint32 i = 0; i < 50; ++i)
        if (records.east(i) >= 10 && records.east(i) <= 20 && records.north(i) >= 2 && records.north(i) <= 4)
            expected.push_back(i);
    EXPECT_EQ(picked, expected);
    // Two empty lists would compare equal, so this makes sure the window really holds records.
    EXPECT_FALSE(expected.empty());
}
