// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// A framed plot printed to a PDF file is drawn in hidden parts that are
// joined into its one page: the page must read and look as when drawn whole.
#include "PrintPdf.h"

#include "core/KolmoError.h"
#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/FramePrint.h"
#include "core/printing/PrintSettings.h"
#include "gui/Printouts.h"

#include <QDir>
#include <QFile>
#include <QPagedPaintDevice>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>

using namespace printpdf;

namespace {

/// `count` NcnLines on a 6 m grid over the frame around (1000, 2000),
/// numbered 1…count, elevations 100.00…106.00.
QByteArrayList gridRecords(int count)
{
    QByteArrayList records;
    char line[96];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "%10d%12.3f%12.3f%10.3f 0 \"\" \"\" \"\"", i + 1, 905.0 + 6 * (i % 34),
                      1860.0 + 6 * (i / 34 % 47), 100.0 + i % 7);
        records << QByteArray(line);
    }
    return records;
}

/// The PDF's bytes without its creation date, the one thing that differs between two runs.
QByteArray withoutDate(const QString &pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("/CreationDate (");
    if (at >= 0)
        bytes.remove(at, bytes.indexOf(')', at) + 1 - at);
    return bytes;
}

/// A named part size of a table of cases.
struct PartCase
{
    const char *name;
    qsizetype partRecords;
};

class PrintFramedParts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        printSettings.scale = 1;
        for (int n = 1; n <= 3; ++n)
            layerTable.Visible[n] = 1;
        layerTable.Colour[1] = qRgb(255, 0, 0);
        layerTable.Colour[2] = qRgb(0, 0, 255);
        layerTable.Colour[3] = qRgb(0, 128, 0);
    }
    void TearDown() override { setFramePartRecords(DefaultFramePartRecords); }

    /// Prints `records` framed with `partRecords` a part; returns the PDF's copy in `name`.
    QString print(const QByteArrayList &records, qsizetype partRecords, const QString &name)
    {
        setFramePartRecords(partRecords);
        QFile::remove(out.pdf);
        EXPECT_TRUE(printFramedPlot(nullptr, records, 1000.0, 2000.0, 2, printSettings, conversion, layerTable));
        const QString copy = out.dir.filePath(name + QStringLiteral(".pdf"));
        QFile::remove(copy);
        QFile::copy(out.pdf, copy);
        return copy;
    }

    PdfPrinting out;
    LayerTable layerTable;
    OpenConversion conversion;
    PrintSettings printSettings;
};

} // namespace

TEST_F(PrintFramedParts, JoinedPartsReadAndLookAsThePageDrawnWhole)
{
    const QByteArrayList records = gridRecords(1598);
    const QString whole = print(records, 0, QStringLiteral("whole"));
    ASSERT_EQ(pageCount(whole), 1);
    const QString wholeText = pageText(whole, 1);
    ASSERT_TRUE(wholeText.contains(QStringLiteral("1000")));
    const QImage wholePage = pageImage(whole, 1, 100, out.dir.path());
    // Where the points lie, finely: markers, numbers and turned elevations.
    const QRect detail(700, 1050, 1000, 700);
    const QImage wholeDetail = pageCrop(whole, 1, detail, 300, out.dir.path());
    ASSERT_FALSE(wholePage.isNull());
    ASSERT_FALSE(wholeDetail.isNull());
    keepImage(wholeDetail, QStringLiteral("parts-whole"));

    const PartCase cases[] = {
        {"a few long parts, the last one short", 500},
        {"one record a part", 1},
    };
    for (const PartCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString parted = print(records, c.partRecords, QString::fromLatin1(c.name));
        EXPECT_EQ(pageCount(parted), 1);
        // The page's content is the parts' streams, in a list.
        QFile file(parted);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("/Contents ["));
        EXPECT_EQ(pageText(parted, 1), wholeText);
        EXPECT_EQ(pageImage(parted, 1, 100, out.dir.path()), wholePage);
        const QImage partedDetail = pageCrop(parted, 1, detail, 300, out.dir.path());
        keepImage(partedDetail, QStringLiteral("parts-") + QString::number(c.partRecords));
        EXPECT_EQ(partedDetail, wholeDetail);
    }
}

TEST_F(PrintFramedParts, APageOfFewerRecordsThanAPartIsWrittenAsThePlainJobWritesIt)
{
    const QByteArrayList records = gridRecords(300);
    const QString framed = print(records, DefaultFramePartRecords, QStringLiteral("framed"));

    // The same page through the plain job, which draws straight into the PDF file.
    QFile::remove(out.pdf);
    ASSERT_TRUE(runPrintJob(nullptr, QStringLiteral("Dravik"), false, QString(),
                            [&](QPagedPaintDevice &device, QPainter &painter, const PrintProgress &progress) {
                                const FramePrintArea area = framePrintArea(
                                    1000.0, 2000.0, paperSize(false), 1, device.width());
                                drawFramedPlot(painter, area, records, layerTable, 2,
                                               QRect(0, 0, device.width(), device.height()),
                                               FramePlotRecords::ReachingThePage, progress);
                                return true;
                            }));
    const QByteArray plain = withoutDate(out.pdf);
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(withoutDate(framed), plain);
}

// The drawn file failing (here: past a file-size limit) fails the job: no
// PDF appears and the user is told, in one part as in several (Qt's writer
// itself carries on past a failed write).
TEST_F(PrintFramedParts, AFailedWriteOfTheDrawnFileFailsTheJobAndLeavesNoFile)
{
    const QByteArrayList records = gridRecords(1598);  // about 150 KB of PDF
    const PartCase cases[] = {
        {"in parts", 200},
        {"in one part", 0},
    };
    for (const PartCase &c : cases) {
        SCOPED_TRACE(c.name);
        setFramePartRecords(c.partRecords);
        const QStringList before = QDir(out.dir.path()).entryList(QDir::Files | QDir::Hidden);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString error;
        try {
            printFramedPlot(nullptr, records, 1000.0, 2000.0, 2, printSettings, conversion, layerTable);
        } catch (const KolmoError &e) {
            error = e.message();
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_DFL);
        EXPECT_TRUE(error.startsWith(QLatin1Char('"') + out.pdf + QStringLiteral("\" dosyası yazılamadı.")))
            << qPrintable(error);
        EXPECT_EQ(QDir(out.dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }
}
