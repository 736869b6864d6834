// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/PrintSettings.h"
#include "gui/PlanView.h"
#include "gui/PrintFrameMode.h"
#include "MenuItems.h"
#include "PlanViewFixture.h"

#include "gui/Dialogs.h"
#include "core/app/OpenConversion.h"
#include "core/settings/SettingsStore.h"
#include "core/layers/LayerTable.h"
#include "gui/LayersDialog.h"
#include "gui/PaintBox.h"
#include "gui/PlanPointerMode.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {


// Records the events a print-frame-like mode receives.
class RecordingMode : public PlanPointerMode
{
public:
    // While this is false the view must treat the mode as absent: FrameModeGetsEventsFirst clears
    // it and expects the next move to reach the view and leave the event list empty.
    bool active = true;
    QStringList events;
    bool isActive() const override { return active; }
    void pointerMoved(const QPoint &pos) override { events << QStringLiteral("move %1,%2").arg(pos.x()).arg(pos.y()); }
    void pointerReleased(Qt::MouseButton button, const QPoint &) override
    {
        // Every button but the left is noted as "right" and the position is dropped, so the list
        // tells the order and kind of releases, not where they fell.
        events << (button == Qt::LeftButton ? QStringLiteral("left") : QStringLiteral("right"));
    }
    void escapePressed() override { events << QStringLiteral("esc"); }
    void viewClosed() override { events << QStringLiteral("closed"); }
    // Paints are not noted, so the event list holds only input and closing and can be compared
    // whole, however often the view repaints.
    void drawOverlay(QPainter &) override {}
};

// Drives the view with synthetic events and reads the outcome from its labels, scroll bars and
// viewport(). sendEvent returns only after the event is handled, so a test can check straight
// after a press, move, release or key; showing, resizing and activating windows also need the
// event loop, hence processEvents in those helpers.
class PlanViewTest : public PlanViewFixture
{
protected:
    void open(const QByteArrayList &lines)
    {
        // Set before show(), because showing the view is what gathers the extent. A window that is
        // already visible gets no new show event, so a test that opens twice hides or closes the
        // view in between.
        form->records = lines;
        form->show();
        QApplication::processEvents();
    }

    // The object names are part of what the view has to keep: findChild returns null for an
    // unknown name, and the tests use the results unchecked.
    PaintBox *paintBox() const { return form->findChild<PaintBox *>(QStringLiteral("paintBox")); }
    QScrollArea *scrBox() const { return form->findChild<QScrollArea *>(QStringLiteral("scrollArea")); }
    // Panel 0 shows the north and panel 1 the east under the pointer, panel 2 the estimated
    // elevation and panel 3 the scale of the last plot.
    QString panel(int i) const { return form->findChild<QLabel *>(QStringLiteral("statusPanel%1").arg(i))->text(); }
    QAction *action(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }
    QPoint scroll() const
    {
        return {scrBox()->horizontalScrollBar()->value(), scrBox()->verticalScrollBar()->value()};
    }

    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
    {
        // Only a press reports its button as held; Qt leaves the released button out of a release.
        // Moves report none either, so a drag in these tests works only because the view remembers
        // the first corner itself.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, QPointF(pos), paintBox()->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
        QApplication::sendEvent(paintBox(), &event);
    }
    void move(QPoint pos) { mouse(QEvent::MouseMove, pos); }
    void press(QPoint pos, Qt::MouseButton button = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, pos, button); }
    void release(QPoint pos, Qt::MouseButton button = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, pos, button); }
    void key(int code)
    {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &event);
    }
    // A paint box of the worked example's size, scrolled to the top left.
    void useBox(QSize size)
    {
        // The size sticks because the scroll area is not widgetResizable; otherwise it would
        // stretch the box to its own viewport. The expected scales, zoomed sizes and marker pixels
        // below hold only for the size given here.
        paintBox()->resize(size);
        QApplication::processEvents();
    }
};

// Each record is a point number, east, north and elevation, separated by spaces.
const QByteArrayList WorkedExtent = {"1 1000.4 2000.0 1.000", "2 1050.0 2020.0 2.000", "3 1100.6 2050.5 3.000"};
// Seen from 1000 east, 2000 north, A lies 5 m away (3 east, 4 north), B and D 1 m, E 2 m and C 10
// m. The list is not in order of distance.
const QByteArrayList WorkedEstimate = {"A 1003 2004 10.00", "B 1000 2001 11.00", "C 1010 2000 12.00",
                                       "D 999 2000 13.00", "E 1002 2000 14.00"};

} // namespace

TEST_F(PlanViewTest, LayoutCaptionAndPopup)
{
    open(WorkedExtent);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Koordinat Görünüm"));
    EXPECT_FALSE(scrBox()->widgetResizable());
    EXPECT_EQ(scrBox()->widget(), paintBox());
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("statusPanel0"))->width(), 100);
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("statusPanel2"))->width(), 100);
    // The expected list includes "Genel Görünüm" although its action is hidden at this point, so
    // this checks which entries exist and their order; the visibility of the two zoom entries is
    // checked separately below.
    EXPECT_EQ(menuItems(form->findChild<QMenu *>(QStringLiteral("popupMenu"))->actions()),
              (QStringList{QStringLiteral("Büyüt"), QStringLiteral("Genel Görünüm"), QStringLiteral("-"),
                           QStringLiteral("Ayarlar"), QStringLiteral("Çerçeveli Yazdır (1/1000)"),
                           QStringLiteral("Nokta Bul…"), QStringLiteral("Eşit ölçek"), QStringLiteral("Yüzey…"),
                           QStringLiteral("-"),
                           QStringLiteral("Çıkış")}));
    EXPECT_TRUE(action("zoomAction")->isVisible());
    EXPECT_FALSE(action("overviewAction")->isVisible());

    // The north arrow sits 45 pixels from the right edge and 30 from the top once a plot is painted.
    paintBox()->grab();
    const QLabel *arrow = form->findChild<QLabel *>(QStringLiteral("northArrow"));
    EXPECT_EQ(arrow->size(), QSize(15, 45));
    EXPECT_EQ(arrow->mapTo(form.get(), QPoint(0, 0)), QPoint(form->width() - 45, 30));
}

TEST_F(PlanViewTest, ShowGathersTheExtentAndReadoutsFollowThePointer)
{
    open(WorkedExtent);
    // The values agree with a margin of a tenth of the span on each side, rounded to whole metres.
    // East spans 100.2 m: 1000.4 − 10.02 gives 990 and 1100.6 + 10.02 gives 1111, a range of 121.
    // North spans 50.5 m: 1994.95 gives 1995 and 2055.55 gives 2056, a range of 61.
    EXPECT_EQ(form->viewport().extent.MinNorth, 1995);
    EXPECT_EQ(form->viewport().extent.MinEast, 990);
    EXPECT_EQ(form->viewport().extent.EastRange, 121);
    EXPECT_EQ(form->viewport().extent.NorthRange, 61);
    EXPECT_EQ(form->viewport().zoomFactor, 1);

    useBox({628, 411});
    // The scale is set by painting, not by resizing, so the box has to be painted before panel 3
    // and metresPerPixel are read.
    paintBox()->grab();
    EXPECT_EQ(panel(3), QStringLiteral("1 pixel = 0.192675159235669metre"));
    EXPECT_DOUBLE_EQ(form->viewport().metresPerPixel, 121.0 / 628);

    move({0, 0});
    EXPECT_EQ(panel(0), QStringLiteral("2056"));
    EXPECT_EQ(panel(1), QStringLiteral("990"));
    // One pixel right adds 121 / 628 = 0.193 m to the east; one pixel down takes 61 / 411 = 0.148
    // m from the north, giving 2055.85. Rows and columns have their own scales: with the column
    // scale the north would read 2055.81.
    move({1, 1});
    EXPECT_EQ(panel(0), QStringLiteral("2055.85"));
    EXPECT_EQ(panel(1), QStringLiteral("990.19"));
    EXPECT_EQ(form->viewport().pointerNorth, 2055.85);
    EXPECT_EQ(form->viewport().pointerEast, 990.19);
}

TEST_F(PlanViewTest, EmptyListShowsNoCoordinatesAndIgnoresPresses)
{
    open({});
    // The extent of an empty list is not zero, so nothing may be worked out from it. The checks
    // below expect the readouts and the scale text to stay blank and the pointer position to stay
    // 0.
    EXPECT_EQ(form->viewport().extent.MinNorth, 11000000);
    useBox({628, 411});
    // No points: neither plan coordinates nor pixel numbers under the pointer.
    move({12, 400});
    EXPECT_EQ(panel(1), QString());
    EXPECT_EQ(panel(0), QString());
    EXPECT_EQ(form->viewport().pointerNorth, 0);
    press({12, 400});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(panel(2), QString());
    paintBox()->grab();
    EXPECT_EQ(panel(3), QString());  // nothing painted, no scale text
}

TEST_F(PlanViewTest, TheNorthArrowIsTopRightWhateverThePlotHolds)
{
    // 45 pixels from the window's right edge, 30 from the top of the plot,
    // at the designed size and at another, with or without a plot to paint.
    const struct
    {
        const char *name;
        QByteArrayList lines;
    } cases[] = {
        {"no records", {}},
        {"one record, all zeros", {"0 0 0 0"}},
        {"a survey", WorkedExtent},
    };
    for (const auto &c : cases) {
        for (const QSize size : {QSize(632, 450), QSize(1000, 700)}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.width()));
            // Makes the following show() a real one, so that the new records are taken up in every
            // round.
            form->hide();
            open(c.lines);
            // The view can be maximised when shown; the normal state has to come first for the
            // size to apply.
            form->setWindowState(Qt::WindowNoState);
            form->resize(size);
            QApplication::processEvents();
            paintBox()->grab();
            const QLabel *arrow = form->findChild<QLabel *>(QStringLiteral("northArrow"));
            EXPECT_EQ(arrow->mapTo(form.get(), QPoint(0, 0)), QPoint(form->width() - 45, 30));
        }
    }
}

TEST_F(PlanViewTest, UnreadableRecordReportsAndStillOpens)
{
    open({"1 1000 2000 1", "2 1100 2050 x", "3 5000 9000 1"});
    EXPECT_EQ(messages, QStringList{QStringLiteral("TREVOS Tasko: 'x' is not a valid floating point value")});
    EXPECT_TRUE(form->isVisible());
    // Only the first record counts: reading stops at the bad one, and the third, though readable,
    // would have pushed MaxNorth far beyond 2000. A single point has no span and so gets no
    // margin.
    EXPECT_EQ(form->viewport().extent.MinEast, 1000);
    EXPECT_EQ(form->viewport().extent.MaxNorth, 2000);
}

TEST_F(PlanViewTest, ZoomIntoDraggedRectangle)
{
    struct Case
    {
        const char *name;
        QPoint first, second;
        QPoint scroll;
    };
    // Every rectangle is 100 × 60 pixels and zooms by 6, and the scroll is a corner times 6. Down
    // and right starts from the first corner; the other two start from the second, so down and
    // left gives 100 × 6 = 600 across and 160 × 6 = 960 down.
    const Case cases[] = {
        {"down and right", {100, 100}, {200, 160}, {600, 600}},
        {"up and left", {200, 160}, {100, 100}, {600, 600}},
        {"down and left", {200, 100}, {100, 160}, {600, 960}},
    };
    open(WorkedExtent);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the zoom of the round before; the pixel positions of the cases are meant for the
        // overview at factor 1.
        action("overviewAction")->trigger();
        useBox({628, 411});
        action("zoomAction")->trigger();
        EXPECT_TRUE(form->zoomPick().active);
        EXPECT_TRUE(action("overviewAction")->isVisible());
        EXPECT_FALSE(action("zoomAction")->isVisible());
        press(c.first);
        EXPECT_EQ(form->zoomPick().x1, c.first.x());
        move((c.first + c.second) / 2);
        move(c.second);
        EXPECT_EQ(form->zoomPick().x2, c.second.x());
        release(c.second);
        EXPECT_EQ(form->viewport().zoomFactor, 6);
        EXPECT_EQ(paintBox()->size(), QSize(3768, 2466));
        EXPECT_EQ(scroll(), c.scroll);
        EXPECT_FALSE(form->zoomPick().active);
        // −1 stands for "no first corner yet", so a later zoom cannot start from this one's
        // corner.
        EXPECT_EQ(form->zoomPick().x1, -1);
        EXPECT_TRUE(action("overviewAction")->isVisible());
    }
}

TEST_F(PlanViewTest, ZoomCornerCases)
{
    open(WorkedExtent);
    useBox({628, 411});

    // Up and to the right: no zoom, the band keeps following from the first corner.
    action("zoomAction")->trigger();
    // The second release below has no press of its own: it zooms from this corner, 10 pixels right
    // and 10 down, because the refused release left the pick armed.
    press({100, 160});
    release({200, 100});
    EXPECT_EQ(form->viewport().zoomFactor, 1);
    EXPECT_TRUE(form->zoomPick().active);
    EXPECT_EQ(form->zoomPick().x1, 100);
    EXPECT_EQ(form->zoomPick().y1, 160);
    release({110, 170});
    EXPECT_EQ(form->viewport().zoomFactor, 10);  // 10 × 10 pixels: raw factor 53, cut to 10
    EXPECT_EQ(paintBox()->size(), QSize(6280, 4110));

    // "Genel Görünüm" restores the stored overview size.
    SettingsStore(settingsPath).WriteNumber(conversion.settingsSection, QStringLiteral("Width"), 628);
    SettingsStore(settingsPath).WriteNumber(conversion.settingsSection, QStringLiteral("Height"), 411);
    // The size comes from the settings file when the action runs, which is why writing it just
    // before is enough.
    action("overviewAction")->trigger();
    EXPECT_EQ(paintBox()->size(), QSize(628, 411));
    EXPECT_EQ(form->viewport().zoomFactor, 1);
    EXPECT_EQ(scroll(), QPoint(0, 0));
    EXPECT_TRUE(action("zoomAction")->isVisible());

    // Zoom armed, released without a first corner: nothing happens.
    action("zoomAction")->trigger();
    release({300, 300});
    EXPECT_TRUE(form->zoomPick().active);
    EXPECT_EQ(form->zoomPick().x1, -1);
    EXPECT_EQ(form->viewport().zoomFactor, 1);
}

TEST_F(PlanViewTest, PressEstimatesTheElevation)
{
    open(WorkedEstimate);
    // Sets the exact place to estimate for. No move may come between this and the press, since a
    // move would replace the position with the one under the pointer.
    form->viewport().pointerNorth = 2000;
    form->viewport().pointerEast = 1000;
    press({5, 5});
    EXPECT_EQ(panel(2), QStringLiteral("12"));
    EXPECT_TRUE(messages.isEmpty());

    // Fewer than three records: two give their mean, one its own elevation; no error box.
    form->records = {"1 1 1 1", "2 2 2 2"};
    press({5, 5});
    EXPECT_EQ(panel(2), QStringLiteral("1.5"));
    form->records = {"1 1 1 7.25"};
    press({5, 5});
    EXPECT_EQ(panel(2), QStringLiteral("7.25"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PlanViewTest, RecordsAreReadAgainOnlyWhenTheListChanges)
{
    open(WorkedEstimate);
    const PlotRecords *first = &form->parsedRecords();
    EXPECT_EQ(first->size(), 5);
    const qsizetype before = form->parsedRecords().size();
    EXPECT_EQ(before, 5);
    QByteArrayList changed = form->records;
    // The copy shares its data with the view's list until it is changed; append then detaches it,
    // so the view sees the sixth record only after the assignment below.
    changed.append("F 1001 2000 20.00");
    form->records = changed;
    EXPECT_EQ(form->parsedRecords().size(), 6);
    // One unreadable record empties the whole result rather than dropping out alone: the size goes
    // from 6 to 0 and failure() is set.
    changed[0] = "A 1003 2004 bad";
    form->records = changed;
    EXPECT_EQ(form->parsedRecords().size(), 0);
    ASSERT_TRUE(form->parsedRecords().failure());
}

TEST_F(PlanViewTest, PlotShowsLayersAndRubberBandInvertsWithoutRedrawing)
{
    open({"1 1000 2000 10.5", "2 1100 2060 11.5", "3 1050 2030 12.5"});
    useBox({628, 411});
    // Pixels of one layer colour (text is anti-aliased against white: its strongest channel tells).
    auto count = [](const QImage &image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // A channel must lead both others by more than 60. Half-covered red on white,
                // about (255, 128, 128), counts; a faint edge such as (255, 200, 200) does not,
                // nor do grey and black.
                const QRgb c = image.pixel(x, y);
                const int r = qRed(c), g = qGreen(c), b = qBlue(c);
                if (colour == Red)
                    n += r > g + 60 && r > b + 60;
                else if (colour == Blue)
                    n += b > r + 60 && b > g + 60;
            }
        return n;
    };
    const QImage all = paintBox()->grab().toImage();
    EXPECT_GT(count(all, Red), 0);
    EXPECT_GT(count(all, Blue), 0);

    // Changed straight in the table with no notice to the view, so the next paint has to pick it
    // up by itself.
    layerTable.Visible[2] = 0;
    const QImage noNumbers = paintBox()->grab().toImage();
    EXPECT_EQ(count(noNumbers, Blue), 0);
    EXPECT_GT(count(noNumbers, Red), 0);
    layerTable.Visible[2] = 1;

    const QImage plain = paintBox()->grab().toImage();
    // Taken after the plain grab, so that any further draw would come from arming the zoom, the
    // press, the moves or the second grab.
    const int drawsBefore = form->plotDraws();
    action("zoomAction")->trigger();
    // The last move ends at (100, 70), so the band runs from (20, 20) to there: (40, 20) is on its
    // top edge, (40, 40) inside and (200, 200) outside.
    press({20, 20});
    for (int i = 0; i < 5; ++i)
        move({60 + 10 * i, 50 + 5 * i});
    const QImage banded = paintBox()->grab().toImage();
    EXPECT_EQ(form->plotDraws(), drawsBefore);
    // The band's edge is the inverse of what lies under it; inside and outside stay.
    const QRgb under = plain.pixel(40, 20), inverted = banded.pixel(40, 20);
    EXPECT_EQ(inverted & 0xffffff, ~under & 0xffffff);
    EXPECT_EQ(banded.pixel(40, 40), plain.pixel(40, 40));
    EXPECT_EQ(banded.pixel(200, 200), plain.pixel(200, 200));
}

TEST_F(PlanViewTest, ArrowKeysScrollAndEscNeverCloses)
{
    open(WorkedExtent);
    useBox({628, 411});
    action("zoomAction")->trigger();
    press({100, 100});
    release({200, 160});
    ASSERT_EQ(scroll(), QPoint(600, 600));
    // An arrow key scrolls by a quarter of the window with its frame, not of the plot, so the step
    // does not grow with the zoom.
    const int quarterHeight = qRound(form->frameGeometry().height() / 4.0);
    const int quarterWidth = qRound(form->frameGeometry().width() / 4.0);
    key(Qt::Key_Down);
    EXPECT_EQ(scroll().y(), 600 + quarterHeight);
    key(Qt::Key_Left);
    EXPECT_EQ(scroll().x(), 600 - quarterWidth);
    // More steps than the way up needs; the scroll bar stops at 0, so the surplus has no effect.
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Up);
    EXPECT_EQ(scroll().y(), 0);
    key(Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(PlanViewTest, FrameModeGetsEventsFirst)
{
    open(WorkedEstimate);
    useBox({628, 411});
    RecordingMode mode;
    // The view keeps a plain pointer to this local object and outlives it, so it must be taken out
    // again before the test ends.
    form->setFrameMode(&mode);
    move({10, 20});
    EXPECT_EQ(panel(0), QString());  // the move was the mode's alone
    // The move never reached the view's own handling, so the position for the estimate has to be
    // set by hand.
    form->viewport().pointerNorth = 2000;
    form->viewport().pointerEast = 1000;
    press({10, 20});  // the press still estimates
    EXPECT_EQ(panel(2), QStringLiteral("12"));
    release({10, 20});
    release({10, 20}, Qt::RightButton);
    key(Qt::Key_Escape);
    form->close();
    EXPECT_EQ(mode.events, (QStringList{QStringLiteral("move 10,20"), QStringLiteral("left"), QStringLiteral("right"),
                                        QStringLiteral("esc"), QStringLiteral("closed")}));
    EXPECT_TRUE(form->records.isEmpty());
    EXPECT_FALSE(form->printFrame().state().active);

    mode.active = false;
    mode.events.clear();
    // Closing emptied the records, so they have to be given again.
    open(WorkedEstimate);
    move({10, 20});
    EXPECT_TRUE(mode.events.isEmpty());
    EXPECT_FALSE(panel(0).isEmpty());
    form->setFrameMode(nullptr);
}

TEST_F(PlanViewTest, AyarlarRetryReturnsToTheOverview)
{
    auto layersDialog = std::make_unique<LayersDialog>(layerTable, conversion);
    LayersDialog *const layers = layersDialog.get();
    form->setLayersDialog(layers);
    open(WorkedExtent);
    useBox({628, 411});
    // Fixes the size the overview returns to, so that in both rounds the same drag meets a 628 ×
    // 411 box and zooms by 6.
    SettingsStore(settingsPath).WriteNumber(conversion.settingsSection, QStringLiteral("Width"), 628);
    SettingsStore(settingsPath).WriteNumber(conversion.settingsSection, QStringLiteral("Height"), 411);
    struct Case
    {
        const char *name;
        int result;
        int zoomAfter;
    };
    for (const Case &c : {Case{"cancel keeps the zoom", mrCancel, 6}, Case{"retry: overview", mrRetry, 1}}) {
        SCOPED_TRACE(c.name);
        action("overviewAction")->trigger();
        action("zoomAction")->trigger();
        press({100, 100});
        release({200, 160});
        ASSERT_EQ(form->viewport().zoomFactor, 6);
        const int result = c.result;
        // Has to be queued before the action is triggered: the trigger returns only when the
        // dialog has ended, and the timer fires in the dialog's own event loop.
        QTimer::singleShot(0, layers, [layers, result] { layers->done(result); });
        action("layersAction")->trigger();
        EXPECT_EQ(form->viewport().zoomFactor, c.zoomAfter);
        EXPECT_EQ(action("overviewAction")->isVisible(), c.zoomAfter != 1);
    }
    // The dialog is destroyed at the end of this test, before TearDown destroys the view, so the
    // view must let go of it here.
    form->setLayersDialog(nullptr);
}

// Activating the view stores the paint box's overview size; "Genel Görünüm"
// returns to what was stored, not to a size the test wrote itself.
TEST_F(PlanViewTest, ActivationStoresTheOverviewSizeThatGenelReturnsTo)
{
    const QString width = QStringLiteral("Width"), height = QStringLiteral("Height");
    open(WorkedExtent);
    // open() only shows the window; the size is stored on activation, so that is asked for
    // explicitly.
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    ASSERT_TRUE(form->isActiveWindow());
    const QSize overview = paintBox()->size();
    ASSERT_GT(overview.width(), 100);
    ASSERT_GT(overview.height(), 100);
    // The default of −1 makes a value that was never written fail the comparison.
    EXPECT_EQ(SettingsStore(settingsPath).ReadNumber(conversion.settingsSection, width, -1), overview.width());
    EXPECT_EQ(SettingsStore(settingsPath).ReadNumber(conversion.settingsSection, height, -1), overview.height());

    action("zoomAction")->trigger();
    press({100, 100});
    release({200, 160});
    ASSERT_GT(form->viewport().zoomFactor, 1);
    ASSERT_NE(paintBox()->size(), overview);
    action("overviewAction")->trigger();
    EXPECT_EQ(paintBox()->size(), overview);
    EXPECT_EQ(form->viewport().zoomFactor, 1);

    // Activated again while maximised (no resize follows): stored again.
    SettingsStore(settingsPath).WriteNumber(conversion.settingsSection, width, 1);
    SettingsStore(settingsPath).WriteNumber(conversion.settingsSection, height, 1);
    leaveAndReturn();
    EXPECT_EQ(SettingsStore(settingsPath).ReadNumber(conversion.settingsSection, width, -1), overview.width());
    EXPECT_EQ(SettingsStore(settingsPath).ReadNumber(conversion.settingsSection, height, -1), overview.height());
}

// Markers take layer 1's colour from the table, also after Ayarlar changed it
// (the plot's marker picture must not keep the old colour).
TEST_F(PlanViewTest, MarkersFollowLayerOnesColourThroughAyarlar)
{
    auto layersDialog = std::make_unique<LayersDialog>(layerTable, conversion);  // loads the stored layers: every colour black
    LayersDialog *const layers = layersDialog.get();
    form->setLayersDialog(layers);
    ASSERT_EQ(layerTable.Colour[1] & 0xffffff, 0u);
    open(WorkedExtent);
    useBox({628, 411});
    // East: (1050 − 990) × 628 / 121 = 311.4. North, counted down from the top: (2056 − 2020) ×
    // 411 / 61 = 242.6, so row 243.
    const QPoint marker(311, 243);  // point 2 (1050, 2020) on the 628 × 411 box
    EXPECT_EQ(paintBox()->grab().toImage().pixel(marker) & 0xffffff, 0u);

    for (const int index : {13, 5, 10}) {  // blue, navy, red
        SCOPED_TRACE(index);
        QTimer::singleShot(0, layers, [layers, index] {
            QComboBox *box = layers->findChild<QComboBox *>(QStringLiteral("colourBox1"));
            const int entry = box->findData(QVariant::fromValue(uint(LayerPalette(index))));
            box->setCurrentIndex(entry);
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user, so it is emitted by hand.
            emit box->activated(entry);
            layers->findChild<QPushButton *>(QStringLiteral("applyButton"))->click();
        });
        action("layersAction")->trigger();
        // The mask drops the alpha byte, so only red, green and blue are compared.
        ASSERT_EQ(layerTable.Colour[1] & 0xffffff, LayerPalette(index) & 0xffffff);
        // The marker pixel is valid only for this size, and the dialog may have left the box at
        // another.
        useBox({628, 411});
        EXPECT_EQ(paintBox()->grab().toImage().pixel(marker) & 0xffffff, LayerPalette(index) & 0xffffff);
    }
    form->setLayersDialog(nullptr);
}

TEST_F(PlanViewTest, CikisClosesAndEmptiesTheList)
{
    open(WorkedExtent);
    action("exitAction")->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->records.isEmpty());
}
