// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/PlanView.h"

#include "gui/Dialogs.h"
#include "gui/PaintBox.h"
#include "gui/SurfaceDialog.h"
#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/settings/SettingsStore.h"
#include "core/view/SurfacePainter.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

// The surface in the plan view: the "Yüzey…" command, building the surface
// when the records or its settings change, drawing it under the records,
// and its height beside the elevation estimate.

namespace {

constexpr int ReadoutPanel = 2;
constexpr int ReadoutPanelWidth = 100;

} // namespace

void PlanView::addSurfaceCommand()
{
    m_surfaceAction = new QAction(QStringLiteral("Yüzey…"), this);
    m_surfaceAction->setObjectName(QStringLiteral("surfaceAction"));
    // After the other commands, before the last separator and "Çıkış".
    QAction *before = nullptr;
    for (QAction *item : m_popupMenu->actions())
        if (item->isSeparator())
            before = item;
    m_popupMenu->insertAction(before, m_surfaceAction);
    connect(m_surfaceAction, &QAction::triggered, this, &PlanView::editSurface);
}

PlotCache::Underlay PlanView::surfaceUnderlay()
{
    // What it draws is taken now: the picture may be drawn on another thread
    // while the window goes on.
    std::shared_ptr<const SurfaceModel> model = m_surface.sharedModel();
    if (!model)
        return {};
    const ScreenMapping mapping(m_viewport.extent, m_paintBox->size());
    const SurfaceStyle style = surfaceStyle();
    return [model, mapping, style](QPainter &painter, const QRect &area) {
        paintSurface(painter, *model, mapping, style, area);
    };
}

SurfaceStyle PlanView::surfaceStyle() const
{
    SurfaceStyle style = SurfaceStyle::fromLayers(m_layers);
    const int z = m_viewport.zoomFactor < 1 ? 1 : m_viewport.zoomFactor;
    style.lineWidth = 1;
    style.indexWidth = 2;
    style.labelFont = QFont(QStringLiteral("Arial"), 7 + qMin(z, 5));
    style.labelSpacing = 350;
    style.background = m_scrollArea->viewport()->palette().color(QPalette::Base).rgb();
    return style;
}

quint64 PlanView::surfaceKey()
{
    // Nothing under the records: the same plot whatever the surface's style.
    const SurfaceStyle style = surfaceStyle();
    if (!m_surface.model() || !style.drawsAnything())
        return 0;
    // The style's number stays the same whenever the style comes back (the
    // label font follows the magnification), so a kept overview is found again.
    auto known = std::find_if(m_surfaceStyleKeys.begin(), m_surfaceStyleKeys.end(),
                              [&style](const auto &entry) { return entry.first == style; });
    if (known == m_surfaceStyleKeys.end()) {
        if (m_surfaceStyleKeys.size() >= 64)
            m_surfaceStyleKeys.clear();  // numbers are never given twice, so none is mistaken
        m_surfaceStyleKeys.emplace_back(style, m_nextSurfaceStyleKey++);
        known = m_surfaceStyleKeys.end() - 1;
    }
    return (m_surface.generation() << 32) ^ known->second;
}

void PlanView::prepareSurface()
{
    runStep([this] { m_surface.setSettings(readSurfaceSettings(store(), surfaceSettingsSection(m_conversion.settingsSection))); },
            this);
    // Once the window is up, so the progress dialog has a window to sit on.
    QTimer::singleShot(0, this, &PlanView::refreshSurface);
}

void PlanView::refreshSurface()
{
    if (!isVisible())
        return;
    const bool wasOn = m_surface.settings().enabled;
    runStep([this] {
        try {
            if (m_surface.refresh(parsedRecords(), m_records.generation(), this))
                m_paintBox->update();
        } catch (...) {
            // Off after a failure, so that the next showing does not start the same work.
            m_surface.switchOff();
            m_paintBox->update();
            throw;
        }
    }, this);
    if (wasOn && !m_surface.settings().enabled) {
        runStep([this] {
            SurfaceSettings off = readSurfaceSettings(store(), surfaceSettingsSection(m_conversion.settingsSection));
            off.enabled = false;
            writeSurfaceSettings(store(), surfaceSettingsSection(m_conversion.settingsSection), off);
        }, this);
    }
}

void PlanView::editSurface()
{
    QString report;
    if (const SurfaceModel *model = m_surface.model()) {
        const PlotRecords &plotRecords = parsedRecords();
        report = surfaceReport(*model, [&](qsizetype i) { return plotRecords.number(i); });
    }
    SurfaceDialog dialog(m_surface.settings(), report, this);
    while (dialog.exec() == QDialog::Accepted) {
        const bool done = runStep([&] {
            const SurfaceSettings settings = dialog.settings();
            writeSurfaceSettings(store(), surfaceSettingsSection(m_conversion.settingsSection), settings);
            m_surface.setSettings(settings);
        }, this);
        if (done)
            break;
    }
    refreshSurface();
}

QString PlanView::elevationReadout(double estimate)
{
    QString text = formatGeneral(estimate);
    const std::optional<double> height = m_surface.heightAt(m_viewport.pointerEast, m_viewport.pointerNorth);
    QLabel *panel = m_panels[ReadoutPanel];
    if (height)
        text += QStringLiteral("  yüzey ") + QString::number(*height, 'f', 2);
    // The surface value widens the panel; without one it keeps its width.
    const int wanted = height ? panel->fontMetrics().horizontalAdvance(text) + 12 : ReadoutPanelWidth;
    panel->setFixedWidth(qMax(ReadoutPanelWidth, wanted));
    return text;
}
