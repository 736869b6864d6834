// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/PlanSurface.h"

#include "gui/BackgroundWork.h"
#include "gui/Dialogs.h"
#include "core/view/PlotRecords.h"

#include <algorithm>
#include <vector>

// Keeps one immutable surface model together with the records generation and settings it was built
// for. Setting new values only stores them; refresh() compares them with what was built, then
// triangulates, asks about suspicious points and traces contours, in that order. The model is
// published only when every step succeeds. The generation counter moves with each change, so a
// picture drawn over an older surface can be told apart.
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
    // Switched off, the first refresh after a build clears and returns true; the next finds both
    // members empty and returns false.
    if (!m_settings.enabled) {
        if (!m_model && !m_builtFor)
            return false;
        clear();
        return true;
    }
    // A cancelled build matches here too, so the user is not asked again until the records or
    // settings change.
    if (m_builtFor == generation && m_builtWith == m_settings)
        return false;
    // The records are copied: the window may read its list again while the work runs.
    // (A few tens of megabytes for a million records, against seconds of triangulation.)
    const std::vector<double> east(records.eastData(), records.eastData() + records.size());
    const std::vector<double> north(records.northData(), records.northData() + records.size());
    const std::vector<double> elevation(records.elevationData(), records.elevationData() + records.size());
    // The input points into the three copies, which must outlive both triangulation runs.
    const SurfaceInput input{east.data(), north.data(), elevation.data(), records.size(), m_settings.maxEdge};
    SurfaceChoices choices;
    choices.keepZeroElevations = m_settings.keepZeroElevations;
    const ContourOptions options = m_settings.contours;
    // Only the contours changed: the triangulation of the same records and edge rules is kept.
    const std::shared_ptr<const SurfaceModel> kept =
        m_model && m_builtFor == generation && m_builtWith.maxEdge == m_settings.maxEdge
                && m_builtWith.keepZeroElevations == m_settings.keepZeroElevations
            ? m_model
            : nullptr;
    // The old model goes before the work starts, so cancelling leaves none, even when only the
    // contours were to change; `kept` still holds its triangulation.
    m_model.reset();
    m_builtFor = generation;
    m_builtWith = m_settings;
    ++m_generation;
    const QString label = QStringLiteral("Yüzey ve eğriler hesaplanıyor…");
    std::optional<Surface> surface;
    // Captures `choices` by reference: a second call sees the points added to leaveOut meanwhile.
    const auto triangulate = [&] {
        return runInBackground(parent, label, [&](const WorkProgress &progress) {
            surface = buildSurface(input, progress, choices);
            return surface.has_value();
        });
    };
    if (kept)
        surface = kept->surface;
    else if (!triangulate())
        surface.reset();
    if (surface && !surface->suspicious.empty() && !kept) {
        // Told before the contours are drawn: the points named, left out or no surface.
        const std::vector<SuspiciousPoint> suspicious = surface->suspicious;
        const QString text =
            QStringLiteral("Kotu bütün komşularından çok ayrı olan (şüpheli) %1 nokta var:\n%2\n\n"
                           "Tamam: bu noktalar yüzeye alınmadan eğriler çizilir.\nİptal: yüzey kapatılır.")
                .arg(qsizetype(suspicious.size()))
                .arg(suspiciousPointsText(suspicious, [&](qsizetype i) { return records.number(i); }, elevation.data()));
        if (AskUser(text, QStringLiteral("Yüzey"), MB_OKCANCEL | MB_ICONWARNING, parent) != mrOk) {
            m_settings.enabled = false;
            // With the model already gone, an empty m_builtFor makes the next refresh report no
            // change.
            m_builtFor.reset();
            ++m_generation;
            return true;
        }
        for (const SuspiciousPoint &p : suspicious)
            choices.leaveOut.push_back(p.record);
        std::sort(choices.leaveOut.begin(), choices.leaveOut.end());
        // The question is asked once only. The first run's points are put in front of the
        // second's, so the finished surface still lists those left out.
        if (triangulate())
            surface->suspicious.insert(surface->suspicious.begin(), suspicious.begin(), suspicious.end());
        else
            surface.reset();
    }
    std::optional<SurfaceModel> built;
    if (surface) {
        runInBackground(parent, label, [&](const WorkProgress &progress) {
            auto lines = traceContours(*surface, options, progress);
            if (lines)
                built = SurfaceModel{std::move(*surface), std::move(*lines), options};
            return built.has_value();
        });
    }
    // If the tracing was cancelled, `built` is empty and the model stays null, although the
    // triangulation had finished.
    if (built)
        m_model = std::make_shared<const SurfaceModel>(std::move(*built));
    // Again: the window may have drawn itself without the surface while the work ran.
    ++m_generation;
    return true;
}

void PlanSurface::switchOff()
{
    m_settings.enabled = false;
    clear();
}

std::optional<double> PlanSurface::heightAt(double east, double north) const
{
    if (!m_model)
        return std::nullopt;
    return m_model->surface.heightAt(east, north);
}
