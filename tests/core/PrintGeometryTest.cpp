// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/FramePrint.h"
#include "core/printing/PageGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Checks the arithmetic that turns millimetres and ground metres into pixels for two printouts: a
// ruled table of points and a map frame at a chosen scale. The table cases go from mmToPixels
// through summaryGeometry to the fixed-width cuts of summaryField. The frame cases go from
// frameHalfSize on the screen to framePrintArea, whose result pagePosition needs to place ground
// coordinates on the page. Halves go to the even neighbour in both groups, so several inputs are
// chosen to land exactly on .5.
TEST(Cevir, ScalesMillimetresByThePageWidthWithHalvesToEven)
{
    struct Case
    {
        const char *name;
        int mm, pageWidth, paperWidth, expected;
    } cases[] = {
        {"A4 at 300 dpi, left edge", 10, 2480, 210, 118},   // 118.10
        {"A4 at 300 dpi, right edge", 200, 2480, 210, 2362}, // 2361.90
        {"A4 at 300 dpi, table height", 259, 2480, 210, 3059},
        {"exact half rounds down to even", 105, 5, 210, 2},  // 2.5
        {"exact half rounds up to even", 105, 7, 210, 4},    // 3.5
        {"landscape paper width", 297, 3508, 297, 3508},
        {"no paper width gives 0", 10, 2480, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mmToPixels(c.mm, c.pageWidth, c.paperWidth), c.expected);
    }
}

TEST(SummaryGeometry, TableEdgesColumnsAndRowsOnA4At300Dpi)
{
    const SummaryGeometry g = summaryGeometry(2480);
    EXPECT_EQ(g.left, 118);
    EXPECT_EQ(g.right, 2362);
    EXPECT_EQ(g.top, 236);
    EXPECT_EQ(g.bottom, 236 + 3059);
    // The last line lies 37 * 7 = 259 mm below the top, scaled in one go to 3059 px. Adding up 37
    // rounded steps of 83 px would give 3071 and miss the bottom edge by 12 px.
    EXPECT_EQ(g.ruledLine(37), g.bottom);
    EXPECT_EQ(g.ruledLine(1), 236 + 83);  // 7 mm = 82.67 px
    // A quarter of 2362 - 118 = 2244 is exactly 561, so rounding plays no part in these columns.
    const int columns[5] = {118, 679, 1240, 1801, 2362};
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(g.column[j], columns[j]) << "column " << j;
    // A row's top is 1 mm below its ruled line, counted as n whole 7 mm steps.
    EXPECT_EQ(g.rowTop(1), 236 + 12 + 83);
    // Rows do add up whole steps and so drift away from the ruled lines, yet row 36 starts at
    // 3236, still above the bottom line at 3295.
    EXPECT_EQ(g.rowTop(36), 236 + 12 + 36 * 83);
}

TEST(SummaryGeometry, ColumnQuartersRoundHalvesToEven)
{
    // 12 px page: L = 1, R = 11, quarters of 10 px are 2.5, 5 and 7.5.
    const SummaryGeometry g = summaryGeometry(12);
    // The offset from L is rounded before it is added: 1 + 2 = 3 and 1 + 8 = 9. Rounding the sums
    // 3.5 and 8.5 to even would give 4 and 8.
    const int columns[5] = {1, 3, 6, 9, 11};
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(g.column[j], columns[j]) << "column " << j;
}

TEST(SummaryField, CutsTheFixedColumnsAsTheyStand)
{
    // Fields are 10, 12, 12 and 10 characters wide and start at 0, 10, 22 and 34. Whatever follows
    // from 44 on belongs to no field.
    const QByteArray line("       101  456789.123 4512345.679  1023.450 0 \"KOSE\" \"\" \"\"");
    // A point number wider than its field pushes the rest right; the cut stays fixed.
    const QByteArray wide("NOKTA-12345  456789.123 4512345.679  1023.450 0 \"\" \"\" \"\"");
    // Blanks count in the expected text, since a cut is not trimmed. The short line has nine
    // characters: it fills field 0 in part and ends before field 1 starts.
    struct Case
    {
        const char *name;
        QByteArray line;
        int field;
        QByteArray text;
    } cases[] = {
        {"number", line, 0, "       101"},
        {"east", line, 1, "  456789.123"},
        {"north", line, 2, " 4512345.679"},
        {"elevation", line, 3, "  1023.450"},
        {"wide number cut", wide, 0, "NOKTA-1234"},
        {"east after a wide number", wide, 1, "5  456789.12"},
        {"north after a wide number", wide, 2, "3 4512345.67"},
        {"elevation after a wide number", wide, 3, "9  1023.45"},
        {"short line, partial field", "  7  12.5", 0, "  7  12.5"},
        {"short line, empty field", "  7  12.5", 1, ""},
        {"no fifth field", line, 4, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summaryField(c.line, c.field), c.text);
    }
}

// Half an A4 sheet is 105 by 148.5 mm, which covers 105 by 148.5 m at 1:1000. Dividing by the
// metres per pixel gives the half size: 105 * 628 / 121 = 544.96, so 545.
TEST(FrameHalfSize, FromMetresPerPixelAndOrientation)
{
    struct Case
    {
        const char *name;
        double metresPerPixel;
        bool landscape;
        int width, height;
    } cases[] = {
        {"portrait, 1 m a pixel: 148.5 to even", 1.0, false, 105, 148},
        {"landscape turns the halves", 1.0, true, 148, 105},
        {"portrait, 2 m: 52.5 to even", 2.0, false, 52, 74},
        {"landscape, 2 m", 2.0, true, 74, 52},
        {"half a metre a pixel", 0.5, false, 210, 297},
        {"view of 121 m on 628 px", 121.0 / 628.0, false, 545, 771},
        {"same view turned", 121.0 / 628.0, true, 771, 545},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Factor 1 means 1:1000. It has to be applied before rounding: with factor 2 the height is
        // 148.5 * 2 = 297, where doubling the rounded 148 would give 296.
        const auto half = frameHalfSize(c.metresPerPixel, c.landscape, 1);
        ASSERT_TRUE(half.has_value());
        EXPECT_EQ(half->width, c.width);
        EXPECT_EQ(half->height, c.height);
    }
    // The scale factor multiplies: 1:2000 doubles the frame.
    EXPECT_EQ(frameHalfSize(1.0, false, 2)->height, 297);
}

TEST(FrameHalfSize, EmptyWithoutAUsableViewScale)
{
    // The range of int is not the only limit: 1e-6 would ask for 105 million pixels, which an int
    // can hold, and is still refused.
    const double bad[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), 1e-300, 1e-6};
    for (double m : bad)
        EXPECT_FALSE(frameHalfSize(m, false, 1).has_value()) << m;
}

TEST(FramePrintArea, CentresThePaperOnTheClickAndPlacesPointsOnThePage)
{
    // 10 px a millimetre: 1 m of ground is 10 px at 1:1000.
    const FramePrintArea a = framePrintArea(1000.0, 2000.0, paperSize(false), 1, 2100);
    // The area is kept by its top left corner: half the paper is taken off the easting (1000 -
    // 105) and added to the northing (2000 + 148.5).
    EXPECT_EQ(double(a.west), 895.0);
    EXPECT_EQ(double(a.north), 2148.5);
    // Page y grows downwards while northing grows upwards, so y is (2148.5 - 2140) * 10 = 85.
    EXPECT_EQ(pagePosition(a, 900.0, 2140.0), QPoint(50, 85));
    EXPECT_EQ(pagePosition(a, 895.0, 2148.5), QPoint(0, 0));
    EXPECT_EQ(pagePosition(a, 1105.0, 1851.5), QPoint(2100, 2970));
    // Points off the page still get positions; the page edge cuts them.
    EXPECT_EQ(pagePosition(a, 800.0, 2000.0), QPoint(-950, 1485));

    // Landscape paper: 297 m wide, 210 m high.
    const FramePrintArea l = framePrintArea(1000.0, 2000.0, paperSize(true), 1, 2970);
    EXPECT_EQ(double(l.west), 851.5);
    EXPECT_EQ(double(l.north), 2105.0);

    // 1 px a millimetre: 2.5 and 3.5 round to the even neighbours.
    const FramePrintArea h = framePrintArea(1000.0, 2000.0, paperSize(false), 1, 210);
    EXPECT_EQ(pagePosition(h, 897.5, 2145.0), QPoint(2, 4));

    // 1:2000 halves the distances on the page.
    const FramePrintArea s = framePrintArea(1000.0, 2000.0, paperSize(false), 2, 2100);
    // The sheet now covers 420 by 594 m, which puts the corner at 790 and 2297. Ten metres are 5
    // mm on paper, or 50 px.
    EXPECT_EQ(double(s.west), 790.0);
    EXPECT_EQ(pagePosition(s, 800.0, 2297.0 - 10.0), QPoint(50, 50));

    // Far away points do not overflow; they are simply not on any page.
    EXPECT_FALSE(pagePosition(a, 1e300, 2000.0).has_value());
}

TEST(FramePrintText, QuestionAndOutline)
{
    // The factor appears multiplied by 1000, and the comparison includes the \r between the two
    // lines.
    EXPECT_EQ(frameQuestion(1), QStringLiteral("Seçtiğniz alan 1/1000 ölçeğinde\ryazdırılacak. Onaylıyormusunuz?"));
    EXPECT_EQ(frameQuestion(2), QStringLiteral("Seçtiğniz alan 1/2000 ölçeğinde\ryazdırılacak. Onaylıyormusunuz?"));
    EXPECT_EQ(FrameQuestionCaption, QStringLiteral("Soru"));

    // A QRect made from two points includes both corners, so the lower right one is centre plus
    // half minus 1: 109 and 219. The outline is then exactly 20 by 40 px.
    EXPECT_EQ(frameOutline(QPoint(100, 200), 10, 20), QRect(QPoint(90, 180), QPoint(109, 219)));
}
