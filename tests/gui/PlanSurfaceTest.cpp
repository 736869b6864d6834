// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "PlanViewFixture.h"
#include "PrintPdf.h"

#include "core/settings/SettingsStore.h"
#include "core/surface/SurfaceSettings.h"
#include "gui/PaintBox.h"
#include "gui/Printouts.h"
#include "gui/SurfaceDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A 100 m square, corners at 100 m, its centre at 110 m: contour rings round the centre.
const QByteArrayList Pyramid = {"1 1000 2000 100", "2 1100 2000 100", "3 1100 2100 100", "4 1000 2100 100",
                                "5 1050 2050 110"};
// maroonPixels() compares with this exact value, so a pixel blended with the background does not
// count as contour.
const QRgb Maroon = qRgb(128, 0, 0);

// Each test gives the view its records, shows it, and then judges the surface in three ways: by
// the model the view holds, by the contour pixels it paints and by the text of its status panel.
// The settings are read back from the store as well, because a choice has to outlive the view.
class PlanSurfaceTest : public PlanViewFixture
{
protected:
    // The base set-up runs first, so that these two entries for the contour layer are written last
    // and stand.
    void SetUp() override
    {
        PlanViewFixture::SetUp();
        layerTable.Visible[LayerTable::ContourLayer] = 1;
        layerTable.Colour[LayerTable::ContourLayer] = Maroon;
    }
    // The records are set before the view is shown. A test that wants the surface on from the
    // start has to store its settings before calling this, as the framed print test does.
    void open()
    {
        form->records = Pyramid;
        form->show();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    PaintBox *paintBox() const { return form->findChild<PaintBox *>(QStringLiteral("paintBox")); }
    QString panel(int i) const { return form->findChild<QLabel *>(QStringLiteral("statusPanel%1").arg(i))->text(); }
    // Runs "Yüzey…" and answers its dialog.
    void setSurface(bool on, const QString &interval, const QString &maxEdge = QStringLiteral("0"))
    {
        // Queued before the action is triggered, because the trigger does not return while the
        // dialog is open. The timer fires inside the dialog's own event loop, where the dialog is
        // the active modal widget.
        QTimer::singleShot(0, [=] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            dialog->findChild<QCheckBox *>(QStringLiteral("surfaceEnabled"))->setChecked(on);
            dialog->findChild<QComboBox *>(QStringLiteral("contourInterval"))->setCurrentText(interval);
            dialog->findChild<QLineEdit *>(QStringLiteral("maxEdge"))->setText(maxEdge);
            dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        });
        // Returns only once the queued answer has closed the dialog, so callers can check the
        // model on the next line.
        form->findChild<QAction *>(QStringLiteral("surfaceAction"))->trigger();
    }
    // Pixels in the contour colour (the rings run along the pixel rows and columns).
    int maroonPixels()
    {
        const QImage image = paintBox()->grab().toImage();
        int count = 0;
        // The mask drops the alpha byte: Maroon is 0xff800000, and only 0x800000 is compared.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xffffff) == (Maroon & 0xffffff);
        return count;
    }
    // Sends a move without a button and then a left press at the same pixel, the order in which a
    // real mouse reaches a point. No release follows.
    void pressAt(QPoint pos)
    {
        for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress}) {
            QMouseEvent event(type, QPointF(pos), paintBox()->mapToGlobal(QPointF(pos)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(paintBox(), &event);
        }
    }
};

} // namespace

TEST_F(PlanSurfaceTest, OffUntilSwitchedOnThenDrawnRememberedAndReadOut)
{
    open();
    EXPECT_EQ(form->surface().model(), nullptr);
    EXPECT_EQ(maroonPixels(), 0);

    setSurface(true, QStringLiteral("2"));
    ASSERT_NE(form->surface().model(), nullptr);
    // Levels 102 … 108 every 2 m: four rings, 110 is the apex alone.
    EXPECT_EQ(form->surface().model()->contours.size(), 4u);
    // A loose lower bound, as the count depends on the size of the box. The ground rises 10 m over
    // the 50 m from a side to the centre, so the 102 m ring is a square of 80 m a side and the 108
    // m ring one of 20 m.
    EXPECT_GT(maroonPixels(), 100);
    // Read through a store of its own, which shows that the choice was written out and is not just
    // held by the view.
    const SurfaceSettings stored =
        readSurfaceSettings(SettingsStore(), surfaceSettingsSection(conversion.settingsSection));
    EXPECT_TRUE(stored.enabled);
    EXPECT_EQ(stored.contours.interval, 2.0);

    // The press at the centre: the two-point estimate as before, the surface's value beside it.
    const QSize box = paintBox()->size();
    // The middle of the box is the middle of the square, where point 5 stands at 110 m. At a slope
    // of 0.2 the tolerance of 1 m below allows the pixel to lie 5 m off in plan.
    pressAt(QPoint(box.width() / 2, box.height() / 2));
    // The label separates the estimate from the surface's value. Without a surface value there
    // would be a single part, and parts[1] must not be read then, hence the ASSERT.
    const QStringList parts = panel(2).split(QStringLiteral("  yüzey "));
    ASSERT_EQ(parts.size(), 2) << panel(2).toStdString();
    EXPECT_NEAR(parts[1].toDouble(), 110, 1.0);
    // Outside the surface only the estimate.
    pressAt(QPoint(2, 2));
    EXPECT_FALSE(panel(2).contains(QStringLiteral("yüzey")));

    // Another interval: the same triangles, new lines (101 … 109 m).
    setSurface(true, QStringLiteral("1"));
    ASSERT_NE(form->surface().model(), nullptr);
    EXPECT_EQ(form->surface().model()->contours.size(), 9u);
    // Five points with four of them on the outline give 2 × 5 − 2 − 4 = 4 triangles, all meeting
    // at the centre.
    EXPECT_EQ(form->surface().model()->surface.triangles.size(), 4u);

    // The layer "Eğri" off: nothing drawn, the surface still read out.
    layerTable.Visible[LayerTable::ContourLayer] = 0;
    // The layer table was changed directly and not through the view, so the repaint is asked for
    // here.
    paintBox()->update();
    EXPECT_EQ(maroonPixels(), 0);

    // Switching off drops the model altogether, whereas hiding the layer only stops the drawing.
    // The interval passed here has no bearing on the checks.
    setSurface(false, QStringLiteral("2"));
    EXPECT_EQ(form->surface().model(), nullptr);
}

TEST_F(PlanSurfaceTest, AWrongValueIsReportedAndTheDialogAsksAgain)
{
    open();
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        dialog->findChild<QCheckBox *>(QStringLiteral("surfaceEnabled"))->setChecked(true);
        dialog->findChild<QComboBox *>(QStringLiteral("contourInterval"))->setCurrentText(QStringLiteral("-1"));
        // Queued before the click on "ok" below, so it runs after the wrong value has been turned
        // down. It uses the same dialog pointer and so relies on the dialog staying open after the
        // error.
        QTimer::singleShot(0, [dialog] {
            // Asked again after the error box: now a usable value, with a comma.
            dialog->findChild<QComboBox *>(QStringLiteral("contourInterval"))->setCurrentText(QStringLiteral("2,5"));
            dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        });
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    });
    form->findChild<QAction *>(QStringLiteral("surfaceAction"))->trigger();
    // One message for two answers: -1 is reported, "2,5" is accepted and read as 2.5.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Eğri aralığı"))) << messages[0].toStdString();
    EXPECT_EQ(form->surface().settings().contours.interval, 2.5);
    ASSERT_NE(form->surface().model(), nullptr);
}

TEST_F(PlanSurfaceTest, TheFramedPrintDrawsTheContours)
{
    using namespace printpdf;
    PdfPrinting out;
    SurfaceSettings settings;
    settings.enabled = true;
    // Stored before open(), so that the view finds the surface switched on when it is shown. The
    // temporary store lives until the end of this statement, long enough for the write.
    writeSurfaceSettings(*std::make_unique<SettingsStore>(), surfaceSettingsSection(conversion.settingsSection), settings);
    open();
    ASSERT_NE(form->surface().model(), nullptr);
    // Pure red, because the page is searched in channel 0 below. The print is handed the layer
    // table itself, so a change made after open() still counts.
    layerTable.Colour[LayerTable::ContourLayer] = qRgb(255, 0, 0);
    for (int n = 1; n <= 3; ++n)
        layerTable.Visible[n] = 0;  // only the contours are red
    // The pass without a surface is the control: it shows that nothing else on the page is red
    // enough to pass for contours.
    for (const bool withSurface : {false, true}) {
        SCOPED_TRACE(withSurface);
        // Without this the second pass could read the page left by the first.
        QFile::remove(out.pdf);
        ASSERT_TRUE(printFramedPlot(nullptr, Pyramid, 1050, 2050, 1, printSettings, conversion, layerTable,
                                    withSurface ? form->surface().sharedModel() : nullptr));
        // 100 m at 1:1000 is 100 mm: the rings lie within the page's middle 120 mm.
        const QImage page = pageImage(out.pdf, 1, 150, out.dir.path());
        // Checks both directions at once: more than 50 red pixels with the surface, 50 or fewer
        // without it.
        EXPECT_EQ(pixelsOfChannel(page, 0) > 50, withSurface);
    }
}

namespace {

// A 5 × 5 grid 10 m apart, numbers 1 … 25 row by row, on a plane 100 … 104 m; point 13 (the middle) at `middle`.
QByteArrayList gridWithMiddle(double middle)
{
    // The number goes on counting across the rows, so point 13 is at e = 20, n = 20, where the
    // plane has 102 m. Its neighbours 12 and 14 lie at 101 and 103 m, and 8, one row below, at 102
    // m. Three fixed decimals keep 99999 written as 99999.000, the form the messages are checked
    // for.
    QByteArrayList lines;
    int number = 1;
    for (int n = 0; n <= 40; n += 10)
        for (int e = 0; e <= 40; e += 10, ++number)
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(number)
                         .arg(1000 + e)
                         .arg(2000 + n)
                         .arg(number == 13 ? middle : 100 + e / 10.0, 0, 'f', 3)
                         .toLatin1();
    return lines;
}

} // namespace

TEST_F(PlanSurfaceTest, ASuspiciousPointIsNamedBeforeTheContoursThenLeftOutOrTheSurfaceOff)
{
    // The same question answered both ways: OK leaves the point out and keeps the surface, Cancel
    // gives up the surface.
    for (const bool leaveOut : {true, false}) {
        SCOPED_TRACE(leaveOut);
        // Each pass expects exactly one message, so those of the pass before have to go.
        messages.clear();
        setMessagePresenter([&](const MessageRequest &request) {
            messages << request.text;
            return int(leaveOut ? mrOk : mrCancel);
        });
        SurfaceSettings settings;
        // Set anew in each pass, since the view may switch the stored value off. The interval
        // stays at its default, and the four lines expected below rest on that giving levels 1 m
        // apart.
        settings.enabled = true;
        SettingsStore store;
        writeSurfaceSettings(store, surfaceSettingsSection(conversion.settingsSection), settings);
        form = std::make_unique<PlanView>(printSettings, conversion, layerTable);
        form->records = gridWithMiddle(99999);
        form->show();
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_EQ(messages.size(), 1);
        // Named with its elevation and its neighbours' (4 beside it at 101 … 103 m, diagonals as triangulated).
        EXPECT_TRUE(messages[0].contains(QStringLiteral("(şüpheli) 1 nokta var:\n13: 99999.000 m; komşuları ")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("8: 102.000 m")));
        EXPECT_TRUE(messages[0].contains(QStringLiteral("12: 101.000 m, 14: 103.000 m")));
        const SurfaceSettings stored = readSurfaceSettings(store, surfaceSettingsSection(conversion.settingsSection));
        if (leaveOut) {
            ASSERT_NE(form->surface().model(), nullptr);
            // The plane of the other 24 points: levels 101 … 104, one line each.
            EXPECT_EQ(form->surface().model()->surface.vertexCount(), 24);
            // The highest level, 104 m, runs along the edge of the grid and counts as a line,
            // while the lowest, 100 m, gives none.
            EXPECT_EQ(form->surface().model()->contours.size(), 4u);
            EXPECT_TRUE(stored.enabled);
            // The report asks for a record's number by its index from 0. The numbers run from 1 in
            // record order, so index 12 is point 13.
            const QString report = surfaceReport(*form->surface().model(), [](qsizetype i) { return QString::number(i + 1); });
            EXPECT_TRUE(report.contains(QStringLiteral("(şüpheli) olduğu için 1 nokta alınmadı: 13"))) << report.toStdString();
        } else {
            EXPECT_EQ(form->surface().model(), nullptr);
            EXPECT_FALSE(form->surface().settings().enabled);
            EXPECT_FALSE(stored.enabled) << "the next showing does not ask again";
        }
    }
}

TEST_F(PlanSurfaceTest, ZerosAreLeftOutAndReported)
{
    SurfaceSettings settings;
    settings.enabled = true;
    writeSurfaceSettings(*std::make_unique<SettingsStore>(), surfaceSettingsSection(conversion.settingsSection), settings);
    form->records = gridWithMiddle(0);
    form->show();
    QApplication::processEvents();
    QApplication::processEvents();
    // A zero is taken as a missing elevation and left out without a question, unlike the 99999 of
    // the test above.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_NE(form->surface().model(), nullptr);
    // Holds record indices from 0, so 12 stands for point 13.
    EXPECT_EQ(form->surface().model()->surface.noElevation, (std::vector<qsizetype>{12}));
    EXPECT_EQ(form->surface().model()->contours.size(), 4u);
    const QString report = surfaceReport(*form->surface().model(), [](qsizetype i) { return QString::number(i + 1); });
    EXPECT_TRUE(report.contains(QStringLiteral("Kotu olmadığı (0) için 1 nokta alınmadı: 13"))) << report.toStdString();
}

TEST_F(PlanSurfaceTest, WorkTooBigIsRefusedInTurkishAndTheSurfaceIsSwitchedOff)
{
    // 100 … 104 m at 0.00001 m: 400,000 levels, more than 100,000.
    SurfaceSettings settings;
    settings.enabled = true;
    settings.contours.interval = 0.00001;
    SettingsStore store;
    writeSurfaceSettings(store, surfaceSettingsSection(conversion.settingsSection), settings);
    // 102 m is the plane's own value at the middle, so no point is suspicious and the refusal is
    // the only message.
    form->records = gridWithMiddle(102);
    form->show();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(messages.size(), 1);
    // Only the end is compared, which leaves the opening words free. The interval proposed gives 4
    // / 0.00005 = 80,000 levels, under the limit, where 0.00002 would still give 200,000.
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Eğri aralığı bu noktalar için çok küçük: 100000 düzeyden fazla "
                                                    "eğri çıkar. Bu noktalar için uygun eğri aralığı: 0.00005 m.")))
        << messages[0].toStdString();
    EXPECT_EQ(form->surface().model(), nullptr);
    // Off in the view and in the store alike, so that the next showing does not start the same
    // work again.
    EXPECT_FALSE(form->surface().settings().enabled);
    EXPECT_FALSE(readSurfaceSettings(store, surfaceSettingsSection(conversion.settingsSection)).enabled);
}
