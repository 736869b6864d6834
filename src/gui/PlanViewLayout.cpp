// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/PlanView.h"

#include "gui/Resources.h"
#include "gui/PaintBox.h"

#include <QAction>
#include <QBitmap>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

// The plan view's controls, as the window was designed: a client area of
// 632 × 434 pixels, the scroll box over it, the status bar below, and the
// popup menu of the paint box.

namespace {

// Creates the plan view's child widgets and connects their signals to the handlers that do the
// work. The paint box sits in the scroll area and hands each repaint to paintPlot and its mouse
// signals to the paintBox handlers, while the menu's actions start the zoom pick, the overview,
// the layers dialog or closing.
constexpr int PanelWidths[4] = {100, 100, 100, 50};

} // namespace

// Has to run before addNavigationCommands, which looks through m_popupMenu for its last separator
// and installs an event filter on m_paintBox.
void PlanView::buildWindow()
{
    setObjectName(QStringLiteral("planView"));
    setWindowTitle(QStringLiteral("Koordinat Görünüm"));
    // With CustomizeWindowHint the title bar gets only the buttons listed, so there is no maximise
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setSizeGripEnabled(false);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // zoomAround sizes the paint box itself, to the overview size times the factor; a resizable
    // widget would be stretched back to the viewport.
    m_scrollArea->setWidgetResizable(false);
    // A focused scroll area would use the arrow and page keys for scrolling before the dialog saw
    // them.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->viewport()->setBackgroundRole(QPalette::Base);
    m_scrollArea->viewport()->setAutoFillBackground(true);

    m_paintBox = new PaintBox;
    m_paintBox->setObjectName(QStringLiteral("paintBox"));
    // The scroll area takes ownership, so the paint box is created without a parent.
    m_scrollArea->setWidget(m_paintBox);

    // The north arrow stays at the top right of the visible area while the plot scrolls under it.
    m_northArrow = new QLabel(m_scrollArea->viewport());
    m_northArrow->setObjectName(QStringLiteral("northArrow"));
    m_northArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The ":/" path below is looked up in Qt's resource system, so registration comes first.
    registerResources();
    QPixmap arrow(QStringLiteral(":/images/north.png"));
    if (!arrow.isNull()) {
        arrow.setMask(arrow.createMaskFromColor(Qt::white));  // only the black pixels are drawn
        m_northArrow->setPixmap(arrow);
    }
    // At the designed width x is 632 − 45 = 587, so the 15-pixel label ends at 602.
    m_northArrow->setGeometry(632 - 45, 30, 15, 45);
    // The paint box is a sibling under the same viewport and would hide the arrow if stacked above
    // it.
    m_northArrow->raise();

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setCursor(Qt::PointingHandCursor);
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(m_statusBar);
        m_panels[i]->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        if (i < 3)
            m_panels[i]->setFixedWidth(PanelWidths[i]);
        else
            m_panels[i]->setMinimumWidth(PanelWidths[i]);  // the last panel runs to the right edge
        m_statusBar->addWidget(m_panels[i], i < 3 ? 0 : 1);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scrollArea, 1);
    layout->addWidget(m_statusBar);

    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("popupMenu"));
    m_zoomAction = m_popupMenu->addAction(QStringLiteral("Büyüt"));
    m_zoomAction->setObjectName(QStringLiteral("zoomAction"));
    m_overviewAction = m_popupMenu->addAction(QStringLiteral("Genel Görünüm"));
    m_overviewAction->setObjectName(QStringLiteral("overviewAction"));
    m_popupMenu->addSeparator()->setObjectName(QStringLiteral("layersSeparator"));
    m_layersAction = m_popupMenu->addAction(QStringLiteral("Ayarlar"));
    m_layersAction->setObjectName(QStringLiteral("layersAction"));
    // Must stay the last separator: the navigation commands are inserted just before it.
    m_popupMenu->addSeparator()->setObjectName(QStringLiteral("exitSeparator"));
    m_exitAction = m_popupMenu->addAction(QStringLiteral("Çıkış"));
    m_exitAction->setObjectName(QStringLiteral("exitAction"));
    showZoomChoice(true);
    setPopupAttached(true);

    connect(m_zoomAction, &QAction::triggered, this, &PlanView::startZoomPick);
    connect(m_overviewAction, &QAction::triggered, this, &PlanView::showOverview);
    connect(m_layersAction, &QAction::triggered, this, &PlanView::editLayers);
    connect(m_exitAction, &QAction::triggered, this, &PlanView::closeWindow);
    // The signal gives paint-box coordinates, but popup() needs global ones.
    connect(m_paintBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popupMenu->popup(m_paintBox->mapToGlobal(pos)); });
    connect(m_paintBox, &PaintBox::painted, this, &PlanView::paintPlot);
    connect(m_paintBox, &PaintBox::mouseDown, this, &PlanView::paintBoxPressed);
    connect(m_paintBox, &PaintBox::mouseMove, this, &PlanView::paintBoxMoved);
    connect(m_paintBox, &PaintBox::mouseUp, this, &PlanView::paintBoxReleased);

    // The height includes the status bar, so the scroll area gets less than 434 pixels.
    resize(632, 434);
}

