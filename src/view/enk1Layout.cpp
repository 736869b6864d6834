/*
 * Builds the plan view's window: widgets, popup menu and signal connections. The paint box lies in
 * a scroll area and passes painting and mouse events by signals to the form's im1 handlers, while
 * the menu's actions lead to its click handlers. The north arrow belongs to the viewport instead
 * of the paint box, so scrolling does not move it. The zoom choice and the popup are set up only
 * after the menu and its actions exist.
 */
#include "view/enk1.h"

#include "app/Resources.h"
#include "view/PaintBox.h"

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

constexpr int PanelWidths[4] = {100, 100, 100, 50};

} // namespace

// Each call creates a new set of widgets and connections, so it must run once per form.
void TXYZForm::buildWindow()
{
    setObjectName(QStringLiteral("XYZForm"));
    setWindowTitle(QStringLiteral("Koordinat Görünüm"));
    // CustomizeWindowHint drops the default title bar hints, so only those listed count and there
    // is no maximise button. Changing flags hides a visible window, so this belongs before the
    // first show.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setSizeGripEnabled(false);

    ScrBox = new QScrollArea(this);
    ScrBox->setObjectName(QStringLiteral("ScrBox"));
    ScrBox->setFrameShape(QFrame::NoFrame);
    // The paint box keeps its own size, and scroll bars appear when it outgrows the viewport.
    ScrBox->setWidgetResizable(false);
    ScrBox->setFocusPolicy(Qt::NoFocus);
    ScrBox->viewport()->setBackgroundRole(QPalette::Base);
    ScrBox->viewport()->setAutoFillBackground(true);

    // Made without a parent: setWidget hands it to the scroll area, which then owns and deletes
    // it.
    im1 = new PaintBox;
    im1->setObjectName(QStringLiteral("im1"));
    ScrBox->setWidget(im1);

    // The north arrow stays at the top right of the visible area while the plot scrolls under it.
    Image1 = new QLabel(ScrBox->viewport());
    Image1->setObjectName(QStringLiteral("Image1"));
    // Clicks on the arrow reach the paint box beneath it.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Must come before the pixmap is loaded, as a ":/" path resolves only once its resource is
    // registered.
    registerResources();
    QPixmap arrow(QStringLiteral(":/images/north.png"));
    if (!arrow.isNull()) {
        arrow.setMask(arrow.createMaskFromColor(Qt::white));  // only the black pixels are drawn
        Image1->setPixmap(arrow);
    }
    // Placed for the designed width of 632: left edge at 587, right edge at 602, 30 pixels from
    // the border.
    Image1->setGeometry(632 - 45, 30, 15, 45);
    Image1->raise();

    sb1 = new QStatusBar(this);
    sb1->setObjectName(QStringLiteral("sb1"));
    sb1->setSizeGripEnabled(false);
    sb1->setCursor(Qt::PointingHandCursor);
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(sb1);
        m_panels[i]->setObjectName(QStringLiteral("sb1Panel%1").arg(i));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        if (i < 3)
            m_panels[i]->setFixedWidth(PanelWidths[i]);
        else
            m_panels[i]->setMinimumWidth(PanelWidths[i]);  // the last panel runs to the right edge
        sb1->addWidget(m_panels[i], i < 3 ? 0 : 1);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives the scroll area all the height the status bar leaves.
    layout->addWidget(ScrBox, 1);
    layout->addWidget(sb1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuBuyut = PopupMenu1->addAction(QStringLiteral("Büyüt"));
    MenuBuyut->setObjectName(QStringLiteral("MenuBuyut"));
    MenuGenel = PopupMenu1->addAction(QStringLiteral("Genel Görünüm"));
    MenuGenel->setObjectName(QStringLiteral("MenuGenel"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("BB"));
    Ayarlar1 = PopupMenu1->addAction(QStringLiteral("Ayarlar"));
    Ayarlar1->setObjectName(QStringLiteral("Ayarlar1"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("B"));
    Cik1 = PopupMenu1->addAction(QStringLiteral("Çıkış"));
    Cik1->setObjectName(QStringLiteral("Cik1"));
    showZoomChoice(true);
    setPopupAttached(true);

    connect(MenuBuyut, &QAction::triggered, this, &TXYZForm::BuyutClick);
    connect(MenuGenel, &QAction::triggered, this, &TXYZForm::GenelClick);
    connect(Ayarlar1, &QAction::triggered, this, &TXYZForm::DuzenClick);
    connect(Cik1, &QAction::triggered, this, &TXYZForm::k1Click);
    // Qt emits this signal only under the CustomContextMenu policy. The position is in paint box
    // coordinates, hence mapToGlobal.
    connect(im1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(im1->mapToGlobal(pos)); });
    connect(im1, &PaintBox::painted, this, &TXYZForm::im1Paint);
    connect(im1, &PaintBox::mouseDown, this, &TXYZForm::im1MouseDown);
    connect(im1, &PaintBox::mouseMove, this, &TXYZForm::im1MouseMove);
    connect(im1, &PaintBox::mouseUp, this, &TXYZForm::im1MouseUp);

    resize(632, 434);
}

