// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "PlanViewFixture.h"
#include "PrintPdf.h"

#include "core/settings/SettingsStore.h"
#include "core/surface/SurfaceSettings.h"
#include "gui/PaintBox.h"
#include "gui/Printouts.h"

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
const QRgb Maroon = qRgb(128, 0, 0);

class PlanSurfaceTest : public PlanViewFixture
{
protected:
    void SetUp() override
    {
        PlanViewFixture::SetUp();
        layerTable.Visible[LayerTable::ContourLayer] = 1;
        layerTable.Colour[LayerTable::ContourLayer] = Maroon;
    }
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
        QTimer::singleShot(0, [=] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            dialog->findChild<QCheckBox *>(QStringLiteral("surfaceEnabled"))->setChecked(on);
            dialog->findChild<QComboBox *>(QStringLiteral("contourInterval"))->setCurrentText(interval);
            dialog->findChild<QLineEdit *>(QStringLiteral("maxEdge"))->setText(maxEdge);
            dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        });
        form->findChild<QAction *>(QStringLiteral("surfaceAction"))->trigger();
    }
    // Pixels in the contour colour (the rings run along the pixel rows and columns).
    int maroonPixels()
    {
        const QImage image = paintBox()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xffffff) == (Maroon & 0xffffff);
        return count;
    }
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
    EXPECT_GT(maroonPixels(), 100);
    const SurfaceSettings stored =
        readSurfaceSettings(SettingsStore(), surfaceSettingsSection(conversion.settingsSection));
    EXPECT_TRUE(stored.enabled);
    EXPECT_EQ(stored.contours.interval, 2.0);

    // The press at the centre: the two-point estimate as before, the surface's value beside it.
    const QSize box = paintBox()->size();
    pressAt(QPoint(box.width() / 2, box.height() / 2));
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
    EXPECT_EQ(form->surface().model()->surface.triangles.size(), 4u);

    // The layer "Eğri" off: nothing drawn, the surface still read out.
    layerTable.Visible[LayerTable::ContourLayer] = 0;
    paintBox()->update();
    EXPECT_EQ(maroonPixels(), 0);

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
        QTimer::singleShot(0, [dialog] {
            // Asked again after the error box: now a usable value, with a comma.
            dialog->findChild<QComboBox *>(QStringLiteral("contourInterval"))->setCurrentText(QStringLiteral("2,5"));
            dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        });
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    });
    form->findChild<QAction *>(QStringLiteral("surfaceAction"))->trigger();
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
    writeSurfaceSettings(*std::make_unique<SettingsStore>(), surfaceSettingsSection(conversion.settingsSection), settings);
    open();
    ASSERT_NE(form->surface().model(), nullptr);
    layerTable.Colour[LayerTable::ContourLayer] = qRgb(255, 0, 0);
    for (int n = 1; n <= 3; ++n)
        layerTable.Visible[n] = 0;  // only the contours are red
    for (const bool withSurface : {false, true}) {
        SCOPED_TRACE(withSurface);
        QFile::remove(out.pdf);
        ASSERT_TRUE(printFramedPlot(nullptr, Pyramid, 1050, 2050, 1, printSettings, conversion, layerTable,
                                    withSurface ? form->surface().sharedModel() : nullptr));
        // 100 m at 1:1000 is 100 mm: the rings lie within the page's middle 120 mm.
        const QImage page = pageImage(out.pdf, 1, 150, out.dir.path());
        EXPECT_EQ(pixelsOfChannel(page, 0) > 50, withSurface);
    }
}
