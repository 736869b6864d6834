// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "PrintPdf.h"

#include "core/app/OpenConversion.h"
#include "core/printing/PageGeometry.h"
#include "core/printing/PrintSettings.h"
#include "core/printing/PrintText.h"
#include "core/printing/SummaryPrint.h"
#include "gui/Printouts.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

using namespace printpdf;

namespace {

/// The summary as it is drawn when every field is shaped and drawn by
/// itself: the page the rows drawn as glyph runs must reproduce.
void printFieldByField(const QString &pdf, const QByteArrayList &records)
{
    QPdfWriter writer(pdf);
    writer.setResolution(PdfResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    const SummaryGeometry g = summaryGeometry(writer.width());
    int page = 1, n = 0;
    drawSummaryHeader(painter, g, page);
    for (const QByteArray &record : records) {
        ++n;
        for (int j = 0; j < 4; ++j)
            drawTextAt(painter, g.column[j] + g.mm(3), g.rowTop(n), decodeForPrint(summaryField(record, j)));
        if (n == SummaryRowsPerPage) {
            writer.newPage();
            drawSummaryHeader(painter, g, ++page);
            n = 0;
        }
    }
}

} // namespace

TEST(PrintSummaryRuns, RowsAsGlyphRunsGiveTheSamePagesAsFieldsShapedOneByOne)
{
    QByteArray printable;
    for (char c = 0x20; c < 0x7F; ++c)
        printable.append(c);
    const QByteArrayList records = {
        "      1001  456001.000 4512001.000   100.010 0 \"\" \"\" \"\"",
        "K\xD6\xDE" "E        1.500       2.500    -3.250",  // Windows-1254 "KÖŞE": shaped as before
        "  12.5 \xDD  1.000       2.000       3.000",       // ASCII, then a Turkish letter in the same field
        "NOKTA-12345  456789.123 4512345.679   1023.450",  // a long number pushes the fields right
        "        17  4500",                                 // a short record: partial and empty fields
        printable,                                          // every character of the table
        "12\t4  1.000\x8E       2.000       3.000",         // a tab, and a byte the code page leaves undefined
        "",
    };
    QByteArrayList all;
    for (int i = 0; i < 5; ++i)  // 40 records: a full page and part of the next
        all += records;

    PdfPrinting out;
    OpenConversion conversion;
    conversion.file = out.dir.filePath(QStringLiteral("olcum.MES"));
    PrintSettings settings;
    ASSERT_TRUE(printCoordinateSummary(nullptr, all, settings, conversion));
    const QString expected = out.dir.filePath(QStringLiteral("expected.pdf"));
    printFieldByField(expected, all);

    ASSERT_EQ(pageCount(out.pdf), 2);
    ASSERT_EQ(pageCount(expected), 2);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const QVector<Word> words = pageWords(out.pdf, page), expectedWords = pageWords(expected, page);
        ASSERT_EQ(words.size(), expectedWords.size());
        for (int i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i].text, expectedWords[i].text);
            EXPECT_EQ(words[i].xMin, expectedWords[i].xMin) << qPrintable(words[i].text);
            EXPECT_EQ(words[i].yMin, expectedWords[i].yMin) << qPrintable(words[i].text);
        }
        const QImage image = pageImage(out.pdf, page, PdfResolution, out.dir.path());
        const QImage expectedImage = pageImage(expected, page, PdfResolution, out.dir.path());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), expectedImage.size());
        EXPECT_TRUE(image == expectedImage) << "page " << page << " differs in its pixels";
    }
}
