// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QRectF>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The ground between the surveyed points: a Delaunay triangulation of their
// plan positions (easting x, northing y, metres), each vertex carrying its
// elevation, with the long triangles at the rim and across gaps left out.

/// A record left out of the surface because another one holds its plan position.
struct SurfaceDuplicate
{
    qsizetype record = 0;  ///< index of the record left out, in list order
    qsizetype keptBy = 0;  ///< index of the earlier record whose vertex stands there
};

/// What the surface is built from and how.
struct SurfaceInput
{
    const double *east = nullptr;       ///< `count` eastings, metres
    const double *north = nullptr;      ///< `count` northings, metres
    const double *elevation = nullptr;  ///< `count` elevations, metres
    qsizetype count = 0;
    /// Longest edge a kept triangle may have, metres; 0 or less: automatic
    /// (AutoEdgeFactor × the median nearest-neighbour distance).
    double maxEdge = 0;
};

/// Which records the surface takes beyond the input's coordinates.
struct SurfaceChoices
{
    /// Keep the elevations of exactly 0 that the no-elevation rule would leave out.
    bool keepZeroElevations = false;
    /// Records the caller leaves out (suspicious points the user dropped), ascending.
    std::vector<qsizetype> leaveOut;
};

/// The no-elevation rule: an elevation of exactly 0 is "not measured" (as
/// instruments and field books write it) when every other elevation lies on
/// one side of 0, more than this far from it (metres). Such records are left
/// out of the surface and listed in Surface::noElevation, unless the choices
/// keep them. (A survey reaching down to within 10 m of 0, as on a coast,
/// keeps its zeros: there 0 may well be measured.)
inline constexpr double NoElevationGap = 10.0;

/// The suspicious-point rule: a vertex is suspicious when it lies above every
/// neighbour (joined to it by an edge of a kept triangle), or below every one,
/// by more than SpikeMinimum metres and by more than SpikeRatio times the
/// spread (highest minus lowest) of those neighbours' elevations.
inline constexpr double SpikeMinimum = 10.0;
inline constexpr double SpikeRatio = 10.0;

/// A vertex whose elevation stands apart from all its neighbours: a spike or a pit.
struct SuspiciousPoint
{
    qsizetype record = 0;               ///< the record of the vertex
    double elevation = 0;               ///< its elevation, metres
    std::vector<qsizetype> neighbours;  ///< the records of its neighbours, ascending
};

/// Called now and then with the share done (0..1); returns false to stop.
using SurfaceProgress = std::function<bool(double done)>;

/// Automatic maximum edge: this many times the median nearest-neighbour distance.
inline constexpr double AutoEdgeFactor = 10.0;

/// A triangulated surface. Vertices are distinct plan positions; triangles
/// are counter-clockwise triples of vertex indices.
class Surface
{
public:
    std::vector<double> east, north, elevation;  ///< per vertex, metres
    std::vector<qsizetype> record;                ///< per vertex: the record it came from
    std::vector<std::array<quint32, 3>> triangles;  ///< the kept triangles
    std::vector<SurfaceDuplicate> duplicates;     ///< records at a position already taken, in list order
    std::vector<qsizetype> leftOut;               ///< records with a coordinate that is not finite
    std::vector<qsizetype> noElevation;           ///< records whose elevation 0 counts as not measured, ascending
    std::vector<SuspiciousPoint> suspicious;      ///< vertices the suspicious-point rule names, by record
    qsizetype allTriangles = 0;                   ///< Delaunay triangles before the edge rule
    double medianSpacing = 0;                     ///< median nearest-neighbour distance, metres (0 below 2 vertices)
    double maxEdge = 0;                           ///< the edge limit applied, metres (0: none could be derived)
    QRectF bounds;                                ///< of the vertices (x east, y north)

    qsizetype vertexCount() const { return qsizetype(east.size()); }
    bool empty() const { return triangles.empty(); }

    /// Elevation at a plan position by linear interpolation inside the kept
    /// triangle under it (on an edge or vertex: the value there); nothing
    /// outside every kept triangle.
    std::optional<double> heightAt(double east, double north) const;
};

/// Triangulates the plan positions (Delaunay with exact predicates; among
/// cocircular points the lexicographically greatest (x, then y) counts as
/// outside the circle of the others). Of several records at one plan
/// position the first in list order gives the vertex and its elevation; the
/// others are listed in `duplicates`. Records with a coordinate that is not
/// finite are listed in `leftOut`, records without elevation (the
/// no-elevation rule, unless `choices` keeps them) in `noElevation`; the choices' `leaveOut` records are
/// left out silently. Triangles with an edge longer than the maximum edge
/// are left out. The kept triangles' vertices are checked by the
/// suspicious-point rule. Returns nothing when `progress` stopped it.
std::optional<Surface> buildSurface(const SurfaceInput &input, const SurfaceProgress &progress = {},
                                    const SurfaceChoices &choices = {});
