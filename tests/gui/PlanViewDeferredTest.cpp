// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "PlanViewFixture.h"

#include "core/view/PlotPainter.h"
#include "core/view/PlotRecords.h"
#include "gui/PaintBox.h"

#include <QApplication>
#include <QCursor>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <limits>

// The plot drawn off the window's thread: the picture at hand shown at once,
// scaled and moved, the exact one after it; newer inputs stop older work;
// closing while a picture is drawn.

namespace {

class PlanViewDeferred : public PlanViewFixture
{
protected:
    qsizetype previousDeferred = 0;

    void SetUp() override
    {
        previousDeferred = PlanView::deferredPlotRecords();
        PlanView::setDeferredPlotRecords(1);  // every plot off the window's thread
        PlanViewFixture::SetUp();
    }
    void TearDown() override
    {
        PlanViewFixture::TearDown();
        PlanView::setDeferredPlotRecords(previousDeferred);
    }

    PaintBox *paintBox() const { return form->paintBox(); }
    QScrollArea *scrBox() const { return form->findChild<QScrollArea *>(QStringLiteral("scrollArea")); }
    QRect visible() const { return paintBox()->visibleRegion().boundingRect(); }
    QRgb background() const { return scrBox()->viewport()->palette().color(QPalette::Base).rgb(); }

    void open(const QByteArrayList &lines)
    {
        form->records = lines;
        form->show();
        QApplication::processEvents();
    }
    void wheel(QPoint pos, int notches)
    {
        QWheelEvent event(QPointF(pos), paintBox()->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(paintBox(), &event);
    }
    /// What the view shows of the paint box's visible part.
    QImage shown() const
    {
        return paintBox()->grab(visible()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    /// The plot of the visible part drawn straight by the painter, as the
    /// view drew it before any picture was drawn off its thread.
    QImage directPaint() const
    {
        const QRect area = visible();
        QImage image(area.size(), QImage::Format_RGB32);
        const int dotsPerMeter = qMax(1, qRound(paintBox()->logicalDpiX() / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(background());
        const PlotRecords records(form->records);
        PlotPainter painter;
        painter.paintImage(image, area.topLeft(), image.rect(), records,
                           ScreenMapping(form->viewport().extent, paintBox()->size()),
                           PlotStyle::forZoom(form->viewport().zoomFactor, layerTable));
        return image;
    }
    bool busyCursor() const
    {
        return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    }
};

// 2,000 points over a grid, so that the drawing takes a while.
QByteArrayList largerGrid()
{
    QByteArrayList lines;
    for (int north = 0; north < 40; ++north)
        for (int east = 0; east < 50; ++east)
            lines << QStringLiteral("P%1.%2 %3.000 %4.000 %5.50").arg(east).arg(north).arg(1000 + 7 * east)
                         .arg(5000 + 5 * north).arg(100 + north).toLatin1();
    return lines;
}

} // namespace

TEST_F(PlanViewDeferred, ThePreviewIsReplacedByTheExactPicture)
{
    open(stretchedGrid());
    // Before any picture: the background under the busy cursor, never black.
    const QImage first = shown();
    ASSERT_TRUE(form->plotPending());
    EXPECT_TRUE(busyCursor());
    QImage plain(first.size(), QImage::Format_RGB32);
    plain.fill(background());
    EXPECT_EQ(first, plain);

    waitForPlot();
    EXPECT_FALSE(busyCursor());
    EXPECT_GE(form->exactPictures(), 1);
    const QImage overview = shown();
    EXPECT_EQ(overview, directPaint());
    EXPECT_NE(overview, plain);

    // One notch in around a record's marker: at once the overview twice as
    // large, the marker still under the pointer; then the exact picture.
    const PlotRecords records(form->records);
    QPoint marker;
    ASSERT_TRUE(form->viewport().extent.pointToScreen(paintBox()->size(), records.east(0), records.north(0), marker));
    const QRgb markerColour = Red & 0xffffff;
    ASSERT_EQ(overview.pixel(marker - visible().topLeft()) & 0xffffff, markerColour);
    const QPoint inWindow = marker - visible().topLeft();
    const int drawsBefore = form->plotDraws();
    wheel(marker, 1);
    ASSERT_EQ(form->viewport().zoomFactor, 2);
    const QImage preview = shown();
    EXPECT_TRUE(form->plotPending());
    EXPECT_TRUE(busyCursor());
    EXPECT_EQ(form->plotDraws(), drawsBefore) << "nothing drawn on the window's thread";
    // The marker's dot, two pixels wide now, within a pixel of the pointer.
    int markerPixels = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            markerPixels += (preview.pixel(inWindow + QPoint(dx, dy)) & 0xffffff) == markerColour;
    EXPECT_GE(markerPixels, 2);

    waitForPlot();
    EXPECT_FALSE(busyCursor());
    const QImage exact = shown();
    EXPECT_EQ(exact, directPaint());
    EXPECT_NE(exact, preview);
}

TEST_F(PlanViewDeferred, NewerInputsStopOlderWork)
{
    open(largerGrid());
    waitForPlot();
    const int pictures = form->exactPictures();
    const int draws = form->plotDraws();
    // Five notches, each painted at once (previews), before any picture is started.
    const QPoint pointer = visible().center();
    for (int i = 0; i < 5; ++i) {
        wheel(pointer, 1);
        paintBox()->repaint();
    }
    EXPECT_EQ(form->viewport().zoomFactor, 6);
    EXPECT_EQ(form->plotDraws(), draws);
    waitForPlot();
    EXPECT_EQ(form->exactPictures(), pictures + 1) << "one exact picture for five notches";
    EXPECT_EQ(form->plotDraws(), draws + 1);
    EXPECT_EQ(shown(), directPaint());

    // A notch while a picture is being drawn: the older one stops or ends,
    // and the picture shown is the newer one's.
    wheel(pointer, -1);
    paintBox()->repaint();
    QApplication::processEvents();  // the picture for magnification 5 starts
    wheel(pointer, -1);
    paintBox()->repaint();
    waitForPlot();
    EXPECT_EQ(form->viewport().zoomFactor, 4);
    EXPECT_LE(form->exactPictures(), pictures + 3);
    EXPECT_EQ(shown(), directPaint());
}

TEST_F(PlanViewDeferred, ScrollShowsThePixelsItHasAtOnce)
{
    open(largerGrid());
    waitForPlot();
    wheel(visible().center(), 3);
    waitForPlot();
    const QImage before = shown();
    const QPoint scrollBefore(scrBox()->horizontalScrollBar()->value(), scrBox()->verticalScrollBar()->value());
    scrBox()->horizontalScrollBar()->setValue(scrollBefore.x() + 40);
    const QImage moved = shown();
    EXPECT_TRUE(form->plotPending());
    // The columns still in view moved 40 pixels left.
    for (int y = 0; y < moved.height(); y += 7) {
        EXPECT_EQ(moved.pixel(0, y), before.pixel(40, y));
        EXPECT_EQ(moved.pixel(moved.width() - 41, y), before.pixel(moved.width() - 1, y));
    }
    waitForPlot();
    EXPECT_EQ(shown(), directPaint());

    // Far past anything drawn: the background, never black, until the exact picture.
    scrBox()->horizontalScrollBar()->setValue(0);
    scrBox()->verticalScrollBar()->setValue(0);
    QImage plain(visible().size(), QImage::Format_RGB32);
    plain.fill(background());
    EXPECT_EQ(shown(), plain);
    waitForPlot();
    EXPECT_EQ(shown(), directPaint());
}

TEST_F(PlanViewDeferred, ClosingWhileAPictureIsDrawn)
{
    struct Case
    {
        const char *name;
        bool reading;  ///< while the records are read, or while the picture is drawn
        bool close;    ///< closed first, or destroyed straight away
    } cases[] = {{"closed while reading", true, true},
                 {"destroyed while reading", true, false},
                 {"closed while drawing", false, true},
                 {"destroyed while drawing", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        form->records = largerGrid();
        form->show();  // the records are read off the window's thread
        ASSERT_TRUE(form->plotPending());
        if (!c.reading) {
            while (form->plotPending() && !form->viewport().extent.EastRange)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QApplication::processEvents();  // the first picture starts
        }
        if (c.close) {
            form->close();
            EXPECT_FALSE(form->plotPending());
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            QApplication::processEvents();
        }
        form.reset();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        QApplication::processEvents();  // a picture's end posted before the close finds no view
    }
}
