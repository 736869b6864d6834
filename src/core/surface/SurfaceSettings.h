// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/surface/Contours.h"
#include "core/surface/Surface.h"

#include <QString>

#include <functional>

#include <optional>
#include <vector>

class SettingsStore;

/// What the user sets for the surface in the plan view ("Yüzey…").
struct SurfaceSettings
{
    bool enabled = false;      ///< build the surface and draw it; off until the user turns it on
    ContourOptions contours;   ///< interval (default 1 m) and index contours (every 5th)
    double maxEdge = 0;        ///< metres; 0: automatic (AutoEdgeFactor × median spacing)
    bool keepZeroElevations = false;  ///< elevations of 0 stay in the surface even where the no-elevation rule drops them

    /// The intervals offered in the dialog, metres; any other positive value may be typed.
    static const std::vector<double> &offeredIntervals();
    static constexpr double MaxLength = 1e6;

    /// Throws KolmoError (Turkish text) for a value out of range.
    void check() const;
    bool operator==(const SurfaceSettings &o) const
    {
        return enabled == o.enabled && contours.interval == o.contours.interval
            && contours.indexEvery == o.contours.indexEvery && maxEdge == o.maxEdge
            && keepZeroElevations == o.keepZeroElevations;
    }
    bool operator!=(const SurfaceSettings &o) const { return !(*this == o); }
};

/// The settings as remembered in `section` ("<settings section>\Yuzey"):
/// "acik" (0/1), "aralik" (text), "ana" (number), "kenar" (text), "sifir"
/// (0/1: keep the elevations of 0); a missing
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
                                              const SurfaceProgress &progress = {}, const SurfaceChoices &choices = {});

/// Names suspicious points for the user, one a line: the point's number and
/// elevation, then its neighbours' numbers and elevations ("17: 99999.000 m;
/// komşuları 12: 812.300 m, 13: 812.400 m"); at most `most` points, then "…".
/// `number` gives a record's point number, `elevation` holds every record's elevation.
QString suspiciousPointsText(const std::vector<SuspiciousPoint> &points,
                             const std::function<QString(qsizetype)> &number, const double *elevation, size_t most = 5);
