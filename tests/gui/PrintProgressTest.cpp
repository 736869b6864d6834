// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "PrintPdf.h"

#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PrintSettings.h"
#include "core/printing/SummaryPrint.h"
#include "gui/PrintWorker.h"
#include "gui/Printouts.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace printpdf;

namespace {

/// `count` NcnLines of points 100 m around (1000, 2000): on the framed
/// print's page, and 36 to a page of the summary.
QByteArrayList manyRecords(int count)
{
    // The buffer has room to spare: the four fields take 44 characters and the tail 11, well under
    // 96.
    QByteArrayList records;
    char line[96];
    for (int i = 0; i < count; ++i) {
        // Eastings run through 100 values, then the northing moves on by one, so positions repeat
        // only after 10 000 records. Index 250 gives point 251 at (1000, 1952) with elevation 105.
        std::snprintf(line, sizeof line, "%10d%12.3f%12.3f%10.3f 0 \"\" \"\" \"\"", i + 1, 950.0 + (i % 100),
                      1950.0 + (i / 100 % 100), 100.0 + i % 7);
        records << QByteArray(line);
    }
    return records;
}

// Finds the window by its object name among the visible top-level widgets, so one that is already
// hidden counts as closed. The result is nullptr before the window appears and after the job.
QProgressDialog *progressWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("printProgress") && w->isVisible())
            return qobject_cast<QProgressDialog *>(w);
    return nullptr;
}

/// What the progress window showed while a job ran.
struct Seen
{
    bool shown = false;
    QString title, label, button;
    Qt::WindowModality modality = Qt::NonModal;
    QList<int> values;
};

class PrintProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With no delay the window appears even for a job that takes a moment. The setting is not
        // part of the fixture, which is why TearDown() puts the default back for later tests.
        setProgressDelay(0);
        printSettings.scale = 1;
        for (int n = 1; n <= 3; ++n)
            layerTable.Visible[n] = 1;
    }
    void TearDown() override { setProgressDelay(DefaultProgressDelay); }

    enum class Stop { No, WithIptal, WithEscape };
    /// Runs `print` while watching its progress window every few
    /// milliseconds; asks it to stop the first time it is seen, unless No.
    bool watch(const std::function<bool()> &print, Stop stop)
    {
        // The timer can only fire while print() lets events through, so seeing the window at all
        // also shows that the job keeps the interface alive. The timer ends with this function,
        // and its references to local variables with it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QProgressDialog *window = progressWindow();
            if (!window)
                return;
            // The texts are read and the stop is requested at the first sighting only. Callers
            // running several jobs must reset `seen` before each, or the later ones are neither
            // recorded nor stopped.
            if (!seen.shown) {
                seen.shown = true;
                seen.title = window->windowTitle();
                seen.label = window->findChild<QLabel *>()->text();
                seen.button = window->findChild<QPushButton *>()->text();
                seen.modality = window->windowModality();
                if (stop == Stop::WithIptal)
                    window->findChild<QPushButton *>()->click();
                if (stop == Stop::WithEscape) {
                    // sendEvent() delivers before it returns, so the event may live on the stack.
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(window, &escape);
                }
            }
            // A maximum of 0 is Qt's busy display, which has no meaningful value. Recording 1000
            // sorts it after the real values, so a busy phase followed by counting again would
            // break the order checked later.
            seen.values << (window->maximum() != 0 ? window->value() : 1000);  // busy: the last page is written
        });
        poll.start(5);
        return print();
    }

    /// The names in the PDF's folder, hidden ones included.
    QStringList folder() const
    {
        // Hidden names are listed so that a temporary file starting with a dot is noticed too.
        return QDir(out.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

public:
    // Public because the functions in the Printouts table are not members and reach these through
    // a reference to the fixture.
    PdfPrinting out;
    OpenConversion conversion;
    PrintSettings printSettings;
    LayerTable layerTable;
    Seen seen;
};

struct Printout
{
    const char *name;
    const char *jobTitle;
    // The summary breaks after each 36th record, so 2160 records fill 60 pages and leave an empty
    // 61st. The framed plot puts any number of points on one page.
    int pagesOf2160;  ///< pages printed of manyRecords(36 × 60)
    std::function<bool(PrintProgressTest &, const QByteArrayList &)> print;
};

// The table exists before any test does, so each entry takes the running fixture as an argument
// instead of capturing it.
const Printout Printouts[] = {
    {"coordinate summary", "Kolmo", 61,
     [](PrintProgressTest &t, const QByteArrayList &records) {
         return printCoordinateSummary(nullptr, records, t.printSettings, t.conversion);
     }},
    {"framed plot", "Dravik", 1,
     [](PrintProgressTest &t, const QByteArrayList &records) {
         return printFramedPlot(nullptr, records, 1000.0, 2000.0, 1, t.printSettings, t.conversion,
                                t.layerTable);
     }},
};

} // namespace

TEST_F(PrintProgressTest, ALongJobShowsHowFarItGotAndPrintsEveryPage)
{
    const QByteArrayList records = manyRecords(36 * 60);
    for (const Printout &p : Printouts) {
        SCOPED_TRACE(p.name);
        seen = {};
        QFile::remove(out.pdf);
        ASSERT_TRUE(watch([&] { return p.print(*this, records); }, Stop::No));
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.title, QString::fromLatin1(p.jobTitle));
        EXPECT_EQ(seen.label, QStringLiteral("Yazdırılıyor…"));
        EXPECT_EQ(seen.button, QStringLiteral("İptal"));
        EXPECT_EQ(seen.modality, Qt::ApplicationModal);
        ASSERT_FALSE(seen.values.isEmpty());
        // Equal neighbours are allowed, since several polls can fall within one step; a value that
        // goes back fails.
        EXPECT_TRUE(std::is_sorted(seen.values.begin(), seen.values.end()));
        EXPECT_EQ(progressWindow(), nullptr) << "the window closes with the job";
        EXPECT_TRUE(out.messages.isEmpty());
        EXPECT_EQ(pageCount(out.pdf), p.pagesOf2160);
    }
}

TEST_F(PrintProgressTest, CancelLeavesNoFileAndTellsTheUser)
{
    // Cancelling needs a poll to fire before the job ends, so this one has 18 000 records, over
    // eight times the list above. A job that finished first would return true.
    const QByteArrayList records = manyRecords(36 * 500);
    struct Case
    {
        const char *name;
        bool fileThere;
        Stop stop;
    } cases[] = {
        {"new file", false, Stop::WithIptal},
        {"a file that was there stays as it was", true, Stop::WithIptal},
        {"Esc stops as İptal does", false, Stop::WithEscape},
    };
    for (const Printout &p : Printouts)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(p.name) + ": " + c.name);
            seen = {};
            out.messages.clear();
            QFile::remove(out.pdf);
            // The old file makes the print ask before overwriting; the fixture's standing answer
            // is OK, so the job starts and is then cancelled. The block closes the file before
            // printing.
            if (c.fileThere) {
                QFile old(out.pdf);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("old printout");
            }
            // Taken after the old file is in place, so the folder must end up exactly as it was
            // before the job, whether empty or not.
            const QStringList before = folder();
            EXPECT_FALSE(watch([&] { return p.print(*this, records); }, c.stop));
            ASSERT_TRUE(seen.shown);
            EXPECT_EQ(progressWindow(), nullptr);
            EXPECT_EQ(folder(), before) << "no printout and no temporary file";
            if (c.fileThere) {
                QFile old(out.pdf);
                ASSERT_TRUE(old.open(QIODevice::ReadOnly));
                EXPECT_EQ(old.readAll(), QByteArray("old printout"));
            }
            ASSERT_FALSE(out.messages.isEmpty());
            // The last message is the one checked, because with an old file the overwrite question
            // comes before it.
            EXPECT_EQ(out.messages.back().text, QStringLiteral("Yazdırma iptal edildi; hiçbir sayfa yazdırılmadı."));
            EXPECT_EQ(out.messages.back().caption, QStringLiteral("Bilgi"));
            EXPECT_EQ(out.messages.back().style, unsigned(MB_OK | MB_ICONINFORMATION));
        }
}

TEST_F(PrintProgressTest, TheSummaryReportsEachPageAsItIsFinished)
{
    struct Case
    {
        const char *name;
        int records;
        // One report per page, counting all records so far: 80 records give 36, 72 and 80. With
        // exactly 36 the empty second page reports 36 again, and an empty list still reports its
        // single page with 0.
        QList<qsizetype> reports;  ///< records done at each report
    } cases[] = {
        {"empty list", 0, {0}},
        {"part of a page", 5, {5}},
        {"one full page, then the empty one", 36, {36, 36}},
        {"two pages and a bit", 80, {36, 72, 80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArrayList records = manyRecords(c.records);
        // The order of declaration matters: destruction runs backwards, so the painter finishes
        // before the writer, and the writer before the buffer it writes to.
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        QPdfWriter writer(&file);
        QPainter painter(&writer);
        QList<qsizetype> reports;
        EXPECT_TRUE(drawCoordinateSummary(writer, painter, records, [&](qsizetype done, qsizetype total) {
            EXPECT_EQ(total, c.records);
            reports << done;
            return true;
        }));
        EXPECT_EQ(reports, c.reports);
    }

    // Asked to stop after the first page, it begins no other.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QPdfWriter writer(&file);
    QPainter painter(&writer);
    int reports = 0;
    // 100 records would make three reports. Returning false from the first must end the drawing
    // there and make the function itself return false.
    EXPECT_FALSE(drawCoordinateSummary(writer, painter, manyRecords(100), [&](qsizetype, qsizetype) {
        ++reports;
        return false;
    }));
    EXPECT_EQ(reports, 1);
}
