// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/PrintSettings.h"
#include "gui/PlanView.h"
#include "gui/PrintFrameMode.h"
#include "PlanViewFixture.h"

#include "gui/Dialogs.h"
#include "core/app/OpenConversion.h"
#include "core/settings/SettingsStore.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PageGeometry.h"
#include "gui/PaintBox.h"
#include "core/view/Viewport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

// The plan view's navigation: the print frame against the printed area, the
// rubber band's reach, the equal scale, finding a point, the wheel and the
// middle-button drag.

namespace {

class PlanNavigation : public PlanViewFixture
{
protected:
    QStringList answers;  ///< point numbers the find question will be answered with

    void SetUp() override
    {
        setPointNumberAsker([this](QWidget *, const QString &) { return answers.isEmpty() ? QString() : answers.takeFirst(); });
        PlanViewFixture::SetUp();
    }
    void TearDown() override
    {
        PlanViewFixture::TearDown();
        setPointNumberAsker({});
    }

    /// Shows the records on a paint box of `box` pixels and paints once, so
    /// that the view's scale is known.
    void open(const QByteArrayList &lines, QSize box = {600, 360})
    {
        form->records = lines;
        form->show();
        QApplication::processEvents();
        paintBox()->resize(box);
        QApplication::processEvents();
        paintBox()->grab();
    }

    PaintBox *paintBox() const { return form->paintBox(); }
    QScrollArea *scrBox() const { return form->findChild<QScrollArea *>(QStringLiteral("scrollArea")); }
    QAction *action(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }
    QString panel(int i) const { return form->findChild<QLabel *>(QStringLiteral("statusPanel%1").arg(i))->text(); }
    QPoint scroll() const
    {
        return {scrBox()->horizontalScrollBar()->value(), scrBox()->verticalScrollBar()->value()};
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton,
               Qt::MouseButtons held = Qt::NoButton)
    {
        if (type == QEvent::MouseButtonPress)
            held |= button;
        QMouseEvent event(type, QPointF(pos), paintBox()->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
        QApplication::sendEvent(paintBox(), &event);
    }
    void wheel(QPoint pos, int notches)
    {
        QWheelEvent event(QPointF(pos), paintBox()->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(paintBox(), &event);
    }
    /// Plan position (east, north) under paint-box pixel `pos`.
    QPointF planAt(QPoint pos) const
    {
        return {ScreenToEast(form->viewport().extent, pos.x(), paintBox()->width()), ScreenToNorth(form->viewport().extent, pos.y(), paintBox()->height())};
    }
    void startFrame()
    {
        QAction *item = action("printFrameAction");
        emit form->popupMenu()->aboutToShow();
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }
};

} // namespace

TEST_F(PlanNavigation, FrameCoversTheGroundThePagePrints)
{
    struct Case
    {
        const char *name;
        bool landscape;
    } cases[] = {{"portrait", false}, {"landscape", true}};
    open(stretchedGrid());
    ASSERT_EQ(form->viewport().metresPerPixel, 2.0);
    const double northPerRow = form->viewport().extent.NorthRange / paintBox()->height();
    ASSERT_EQ(northPerRow, 1.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        printSettings.landscape = c.landscape;
        startFrame();
        const PaperSize paper = paperSize(c.landscape);
        // Framed ground within a pixel of the printed paper, on both axes.
        EXPECT_NEAR(2 * form->printFrame().state().halfWidth * form->viewport().metresPerPixel, paper.widthMM, form->viewport().metresPerPixel);
        EXPECT_NEAR(2 * form->printFrame().state().halfHeight * northPerRow, paper.heightMM, northPerRow);

        // And so it is drawn: its top and bottom edges 2 × form->printFrame().state().halfHeight rows apart.
        const QImage plain = paintBox()->grab().toImage();
        mouse(QEvent::MouseMove, {300, 180});
        const QImage framed = paintBox()->grab().toImage();
        EXPECT_NE(framed.pixel(300, 180 - form->printFrame().state().halfHeight), plain.pixel(300, 180 - form->printFrame().state().halfHeight));
        EXPECT_NE(framed.pixel(300, 180 + form->printFrame().state().halfHeight - 1), plain.pixel(300, 180 + form->printFrame().state().halfHeight - 1));
        EXPECT_EQ(framed.pixel(300, 180 + form->printFrame().state().halfHeight + 1), plain.pixel(300, 180 + form->printFrame().state().halfHeight + 1));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &esc);
    }
}

TEST_F(PlanNavigation, RubberBandEndsAtThePointerAndTheReadoutFollows)
{
    open(stretchedGrid());
    const QImage plain = paintBox()->grab().toImage();
    action("zoomAction")->trigger();
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {400, 300});
    const QImage banded = paintBox()->grab().toImage();
    // The band's right and bottom edges run through the pointer's column and row, not one past.
    EXPECT_NE(banded.pixel(400, 200), plain.pixel(400, 200));
    EXPECT_EQ(banded.pixel(401, 200), plain.pixel(401, 200));
    EXPECT_NE(banded.pixel(250, 300), plain.pixel(250, 300));
    EXPECT_EQ(banded.pixel(250, 301), plain.pixel(250, 301));
    EXPECT_NE(banded.pixel(100, 200), plain.pixel(100, 200));
    EXPECT_NE(banded.pixel(250, 100), plain.pixel(250, 100));

    // The readout keeps following the pointer while the rectangle is chosen.
    EXPECT_EQ(panel(1), QStringLiteral("1700"));  // 900 + 400 × 2
    EXPECT_EQ(panel(0), QStringLiteral("5030"));  // 5330 − 300 × 1
    mouse(QEvent::MouseMove, {410, 310});
    EXPECT_EQ(form->viewport().pointerEast, 1720.0);
    EXPECT_EQ(form->viewport().pointerNorth, 5020.0);
}

TEST_F(PlanNavigation, EqualScaleMakesShapesTrueAndIsRemembered)
{
    open(stretchedGrid());
    EXPECT_FALSE(form->equalScale()) << "off until the user asks";
    ASSERT_EQ(form->viewport().metresPerPixel, 2.0);
    const QImage unequal = paintBox()->grab().toImage();

    action("equalScaleAction")->trigger();
    EXPECT_TRUE(form->equalScale());
    EXPECT_TRUE(action("equalScaleAction")->isChecked());
    EXPECT_EQ(SettingsStore(settingsPath).ReadNumber(conversion.settingsSection, QStringLiteral("EqualScale"), -1), 1);
    paintBox()->grab();
    // One metres-per-pixel on both axes: the larger, 2 m; the north range widens about its centre.
    EXPECT_EQ(form->viewport().metresPerPixel, 2.0);
    EXPECT_DOUBLE_EQ(form->viewport().extent.NorthRange / paintBox()->height(), 2.0);
    EXPECT_DOUBLE_EQ(form->viewport().extent.MinNorth + form->viewport().extent.NorthRange / 2, 5150.0);
    EXPECT_EQ(form->viewport().extent.EastRange, 1200.0);
    EXPECT_EQ(planAt({300, 180}), QPointF(1500.0, 5150.0));
    EXPECT_NE(paintBox()->grab().toImage(), unequal);

    // The frame then equals the printed area.
    startFrame();
    EXPECT_NEAR(2 * form->printFrame().state().halfWidth * form->viewport().metresPerPixel, 210.0, form->viewport().metresPerPixel);
    EXPECT_NEAR(2 * form->printFrame().state().halfHeight * form->viewport().metresPerPixel, 297.0, form->viewport().metresPerPixel);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &esc);

    // Kept across showings and window sizes.
    form->close();
    form = std::make_unique<PlanView>(printSettings, conversion, layerTable);
    open(stretchedGrid(), {400, 400});
    EXPECT_TRUE(form->equalScale());
    EXPECT_DOUBLE_EQ(form->viewport().extent.EastRange / 400, form->viewport().extent.NorthRange / 400);
    EXPECT_DOUBLE_EQ(form->viewport().metresPerPixel, 3.0);  // 1200 m over 400 columns

    // Off again: the records' own extent.
    action("equalScaleAction")->trigger();
    EXPECT_FALSE(form->equalScale());
    EXPECT_EQ(SettingsStore(settingsPath).ReadNumber(conversion.settingsSection, QStringLiteral("EqualScale"), -1), 0);
    EXPECT_EQ(form->viewport().extent.MinNorth, 4970.0);
    EXPECT_EQ(form->viewport().extent.NorthRange, 360.0);
    EXPECT_EQ(form->viewport().extent.EastRange, 1200.0);
}

TEST_F(PlanNavigation, FindCentresThePointAndReportsAMissingOne)
{
    open(stretchedGrid());
    QAction *find = action("findPointAction");
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->text(), QStringLiteral("Nokta Bul…"));
    EXPECT_EQ(find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_TRUE(form->actions().contains(find));

    answers << QStringLiteral("E1850N5250");
    find->trigger();
    ASSERT_TRUE(form->foundRecord().has_value());
    EXPECT_GE(form->viewport().zoomFactor, 5);
    EXPECT_EQ(paintBox()->size(), scrBox()->maximumViewportSize() * form->viewport().zoomFactor);
    EXPECT_TRUE(action("overviewAction")->isVisible());
    // The point sits in the middle of the visible area.
    const QSize visible = scrBox()->viewport()->size();
    const QPoint middle = scroll() + QPoint(visible.width() / 2, visible.height() / 2);
    const QPointF there = planAt(middle);
    EXPECT_NEAR(there.x(), 1850.0, form->viewport().extent.EastRange / paintBox()->width());
    EXPECT_NEAR(there.y(), 5250.0, form->viewport().extent.NorthRange / paintBox()->height());
    // Marked with a ring until the next action.
    const QImage marked = paintBox()->grab().toImage();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &key);
    EXPECT_FALSE(form->foundRecord().has_value());
    EXPECT_NE(paintBox()->grab().toImage(), marked);
    EXPECT_TRUE(messages.isEmpty());

    // A number no record has: "bulunamadı", and the view stays where it was.
    const QPoint before = scroll();
    const int factor = form->viewport().zoomFactor;
    answers << QStringLiteral("YOK1");
    find->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("bulunamadı"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("YOK1")));
    EXPECT_FALSE(form->foundRecord().has_value());
    EXPECT_EQ(scroll(), before);
    EXPECT_EQ(form->viewport().zoomFactor, factor);

    // Cancelling the question does nothing.
    find->trigger();
    EXPECT_EQ(messages.size(), 1);
}

// Points on one easting, on one northing, or a single point give the extent
// no width on that axis: the point is still found, zoomed to and centred,
// the middle of the plot standing for the axis without width.
TEST_F(PlanNavigation, FindWorksWhenTheExtentHasNoWidth)
{
    struct Case
    {
        const char *name;
        QByteArrayList lines;
        const char *number;
        double east, north;
        bool eastFlat, northFlat;
    };
    const Case cases[] = {
        {"all on one easting", {"A 1500.000 5000.000 1", "B 1500.000 5200.000 2", "C 1500.000 5400.000 3"}, "B",
         1500, 5200, true, false},
        {"all on one northing", {"A 1000.000 5000.000 1", "B 1400.000 5000.000 2", "C 2000.000 5000.000 3"}, "B",
         1400, 5000, false, true},
        {"a single point", {"A 1234.000 5678.000 9"}, "A", 1234, 5678, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        open(c.lines);
        answers << QString::fromLatin1(c.number);
        action("findPointAction")->trigger();
        ASSERT_TRUE(form->foundRecord().has_value());
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_GE(form->viewport().zoomFactor, 5);
        const QSize visible = scrBox()->viewport()->size();
        const QPoint middle = scroll() + QPoint(visible.width() / 2, visible.height() / 2);
        const ViewExtent &extent = form->viewport().extent;
        if (c.eastFlat)
            EXPECT_NEAR(middle.x(), paintBox()->width() / 2, 1);
        else
            EXPECT_NEAR(planAt(middle).x(), c.east, extent.EastRange / paintBox()->width());
        if (c.northFlat)
            EXPECT_NEAR(middle.y(), paintBox()->height() / 2, 1);
        else
            EXPECT_NEAR(planAt(middle).y(), c.north, extent.NorthRange / paintBox()->height());
    }
}

TEST_F(PlanNavigation, WheelBackToTheOverviewReusesItsPicture)
{
    open(stretchedGrid());
    paintBox()->resize(scrBox()->maximumViewportSize());
    const QImage overview = form->grab().toImage();
    const QPoint pointer(420, 130);
    wheel(scroll() + pointer, 1);
    form->grab();
    const int zoomedDraws = form->plotDraws();
    wheel(scroll() + pointer, -1);
    ASSERT_EQ(form->viewport().zoomFactor, 1);
    EXPECT_EQ(form->grab().toImage(), overview);
    EXPECT_EQ(form->plotDraws(), zoomedDraws) << "the overview is drawn again";
}

TEST_F(PlanNavigation, WheelZoomsAroundThePointerAndMiddleButtonDrags)
{
    open(stretchedGrid());
    const QSize overview = scrBox()->maximumViewportSize();
    paintBox()->resize(overview);  // the overview, as the window fits it
    const QPoint pointer(420, 130);  // in the window: the paint box is not scrolled yet
    const QPointF first = planAt(pointer);

    struct Step
    {
        const char *name;
        int notches, factor;
    } steps[] = {{"one notch in", 1, 2}, {"two more", 2, 4}, {"past the largest", 9, 10},
                 {"one notch out", -1, 9}, {"back past the overview", -20, 1}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const QPointF under = planAt(scroll() + pointer);
        const double column = form->viewport().extent.EastRange / paintBox()->width(), row = form->viewport().extent.NorthRange / paintBox()->height();
        wheel(scroll() + pointer, s.notches);
        EXPECT_EQ(form->viewport().zoomFactor, s.factor);
        EXPECT_EQ(paintBox()->size(), overview * s.factor);
        // The same plan position stays under the pointer, within a pixel of the view before the step.
        const QPointF now = planAt(scroll() + pointer);
        EXPECT_NEAR(now.x(), under.x(), column + 0.01);
        EXPECT_NEAR(now.y(), under.y(), row + 0.01);
    }
    EXPECT_EQ(planAt(pointer), first);
    EXPECT_EQ(scroll(), QPoint(0, 0));
    EXPECT_TRUE(action("zoomAction")->isVisible());

    // The middle button drags the plan the way the pointer moves.
    wheel(pointer, 3);
    const QPoint start = scroll();
    ASSERT_GT(start.x(), 100);
    ASSERT_GT(start.y(), 100);
    mouse(QEvent::MouseButtonPress, start + QPoint(300, 200), Qt::MiddleButton);
    mouse(QEvent::MouseMove, start + QPoint(260, 150), Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(scroll(), start + QPoint(40, 50));
    mouse(QEvent::MouseButtonRelease, start + QPoint(260, 150), Qt::MiddleButton);
    mouse(QEvent::MouseMove, start + QPoint(100, 100));
    EXPECT_EQ(scroll(), start + QPoint(40, 50)) << "the drag ends with the release";
    EXPECT_EQ(form->viewport().zoomFactor, 4);

    // No change of scale under a zoom rectangle being dragged or under the print frame.
    action("zoomAction")->trigger();
    mouse(QEvent::MouseButtonPress, scroll() + QPoint(50, 50), Qt::LeftButton);
    wheel(scroll() + pointer, 1);
    EXPECT_EQ(form->viewport().zoomFactor, 4);
    mouse(QEvent::MouseButtonRelease, scroll() + QPoint(150, 120), Qt::LeftButton);
    const int zoomed = form->viewport().zoomFactor;
    startFrame();
    wheel(scroll() + pointer, -1);
    answers << QStringLiteral("E1500N5150");
    action("findPointAction")->trigger();
    EXPECT_EQ(form->viewport().zoomFactor, zoomed);
    EXPECT_FALSE(form->foundRecord().has_value());
}
