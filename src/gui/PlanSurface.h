// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/surface/SurfaceSettings.h"

#include <QtGlobal>

#include <memory>
#include <optional>

class PlotRecords;
class QWidget;

/// The plan view's surface: its settings and the surface with its contours,
/// built from the view's records when they or the settings change. Building
/// runs off the window's thread, with a progress dialog and "İptal".
class PlanSurface
{
public:
    const SurfaceSettings &settings() const { return m_settings; }
    /// New settings; the surface is built again at the next refresh when they differ.
    void setSettings(const SurfaceSettings &settings);

    /// Builds the surface of `records` (read generation `generation`) when it
    /// is switched on and not built for them and the settings yet; lets it go
    /// when switched off. Cancelling leaves no surface until the next change.
    /// Suspicious points are named to the user before the contours are
    /// traced: "Tamam" leaves them out, "İptal" switches the surface off.
    /// Returns true when what is drawn changed. Throws KolmoError (the
    /// contours' work refused, memory short); the caller then switches it off.
    /// Switches the surface off and lets it go (after a failure).
    void switchOff();
    bool refresh(const PlotRecords &records, quint64 generation, QWidget *parent);
    /// Lets the surface go (the view closed).
    void clear();

    /// The surface to draw, or nullptr.
    const SurfaceModel *model() const { return m_model.get(); }
    /// The same model, kept alive for a print job that draws it on another thread.
    std::shared_ptr<const SurfaceModel> sharedModel() const { return m_model; }
    /// Changes whenever model() changes.
    quint64 generation() const { return m_generation; }
    /// Height of the surface at a plan position; nothing outside it or without one.
    std::optional<double> heightAt(double east, double north) const;

private:
    SurfaceSettings m_settings;
    std::shared_ptr<const SurfaceModel> m_model;
    std::optional<quint64> m_builtFor;  ///< records generation the model (or a cancelled try) belongs to
    SurfaceSettings m_builtWith;
    quint64 m_generation = 0;
};
