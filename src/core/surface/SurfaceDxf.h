#pragma once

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

/// The layers the surface's entities use, with their colour numbers, in table order.
std::vector<std::pair<QByteArray, int>> surfaceCadLayers(const SurfaceCadOptions &options);

/// Triangulates the points and appends the surface's entities, each group
/// as two lines ended by CR LF: per contour a POLYLINE (70 = 1 when closed,
/// elevation in 30) with a VERTEX per point and a SEQEND, on "EGRI" or
/// "EGRI_ANA"; one TEXT per index contour at the middle of its length,
/// turned along it and kept upright; per triangle a 3DFACE on "UCGEN" with
/// the fourth corner on the third.
void appendSurfaceEntities(QByteArray &out, const SurfaceInput &points, const SurfaceCadOptions &options);
