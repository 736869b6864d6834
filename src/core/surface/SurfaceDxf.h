// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/drawing/CadDrawing.h"
#include "core/surface/SurfaceSettings.h"

#include <QByteArray>

#include <string_view>
#include <utility>
#include <vector>

// The surface in the drawing for CAD: contour lines as R12 POLYLINEs at
// their level, index contours on a layer of their own with their level as
// TEXT along them, and optionally the triangles as 3DFACEs.

/// What the drawing for CAD takes of the surface. Lengths are metres.
struct SurfaceCadOptions
{
    double interval = 0;     ///< contour interval; 0: no contours
    int indexEvery = 5;      ///< every Nth level an index contour
    bool triangles = false;  ///< the triangles as 3DFACEs
    double maxEdge = 0;      ///< longest triangle edge; 0: automatic
    double textHeight = 1;   ///< height of the index labels (the drawing's text height)
    bool keepZeroElevations = false;  ///< elevations of 0 stay even where the no-elevation rule drops them
    bool leaveOutSuspicious = false;  ///< suspicious points are left out; otherwise they refuse the surface

    bool wanted() const { return interval > 0 || triangles; }
    /// Throws KolmoError (English, as the converter's other option errors) for a value out of range.
    void check() const;
};

/// The surface part of the drawing for CAD as its dialog offers and
/// remembers it: the interval is kept while the contours are off.
struct SurfaceCadChoices
{
    bool contours = false;   ///< contours wanted
    double interval = 1;     ///< their interval, metres
    int indexEvery = 5;
    bool triangles = false;
    double maxEdge = 0;      ///< 0: automatic

    /// The options of these choices, the index labels `textHeight` high.
    /// Throws KolmoError (Turkish, as the "Yüzey" dialog's) for contours
    /// wanted at an interval that is not above 0.
    SurfaceCadOptions options(double textHeight) const;
};

/// The choices remembered in the settings section `section` (the conversion's
/// section, beside the drawing's other options); a missing value or one out
/// of range reads as its default.
SurfaceCadChoices readSurfaceCadChoices(const SettingsStore &store, const QString &section);
void writeSurfaceCadChoices(SettingsStore &store, const QString &section, const SurfaceCadChoices &choices);

inline constexpr std::string_view CadContourLayer = "EGRI";
inline constexpr std::string_view CadIndexContourLayer = "EGRI_ANA";
inline constexpr std::string_view CadTriangleLayer = "UCGEN";

/// The surface has suspicious points (see SuspiciousPoint) and the options do not leave them out.
class SuspiciousPointsError : public KolmoError
{
public:
    explicit SuspiciousPointsError(std::vector<SuspiciousPoint> points);
    std::vector<SuspiciousPoint> points;
};

/// Index labels of the drawing for CAD: a label only on a line at least this
/// many times as long as its text is wide (a character taken as wide as the
/// text is high); the text stands this many text heights above the line.
inline constexpr double CadLabelLengthFactor = 2.0;
inline constexpr double CadLabelGap = 0.25;

/// The surface's entities for writeCadDrawing: per contour a POLYLINE
/// (70 = 1 when closed, elevation in 30) with a VERTEX per point and a
/// SEQEND, on "EGRI" or "EGRI_ANA"; one TEXT per index contour long enough
/// to carry it, at the middle of its length, turned along it, kept upright
/// and standing just above the line (bottom-centre aligned, CadLabelGap
/// text heights off it) so the line never runs through it; per triangle a 3DFACE on
/// "UCGEN" with the fourth corner on the third. The layers the options ask
/// for are declared (EGRI and EGRI_ANA with contours, UCGEN with triangles).
class SurfaceCadEntities final : public CadEntitySource
{
public:
    /// Triangulates `points` and traces the contours now; the points are not kept.
    /// Throws KolmoError for options out of range, SuspiciousPointsError for
    /// suspicious points not left out, ContourWorkError for too much work.
    SurfaceCadEntities(const SurfaceInput &points, const SurfaceCadOptions &options);

    /// Declares the layers; then the vertices go into the extents.
    void survey(CadDrawing &drawing) const override;
    /// The layers alone, for a writer that surveys its points before the surface is known.
    static void declareLayers(CadDrawing &drawing, const SurfaceCadOptions &options);
    /// The surface as built (records left out are listed in it).
    const Surface &surface() const { return m_surface; }
    /// The vertices and the index labels' corners into the drawing's extents.
    void includeInExtents(CadDrawing &drawing) const;
    void append(QByteArray &out, const std::function<void()> &flushIfFull) const override;

private:
    SurfaceCadOptions m_options;
    Surface m_surface;
    std::vector<ContourLine> m_lines;
    struct Label
    {
        QPointF at;      ///< the alignment point: the middle of the text's bottom
        double angle;    ///< degrees, counter-clockwise
        double level;
        QByteArray text;
    };
    std::vector<Label> m_labels;
};
