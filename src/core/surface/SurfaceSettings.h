// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/surface/Contours.h"
#include "core/surface/Surface.h"

#include <QString>

#include <optional>
#include <vector>

class SettingsStore;

/// What the user sets for the surface in the plan view ("Yüzey…").
struct SurfaceSettings
{
    bool enabled = false;      ///< build the surface and draw it; off until the user turns it on
    ContourOptions contours;   ///< interval (default 1 m) and index contours (every 5th)
    double maxEdge = 0;        ///< metres; 0: automatic (AutoEdgeFactor × median spacing)

    /// The intervals offered in the dialog, metres; any other positive value may be typed.
    static const std::vector<double> &offeredIntervals();
    static constexpr double MaxLength = 1e6;

    /// Throws KolmoError (Turkish text) for a value out of range.
    void check() const;
    bool operator==(const SurfaceSettings &o) const
    {
        return enabled == o.enabled && contours.interval == o.contours.interval
            && contours.indexEvery == o.contours.indexEvery && maxEdge == o.maxEdge;
    }
    bool operator!=(const SurfaceSettings &o) const { return !(*this == o); }
};

/// The settings as remembered in `section` ("<settings section>\Yuzey"):
/// "acik" (0/1), "aralik" (text), "ana" (number), "kenar" (text); a missing
/// or unusable value reads as its default.
SurfaceSettings readSurfaceSettings(const SettingsStore &store, const QString &section);
void writeSurfaceSettings(SettingsStore &store, const QString &section, const SurfaceSettings &settings);
/// The section of the surface settings under a conversion's settings section.
QString surfaceSettingsSection(const QString &settingsSection);

/// A surface with its contour lines, as the plan view, the print and the drawing for CAD take it.
struct SurfaceModel
{
    Surface surface;
    std::vector<ContourLine> contours;
    ContourOptions options;
};

/// Triangulates and contours in one go (progress 0..0.8 for the
/// triangulation, the rest for the contours); nothing when stopped.
/// Throws KolmoError as traceContours does.
std::optional<SurfaceModel> buildSurfaceModel(const SurfaceInput &input, const ContourOptions &options,
                                              const SurfaceProgress &progress = {});

/// An elevation or contour level as a label: the shortest decimal text of
/// the value rounded to the millimetre ("105", "102.5", "0.25").
QString levelText(double level);
