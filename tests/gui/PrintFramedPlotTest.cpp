// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "PrintPdf.h"

#include "core/printing/PrintSettings.h"
#include "core/app/OpenConversion.h"
#include "core/records/TextFields.h"
#include "core/records/RecordFormats.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PageGeometry.h"
#include "gui/Printouts.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace printpdf;

namespace {

// Builds one record in fixed columns: number in 0-9, easting in 10-21, northing in 22-33,
// elevation in 34-43, then a constant tail. An easting of 900.0 becomes "900.000" behind five
// blanks. A number longer than 10 characters would shift the fields after it.
QByteArray ncnLine(const QByteArray &number, double east, double north, double elevation)
{
    return PadLeft(number, 10) + PadLeft(formatFixed3(east), 12) + PadLeft(formatFixed3(north), 12)
           + PadLeft(formatFixed3(elevation), 10) + " 0 \"\" \"\" \"\"";
}

// Each colour leads in one channel only, so pixelsOfChannel() can tell which layer put ink in a
// crop: 0 for markers, 2 for numbers, 1 for elevations. Two layers sharing a channel would make
// those checks meaningless.
const QRgb MarkerColour = qRgb(255, 0, 0);
const QRgb NumberColour = qRgb(0, 0, 255);
const QRgb ElevationColour = qRgb(0, 128, 0);

/// Points around the centre (1000, 2000): on an upright A4 page at 1:1000 the
/// ground from easting 895 to 1105 and northing 1851.5 to 2148.5 is printed.
const QByteArrayList Records = {
    ncnLine("P1", 900.0, 2140.0, 101.5),
    ncnLine("P2", 1000.0, 2000.0, 102.25),
    ncnLine("EAST", 1200.0, 2000.0, 1.0),   // right of the page
    ncnLine("SOUTH", 1000.0, 1800.0, 1.0),  // below the page
    ncnLine("WEST", 800.0, 2000.0, 1.0),    // left of the page
    ncnLine("P3", 1100.0, 1860.0, 99.0),
};

// Returns the first exact match as a pointer into `words`, so it holds only while that vector
// lives unchanged. A number that was not printed gives nullptr, which the tests for points off the
// page rely on.
const Word *findWord(const QVector<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

/// Union box of the small (turned) words that follow the word `first` of
/// an elevation, e.g. "10", "2.2", "5" for 102.25.
struct Box
{
    // The limits start inside out so that the first word taken replaces all four. A box that is
    // never filled keeps xMin above xMax, which is how a caller notices that the text was not
    // found.
    double xMin = 1e9, yMin = 1e9, xMax = -1e9, yMax = -1e9;
};
// Tries each word as a start and joins the following ones until the text is as long as
// `elevation`. For "102.25" the pieces "10", "2.2" and "5" reach six characters and match; a start
// such as "P1" joins to something else and is passed over.
Box elevationBox(const QVector<Word> &words, const QString &elevation)
{
    Box box;
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString joined;
        qsizetype j = i;
        // Stopping by length rather than by content lets a wrong start overshoot, for example to
        // seven characters; the comparison below then rejects it.
        while (j < words.size() && joined.size() < elevation.size())
            joined += words[j++].text;
        if (joined != elevation)
            continue;
        for (qsizetype k = i; k < j; ++k) {
            box.xMin = std::min(box.xMin, words[k].xMin);
            box.yMin = std::min(box.yMin, words[k].yMin);
            box.xMax = std::max(box.xMax, words[k].xMax);
            box.yMax = std::max(box.yMax, words[k].yMax);
        }
        break;
    }
    return box;
}

class PrintFramedPlot : public ::testing::Test
{
protected:
    // Scale 1 puts one metre of ground on one millimetre of paper, the 1:1000 that the expected
    // positions are worked out from.
    void SetUp() override
    {
        printSettings.scale = 1;
        // The flags are indexed from 1: markers, numbers, elevations, lines. Layer 4 gets no
        // colour below because the framed plot draws nothing for it.
        for (int n = 1; n <= 4; ++n)
            layerTable.Visible[n] = 1;
        layerTable.Colour[1] = MarkerColour;
        layerTable.Colour[2] = NumberColour;
        layerTable.Colour[3] = ElevationColour;
    }
    // Built anew for each test, with its own temporary folder and empty request and message lists,
    // so the counts checked in a test start from zero.
    PdfPrinting out;
    LayerTable layerTable;
    OpenConversion conversion;
    PrintSettings printSettings;
};

} // namespace

TEST_F(PrintFramedPlot, OnlyTheFramedPointsAtTheirPlacesOnOnePage)
{
    // The distance in printer pixels by which number and elevation stand off the point. It is 3
    // here and 1 in the other tests, so an offset that ignored the argument would show.
    const int zoom = 3;
    ASSERT_TRUE(printFramedPlot(nullptr, Records, 1000.0, 2000.0, zoom, printSettings, conversion, layerTable));
    EXPECT_EQ(printSettings.paperWidthMM, 210);
    EXPECT_EQ(printSettings.paperHeightMM, 297);
    ASSERT_EQ(pageCount(out.pdf), 1);
    // An assertion rather than an expectation, because the next line reads element 0 of the list.
    ASSERT_EQ(out.requests.size(), 1);
    EXPECT_EQ(out.requests[0].fileName, QStringLiteral("Dravik.pdf"));

    const QVector<Word> words = pageWords(out.pdf, 1);
    for (const char *outside : {"EAST", "SOUTH", "WEST"})
        EXPECT_EQ(findWord(words, QString::fromLatin1(outside)), nullptr) << outside;

    // 2480 px across 210 mm: a metre of ground is 11.81 px on the page.
    const double p = 2480.0 / 210.0;
    // The records carry three decimals but the plot shows elevations with two, so 101.500 is
    // looked up as "101.50".
    const struct
    {
        const char *number;
        double east, north;
        const char *elevation;
    } inside[] = {{"P1", 900.0, 2140.0, "101.50"}, {"P2", 1000.0, 2000.0, "102.25"}, {"P3", 1100.0, 1860.0, "99.00"}};
    for (const auto &pt : inside) {
        SCOPED_TRACE(pt.number);
        // Ground to printer pixels, with y counted down from the top edge. P1: (900 − 895) × 11.81
        // gives x = 59, and (2148.5 − 2140) × 11.81 gives y = 100. P2, the centre, lands on (1240,
        // 1754).
        const int x = int(std::nearbyint((pt.east - 895.0) * p));
        const int y = int(std::nearbyint((2148.5 - pt.north) * p));
        const Word *w = findWord(words, QString::fromLatin1(pt.number));
        ASSERT_NE(w, nullptr);
        // The number's top-left corner at (x − z, y + z).
        EXPECT_NEAR(w->xMin, pointsOf(x - zoom), 1.0);
        // The tolerance is wider than for x because the box of a word follows the font's height,
        // not just the position it was drawn at.
        EXPECT_NEAR(w->yMin, pointsOf(y + zoom), 1.5);
        // The elevation, 2 pt, rising at 45 degrees to the right from its
        // top-left corner at (x + z, y − z − 2).
        const Box e = elevationBox(words, QString::fromLatin1(pt.elevation));
        // Fails when elevationBox() found nothing, since its box is then still inside out, and
        // keeps the division by the width below away from zero.
        ASSERT_LT(e.xMin, e.xMax);
        EXPECT_NEAR(e.xMin, pointsOf(x + zoom), 1.0);
        // y grows downwards, so yMax is the low end where the rising text starts. Turned glyphs
        // reach a little below that corner; the extra point in the middle accepts an end from 0 to
        // 2 pt under it.
        EXPECT_NEAR(e.yMax, pointsOf(y - zoom - 2) + 1.0, 1.0);
        const double ew = e.xMax - e.xMin, eh = e.yMax - e.yMin;
        EXPECT_GT(ew, 3.0);
        EXPECT_GT(eh / ew, 0.5);  // level text would be far flatter

        // Marker in the colour of layer 1 around the point, number in that of
        // layer 2 below it, elevation in that of layer 3 above it.
        const QImage marker = pageCrop(out.pdf, 1, QRect(x - 4, y - 4, 9, 9), 1200, out.dir.path());
        // The crop of 9 by 9 printer pixels at 1200 dpi is 36 by 36 image pixels, so a marker a
        // few printer pixels wide still gives enough of them to count.
        EXPECT_GT(pixelsOfChannel(marker, 0), 20);
        const QImage number = pageCrop(out.pdf, 1, QRect(x - zoom, y + zoom, 60, 35), 300, out.dir.path());
        EXPECT_GT(pixelsOfChannel(number, 2), 50);
        // The crop starts 3 px below the point; a marker reaching further down than that would
        // show up here as red.
        EXPECT_EQ(pixelsOfChannel(number, 0), 0);
        // Dark green leads the other channels by at most 128, where full red or blue leads by 255,
        // and the thin strokes of 2 pt text cover many pixels only in part. A pixel covered by a
        // third leads by about 43, so the margin is 40 instead of the default 60.
        const QImage elevation = pageCrop(out.pdf, 1, QRect(x + zoom, y - 30, 30, 28), 600, out.dir.path());
        EXPECT_GT(pixelsOfChannel(elevation, 1, 40), 20);
    }
}

TEST_F(PrintFramedPlot, LayersDecideWhatIsPrinted)
{
    struct Case
    {
        const char *name;
        // A positive n sets the flag of layer n to 0, a negative one sets that of layer −n to 2,
        // and 0 leaves every layer on. So −2 shows that only the value 1 counts as visible.
        int hidden;  // layer switched off
        bool marker, number, elevation;
    } cases[] = {
        {"all drawn", 0, true, true, true},
        {"no markers", 1, false, true, true},
        {"no point numbers", 2, true, false, true},
        {"no elevations", 3, true, true, false},
        {"a flag other than 1 hides", -2, true, false, true},
        {"the line layer draws nothing", 4, true, true, true},
    };
    // The page centre in printer pixels, (1240, 1754), where the single record falls because it is
    // also the centre of the plot.
    const int x = 1240, y = int(std::nearbyint(148.5 * 2480.0 / 210.0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The table belongs to the fixture and outlives a case, so a layer hidden by the previous
        // case has to be switched on again.
        for (int n = 1; n <= 4; ++n)
            layerTable.Visible[n] = 1;
        if (c.hidden > 0)
            layerTable.Visible[c.hidden] = 0;
        if (c.hidden < 0)
            layerTable.Visible[-c.hidden] = 2;
        // Without this, a print that wrote nothing would leave the previous case's page to be
        // inspected.
        QFile::remove(out.pdf);
        ASSERT_TRUE(printFramedPlot(nullptr, {ncnLine("P2", 1000.0, 2000.0, 102.25)}, 1000.0, 2000.0, 1, printSettings, conversion, layerTable));
        const QVector<Word> words = pageWords(out.pdf, 1);
        EXPECT_EQ(findWord(words, QStringLiteral("P2")) != nullptr, c.number);
        // Only the elevation has words under 3 pt high, so the joined small text is exactly
        // "102.25" or, with layer 3 off, empty.
        EXPECT_EQ(smallText(words, 3.0) == QStringLiteral("102.25"), c.elevation);
        const QImage marker = pageCrop(out.pdf, 1, QRect(x - 4, y - 4, 9, 9), 1200, out.dir.path());
        EXPECT_EQ(pixelsOfChannel(marker, 0) > 20, c.marker);
    }
}

TEST_F(PrintFramedPlot, StopsSilentlyAtAnUnreadableRecordAndStillPrints)
{
    // In the fixed columns the second record's easting field holds "95x.000" and is no number. P1
    // before it and P2 after it are both inside the page, so only the stop can explain a missing
    // P2.
    const QByteArrayList records = {ncnLine("P1", 900.0, 2140.0, 1.0), "      BAD  95x.000 2000.000 1.000",
                                    ncnLine("P2", 1000.0, 2000.0, 2.0)};
    ASSERT_TRUE(printFramedPlot(nullptr, records, 1000.0, 2000.0, 1, printSettings, conversion, layerTable));
    ASSERT_EQ(pageCount(out.pdf), 1);
    const QVector<Word> words = pageWords(out.pdf, 1);
    EXPECT_NE(findWord(words, QStringLiteral("P1")), nullptr);
    EXPECT_EQ(findWord(words, QStringLiteral("BAD")), nullptr);
    EXPECT_EQ(findWord(words, QStringLiteral("P2")), nullptr);
    EXPECT_TRUE(out.messages.isEmpty());

    // An area without points gives a blank page.
    QFile::remove(out.pdf);
    // The page now spans eastings 4895 to 5105, far from P1. The job still counts as printed and
    // returns true.
    ASSERT_TRUE(printFramedPlot(nullptr, records, 5000.0, 5000.0, 1, printSettings, conversion, layerTable));
    EXPECT_EQ(pageCount(out.pdf), 1);
    EXPECT_TRUE(pageWords(out.pdf, 1).isEmpty());
}

TEST_F(PrintFramedPlot, LandscapeTurnsThePaperAndTheArea)
{
    printSettings.landscape = true;
    // Landscape: 297 m across and 210 m down, from easting 851.5 and northing 2105.
    ASSERT_TRUE(printFramedPlot(nullptr, Records, 1000.0, 2000.0, 1, printSettings, conversion, layerTable));
    // The upright test starts from the same settings apart from `landscape` and expects 210 by
    // 297, so the size has to be written back according to the orientation.
    EXPECT_EQ(printSettings.paperWidthMM, 297);
    EXPECT_EQ(printSettings.paperHeightMM, 210);
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {out.pdf}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts")))) << qPrintable(info);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Dravik\\n"))));

    const QVector<Word> words = pageWords(out.pdf, 1);
    // West (800) is still outside; P1 at northing 2140 is now above the page.
    EXPECT_EQ(findWord(words, QStringLiteral("WEST")), nullptr);
    // The page is only 210 m high now, so it covers northings 1895 to 2105.
    EXPECT_EQ(findWord(words, QStringLiteral("P1")), nullptr);
    const Word *p2 = findWord(words, QStringLiteral("P2"));
    ASSERT_NE(p2, nullptr);
    const double p = 3508.0 / 297.0;
    // With a zoom of 1 the number starts one pixel left of and one below the centre. The centre is
    // at 148.5 × 11.81 = 1754 across and 105 × 11.81 = 1240 down, the upright values exchanged.
    EXPECT_NEAR(p2->xMin, pointsOf(std::nearbyint(148.5 * p) - 1), 1.0);
    EXPECT_NEAR(p2->yMin, pointsOf(std::nearbyint(105.0 * p) + 1), 1.5);
}

// Each layer prints in its own colour from the table, black included (a black
// marker once came out as a hairline).
TEST_F(PrintFramedPlot, LayerColoursComeFromTheTable)
{
    struct Case
    {
        const char *name;
        QRgb marker, number;
    } cases[] = {
        {"black markers, blue numbers", qRgb(0, 0, 0), qRgb(0, 0, 255)},
        {"blue markers, black numbers", qRgb(0, 0, 255), qRgb(0, 0, 0)},
        {"olive markers, red numbers", qRgb(128, 128, 0), qRgb(255, 0, 0)},
    };
    // Pixels within a small distance of `colour`, that is of the ink itself.
    const auto inked = [](const QImage &image, QRgb colour) {
        // The sum of the three channel differences is compared with 40 first, and the resulting 0
        // or 1 is added. Half-covered edge pixels do not count: black at half cover on white is
        // about 380 away from black. Olive and red are 255 apart, so the two cannot be confused.
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                n += std::abs(qRed(c) - qRed(colour)) + std::abs(qGreen(c) - qGreen(colour))
                         + std::abs(qBlue(c) - qBlue(colour))
                     < 40;
            }
        return n;
    };
    // At zoom 1 the elevation starts at (x + 1, y − 3), inside the marker crop, and its ink could
    // cover the marker being counted.
    layerTable.Visible[3] = 0;
    const int x = 1240, y = int(std::nearbyint(148.5 * 2480.0 / 210.0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        layerTable.Colour[1] = c.marker;
        layerTable.Colour[2] = c.number;
        QFile::remove(out.pdf);
        ASSERT_TRUE(printFramedPlot(nullptr, {ncnLine("P2", 1000.0, 2000.0, 102.25)}, 1000.0, 2000.0, 1, printSettings, conversion, layerTable));
        const QImage marker = pageCrop(out.pdf, 1, QRect(x - 4, y - 4, 9, 9), 1200, out.dir.path());
        EXPECT_GT(inked(marker, c.marker), 20);
        // The number's box begins at y + 1, within this crop, so the zero holds only while the
        // glyphs themselves start below y + 4.
        EXPECT_EQ(inked(marker, c.number), 0);
        // Starts 3 px below the point to leave the marker out; any of its ink reaching this far
        // would break the zero expected below.
        const QImage number = pageCrop(out.pdf, 1, QRect(x - 1, y + 3, 60, 35), 600, out.dir.path());
        EXPECT_GT(inked(number, c.number), 20);
        EXPECT_EQ(inked(number, c.marker), 0);
    }
}
