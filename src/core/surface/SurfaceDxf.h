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

    bool wanted() const { return interval > 0 || triangles; }
    /// Throws KolmoError (English, as the converter's other option errors) for a value out of range.
    void check() const;
};

inline constexpr std::string_view CadContourLayer = "EGRI";
inline constexpr std::string_view CadIndexContourLayer = "EGRI_ANA";
inline constexpr std::string_view CadTriangleLayer = "UCGEN";

/// The surface's entities for writeCadDrawing: per contour a POLYLINE
/// (70 = 1 when closed, elevation in 30) with a VERTEX per point and a
/// SEQEND, on "EGRI" or "EGRI_ANA"; one TEXT per index contour at the middle
/// of its length, turned along it and kept upright; per triangle a 3DFACE on
/// "UCGEN" with the fourth corner on the third. The layers the options ask
/// for are declared (EGRI and EGRI_ANA with contours, UCGEN with triangles).
class SurfaceCadEntities final : public CadEntitySource
{
public:
    /// Triangulates `points` and traces the contours now; the points are not kept.
    /// Throws KolmoError for options out of range.
    SurfaceCadEntities(const SurfaceInput &points, const SurfaceCadOptions &options);

    /// Declares the layers; then the vertices go into the extents.
    void survey(CadDrawing &drawing) const override;
    /// The layers alone, for a writer that surveys its points before the surface is known.
    static void declareLayers(CadDrawing &drawing, const SurfaceCadOptions &options);
    /// The vertices into the drawing's extents.
    void includeInExtents(CadDrawing &drawing) const;
    void append(QByteArray &out, const std::function<void()> &flushIfFull) const override;

private:
    SurfaceCadOptions m_options;
    Surface m_surface;
    std::vector<ContourLine> m_lines;
};
