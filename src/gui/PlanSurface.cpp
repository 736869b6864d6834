// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/PlanSurface.h"

#include "gui/BackgroundWork.h"
#include "core/view/PlotRecords.h"

#include <vector>

void PlanSurface::setSettings(const SurfaceSettings &settings)
{
    m_settings = settings;
}

void PlanSurface::clear()
{
    m_model.reset();
    m_builtFor.reset();
    ++m_generation;
}

bool PlanSurface::refresh(const PlotRecords &records, quint64 generation, QWidget *parent)
{
    if (!m_settings.enabled) {
        if (!m_model && !m_builtFor)
            return false;
        clear();
        return true;
    }
    if (m_builtFor == generation && m_builtWith == m_settings)
        return false;
    // The records are copied: the window may read its list again while the work runs.
    // (A few tens of megabytes for a million records, against seconds of triangulation.)
    const std::vector<double> east(records.eastData(), records.eastData() + records.size());
    const std::vector<double> north(records.northData(), records.northData() + records.size());
    const std::vector<double> elevation(records.elevationData(), records.elevationData() + records.size());
    const SurfaceInput input{east.data(), north.data(), elevation.data(), records.size(), m_settings.maxEdge};
    const ContourOptions options = m_settings.contours;
    // Only the contours changed: the triangulation of the same records and edge limit is kept.
    const std::shared_ptr<const SurfaceModel> kept =
        m_model && m_builtFor == generation && m_builtWith.maxEdge == m_settings.maxEdge ? m_model : nullptr;
    std::optional<SurfaceModel> built;
    m_model.reset();
    m_builtFor = generation;
    m_builtWith = m_settings;
    ++m_generation;
    const bool finished = runInBackground(parent, QStringLiteral("Yüzey ve eğriler hesaplanıyor…"),
                                          [&](const WorkProgress &progress) {
                                              if (kept) {
                                                  auto lines = traceContours(kept->surface, options, progress);
                                                  if (lines)
                                                      built = SurfaceModel{kept->surface, std::move(*lines), options};
                                              } else {
                                                  built = buildSurfaceModel(input, options, progress);
                                              }
                                              return built.has_value();
                                          });
    if (finished && built)
        m_model = std::make_shared<const SurfaceModel>(std::move(*built));
    // Again: the window may have drawn itself without the surface while the work ran.
    ++m_generation;
    return true;
}

std::optional<double> PlanSurface::heightAt(double east, double north) const
{
    if (!m_model)
        return std::nullopt;
    return m_model->surface.heightAt(east, north);
}
