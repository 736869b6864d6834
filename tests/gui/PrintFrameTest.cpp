// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "PrintPdf.h"
#include "PlanLayers.h"

#include "core/printing/PrintSettings.h"
#include "core/app/OpenConversion.h"
#include "gui/Resources.h"
#include "core/layers/LayerTable.h"
#include "core/printing/FramePrint.h"
#include "core/printing/PageGeometry.h"
#include "gui/PaintBox.h"
#include "core/view/Viewport.h"
#include "gui/PlanView.h"
#include "gui/PrintFrameMode.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace printpdf;

namespace {


/// Points every 50 m from easting 1000 to 2000 and northing 5000 to 5600,
/// named by their position ("E1400N5150"). The view's extent becomes
/// 900 … 2100 east and 4940 … 5660 north, 2 m a pixel on a 600 × 360 box.
QByteArrayList gridRecords()
{
    // Gives 13 rows of 21 points. The elevation carries the northing: north 5250 is written as
    // 250.25, which lets a test recognise a row by its printed elevation.
    QByteArrayList lines;
    for (int north = 5000; north <= 5600; north += 50)
        for (int east = 1000; east <= 2000; east += 50)
            lines << QStringLiteral("E%1N%2 %1.000 %2.000 %3.25").arg(east).arg(north).arg(north - 5000).toLatin1();
    return lines;
}

// The view works on this fixture's own settings and layer table, so a test can change a layer and
// read back the scale or paper turn that the view has set.
class PrintFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousSettings = qgetenv("KOLMO_SETTINGS");
        // Set before the view is built, so that the view runs on a settings path in the test's own
        // directory.
        qputenv("KOLMO_SETTINGS", out.dir.filePath(QStringLiteral("Kolmo.reg")).toLocal8Bit());
        conversion.settingsSection = QStringLiteral("Tasko\\Kolmo");
        showAllLayersInTestColours(layerTable);
        form = std::make_unique<PlanView>(printSettings, conversion, layerTable);
        form->records = gridRecords();
        form->show();
        QApplication::processEvents();
        // Resized only after the window has been shown and its events handled. At this size 1200 m
        // over 600 px and 720 m over 360 px both give 2 m a pixel, which the pixel positions in
        // the tests rely on.
        paintBox()->resize(600, 360);
        QApplication::processEvents();
        plain = paintBox()->grab().toImage();  // paints: the view's scale is now known
    }
    void TearDown() override
    {
        // The view goes first, while the settings path and the objects it was given are still in
        // place.
        form.reset();
        qputenv("KOLMO_SETTINGS", previousSettings);
    }

    PaintBox *paintBox() const { return form->paintBox(); }
    QAction *frameItem() const { return form->findChild<QAction *>(QStringLiteral("printFrameAction")); }
    /// Chooses "Çerçeveli Yazdır" from the popup menu.
    void startFrame()
    {
        QMenu *popup = form->popupMenu();
        // The menu is never opened here, so its signal is sent by hand; the item's enabled state
        // is checked only after it.
        emit popup->aboutToShow();
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(frameItem()->isEnabled());
        frameItem()->trigger();
    }

    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
    {
        // Qt reports the buttons still down after the event: the pressed one for a press, none for
        // a release or a plain move.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, QPointF(pos), paintBox()->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
        // Delivered synchronously, so a test can check the state straight after the call.
        QApplication::sendEvent(paintBox(), &event);
    }
    void move(QPoint pos) { mouse(QEvent::MouseMove, pos); }
    void click(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        // No move is sent first. A test that wants a frame under the click has to call move()
        // before it.
        mouse(QEvent::MouseButtonPress, pos, button);
        mouse(QEvent::MouseButtonRelease, pos, button);
    }
    void escape()
    {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &event);
    }
    /// The frame's edge pixels drawn over the plot: NOT-XOR of layer 1's red
    /// with the background leaves a red pixel.
    static bool reddish(const QImage &image, QPoint at)
    {
        // The margin of 100 rules out white, grey and black. Over white, NOT-XOR with (255, 0, 0)
        // gives (255, 0, 0), which passes.
        const QRgb c = image.pixel(at);
        return qRed(c) > qGreen(c) + 100 && qRed(c) > qBlue(c) + 100;
    }

    PdfPrinting out;
    QByteArray previousSettings;
    LayerTable layerTable;
    OpenConversion conversion;
    PrintSettings printSettings;
    std::unique_ptr<PlanView> form;
    // The plot without a frame, the baseline that later grabs are compared with pixel by pixel.
    QImage plain;
};

} // namespace

TEST_F(PrintFrame, PopupItemSetsUpTheFrameFromTheViewScale)
{
    ASSERT_EQ(form->viewport().metresPerPixel, 2.0);
    QAction *item = frameItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Çerçeveli Yazdır (1/1000)"));
    EXPECT_TRUE(form->findChild<QMenu *>(QStringLiteral("popupMenu"))->actions().contains(item));
    emit form->popupMenu()->aboutToShow();
    EXPECT_TRUE(item->isEnabled());
    item->trigger();

    EXPECT_TRUE(form->printFrame().state().active);
    EXPECT_EQ(printSettings.scale, 1);
    EXPECT_FALSE(form->printFrame().state().centre.has_value());
    // At 1/1000 the 210 × 297 mm page covers 210 × 297 m, so its halves are 105 m and 148.5 m.
    EXPECT_EQ(form->printFrame().state().halfWidth, 52);   // 105 m ÷ 2 m = 52.5, to even
    EXPECT_EQ(form->printFrame().state().halfHeight, 74);  // 148.5 m ÷ 2 m = 74.25
    // The right button turns the paper in this mode, so it must not open the popup menu as well.
    EXPECT_EQ(paintBox()->contextMenuPolicy(), Qt::PreventContextMenu);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    // Equal cache keys mean the same pixmap data, not merely pixels that look alike.
    EXPECT_EQ(QApplication::overrideCursor()->pixmap().cacheKey(), screenCursor(115).pixmap().cacheKey());
    // No frame until the pointer moves.
    EXPECT_EQ(paintBox()->grab().toImage(), plain);
    escape();

    // Without a drawn scale (one point: no extent) or without records, the item is not offered.
    for (const QByteArrayList &records : {QByteArrayList{"1 500123.456 4200456.789 1.0"}, QByteArrayList{}}) {
        form->close();
        form->records = records;
        // Cleared so that the 2 m a pixel left from the grid cannot keep the item enabled.
        form->viewport().metresPerPixel = 0;
        form->show();
        QApplication::processEvents();
        // Grabbing paints the box, and the scale is worked out in painting; the menu signal has to
        // come after it.
        paintBox()->grab();
        emit form->popupMenu()->aboutToShow();
        EXPECT_FALSE(item->isEnabled()) << records.size();
    }
}

TEST_F(PrintFrame, FrameFollowsThePointerWithoutRedrawingThePlot)
{
    startFrame();
    // Counted once the mode is on, so the later comparison covers just the moves and grabs in
    // between.
    const int draws = form->plotDraws();
    move({300, 192});
    EXPECT_EQ(form->printFrame().state().centre, QPoint(300, 192));
    const QImage framed = paintBox()->grab().toImage();
    keepImage(framed, QStringLiteral("frame-on-plan"));
    // The frame is 2 × 52 px wide and 2 × 74 px high around the pointer.
    for (QPoint edge : {QPoint(248, 192), QPoint(351, 192), QPoint(300, 118), QPoint(300, 265)}) {
        // Left 300 − 52 = 248, top 192 − 74 = 118; the far edges are one pixel short of the full
        // width and height, 300 + 52 − 1 = 351 and 192 + 74 − 1 = 265.
        EXPECT_TRUE(reddish(framed, edge)) << edge.x() << "," << edge.y();
        // Shows that the red comes from the frame and not from a marker already lying there.
        EXPECT_FALSE(reddish(plain, edge)) << edge.x() << "," << edge.y();
    }
    // One point inside the frame, then the pixels just outside each edge: the frame is a one-pixel
    // outline without a fill.
    for (QPoint off : {QPoint(300, 150), QPoint(247, 192), QPoint(352, 192), QPoint(300, 117), QPoint(300, 266)})
        EXPECT_EQ(framed.pixel(off), plain.pixel(off)) << off.x() << "," << off.y();

    for (int i = 1; i <= 5; ++i)
        move({300 + 10 * i, 192 + 4 * i});
    EXPECT_EQ(form->printFrame().state().centre, QPoint(350, 212));
    const QImage moved = paintBox()->grab().toImage();
    // The first frame's left edge must be gone again, its pixel back to the plot's own; the new
    // left edge is at 350 − 52 = 298.
    EXPECT_EQ(moved.pixel(248, 192), plain.pixel(248, 192));
    EXPECT_TRUE(reddish(moved, QPoint(298, 212)));
    EXPECT_EQ(form->plotDraws(), draws);

    // While the frame is on, moves write no readout.
    EXPECT_EQ(form->viewport().pointerEast, 0.0);

    // Esc takes the frame away and leaves the mode.
    escape();
    EXPECT_FALSE(form->printFrame().state().active);
    EXPECT_FALSE(form->printFrame().state().centre.has_value());
    EXPECT_EQ(paintBox()->grab().toImage(), plain);
}

TEST_F(PrintFrame, RightClickTurnsThePaperAndTwiceReturnsIt)
{
    startFrame();
    move({300, 192});
    struct Turn
    {
        const char *name;
        bool landscape;
        int halfWidth, halfHeight;
    };
    // The order matters, as the second turn starts from the paper the first one left. Across, half
    // of 297 m at 2 m a pixel is 74.25, so 74.
    for (const Turn &t : {Turn{"turned across", true, 74, 52}, Turn{"turned back upright", false, 52, 74}}) {
        SCOPED_TRACE(t.name);
        click({300, 192}, Qt::RightButton);
        EXPECT_TRUE(form->printFrame().state().active);
        EXPECT_EQ(printSettings.landscape, t.landscape);
        EXPECT_FALSE(form->printFrame().state().centre.has_value());
        EXPECT_EQ(form->printFrame().state().halfWidth, t.halfWidth);
        EXPECT_EQ(form->printFrame().state().halfHeight, t.halfHeight);
        EXPECT_EQ(paintBox()->grab().toImage(), plain) << "no frame until the pointer moves";
    }
    // Turning the paper asks the user nothing, unlike the left click.
    EXPECT_TRUE(out.messages.isEmpty());

    // Closing the view leaves the mode.
    move({300, 192});
    form->close();
    EXPECT_FALSE(form->printFrame().state().active);
    EXPECT_FALSE(form->printFrame().state().centre.has_value());
}

TEST_F(PrintFrame, LeftClickAsksThenPrintsTheFramedPointsAt1To1000)
{
    startFrame();
    // Not x = 300 as elsewhere: that is easting 1500, with page edges at 1395 and 1605, only 5 m
    // from the points at 1400 and 1600.
    move({290, 192});
    click({290, 192});
    // Must hold before back() is called on the list.
    ASSERT_FALSE(out.messages.isEmpty());
    const MessageRequest &question = out.messages.back();
    EXPECT_EQ(question.caption, QStringLiteral("Soru"));
    EXPECT_EQ(question.text, QStringLiteral("Seçtiğniz alan 1/1000 ölçeğinde\ryazdırılacak. Onaylıyormusunuz?"));
    EXPECT_EQ(question.style, unsigned(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_FALSE(form->printFrame().state().active);
    EXPECT_FALSE(form->printFrame().state().centre.has_value());
    EXPECT_EQ(form->viewport().markerHalf, 2);

    ASSERT_EQ(out.requests.size(), 1);
    EXPECT_EQ(out.requests[0].fileName, QStringLiteral("Dravik.pdf"));
    ASSERT_EQ(pageCount(out.pdf), 1);

    // (290, 192) is easting 1480, northing 5276: the page holds 1375 … 1585
    // east and 5127.5 … 5424.5 north, 4 × 6 of the grid's points, none of
    // them so near an edge that its number would be cut.
    EXPECT_EQ(ScreenToEast(form->viewport().extent, 290, 600), 1480.0);
    EXPECT_EQ(ScreenToNorth(form->viewport().extent, 192, 360), 5276.0);
    // 2480 px across 210 mm: a metre of ground is 11.81 px on the page.
    const double p = 2480.0 / 210.0;
    QSet<QString> expected;
    for (int north = 5150; north <= 5400; north += 50)
        for (int east = 1400; east <= 1550; east += 50)
            expected << QStringLiteral("E%1N%2").arg(east).arg(north);
    QSet<QString> printed;
    for (const Word &w : pageWords(out.pdf, 1)) {
        // Elevations are words on the page too; only point numbers start with E.
        if (!w.text.startsWith(QLatin1Char('E')))
            continue;
        printed << w.text;
        // Relies on four-digit coordinates: in "E1400N5150" the easting starts at index 1 and the
        // northing at index 6.
        const int east = w.text.mid(1, 4).toInt(), north = w.text.mid(6, 4).toInt();
        // Page y grows downwards, so it is measured from the north edge. E1400N5400 lies 25 m and
        // 24.5 m in, at pixel (295, 289).
        const int x = int(std::nearbyint((east - 1375.0) * p)), y = int(std::nearbyint((5424.5 - north) * p));
        SCOPED_TRACE(w.text.toStdString());
        // The number starts one zoom factor left of its point and one below it.
        EXPECT_NEAR(w.xMin, pointsOf(x - form->viewport().zoomFactor), 1.0);
        EXPECT_NEAR(w.yMin, pointsOf(y + form->viewport().zoomFactor), 1.5);
    }
    EXPECT_EQ(printed, expected);
    EXPECT_TRUE(smallText(pageWords(out.pdf, 1), 3.0).contains(QStringLiteral("250.25")));  // the elevation of N5250
}

TEST_F(PrintFrame, CancelPrintsNothingAndLayersDecideWhatIsPrinted)
{
    startFrame();
    move({300, 192});
    // Set before the click, because the question is answered while the click is being handled.
    out.answer = mrCancel;
    click({300, 192});
    EXPECT_FALSE(form->printFrame().state().active);
    EXPECT_TRUE(out.requests.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out.pdf));
    EXPECT_EQ(paintBox()->grab().toImage(), plain);

    // Elevations hidden: the numbers are printed, the elevations are not.
    out.answer = mrOk;
    layerTable.Visible[3] = 0;
    // The cancelled click ended the mode, so it has to be started again.
    startFrame();
    move({290, 192});
    click({290, 192});
    ASSERT_EQ(pageCount(out.pdf), 1);
    const QVector<Word> words = pageWords(out.pdf, 1);
    // One word for each of the 4 × 6 points on the page, its number; printed elevations would add
    // to the count.
    EXPECT_EQ(words.size(), 24);
    EXPECT_TRUE(smallText(words, 3.0).isEmpty());
}
