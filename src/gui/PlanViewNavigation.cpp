// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The plan view's navigation beyond the zoom rectangle: an equal scale on
// both axes, finding a point by its number, zooming with the mouse wheel
// around the pointer and dragging the plan with the middle button.

#include "gui/PlanView.h"

#include "gui/Dialogs.h"
#include "gui/Help.h"
#include "core/app/OpenConversion.h"
#include "core/settings/SettingsStore.h"
#include "gui/PaintBox.h"
#include "gui/PlanPointerMode.h"
#include "core/view/Viewport.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QString EqualScaleValue = QStringLiteral("EqualScale");
const QString FindCaption = QStringLiteral("Nokta Bul");

/// Magnification a found point is shown at, unless the view is already closer.
constexpr int FindZoomFactor = 5;
constexpr int LargestZoomFactor = 10;
/// One notch of a common mouse wheel, in eighths of a degree.
constexpr int WheelNotch = 120;
/// Radius of the ring around a found point, pixels.
constexpr int FoundRingRadius = 12;

std::function<QString(QWidget *, const QString &)> &pointNumberAsker()
{
    static std::function<QString(QWidget *, const QString &)> asker;
    return asker;
}

QString askPointNumber(QWidget *parent, const QString &proposed)
{
    if (pointNumberAsker())
        return pointNumberAsker()(parent, proposed);
    QInputDialog dialog(parent);
    dialog.setWindowTitle(FindCaption);
    addHelpKey(&dialog, HelpPlanView);
    dialog.setLabelText(QStringLiteral("Nokta No:"));
    dialog.setTextValue(proposed);
    // Proposed and selected: Enter finds it again, typing replaces it.
    if (auto *entry = dialog.findChild<QLineEdit *>())
        entry->selectAll();
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

} // namespace

void setPointNumberAsker(std::function<QString(QWidget *parent, const QString &proposed)> asker)
{
    pointNumberAsker() = std::move(asker);
}

void PlanView::addNavigationCommands()
{
    m_findAction = new QAction(QStringLiteral("Nokta Bul…"), this);
    m_findAction->setObjectName(QStringLiteral("findPointAction"));
    m_findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_findAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_findAction);  // Ctrl+F works without opening the menu
    m_equalScaleAction = new QAction(QStringLiteral("Eşit ölçek"), this);
    m_equalScaleAction->setObjectName(QStringLiteral("equalScaleAction"));
    m_equalScaleAction->setCheckable(true);
    // Both go after the other commands, before the last separator and "Çıkış".
    QAction *before = nullptr;
    for (QAction *item : m_popupMenu->actions())
        if (item->isSeparator())
            before = item;
    m_popupMenu->insertAction(before, m_findAction);
    m_popupMenu->insertAction(before, m_equalScaleAction);

    connect(m_findAction, &QAction::triggered, this, &PlanView::findPointCommand);
    connect(m_equalScaleAction, &QAction::triggered, this, &PlanView::setEqualScale);
    m_paintBox->installEventFilter(this);
}

// ---- Equal scale ----

void PlanView::loadEqualScale()
{
    bool on = false;
    runStep([&] { on = store().ReadNumber(m_conversion.settingsSection, EqualScaleValue, 0) == 1; }, this);
    m_equalScale = on;
    m_equalScaleAction->setChecked(on);
    applyEqualScale();
}

void PlanView::setEqualScale(bool on)
{
    clearFoundMark();
    m_equalScale = on;
    m_equalScaleAction->setChecked(on);
    runStep([&] { store().WriteNumber(m_conversion.settingsSection, EqualScaleValue, on ? 1 : 0); }, this);
    if (on) {
        applyEqualScale();
    } else {
        m_viewport.extent = m_dataExtent;
    }
    m_paintBox->update();
}

void PlanView::applyEqualScale()
{
    // Off, the view keeps the extent of the records as it is.
    if (m_equalScale)
        m_viewport.extent = m_dataExtent.withEqualScale(m_paintBox->size());
}

// ---- Find a point ----

void PlanView::findPointCommand()
{
    clearFoundMark();
    // The print frame keeps the size it was set up with: no zoom under it.
    if (records.isEmpty() || (m_frameMode && m_frameMode->isActive()))
        return;
    const QString number = askPointNumber(this, m_lastFindNumber).trimmed();
    if (number.isEmpty())
        return;
    m_lastFindNumber = number;
    findPoint(number);
}

bool PlanView::findPoint(const QString &number)
{
    clearFoundMark();
    const PlotRecords &plotRecords = parsedRecords();
    const std::optional<qsizetype> index = plotRecords.indexOfNumber(number);
    const int factor = qMax(m_viewport.zoomFactor, FindZoomFactor);
    if (!index) {
        showMessage({QStringLiteral("Nokta \"%1\" bulunamadı.").arg(number), FindCaption,
                     MB_OK | MB_ICONINFORMATION, this});
        return false;
    }
    zoomAround(factor, QPoint(0, 0));
    QPoint at;
    if (!m_viewport.extent.pointToScreen(m_paintBox->size(), plotRecords.east(*index), plotRecords.north(*index), at))
        return false;
    // Centre it; near the plot's edge the scroll range stops short of that.
    const QSize visible = m_scrollArea->viewport()->size();
    m_scrollArea->horizontalScrollBar()->setValue(at.x() - visible.width() / 2);
    m_scrollArea->verticalScrollBar()->setValue(at.y() - visible.height() / 2);
    m_foundRecord = index;
    m_paintBox->update();
    return true;
}

void PlanView::clearFoundMark()
{
    if (!m_foundRecord)
        return;
    m_foundRecord.reset();
    m_paintBox->update();
}

void PlanView::drawFoundMark(QPainter &painter)
{
    if (!m_foundRecord)
        return;
    const PlotRecords &plotRecords = parsedRecords();
    if (*m_foundRecord >= plotRecords.size())
        return;
    QPoint at;
    if (!m_viewport.extent.pointToScreen(m_paintBox->size(), plotRecords.east(*m_foundRecord),
                                         plotRecords.north(*m_foundRecord), at))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // A white halo under a magenta ring shows on any layer colour.
    painter.setPen(QPen(Qt::white, 5));
    painter.drawEllipse(at, FoundRingRadius, FoundRingRadius);
    painter.setPen(QPen(QColor(255, 0, 255), 3));
    painter.drawEllipse(at, FoundRingRadius, FoundRingRadius);
    painter.restore();
}

// ---- Wheel zoom and middle-button drag ----

void PlanView::zoomAround(int factor, QPoint anchor)
{
    factor = qBound(1, factor, LargestZoomFactor);
    QScrollBar *horizontal = m_scrollArea->horizontalScrollBar();
    QScrollBar *vertical = m_scrollArea->verticalScrollBar();
    // Where the anchor is in the window, and where it lies in the plot as a
    // share of the paint box, so that the same plan position comes back there.
    const QPoint inWindow(anchor.x() - horizontal->value(), anchor.y() - vertical->value());
    const QSize oldBox = m_paintBox->size();
    const double shareX = oldBox.width() > 0 ? double(anchor.x()) / oldBox.width() : 0.0;
    const double shareY = oldBox.height() > 0 ? double(anchor.y()) / oldBox.height() : 0.0;

    const QSize overview = m_scrollArea->maximumViewportSize();
    m_viewport.zoomFactor = factor;
    m_paintBox->resize(overview * factor);
    showZoomChoice(factor == 1);
    const QPoint newAnchor(qRound(shareX * m_paintBox->width()), qRound(shareY * m_paintBox->height()));
    horizontal->setValue(newAnchor.x() - inWindow.x());
    vertical->setValue(newAnchor.y() - inWindow.y());
    m_paintBox->update();
}

bool PlanView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_paintBox)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        applyEqualScale();
        break;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        clearFoundMark();
        // Neither the print frame nor a zoom rectangle being dragged may
        // change scale under them.
        if (records.isEmpty() || (m_frameMode && m_frameMode->isActive()) || (m_zoomPick.active && m_zoomPick.x1 != -1))
            return true;
        m_wheelAngle += wheel->angleDelta().y();
        const int steps = m_wheelAngle / WheelNotch;
        if (steps == 0)
            return true;
        m_wheelAngle -= steps * WheelNotch;
        const int factor = qBound(1, m_viewport.zoomFactor + steps, LargestZoomFactor);
        if (factor != m_viewport.zoomFactor)
            zoomAround(factor, wheel->position().toPoint());
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::MiddleButton)
            break;
        clearFoundMark();
        m_dragging = true;
        m_dragStart = mouse->globalPosition().toPoint();
        m_dragScroll = QPoint(m_scrollArea->horizontalScrollBar()->value(), m_scrollArea->verticalScrollBar()->value());
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragging && (mouse->buttons() & Qt::MiddleButton)) {
            const QPoint moved = mouse->globalPosition().toPoint() - m_dragStart;
            m_scrollArea->horizontalScrollBar()->setValue(m_dragScroll.x() - moved.x());
            m_scrollArea->verticalScrollBar()->setValue(m_dragScroll.y() - moved.y());
        }
        break;  // the readouts follow the pointer as usual
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::MiddleButton)
            break;
        m_dragging = false;
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
