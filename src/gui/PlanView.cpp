// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/PlanView.h"

#include "gui/Dialogs.h"
#include "gui/Help.h"
#include "core/app/OpenConversion.h"
#include "gui/Resources.h"
#include "core/settings/SettingsStore.h"
#include "core/layers/LayerTable.h"
#include "gui/LayersDialog.h"
#include "gui/PrintFrameMode.h"
#include "core/view/ElevationEstimate.h"
#include "gui/PaintBox.h"
#include "gui/PlanPointerMode.h"
#include "core/view/Viewport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>

namespace {

const QString WidthValue = QStringLiteral("Width");
const QString HeightValue = QStringLiteral("Height");

int rounded(long double value)
{
    return int(roundHalfEven(value));
}

/// Below this many records a plot costs less than a frame or two to draw.
qsizetype deferredFrom = 20000;

// The rubber band from the first corner to the pointer: its outline runs on
// both corners' pixels and not one pixel past the pointer.
QRect bandRect(const ZoomPickState &pick)
{
    return QRect(QPoint(qMin(pick.x1, pick.x2), qMin(pick.y1, pick.y2)),
                 QSize(qAbs(pick.x2 - pick.x1), qAbs(pick.y2 - pick.y1)));
}

} // namespace

PlanView::PlanView(PrintSettings &printSettings, const OpenConversion &conversion, const LayerTable &layers,
                   QWidget *parent)
    : QDialog(parent), m_layers(layers), m_conversion(conversion)
{
    // One drawing thread: a newer picture starts when the older one has
    // stopped, so at most one is drawn at a time.
    m_plotThread = std::make_unique<QThreadPool>();
    m_plotThread->setMaxThreadCount(1);
    buildWindow();
    resetView();
    // The print frame: a pointer mode of its own, entered from the popup menu.
    m_printFrame = std::make_unique<PrintFrameMode>(*this, printSettings, conversion, layers);
    setFrameMode(m_printFrame.get());
    m_printFrame->addMenuItem(*m_popupMenu);
    addNavigationCommands();
    addHelpKey(this, HelpContents);
    addSurfaceCommand();
}

PlanView::~PlanView()
{
    stopPlotWork();
    setFrameMode(nullptr);
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

// ---- Window events ----

void PlanView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        prepareOverview();
        // The view is maximised when it becomes active; asked for before the
        // window is mapped, its first picture is drawn at the final size
        // rather than once at the first size and again maximised.
        if (!(windowState() & Qt::WindowMaximized)) {
            m_activationPending = true;
            setWindowState(windowState() | Qt::WindowMaximized);
        }
    }
}

void PlanView::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        maximiseAndFit();
}

void PlanView::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    keepProportion();
    placeNorthArrow();
}

void PlanView::keyPressEvent(QKeyEvent *event)
{
    handleKey(event);
    if (event->key() != Qt::Key_Escape)  // Esc never closes the view
        QDialog::keyPressEvent(event);
}

void PlanView::done(int result)
{
    viewClosing();
    QDialog::done(result);
}

void PlanView::resetView()
{
    m_viewport.extent = ViewExtent();
    m_viewport.zoomFactor = 1;
    m_zoomPick.active = false;
    m_zoomPick.x1 = -1;
    m_zoomPick.x2 = -1;
}

void PlanView::prepareOverview()
{
    setPanel(3, QString());
    m_scrollArea->horizontalScrollBar()->setValue(0);
    m_scrollArea->verticalScrollBar()->setValue(0);
    m_zoomPick.active = false;
    m_zoomPick.x1 = -1;
    m_zoomPick.x2 = -1;
    showZoomChoice(true);
    m_store = std::make_unique<SettingsStore>();
    m_viewport.zoomFactor = 1;
    stopPlotWork();
    m_plot.clear();
    m_shown = {};
    // A large list is read off the window's thread: the window comes up at
    // once, under the busy cursor, and can be zoomed, dragged or closed.
    if (records.size() >= deferredFrom && !records.isEmpty() && !m_records.isOf(records)) {
        startReading();
        return;
    }
    gatherOverview();
}

void PlanView::gatherOverview()
{
    // An unreadable record ends the pass; the edges gathered up to it stay.
    if (m_equalScale)
        m_viewport.extent = m_dataExtent;  // not the widened extent of the last showing
    ViewExtent extent = m_viewport.extent;
    runStep([&] {
        try {
            extent.gather(parsedRecords());
        } catch (...) {
            m_viewport.extent = extent;
            throw;
        }
        m_viewport.extent = extent;
    }, this);
    m_dataExtent = m_viewport.extent;
    clearFoundMark();
    loadEqualScale();
    prepareSurface();
    m_paintBox->update();
}

void PlanView::maximiseAndFit()
{
    if (!(windowState() & Qt::WindowMaximized)) {
        // The window system may maximise later; the resize that follows then fits and stores again.
        m_activationPending = true;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // The view comes back active from every dialog, question and print: a
    // zoomed view stays as the user left it. Only the overview follows the window.
    if (m_viewport.zoomFactor > 1)
        return;
    fitPaintBox();
    storeOverviewSize();
}

void PlanView::keepProportion()
{
    // Outer proportion 8:6 while the window has a size of its own (not maximised).
    if (!m_inResize && isVisible()
        && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
        const QRect outer = frameGeometry();
        const int w = rounded(static_cast<long double>(outer.height()) * 8 / 6);
        const int h = rounded(static_cast<long double>(w) * 6 / 8);
        // A window manager that will not take the size asked for gets asked once, not again and again.
        if (w == outer.width() && h == outer.height()) {
            m_proportionAsked = QSize();
        } else if (QSize(w, h) != m_proportionAsked) {
            m_proportionAsked = QSize(w, h);
            m_inResize = true;
            resize(width() + w - outer.width(), height() + h - outer.height());
            m_inResize = false;
        }
    }
    if (m_viewport.zoomFactor > 1) {
        // Zoomed: the same magnification of the new overview, around the middle of what was visible.
        const QSize overview = m_scrollArea->maximumViewportSize();
        if (m_paintBox->size() != overview * m_viewport.zoomFactor) {
            const QSize visible = m_scrollArea->viewport()->size();
            zoomAround(m_viewport.zoomFactor, QPoint(m_scrollArea->horizontalScrollBar()->value() + visible.width() / 2,
                                                     m_scrollArea->verticalScrollBar()->value() + visible.height() / 2));
        }
    } else {
        fitPaintBox();
    }
    if (m_activationPending && (windowState() & Qt::WindowMaximized)) {
        m_activationPending = false;
        storeOverviewSize();
    }
}

void PlanView::storeOverviewSize()
{
    // What the paint box fits to at the overview, also while the view is zoomed.
    const QSize overview = m_scrollArea->maximumViewportSize();
    runStep([&] {
        store().WriteNumber(m_conversion.settingsSection, WidthValue, overview.width());
        store().WriteNumber(m_conversion.settingsSection, HeightValue, overview.height());
    }, this);
}

void PlanView::handleKey(QKeyEvent *event)
{
    clearFoundMark();
    QScrollBar *vertical = m_scrollArea->verticalScrollBar();
    QScrollBar *horizontal = m_scrollArea->horizontalScrollBar();
    const QRect outer = frameGeometry();
    switch (event->key()) {
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - rounded(outer.height() / 4.0L));
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + rounded(outer.height() / 4.0L));
        break;
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - rounded(outer.width() / 4.0L));
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + rounded(outer.width() / 4.0L));
        break;
    case Qt::Key_Escape:
        if (m_frameMode && m_frameMode->isActive())
            m_frameMode->escapePressed();
        break;
    default:
        break;
    }
}

void PlanView::viewClosing()
{
    // The drawing thread reads the records and draws into the picture: it stops first.
    stopPlotWork();
    records.clear();
    if (m_frameMode && m_frameMode->isActive())
        m_frameMode->viewClosed();
    m_printFrame->leave();
    // The records and the picture are large for big lists: let them go with the list.
    m_records.clear();
    m_plot.clear();
    m_shown = {};
    m_surface.clear();
    // Give the other windows their own cursors back.
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
        m_cursorNumber = 0;
    }
    m_modeCursor = false;
}

// ---- Plot ----

const PlotRecords &PlanView::parsedRecords()
{
    // Records being read off the window's thread are waited for.
    if (m_readingRecords) {
        m_plotThread->waitForDone();
        recordsRead(m_plotJob);
    }
    // Records read again replace those the drawing thread reads.
    if (m_plotRunning && !m_records.isOf(records))
        stopPlotWork();
    return m_records.of(records);
}

void PlanView::startReading()
{
    m_readingRecords = true;
    setPlotBusy(true);
    m_readLines = records;  // shares the list's data
    m_readResult.reset();
    m_readError = nullptr;
    const quint64 job = ++m_plotJob;
    m_plotThread->start([this, job] {
        // The result stays with the view, so that a view gone before the
        // end of the reading loses nothing.
        try {
            m_readResult = std::make_unique<PlotRecords>(m_readLines);
            m_readResult->prepareSelect();
        } catch (...) {
            m_readError = std::current_exception();
        }
        QMetaObject::invokeMethod(this, [this, job] { recordsRead(job); }, Qt::QueuedConnection);
    });
}

void PlanView::recordsRead(quint64 job)
{
    if (job != m_plotJob || !m_readingRecords)
        return;  // stopped and waited for already, or taken when waited for
    m_plotThread->waitForDone();
    m_readingRecords = false;
    std::unique_ptr<PlotRecords> read = std::move(m_readResult);
    const std::exception_ptr error = m_readError;
    m_readError = nullptr;
    setPlotBusy(false);
    if (error || !read) {
        m_readLines = RecordLines();
        if (error)
            runStep([&] { std::rethrow_exception(error); }, this);
        return;
    }
    m_records.adopt(m_readLines, std::move(*read));
    m_readLines = RecordLines();
    gatherOverview();
    // The overview's picture follows at once: busy without a break.
    if (isVisible())
        wantPlot();
}

PlotCache::Key PlanView::plotKey()
{
    PlotCache::Key key;
    key.records = m_records.generation();
    key.extent = m_viewport.extent;
    key.box = m_paintBox->size();
    key.style = PlotStyle::forZoom(m_viewport.zoomFactor, m_layers);
    key.background = m_scrollArea->viewport()->palette().color(QPalette::Base).rgb();
    key.dotsPerMeter = qMax(1, qRound(m_paintBox->logicalDpiX() / 0.0254));
    key.underlay = surfaceKey();
    return key;
}

bool PlanView::plotDeferred()
{
    return parsedRecords().size() >= deferredFrom;
}

void PlanView::setDeferredPlotRecords(qsizetype records)
{
    deferredFrom = records;
}

qsizetype PlanView::deferredPlotRecords()
{
    return deferredFrom;
}

void PlanView::requestPlot(const PlotCache::Key &key, const QRect &visible)
{
    setPlotBusy(true);
    if (m_plotRunning && key == m_runningKey && visible == m_runningRect)
        return;  // that very picture is being drawn
    if (m_plotRunning) {
        // A newer input: the older picture stops at its next band.
        m_plotWanted = true;
        m_cancelPlot = true;
    } else {
        wantPlot();
    }
}

void PlanView::wantPlot()
{
    m_plotWanted = true;
    setPlotBusy(true);
    if (!m_plotStartQueued) {
        // Started once the events at hand are handled: inputs that come
        // together cost one picture, of the view they leave.
        m_plotStartQueued = true;
        QMetaObject::invokeMethod(this, &PlanView::startPlot, Qt::QueuedConnection);
    }
}

void PlanView::startPlot()
{
    m_plotStartQueued = false;
    if (m_plotRunning || m_readingRecords || !m_plotWanted)
        return;
    m_plotWanted = false;
    const QRect visible = m_paintBox->visibleRegion().boundingRect();
    const PlotCache::Key key = plotKey();
    if (records.isEmpty() || !isVisible() || !plotDeferred() || visible.isEmpty() || m_plot.holds(visible, visible, key)) {
        setPlotBusy(false);
        m_paintBox->update();
        return;
    }
    const PlotRecords &plotRecords = parsedRecords();
    m_plot.setUnderlay(surfaceUnderlay());
    m_cancelPlot = false;
    m_plotRunning = true;
    m_runningKey = key;
    m_runningRect = visible;
    const quint64 job = ++m_plotJob;
    m_plotThread->start([this, job, visible, key, &plotRecords] {
        bool done = false;
        std::exception_ptr error;
        try {
            done = m_plot.prepare(visible, visible, key, plotRecords, &m_cancelPlot);
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(this, [this, job, done, error] { plotFinished(job, done, error); },
                                  Qt::QueuedConnection);
    });
}

void PlanView::plotFinished(quint64 job, bool done, std::exception_ptr error)
{
    if (job != m_plotJob || !m_plotRunning)
        return;  // stopped and waited for already
    m_plotRunning = false;
    if (error) {
        m_plotWanted = false;
        setPlotBusy(false);
        runStep([&] { std::rethrow_exception(error); }, this);
        return;
    }
    if (done) {
        ++m_exactPictures;
        m_shown = m_plot.snapshot();
    }
    if (m_plotWanted) {
        startPlot();
        return;
    }
    setPlotBusy(false);
    m_paintBox->update();
}

void PlanView::stopPlotWork()
{
    if (m_plotRunning || m_readingRecords) {
        m_cancelPlot = true;
        m_plotThread->waitForDone();
        m_plotRunning = false;
        m_readingRecords = false;
        m_readResult.reset();
        m_readError = nullptr;
        m_readLines = RecordLines();
    }
    m_plotWanted = false;
    ++m_plotJob;  // the end of a picture stopped here is not waited for again
    setPlotBusy(false);
}

void PlanView::setPlotBusy(bool busy)
{
    if (m_plotBusy == busy)
        return;
    m_plotBusy = busy;
    applyProgramCursor();
}

void PlanView::paintPlot(QPainter &painter, const QRect &exposed)
{
    const QColor background = m_scrollArea->viewport()->palette().color(QPalette::Base);
    const int w = m_paintBox->width(), h = m_paintBox->height();
    if (m_readingRecords) {
        // The records are read off the window's thread: the background under the busy cursor meanwhile.
        m_northArrow->move(m_scrollArea->viewport()->mapFrom(this, QPoint(width() - 45, 0)).x(), 30);
        painter.fillRect(exposed, background);
        return;
    }
    if (records.isEmpty() || w <= 0 || h <= 0) {
        painter.fillRect(exposed, background);
        return;
    }
    m_viewport.metresPerPixel = double(static_cast<long double>(m_viewport.extent.EastRange) / w);
    setPanel(3, scaleText(m_viewport.metresPerPixel));
    placeNorthArrow();
    m_viewport.markerHalf = markerHalfFor(m_viewport.zoomFactor < 1 ? 1 : m_viewport.zoomFactor);

    const PlotRecords &plotRecords = parsedRecords();
    const PlotCache::Key key = plotKey();
    const QRect visible = m_paintBox->visibleRegion().boundingRect().united(exposed);
    if (!plotDeferred()) {
        if (m_plotRunning)
            stopPlotWork();  // the picture is drawn here: the drawing thread lets it go
        m_plot.setUnderlay(surfaceUnderlay());
        m_plot.prepare(visible, exposed, key, plotRecords);
        painter.drawImage(exposed, m_plot.image(), exposed.translated(-m_plot.origin()));
    } else if (!m_plotRunning && m_plot.holds(visible, exposed, key)) {
        m_plot.prepare(visible, exposed, key, plotRecords);  // draws nothing
        painter.drawImage(exposed, m_plot.image(), exposed.translated(-m_plot.origin()));
    } else {
        // The picture at hand now, the exact one when the drawing thread has it.
        if (!m_plotRunning)
            m_shown = m_plot.snapshot();
        m_shown.paintAs(painter, exposed, key, background.rgb());
        requestPlot(key, visible);
    }

    // The rubber band inverts the pixels under it, whatever the pen colour.
    if (m_zoomPick.active && m_zoomPick.x1 != -1 && m_zoomPick.x2 != -1) {
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        const int active = m_layers.ActiveLayer;
        const QRgb colour = active >= 1 && active <= 4 ? m_layers.Colour[active] : qRgb(0, 0, 0);
        painter.setPen(QPen(QColor::fromRgb(colour), penWidth()));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bandRect(m_zoomPick));
        painter.restore();
    }
    if (m_frameMode && m_frameMode->isActive())
        m_frameMode->drawOverlay(painter);
    drawFoundMark(painter);
}

void PlanView::updateOverlay(const QRegion &area)
{
    m_paintBox->update(area);
}

int PlanView::penWidth() const
{
    return m_viewport.zoomFactor < 1 ? 1 : m_viewport.zoomFactor;
}

QRegion PlanView::bandOutline() const
{
    if (!m_zoomPick.active || m_zoomPick.x1 == -1 || m_zoomPick.x2 == -1)
        return {};
    return outlineRegion(bandRect(m_zoomPick), penWidth());
}

void PlanView::updateBand(int x2, int y2)
{
    QRegion dirty = bandOutline();
    m_zoomPick.x2 = x2;
    m_zoomPick.y2 = y2;
    dirty += bandOutline();
    m_paintBox->update(dirty);
}

// ---- Pointer ----

void PlanView::paintBoxPressed(QMouseEvent *event)
{
    clearFoundMark();
    if (records.isEmpty() || event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (m_zoomPick.active && m_zoomPick.x1 == -1) {
        m_zoomPick.x1 = pos.x();
        m_zoomPick.y1 = pos.y();
        m_zoomPick.x2 = -1;
        setProgramCursor(113);
        return;
    }
    QApplication::beep();
    runStep([&] {
        if (const std::optional<double> elevation = estimateElevation(m_viewport.pointerNorth, m_viewport.pointerEast))
            setPanel(2, elevationReadout(*elevation));
    }, this);
}

void PlanView::paintBoxMoved(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_frameMode && m_frameMode->isActive()) {
        m_frameMode->pointerMoved(pos);
        return;
    }
    showPointerPosition(pos);  // also while a zoom rectangle is being chosen
    if (m_zoomPick.active && m_zoomPick.x1 != -1) {
        updateBand(pos.x(), pos.y());
        return;
    }
    if (!m_zoomPick.active) {
        setPopupAttached(true);
        setProgramCursor(111);
    }
}

void PlanView::paintBoxReleased(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool frameActive = m_frameMode && m_frameMode->isActive();
    if (event->button() == Qt::RightButton) {
        if (frameActive)
            m_frameMode->pointerReleased(Qt::RightButton, pos);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (frameActive)
        m_frameMode->pointerReleased(Qt::LeftButton, pos);
    if (!m_zoomPick.active || m_zoomPick.x1 == -1)  // no first corner: nothing to zoom into
        return;

    const QRegion oldBand = bandOutline();
    m_zoomPick.x2 = pos.x();
    m_zoomPick.y2 = pos.y();
    const ZoomStep step = zoomToRectangle(m_paintBox->size(), QPoint(m_zoomPick.x1, m_zoomPick.y1), QPoint(m_zoomPick.x2, m_zoomPick.y2));
    if (!step.zoomed) {  // up and to the right: keep dragging from the same corner
        m_paintBox->update(oldBand + bandOutline());
        return;
    }
    m_zoomPick.x1 = step.x1;
    m_zoomPick.y1 = step.y1;
    m_zoomPick.x2 = step.x2;
    m_zoomPick.y2 = step.y2;
    m_viewport.zoomFactor = step.factor;
    m_paintBox->resize(step.boxSize);
    m_scrollArea->horizontalScrollBar()->setValue(step.scroll.x());
    m_scrollArea->verticalScrollBar()->setValue(step.scroll.y());
    m_zoomPick.x1 = -1;
    m_zoomPick.active = false;
    m_paintBox->update();
}

// ---- Popup menu ----

void PlanView::startZoomPick()
{
    clearFoundMark();
    showZoomChoice(false);
    m_zoomPick.active = true;
    setProgramCursor(115);
    m_zoomPick.x1 = -1;
}

void PlanView::showOverview()
{
    clearFoundMark();
    runStep([&] {
        m_paintBox->resize(store().ReadNumber(m_conversion.settingsSection, WidthValue, m_paintBox->width()), m_paintBox->height());
        m_paintBox->resize(m_paintBox->width(), store().ReadNumber(m_conversion.settingsSection, HeightValue, m_paintBox->height()));
        showZoomChoice(true);
        m_viewport.zoomFactor = 1;
        m_zoomPick.x1 = -1;
        m_scrollArea->verticalScrollBar()->setValue(0);
        m_scrollArea->horizontalScrollBar()->setValue(0);
        m_paintBox->update();
    }, this);
}

void PlanView::editLayers()
{
    clearFoundMark();
    const int result = m_layersDialog ? execAbove(m_layersDialog, this) : int(mrCancel);
    if (result == mrRetry)
        showOverview();
    m_paintBox->update();  // the layers may have changed
}

void PlanView::closeWindow()
{
    close();
}

// ---- Helpers ----

std::optional<double> PlanView::estimateElevation(double north, double east)
{
    return ::estimateElevation(parsedRecords(), north, east);
}

SettingsStore &PlanView::store()
{
    if (!m_store)
        m_store = std::make_unique<SettingsStore>();
    return *m_store;
}

void PlanView::fitPaintBox()
{
    // Without the paint box the scroll box shows no scroll bars: its client
    // area is then the whole of it.
    m_paintBox->resize(0, 0);
    m_paintBox->resize(m_scrollArea->maximumViewportSize());
}

void PlanView::showZoomChoice(bool zoomOffered)
{
    m_zoomAction->setVisible(zoomOffered);
    m_overviewAction->setVisible(!zoomOffered);
}

void PlanView::placeNorthArrow()
{
    m_northArrow->move(m_scrollArea->viewport()->mapFrom(this, QPoint(width() - 45, 0)).x(), 30);
}

void PlanView::showPointerPosition(QPoint pos)
{
    const int w = m_paintBox->width(), h = m_paintBox->height();
    if (m_viewport.extent.MinNorth >= 10000000) {
        // No points, no extent: nothing under the pointer has plan
        // coordinates, and pixel numbers are no coordinates either.
        setPanel(0, QString());
        setPanel(1, QString());
    } else {
        m_viewport.pointerNorth = ScreenToNorth(m_viewport.extent, pos.y(), h);
        m_viewport.pointerEast = ScreenToEast(m_viewport.extent, pos.x(), w);
        setPanel(0, formatGeneral(m_viewport.pointerNorth));
        setPanel(1, formatGeneral(m_viewport.pointerEast));
    }
}

void PlanView::setPanel(int panel, const QString &text)
{
    if (m_panels[panel]->text() != text)
        m_panels[panel]->setText(text);
}

void PlanView::setProgramCursor(int number)
{
    if (m_cursorSet && m_modeCursor && m_cursorNumber == number)
        return;
    m_cursorNumber = number;
    m_modeCursor = true;
    applyProgramCursor();
}

void PlanView::applyProgramCursor()
{
    // While the exact picture is being drawn the busy cursor stands in for the mode's.
    if (!m_plotBusy && !m_modeCursor) {
        if (m_cursorSet) {
            QApplication::restoreOverrideCursor();
            m_cursorSet = false;
        }
        return;
    }
    const QCursor cursor = m_plotBusy ? QCursor(Qt::BusyCursor) : screenCursor(m_cursorNumber);
    if (m_cursorSet) {
        QApplication::changeOverrideCursor(cursor);
    } else {
        QApplication::setOverrideCursor(cursor);
        m_cursorSet = true;
    }
}

QSize PlanView::plotSize() const { return m_paintBox->size(); }

void PlanView::setPopupAttached(bool attached)
{
    m_popupAttached = attached;
    m_paintBox->setContextMenuPolicy(attached ? Qt::CustomContextMenu : Qt::PreventContextMenu);
}

void PlanView::startPrintFrame()
{
    m_printFrame->startPrintFrame();
}
