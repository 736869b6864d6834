// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/PrintFrameMode.h"

#include "gui/PrintFrameHost.h"
#include "gui/Dialogs.h"
#include "core/layers/LayerTable.h"
#include "core/printing/FramePrint.h"
#include "core/printing/PageGeometry.h"
#include "core/printing/PrintSettings.h"
#include "gui/Printouts.h"
#include "core/view/Viewport.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSize>

namespace {

/// The pointing hand of the frame.
constexpr int FrameCursor = 115;
/// Not a registered cursor: the program's normal arrow.
constexpr int NormalCursor = 0;

} // namespace

namespace {

/// The frame's half sizes on the view: its width at the view's metres per
/// column, its height at the metres per row of the paint box (the two differ
/// unless the view keeps an equal scale), so the frame covers what prints.
std::optional<FrameHalfSize> viewFrameHalfSize(PrintFrameHost &view, bool landscape, int scale)
{
    const int rows = view.plotSize().height();
    const double northMetresPerPixel = rows > 0 ? double(static_cast<long double>(view.viewport().extent.NorthRange) / rows) : 0.0;
    return frameHalfSize(view.viewport().metresPerPixel, northMetresPerPixel, landscape, scale);
}

} // namespace

bool PrintFrameMode::startPrintFrame()
{
    const int scale = m_settings.scale == 0 ? 1 : m_settings.scale;
    const auto half = viewFrameHalfSize(m_view, m_settings.landscape, scale);
    if (!half)
        return false;
    m_view.setProgramCursor(FrameCursor);
    m_view.setPopupAttached(false);
    m_settings.scale = scale;
    m_state.active = true;
    m_state.centre.reset();
    m_state.halfWidth = half->width;
    m_state.halfHeight = half->height;
    return true;
}

bool PrintFrameMode::canStart() const
{
    const int scale = m_settings.scale == 0 ? 1 : m_settings.scale;
    return !m_view.frameRecords().isEmpty() && viewFrameHalfSize(m_view, m_settings.landscape, scale).has_value();
}

QAction *PrintFrameMode::addMenuItem(QMenu &popup)
{
    const int scale = m_settings.scale == 0 ? 1 : m_settings.scale;
    auto *item = new QAction(QStringLiteral("Çerçeveli Yazdır (1/%1)").arg(qint64(scale) * 1000), &popup);
    item->setObjectName(QStringLiteral("printFrameAction"));
    QAction *before = nullptr;
    for (QAction *action : popup.actions())
        if (action->isSeparator())
            before = action;
    popup.insertAction(before, item);
    QObject::connect(item, &QAction::triggered, item, [this] { startPrintFrame(); });
    QObject::connect(&popup, &QMenu::aboutToShow, item, [this, item] { item->setEnabled(canStart()); });
    return item;
}

bool PrintFrameMode::isActive() const
{
    return m_state.active;
}

void PrintFrameMode::pointerMoved(const QPoint &pos)
{
    QRegion dirty = outlineRegion();
    m_state.centre = pos;
    dirty += outlineRegion();
    m_view.updateOverlay(dirty);
}

void PrintFrameMode::pointerReleased(Qt::MouseButton button, const QPoint &pos)
{
    if (button == Qt::LeftButton) {
        confirmAndPrint(pos);
    } else if (button == Qt::RightButton) {
        removeFrame();
        m_settings.landscape = !m_settings.landscape;
        if (!startPrintFrame())
            m_state.active = false;
    }
}

void PrintFrameMode::escapePressed()
{
    removeFrame();
    m_state.active = false;
}

void PrintFrameMode::viewClosed()
{
    removeFrame();
    m_state.active = false;
}

void PrintFrameMode::drawOverlay(QPainter &painter)
{
    if (!m_state.active || !m_state.centre)
        return;
    const QRgb colour = m_layers.Colour[1];
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(qRed(colour), qGreen(colour), qBlue(colour)), penWidth()));
    painter.setBrush(Qt::NoBrush);
    // A stroked QRect reaches one pixel past its right and bottom edges.
    painter.drawRect(frameOutline(*m_state.centre, m_state.halfWidth, m_state.halfHeight).adjusted(0, 0, -1, -1));
    painter.restore();
}

void PrintFrameMode::confirmAndPrint(const QPoint &pos)
{
    const int scale = m_settings.scale == 0 ? 1 : m_settings.scale;
    if (AskUser(frameQuestion(scale), FrameQuestionCaption, MB_OKCANCEL | MB_ICONQUESTION, m_view.frameWindow()) == mrOk) {
        const QSize box = m_view.plotSize();
        const double east = ScreenToEast(m_view.viewport().extent, pos.x(), box.width());
        const double north = ScreenToNorth(m_view.viewport().extent, pos.y(), box.height());
        runStep([&] { printFramedPlot(m_view.frameWindow(), m_view.frameRecords(), east, north, m_view.viewport().zoomFactor, m_settings, m_conversion, m_layers, m_view.frameSurface()); }, m_view.frameWindow());
        // The print draws its markers 2 pixels wide each way; the plan view
        // sets its own size again at its next drawing. Set once the job is
        // over, since the view keeps painting while the pages are drawn.
        m_view.viewport().markerHalf = 2;
        m_view.setProgramCursor(NormalCursor);
    }
    removeFrame();
    m_state.active = false;
}

void PrintFrameMode::removeFrame()
{
    const QRegion dirty = outlineRegion();
    m_state.centre.reset();
    if (!dirty.isEmpty())
        m_view.updateOverlay(dirty);
}

QRegion PrintFrameMode::outlineRegion() const
{
    if (!m_state.centre)
        return {};
    const QRect frame = frameOutline(*m_state.centre, m_state.halfWidth, m_state.halfHeight);
    const int reach = penWidth() + 1;
    QRegion outline(frame.adjusted(-reach, -reach, reach, reach));
    const QRect inner = frame.adjusted(reach, reach, -reach, -reach);
    if (inner.isValid())
        outline -= QRegion(inner);
    return outline;
}

int PrintFrameMode::penWidth() const
{
    return m_view.viewport().zoomFactor < 1 ? 1 : m_view.viewport().zoomFactor;
}
