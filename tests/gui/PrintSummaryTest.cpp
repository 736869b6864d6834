// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "PrintPdf.h"

#include "core/printing/PrintSettings.h"
#include "core/app/OpenConversion.h"
#include "core/records/TextFields.h"
#include "core/KolmoError.h"
#include "gui/ConversionWindow.h"
#include "core/records/RecordFormats.h"
#include "core/printing/PageGeometry.h"
#include "gui/Printouts.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace printpdf;

namespace {

// The fields are 10, 12, 12 and 10 characters wide, the same widths at which the summary cuts a
// record. An 11-character number is not shortened, so it moves the rest of the line by one column.
QByteArray ncnLine(const QByteArray &number, double east, double north, double elevation)
{
    return PadLeft(number, 10) + PadLeft(formatFixed3(east), 12) + PadLeft(formatFixed3(north), 12)
           + PadLeft(formatFixed3(elevation), 10) + " 0 \"\" \"\" \"\"";
}

// Record i can be recognised by its easting, 456000 + i. The first is point 1001 at 456001,
// 4512001 with elevation 100.01. Below 100 records no elevation is a whole number, so ".000"
// occurs exactly twice in each, which the page-break test counts on.
QByteArrayList numberedRecords(int count)
{
    QByteArrayList records;
    for (int i = 1; i <= count; ++i)
        records << ncnLine(QByteArray::number(1000 + i), 456000.0 + i, 4512000.0 + i, 100.0 + i / 100.0);
    return records;
}

// The margin over both other channels leaves out greys and the faint edge pixels of a line.
bool isGreen(QRgb c) { return qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40; }

/// Runs of green pixels along a line of the image.
int greenRuns(const QImage &image, QPoint from, QPoint step, int count)
{
    // Counts the steps from not green to green, so a line several pixels thick counts once. Points
    // outside the image are taken as not green, which also ends a run at the border.
    int runs = 0;
    bool inside = false;
    QPoint p = from;
    for (int i = 0; i < count; ++i, p += step) {
        const bool green = image.valid(p) && isGreen(image.pixel(p));
        if (green && !inside)
            ++runs;
        inside = green;
    }
    return runs;
}

class PrintSummary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the folder of this path matters here, as the place proposed for the PDF; the file
        // itself is not created.
        conversion.file = out.dir.filePath(QStringLiteral("olcum.MES"));
    }
    PdfPrinting out;
    OpenConversion conversion;
    PrintSettings printSettings;
};

} // namespace

TEST_F(PrintSummary, EmptyListPrintsOnePageWithHeaderHeadingAndRuledGrid)
{
    printSettings.landscape = true;  // the summary turns the printer upright for good
    // After the call the settings must describe the upright page, although landscape was asked
    // for.
    ASSERT_TRUE(printCoordinateSummary(nullptr, {}, printSettings, conversion));
    EXPECT_FALSE(printSettings.landscape);
    EXPECT_EQ(printSettings.paperWidthMM, 210);
    EXPECT_EQ(printSettings.paperHeightMM, 297);

    ASSERT_EQ(pageCount(out.pdf), 1);
    const QString text = pageText(out.pdf, 1);
    for (const char *expected : {"Dravik Koordinat Çıktısı", "Sayfa:1", "KOORDİNE ÖZET ÇİZELGESİ", "Nokta No"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << qPrintable(text);
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {out.pdf}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Kolmo\n")))) << qPrintable(info);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts \\(A4\\)")))) << qPrintable(info);

    // Column titles stand 5 mm right of their vertical lines, in the first band.
    const SummaryGeometry g = summaryGeometry(2480);
    const QVector<Word> words = pageWords(out.pdf, 1);
    const struct
    {
        const char *title;
        // An index into g.column. The entry after it is the right edge of the same column, so for
        // "Z" that is column[4], the right edge of the table.
        int column;
    } titles[] = {{"Nokta", 0}, {"X", 1}, {"Y", 2}, {"Z", 3}};
    for (const auto &t : titles) {
        SCOPED_TRACE(t.title);
        const auto w = std::find_if(words.begin(), words.end(),
                                    [&](const Word &w) { return w.text == QLatin1String(t.title); });
        ASSERT_NE(w, words.end());
        // The word has to lie wholly between two ruled lines and start within its own column,
        // which also catches a title drawn in its neighbour's place.
        EXPECT_GT(w->xMin, pointsOf(g.column[t.column] + g.mm(5)));
        EXPECT_LT(w->xMin, pointsOf(g.column[t.column + 1]));
        EXPECT_GT(w->yMin, pointsOf(g.ruledLine(0)));
        EXPECT_LT(w->yMax, pointsOf(g.ruledLine(1)));
    }

    // The grid: 38 green lines down the table and 5 across it, in strips of the page.
    auto strip = [&](const QRect &area) { return pageCrop(out.pdf, 1, area, PdfResolution, out.dir.path()); };
    const QImage down = strip(QRect(g.column[1] - 20, 0, 1, 3508));
    ASSERT_EQ(down.height(), 3508);
    // 36 rows and the band of the column titles make 37 bands, which need 38 lines. The strip is
    // one pixel wide and runs 20 px left of a vertical line, so it meets only horizontal ones.
    EXPECT_EQ(greenRuns(down, QPoint(0, 0), QPoint(0, 1), down.height()), 38);
    // Eight pixels above a ruled line the strip runs inside a band and crosses only the vertical
    // lines: four columns have five borders.
    const QImage across = strip(QRect(0, g.ruledLine(2) - 8, 2480, 1));
    EXPECT_EQ(greenRuns(across, QPoint(0, 0), QPoint(1, 0), across.width()), 5);
    // Three pixels inside the right edge every horizontal line must still be there; together with
    // the strip just outside, this pins down where the lines end.
    const QImage insideRight = strip(QRect(g.column[4] - 3, 0, 1, 3508));
    EXPECT_EQ(greenRuns(insideRight, QPoint(0, 0), QPoint(0, 1), insideRight.height()), 38);
    const QImage outsideRight = strip(QRect(g.column[4] + 6, 0, 1, 3508));
    EXPECT_EQ(greenRuns(outsideRight, QPoint(0, 0), QPoint(0, 1), outsideRight.height()), 0)
        << "the lines end at the right edge of the table";
    // The heading is red, the title line above it black.
    EXPECT_GT(pixelsOfChannel(strip(QRect(g.left, g.mm(12), g.right - g.left, g.mm(6))), 0), 500);
    EXPECT_EQ(pixelsOfChannel(strip(QRect(g.left, g.mm(2), g.right - g.left, g.mm(6))), 0), 0);
}

TEST_F(PrintSummary, PagesBreakAfterEvery36thRecord)
{
    struct Case
    {
        const char *name;
        int records;
        int pages;
        // A page is begun as soon as 36 rows are full, before it is known whether more follow, so
        // multiples of 36 end with a page that has no records.
        int onLastPage;
    } cases[] = {
        {"one record", 1, 1, 1},
        {"a full page is followed by an empty one", 36, 2, 0},
        {"the 37th record opens page 2", 37, 2, 1},
        {"two full pages", 72, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(out.pdf);
        ASSERT_TRUE(printCoordinateSummary(nullptr, numberedRecords(c.records), printSettings, conversion));
        ASSERT_EQ(pageCount(out.pdf), c.pages);
        for (int page = 1; page <= c.pages; ++page) {
            const QString text = pageText(out.pdf, page);
            EXPECT_TRUE(text.contains(QStringLiteral("Sayfa:%1").arg(page))) << page;
            EXPECT_TRUE(text.contains(QStringLiteral("KOORDİNE ÖZET ÇİZELGESİ"))) << page;
            // Page 2 expects records 37 to 72, cut off at the number there are. With 36 records
            // that gives first 37 and last 36, an empty range, so none may appear.
            const int first = (page - 1) * 36 + 1;
            const int last = std::min(c.records, page * 36);
            // Every record is looked for on every page, so one that is printed twice or on the
            // wrong page fails as well as one that is missing.
            for (int i = 1; i <= c.records; ++i) {
                const bool here = i >= first && i <= last;
                EXPECT_EQ(text.contains(QString::number(456000 + i) + QStringLiteral(".000")), here)
                    << "record " << i << " on page " << page;
            }
        }
        const QString lastText = pageText(out.pdf, c.pages);
        // Each record shows ".000" in its easting and its northing but not in its elevation, hence
        // the halving.
        EXPECT_EQ(lastText.count(QStringLiteral(".000")) / 2, c.onLastPage);
    }
}

TEST_F(PrintSummary, RowsStandInTheirBandsAtTheFixedColumns)
{
    // With the long record added below, the list has 36 entries: the long one falls in the last
    // row and an empty second page follows.
    QByteArrayList records = numberedRecords(35);
    // A point number of 11 characters pushes its fields right; the cut stays fixed.
    records << ncnLine("NOKTA-12345", 456789.123, 4512345.679, 1023.45);
    // Record bytes are Windows-1254: "KÖŞE" and "İĞ".
    records[1] = ncnLine("K\xD6\xDE" "E", 1.5, 2.5, -3.25);
    records[2] = ncnLine("\xDD\xD0", 10, 20, 30);
    ASSERT_TRUE(printCoordinateSummary(nullptr, records, printSettings, conversion));
    ASSERT_EQ(pageCount(out.pdf), 2);

    const SummaryGeometry g = summaryGeometry(2480);
    const QVector<Word> words = pageWords(out.pdf, 1);
    auto find = [&](const QString &text) {
        return std::find_if(words.begin(), words.end(), [&](const Word &w) { return w.text == text; });
    };
    // Row 36 is cut at 10, 22, 34 and 44 characters although its fields start one later. The
    // number loses its last "5", and the northing field reads "3 4512345.67", with the final 9
    // moved on to the elevation.
    struct Case
    {
        const char *text;
        int row;
        int column;
    } cases[] = {
        {"1001", 1, 0},         {"456001.000", 1, 1}, {"4512001.000", 1, 2}, {"100.010", 1, 3},
        {"KÖŞE", 2, 0},         {"-3.250", 2, 3},     {"İĞ", 3, 0},          {"NOKTA-1234", 36, 0},
        {"4512345.67", 36, 2},  {"1023.45", 36, 3},
    };
    const double charWidth = 6.0;  // Courier 10 pt: 0.6 em
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto w = find(QString::fromUtf8(c.text));
        ASSERT_NE(w, words.end());
        // Right-aligned fields: the word ends at the field's last character.
        const int field = c.column == 0 ? 10 : c.column == 3 ? 10 : 12;
        // The text starts 3 mm right of the column's line, and each character is 6 pt wide. A
        // 12-character field therefore ends 72 pt further on and a 10-character one 60 pt,
        // whatever the length of the word in it.
        const double fieldEnd = pointsOf(g.column[c.column] + g.mm(3)) + field * charWidth;
        EXPECT_NEAR(w->xMax, fieldEnd, 1.0);
        const double rowTop = pointsOf(g.rowTop(c.row));
        // Row tops are in printer pixels and the words in points. The window of 13 pt holds one
        // line of 10 pt type and no part of the next row's place in the list is assumed.
        EXPECT_GT(w->yMin, rowTop - 1.0);
        EXPECT_LT(w->yMax, rowTop + 12.0);
    }
    // The cut leaves the pushed-over characters at the start of the next fields.
    for (int column = 1; column < 4; ++column) {
        // Indexed by column; the empty first entry stands for column 0, into which nothing can be
        // pushed.
        const char *pushed[] = {"", "5", "3", "9"};
        SCOPED_TRACE(pushed[column]);
        // The height condition limits the search to the last row, where the cut-off characters
        // must be.
        const auto w = std::find_if(words.begin(), words.end(), [&](const Word &w) {
            return w.text == QLatin1String(pushed[column]) && w.yMin > pointsOf(g.rowTop(36)) - 1.0;
        });
        ASSERT_NE(w, words.end());
        EXPECT_NEAR(w->xMin, pointsOf(g.column[column] + g.mm(3)), 1.0);
    }
    EXPECT_FALSE(pageText(out.pdf, 1).contains(QStringLiteral("NOKTA-12345")));
}

TEST_F(PrintSummary, WithoutAPrinterTheJobGoesToThePdfFileChosen)
{
    // The save dialog proposes the job title in the folder of the current file.
    ASSERT_TRUE(printCoordinateSummary(nullptr, numberedRecords(2), printSettings, conversion));
    ASSERT_EQ(out.requests.size(), 1);
    EXPECT_EQ(out.requests[0].kind, FileRequest::Save);
    EXPECT_EQ(out.requests[0].fileName, QStringLiteral("Kolmo.pdf"));
    // The directory is the one of the current file and ends with a slash.
    EXPECT_EQ(out.requests[0].directory, out.dir.path() + QLatin1Char('/'));
    EXPECT_EQ(out.requests[0].defaultSuffix, QStringLiteral("pdf"));
    EXPECT_TRUE(out.messages.isEmpty());

    // An existing file is overwritten only after the question; Cancel keeps it.
    const qint64 size = QFileInfo(out.pdf).size();
    // The PDF with two records exists by now. The refused job has 40 records and would make two
    // pages, so an unchanged size and a single page show that the old file was left alone.
    out.answer = mrCancel;
    EXPECT_FALSE(printCoordinateSummary(nullptr, numberedRecords(40), printSettings, conversion));
    ASSERT_EQ(out.messages.size(), 1);
    EXPECT_EQ(out.messages[0].text, out.pdf + QStringLiteral(" Dosyasının üzerine yazılacak. Onaylıyormusunuz."));
    EXPECT_EQ(out.messages[0].caption, QStringLiteral("Uyarı"));
    EXPECT_EQ(QFileInfo(out.pdf).size(), size);
    EXPECT_EQ(pageCount(out.pdf), 1);
    // The same job with the other answer; 40 records now give the second page.
    out.answer = mrOk;
    EXPECT_TRUE(printCoordinateSummary(nullptr, numberedRecords(40), printSettings, conversion));
    EXPECT_EQ(pageCount(out.pdf), 2);

    // Cancelling the dialog prints nothing.
    setFileChooser([](const FileRequest &) { return QString(); });
    // Removed first, as otherwise the file from the job before would hide whether this one wrote
    // anything.
    QFile::remove(out.pdf);
    EXPECT_FALSE(printCoordinateSummary(nullptr, numberedRecords(2), printSettings, conversion));
    EXPECT_FALSE(QFileInfo::exists(out.pdf));
}

TEST_F(PrintSummary, RefusedOrFailedJobsReportAndLeaveNoFile)
{
    // A file that cannot be created: a Turkish error, and no file.
    const QString unwritable = out.dir.filePath(QStringLiteral("yok/klasor/Kolmo.pdf"));
    // The function refers to a local variable, so it may be called only while this test body runs.
    // The folder "yok/klasor" does not exist, which is why the file cannot be created.
    setFileChooser([&](const FileRequest &) { return unwritable; });
    try {
        printCoordinateSummary(nullptr, numberedRecords(2), printSettings, conversion);
        // Reached only when the print returns normally; without it a job that raised no error
        // would pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const KolmoError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("\"%1\" dosyası oluşturulamadı.").arg(unwritable)))
            << qPrintable(e.message());
    }
    EXPECT_FALSE(QFileInfo::exists(unwritable));

    // A printer that is not there refuses the job.
    setPrinterLookup([] { return QStringLiteral("Kolmo-Yok-Yazici"); });
    // A lookup that gives a name sends the job to that printer, while an empty name leads to the
    // PDF file. So the error must now speak of the printer and no longer of the file.
    try {
        printCoordinateSummary(nullptr, numberedRecords(2), printSettings, conversion);
        ADD_FAILURE() << "no error";
    } catch (const KolmoError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"Kolmo-Yok-Yazici\" yazıcısı yazdırma işini kabul etmedi. "
                                              "Yazıcının açık ve hazır olduğunu denetleyip yeniden deneyin."));
    }
}

TEST_F(PrintSummary, TheConversionWindowPrintsItsRecordsInTheRawDirection)
{
    // Three raw points in a file beside which the printout is proposed.
    const QString raw = out.dir.filePath(QStringLiteral("olcum.csv"));
    {
        // The inner block closes the file, so its contents are on disk before the window reads it.
        QFile file(raw);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The lines mix tab, comma and blank as separators, and the first has extra fields at both
        // ends. Its row must show only point 101 with coordinates rounded to three decimals:
        // 456789.1234 becomes 456789.123 and 4512345.6789 becomes 4512345.679. The literal is
        // split after \xDE because the E that follows would otherwise be read as part of the hex
        // escape.
        file.write("A1\t101,456789.1234,4512345.6789,1023.45,KOSE\r\n9,100.5,200.25,5\r\n"
                   "K\xD6\xDE" "E 1 2 3\r\n");
    }
    ConversionWindow window(conversion, printSettings);
    auto *yazdir = window.findChild<QAction *>(QStringLiteral("printAction"));
    ASSERT_NE(yazdir, nullptr);
    EXPECT_EQ(yazdir->text(), QStringLiteral("Yazdır"));

    // File and direction are set after the window was built but before it is shown, and they have
    // to be set again before a later show().
    conversion.file = raw;
    conversion.direction = OpenConversion::Direction::RawToNcn;
    window.show();
    ASSERT_TRUE(yazdir->isVisible());
    yazdir->trigger();
    EXPECT_TRUE(out.messages.isEmpty());
    ASSERT_EQ(pageCount(out.pdf), 1);
    ASSERT_EQ(out.requests.size(), 1);
    EXPECT_EQ(out.requests[0].directory, out.dir.path() + QLatin1Char('/'));
    const QStringList rows = pageText(out.pdf, 1).split(QLatin1Char('\n'));
    // Returns the first line that begins with `start`, with runs of blanks reduced to one, or an
    // empty string when there is none. The blank after "101" and "9" keeps longer numbers with the
    // same beginning from matching.
    auto row = [&](const QString &start) {
        for (const QString &r : rows)
            if (r.simplified().startsWith(start))
                return r.simplified();
        return QString();
    };
    EXPECT_EQ(row(QStringLiteral("101 ")), QStringLiteral("101 456789.123 4512345.679 1023.450"));
    EXPECT_EQ(row(QStringLiteral("9 ")), QStringLiteral("9 100.500 200.250 5.000"));
    EXPECT_EQ(row(QStringLiteral("KÖŞE")), QStringLiteral("KÖŞE 1.000 2.000 3.000"));
    window.close();

    // A printer that refuses the job: the error box, in Turkish, and no file.
    QFile::remove(out.pdf);
    setPrinterLookup([] { return QStringLiteral("Kolmo-Yok-Yazici"); });
    conversion.file = raw;  // closing the window left "yok"
    window.show();
    // Called directly, the print throws a KolmoError; started from the window, the same failure
    // has to arrive as a message box.
    yazdir->trigger();
    // The list was still empty after the first printout, so the one message counted here belongs
    // to the refused job.
    ASSERT_EQ(out.messages.size(), 1);
    EXPECT_EQ(out.messages[0].caption, AppTitle);
    EXPECT_TRUE(out.messages[0].text.contains(QStringLiteral("yazdırma işini kabul etmedi")));
    EXPECT_FALSE(QFileInfo::exists(out.pdf));
    window.close();

    // In the coordinate direction the list holds CSV records: no printout.
    conversion.direction = OpenConversion::Direction::NcnToCsv;
    conversion.file = raw;
    window.show();
    // The same window showed the action in the other direction, so its visibility has to follow
    // the direction anew when the window is shown.
    EXPECT_FALSE(yazdir->isVisible());
    window.close();
}
