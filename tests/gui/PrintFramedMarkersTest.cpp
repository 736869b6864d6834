// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "PrintPdf.h"

#include "core/printing/PrintSettings.h"
#include "core/app/OpenConversion.h"
#include "core/records/TextFields.h"
#include "core/records/RecordFormats.h"
#include "core/layers/LayerTable.h"
#include "core/printing/FramePrint.h"
#include "core/printing/PageGeometry.h"
#include "gui/Printouts.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <random>

using namespace printpdf;

// The framed print with the layers a first run gives (everything black), and
// a print of a list far larger than its page.

namespace {

/// The NCN record the conversion writes for a point.
QByteArray ncnLine(const QByteArray &number, double east, double north, double elevation)
{
    const QByteArray raw = number + ' ' + formatFixed3(east) + ' ' + formatFixed3(north) + ' '
                           + formatFixed3(elevation);
    return toNcnLine(*cutRawLine(raw));
}

/// Ink of a rendered crop: the sum of every pixel's darkness, in whole
/// black pixels (a white pixel adds 0, a black one 1).
double ink(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += (255 - qGray(image.pixel(x, y))) / 255.0;
    return sum;
}

/// Darkness of the darkest pixel, 0 (white) to 1 (black).
double darkest(const QImage &image)
{
    int least = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            least = std::min(least, qGray(image.pixel(x, y)));
    return (255 - least) / 255.0;
}

class PrintFramedMarkers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        printSettings.scale = 1;
        // The layers of a first run: markers only, every layer black.
        for (int n = 1; n <= 4; ++n) {
            layerTable.Visible[n] = n == 1 ? 1 : 0;
            layerTable.Colour[n] = qRgb(0, 0, 0);
        }
        layerTable.ActiveLayer = 1;
    }
    PdfPrinting out;
    LayerTable layerTable;
    OpenConversion conversion;
    PrintSettings printSettings;
};

} // namespace

TEST_F(PrintFramedMarkers, BlackMarkersPrintOneDevicePixelWide)
{
    // Around the centre (1000, 2000) the upright page holds easting 895 … 1105
    // and northing 1851.5 … 2148.5; 2480 px across 210 mm.
    const QByteArrayList records = {ncnLine("P1", 950.0, 2100.0, 101.5), ncnLine("P2", 1000.0, 2000.0, 102.25),
                                    ncnLine("P3", 1050.0, 1900.0, 99.0), ncnLine("P4", 1080.0, 2120.0, 98.0)};
    const FramePrintArea area = framePrintArea(1000.0, 2000.0, paperSize(false), 1, 2480);
    struct Case
    {
        const char *name;
        bool texts;
    } cases[] = {{"markers only, as on a first run", false}, {"numbers and elevations as well", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        layerTable.Visible[2] = layerTable.Visible[3] = c.texts ? 1 : 0;
        QFile::remove(out.pdf);
        ASSERT_TRUE(printFramedPlot(nullptr, records, 1000.0, 2000.0, 1, printSettings, conversion, layerTable));
        for (const QByteArray &record : records) {
            QByteArray rest = record;
            const QByteArray number = NextToken(rest);
            SCOPED_TRACE(number.constData());
            const double east = NextToken(rest).toDouble();
            const double north = NextToken(rest).toDouble();
            const QPoint at = *pagePosition(area, east, north);
            // The marker's left edge runs down column x − 2, clear of both texts
            // (the number starts at x − 1, the elevation above and right of it):
            // a line one printer pixel wide over 4 rows leaves about 4 pixels of ink.
            const QImage edge = pageCrop(out.pdf, 1, QRect(at.x() - 4, at.y() - 2, 3, 4), 300, out.dir.path());
            EXPECT_GT(darkest(edge), 0.5);
            EXPECT_GT(ink(edge), 2.0);
            if (!c.texts) {
                // The whole 4 × 4 outline: about 16 pixels of ink.
                const QImage marker = pageCrop(out.pdf, 1, QRect(at.x() - 4, at.y() - 4, 9, 9), 300, out.dir.path());
                keepImage(marker, QStringLiteral("black-marker"));
                EXPECT_GT(ink(marker), 8.0);
                EXPECT_LT(ink(marker), 30.0);
            }
        }
    }
}

TEST_F(PrintFramedMarkers, DrawingOnlyWhatReachesThePageChangesNothingOnIt)
{
    // Points all round the page's edges and far from it, with long numbers
    // that reach in from the left and elevations that rise in from below.
    for (int n = 1; n <= 3; ++n) {
        layerTable.Visible[n] = 1;
        layerTable.Colour[n] = n == 1 ? qRgb(0, 0, 0) : n == 2 ? qRgb(0, 0, 255) : qRgb(0, 128, 0);
    }
    const PaperSize paper = paperSize(false);
    QImage full(paper.widthMM * 4, paper.heightMM * 4, QImage::Format_RGB32);  // 4 px a millimetre
    full.setDotsPerMeterX(4000);
    full.setDotsPerMeterY(4000);
    QImage culled = full;
    const FramePrintArea area = framePrintArea(1000.0, 2000.0, paper, 1, full.width());
    const double west = 895, east = 1105, south = 1851.5, north = 2148.5;

    QByteArrayList records;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> near(-12.0, 12.0), far(-400.0, 400.0), z(-20000.0, 20000.0);
    for (int i = 0; i < 4000; ++i) {
        // Along the four edges, then anywhere around the page.
        double e = 0, n = 0;
        switch (i % 5) {
        case 0: e = west + near(rng); n = 2000 + far(rng) / 2.7; break;
        case 1: e = east + near(rng); n = 2000 + far(rng) / 2.7; break;
        case 2: e = 1000 + far(rng) / 3.8; n = south + near(rng); break;
        case 3: e = 1000 + far(rng) / 3.8; n = north + near(rng); break;
        default: e = 1000 + far(rng); n = 2000 + far(rng); break;
        }
        const QByteArray number = i % 7 == 0 ? QByteArray("UZUN-NOKTA-NUMARASI-") + QByteArray::number(i)
                                             : QByteArray::number(i);
        records << ncnLine(number, e, n, i % 3 == 0 ? z(rng) * 1000 : z(rng) / 100);
    }
    for (QImage *image : {&full, &culled}) {
        image->fill(Qt::white);
        QPainter painter(image);
        drawFramedPlot(painter, area, records, layerTable, 3, image->rect(),
                       image == &full ? FramePlotRecords::Every : FramePlotRecords::ReachingThePage);
    }
    keepImage(culled, QStringLiteral("culled-page"));
    ASSERT_EQ(culled, full);
    // Much of the edges' points is on the page.
    int inked = 0;
    for (int y = 0; y < culled.height(); ++y)
        for (int x = 0; x < culled.width(); ++x)
            inked += culled.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 5000);
}
