// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "PlanViewFixture.h"
#include "PrintPdf.h"

#include "gui/LayersDialog.h"
#include "gui/PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// What the user made of the plan view (zoom, scroll, marker size, the
// "Genel Görünüm" offer) outlives every dialog, question and print that takes
// the activation away and gives it back; only a new set of records fits the
// view anew.

namespace {

/// What the user sees of the view.
struct ViewState
{
    int factor = 0;
    QSize box;
    QPoint scroll;
    double metresPerPixel = 0;
    int markerHalf = 0;
    QString scaleText;  ///< status panel 3
    bool overviewOffered = false;

    bool operator==(const ViewState &o) const
    {
        return factor == o.factor && box == o.box && scroll == o.scroll && metresPerPixel == o.metresPerPixel
               && markerHalf == o.markerHalf && scaleText == o.scaleText && overviewOffered == o.overviewOffered;
    }
};

std::ostream &operator<<(std::ostream &out, const ViewState &s)
{
    return out << "factor " << s.factor << ", box " << s.box.width() << "x" << s.box.height() << ", scroll "
               << s.scroll.x() << "," << s.scroll.y() << ", " << s.metresPerPixel << " m/px, marker "
               << s.markerHalf << ", scale \"" << s.scaleText.toStdString() << "\", overview offered "
               << s.overviewOffered;
}

class PlanViewState : public PlanViewFixture
{
protected:
    printpdf::PdfPrinting printing;  // the print goes to a PDF file
    QStringList answers;             ///< point numbers the find question is answered with
    std::unique_ptr<LayersDialog> layers;

    void SetUp() override
    {
        setPointNumberAsker([this](QWidget *, const QString &) { return answers.isEmpty() ? QString() : answers.takeFirst(); });
        PlanViewFixture::SetUp();
        layers = std::make_unique<LayersDialog>(layerTable, conversion);
        form->setLayersDialog(layers.get());
    }
    void TearDown() override
    {
        form->setLayersDialog(nullptr);
        PlanViewFixture::TearDown();
        layers.reset();
        setPointNumberAsker({});
    }

    PaintBox *paintBox() const { return form->paintBox(); }
    QScrollArea *scrollArea() const { return form->findChild<QScrollArea *>(QStringLiteral("scrollArea")); }
    QAction *action(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }

    /// Shows the records as "Görünüm" does, with the view the active window.
    void open(const QByteArrayList &lines)
    {
        form->records = lines;
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        paintBox()->repaint();
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, QPointF(pos), paintBox()->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
        QApplication::sendEvent(paintBox(), &event);
    }
    void key(QWidget *to, int code)
    {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }
    /// "Büyüt", a rectangle dragged, then one step right and down with the arrow keys.
    void zoomAndScroll()
    {
        action("zoomAction")->trigger();
        mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
        mouse(QEvent::MouseMove, {200, 160});
        mouse(QEvent::MouseButtonRelease, {200, 160}, Qt::LeftButton);
        key(form.get(), Qt::Key_Right);
        key(form.get(), Qt::Key_Down);
    }
    ViewState state()
    {
        paintBox()->repaint();  // paints what is visible; sets the scale and the marker size  // a paint sets the scale and the marker size
        ViewState s;
        s.factor = form->viewport().zoomFactor;
        s.box = paintBox()->size();
        s.scroll = {scrollArea()->horizontalScrollBar()->value(), scrollArea()->verticalScrollBar()->value()};
        s.metresPerPixel = form->viewport().metresPerPixel;
        s.markerHalf = form->viewport().markerHalf;
        s.scaleText = form->findChild<QLabel *>(QStringLiteral("statusPanel3"))->text();
        s.overviewOffered = action("overviewAction")->isVisible();
        return s;
    }
    void startPrintFrame()
    {
        emit form->popupMenu()->aboutToShow();
        ASSERT_TRUE(action("printFrameAction")->isEnabled());
        action("printFrameAction")->trigger();
    }
    /// "Ayarlar", closed by `close` once the dialog runs.
    void runLayersDialog(std::function<void(LayersDialog *)> close)
    {
        LayersDialog *dialog = layers.get();
        QTimer::singleShot(0, dialog, [dialog, close] { close(dialog); });
        action("layersAction")->trigger();
        EXPECT_FALSE(dialog->isVisible());
    }
};

} // namespace

TEST_F(PlanViewState, ZoomAndScrollOutliveDialogsQuestionsAndPrints)
{
    open(stretchedGrid());
    const ViewState overview = state();
    zoomAndScroll();
    const ViewState zoomed = state();
    ASSERT_GT(zoomed.factor, 1);
    ASSERT_NE(zoomed.scroll, QPoint(0, 0));
    ASSERT_LT(zoomed.metresPerPixel, overview.metresPerPixel);
    ASSERT_TRUE(zoomed.overviewOffered);

    struct Case
    {
        const char *name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"print frame, confirmed and printed", [&] {
             startPrintFrame();
             mouse(QEvent::MouseMove, {300, 200});
             mouse(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton);
             mouse(QEvent::MouseButtonRelease, {300, 200}, Qt::LeftButton);
             EXPECT_TRUE(QFile::exists(printing.pdf));
         }},
        {"print frame, left with Esc", [&] {
             startPrintFrame();
             mouse(QEvent::MouseMove, {300, 200});
             key(form.get(), Qt::Key_Escape);
         }},
        {"Ayarlar, İptal", [&] {
             runLayersDialog([](LayersDialog *d) { d->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click(); });
         }},
        {"Ayarlar, Esc", [&] { runLayersDialog([this](LayersDialog *d) { key(d, Qt::Key_Escape); }); }},
        {"Nokta Bul, cancelled", [&] { action("findPointAction")->trigger(); }},
        {"Nokta Bul, no such point", [&] {
             answers << QStringLiteral("YOK");
             action("findPointAction")->trigger();
             ASSERT_FALSE(messages.isEmpty());
             EXPECT_TRUE(messages.last().contains(QStringLiteral("bulunamadı")));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        leaveAndReturn();
        EXPECT_EQ(state(), zoomed);
    }

    // A find shows its point zoomed in; coming back from its question keeps that.
    answers << QStringLiteral("E1500N5150");
    action("findPointAction")->trigger();
    ASSERT_TRUE(form->foundRecord().has_value());
    const ViewState found = state();
    leaveAndReturn();
    EXPECT_EQ(state(), found);

    // A new set of records is fitted anew: the overview.
    form->close();
    QByteArrayList fewer = stretchedGrid();
    fewer.removeLast();
    open(fewer);
    leaveAndReturn();
    const ViewState fresh = state();
    EXPECT_EQ(fresh.factor, 1);
    EXPECT_EQ(fresh.box, scrollArea()->maximumViewportSize());
    EXPECT_EQ(fresh.scroll, QPoint(0, 0));
    EXPECT_FALSE(fresh.overviewOffered);
}

TEST_F(PlanViewState, FindProposesTheNumberAskedForLast)
{
    QStringList proposals;
    setPointNumberAsker([&](QWidget *, const QString &proposed) {
        proposals << proposed;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
    open(stretchedGrid());
    answers << QStringLiteral("E1500N5150") << QStringLiteral(" YOK ");
    for (int i = 0; i < 4; ++i)
        action("findPointAction")->trigger();
    // Nothing the first time; then the last number asked for, found or not
    // (trimmed); a cancelled question keeps it.
    EXPECT_EQ(proposals, (QStringList{QString(), QStringLiteral("E1500N5150"), QStringLiteral("YOK"), QStringLiteral("YOK")}));
}
