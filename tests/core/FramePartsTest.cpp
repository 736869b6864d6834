// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// A long framed page drawn in parts: where the parts begin, and the join's
// failures (the join of real pages is read back in the printout tests).
#include "GuiApplication.h"

#include "core/KolmoError.h"
#include "core/layers/LayerTable.h"
#include "core/printing/FramePrint.h"
#include "core/printing/PageGeometry.h"
#include "core/printing/PdfPageJoin.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

/// `inside` NcnLines near (1000, 2000), then `outside` far off the page.
QByteArrayList records(int inside, int outside)
{
    QByteArrayList lines;
    char line[96];
    for (int i = 0; i < inside + outside; ++i) {
        const double east = i < inside ? 950.0 + i : 9000.0 + i;
        std::snprintf(line, sizeof line, "%10d%12.3f%12.3f%10.3f 0 \"\" \"\" \"\"", i + 1, east, 2000.0, 100.0);
        lines << QByteArray(line);
    }
    return lines;
}

} // namespace

TEST(FramePlotParts, APartBeginsAfterEveryCountOfRecordsDrawn)
{
    ensureGuiApplication();
    LayerTable layers;
    for (int n = 1; n <= 3; ++n)
        layers.Visible[n] = 1;
    struct Case
    {
        const char *name;
        int inside, outside;
        qsizetype perPart;
        int stopAt;      ///< the call of beginPart that answers false (0: none)
        int parts;       ///< calls of beginPart expected
        qsizetype read;  ///< records read when the drawing ended (last report)
    } cases[] = {
        {"no count: one part", 25, 0, 0, 0, 0, 25},
        {"exactly two parts' worth: no empty part at the end", 20, 0, 10, 0, 1, 20},
        {"records off the page count for nothing", 25, 40, 10, 0, 2, 65},
        {"a part refused stops the drawing", 25, 0, 10, 1, 1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(620, 877, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const FramePrintArea area = framePrintArea(1000.0, 2000.0, paperSize(false), 1, image.width());
        int calls = 0;
        qsizetype lastReport = -1;
        drawFramedPlot(painter, area, records(c.inside, c.outside), layers, 1, image.rect(),
                       FramePlotRecords::ReachingThePage,
                       [&](qsizetype done, qsizetype) {
                           lastReport = done;
                           return true;
                       },
                       {c.perPart, [&] { return ++calls != c.stopAt; }});
        EXPECT_EQ(calls, c.parts);
        EXPECT_EQ(lastReport, c.read);
    }
}

TEST(PdfPageJoin, FailsOnWhatIsNoPdfAndStopsWhenAsked)
{
    ensureGuiApplication();
    QTemporaryFile notPdf;
    ASSERT_TRUE(notPdf.open());
    notPdf.write("hello, not a document\n");
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    EXPECT_THROW(joinPdfPages(notPdf, output), KolmoError);

    QTemporaryFile pages;
    ASSERT_TRUE(pages.open());
    {
        QPdfWriter writer(&pages);
        QPainter painter(&writer);
        painter.drawLine(0, 0, 100, 100);
        writer.newPage();
        painter.drawLine(0, 100, 100, 0);
    }
    QBuffer stopped;
    stopped.open(QIODevice::WriteOnly);
    EXPECT_FALSE(joinPdfPages(pages, stopped, [] { return true; }));
    QBuffer joined;
    joined.open(QIODevice::WriteOnly);
    EXPECT_TRUE(joinPdfPages(pages, joined));
    EXPECT_TRUE(joined.data().startsWith("%PDF-1.4"));
    EXPECT_TRUE(joined.data().contains("/Count 1"));
}
