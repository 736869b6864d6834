// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The only file that includes CGAL: its headers are heavy, so they are
// compiled once, here, and nothing of them shows in Surface.h.
#include "core/surface/Surface.h"

#include "core/KolmoError.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<quint32, Kernel>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, DataStructure>;
using Point = Kernel::Point_2;

// Points inserted between two progress calls.
constexpr size_t ProgressStep = 1 << 15;

// Squared plan distance between two vertices: comparing squares spares a root per edge.
double squaredLength(const Surface &s, quint32 a, quint32 b)
{
    const double de = s.east[a] - s.east[b], dn = s.north[a] - s.north[b];
    return de * de + dn * dn;
}

// Vertices in list order: one per distinct finite plan position, the first
// record there giving it; the others recorded as duplicates or left out.
void gatherVertices(const SurfaceInput &in, const SurfaceChoices &choices, Surface &s)
{
    // The record index travels with the position, so it survives the sort by place.
    struct Located
    {
        double east, north;
        qsizetype record;
    };
    const auto finite = [&in](qsizetype i) {
        return std::isfinite(in.east[i]) && std::isfinite(in.north[i]) && std::isfinite(in.elevation[i]);
    };
    // The binary search needs `choices.leaveOut` in ascending order.
    const auto leftOutByCaller = [&choices](qsizetype i) {
        return std::binary_search(choices.leaveOut.begin(), choices.leaveOut.end(), i);
    };
    // The no-elevation rule: the other elevations all on one side of 0, each farther from it than the gap.
    bool zeroUnmeasured = false;
    // Decides whether an elevation of 0 means "not measured". With 0, 812.3 and 812.4 only `above`
    // is set and `nearest` is 812.3, so the 0 is dropped if 812.3 exceeds NoElevationGap. With -2
    // and 3 both sides are set and zeros stay.
    if (!choices.keepZeroElevations) {
        double nearest = std::numeric_limits<double>::infinity();
        bool above = false, below = false;
        for (qsizetype i = 0; i < in.count; ++i) {
            const double z = in.elevation[i];
            // Zeros must not count, or `nearest` would be 0 and the rule could not apply. Records
            // that will not become vertices have no say either.
            if (z == 0 || !finite(i) || leftOutByCaller(i))
                continue;
            (z > 0 ? above : below) = true;
            nearest = std::min(nearest, std::fabs(z));
        }
        // When all the elevations looked at are 0, neither side is set, the two flags are equal
        // and the zeros stay.
        zeroUnmeasured = above != below && nearest > NoElevationGap;
    }
    std::vector<Located> order;
    order.reserve(size_t(in.count));
    // The order of the tests puts a record in one list at most. One that is not finite is listed
    // in `leftOut` even if the caller named it too; a finite one the caller left out is listed
    // nowhere.
    for (qsizetype i = 0; i < in.count; ++i) {
        if (!finite(i))
            s.leftOut.push_back(i);
        else if (leftOutByCaller(i))
            continue;
        else if (zeroUnmeasured && in.elevation[i] == 0)
            s.noElevation.push_back(i);
        else
            order.push_back({in.east[i], in.north[i], i});
    }
    // By position, and at one position by list order, so the first of a run is kept.
    std::sort(order.begin(), order.end(), [](const Located &a, const Located &b) {
        // Only finite positions get here; a NaN would break the strict ordering std::sort relies
        // on.
        if (a.east != b.east)
            return a.east < b.east;
        if (a.north != b.north)
            return a.north < b.north;
        return a.record < b.record;
    });
    std::vector<qsizetype> kept;
    kept.reserve(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        // Equal positions now stand side by side, so kept.back() is the first record of the run.
        // Records 2, 5 and 9 at one place keep 2 and give the duplicates 5 of 2 and 9 of 2.
        if (k > 0 && order[k].east == order[k - 1].east && order[k].north == order[k - 1].north)
            s.duplicates.push_back({order[k].record, kept.back()});
        else
            kept.push_back(order[k].record);
    }
    // Back from plan order to list order: vertex numbers then rise with record numbers, which
    // findSuspiciousPoints relies on for its output order.
    std::sort(kept.begin(), kept.end());
    std::sort(s.duplicates.begin(), s.duplicates.end(),
              [](const SurfaceDuplicate &a, const SurfaceDuplicate &b) { return a.record < b.record; });
    // From here one vertex number indexes `east`, `north`, `elevation` and `record` alike, and the
    // triangles refer to it.
    const size_t n = kept.size();
    s.east.resize(n);
    s.north.resize(n);
    s.elevation.resize(n);
    s.record = std::vector<qsizetype>(kept.begin(), kept.end());
    double minE = std::numeric_limits<double>::max(), minN = minE, maxE = -minE, maxN = -minE;
    for (size_t v = 0; v < n; ++v) {
        s.east[v] = in.east[kept[v]];
        s.north[v] = in.north[kept[v]];
        s.elevation[v] = in.elevation[kept[v]];
        minE = std::min(minE, s.east[v]);
        maxE = std::max(maxE, s.east[v]);
        minN = std::min(minN, s.north[v]);
        maxN = std::max(maxN, s.north[v]);
    }
    // The rectangle's top() is the lowest north, not the highest. Without vertices the bounds stay
    // as they were.
    if (n > 0)
        s.bounds = QRectF(QPointF(minE, minN), QPointF(maxE, maxN));
}

// The suspicious-point rule over the kept triangles' edges.
void findSuspiciousPoints(Surface &s)
{
    // Works in two passes: the first finds each vertex's range of neighbouring elevations, the
    // second collects neighbour lists for the few vertices that stand out, so no list is built for
    // the rest.
    const size_t n = s.east.size();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    std::vector<double> lowest(n, Inf), highest(n, -Inf);
    for (const auto &t : s.triangles)
        for (int e = 0; e < 3; ++e) {
            const quint32 a = t[size_t(e)], b = t[size_t((e + 1) % 3)];
            lowest[a] = std::min(lowest[a], s.elevation[b]);
            highest[a] = std::max(highest[a], s.elevation[b]);
            lowest[b] = std::min(lowest[b], s.elevation[a]);
            highest[b] = std::max(highest[b], s.elevation[a]);
        }
    std::vector<quint32> found;
    for (quint32 v = 0; v < n; ++v) {
        // A vertex in no kept triangle has no neighbours to compare with. Its untouched `highest`
        // of minus infinity would otherwise make it look infinitely high.
        if (lowest[v] == Inf)
            continue;
        // The limit grows with the neighbours' own spread, so steep ground is judged more loosely;
        // SpikeMinimum holds where they are level. For neighbours at 812.3 and 812.4 the spread is
        // 0.1, and a vertex at 99999 stands 99186.6 above the highest.
        const double limit = std::max(SpikeMinimum, SpikeRatio * (highest[v] - lowest[v]));
        if (s.elevation[v] - highest[v] > limit || lowest[v] - s.elevation[v] > limit)
            found.push_back(v);
    }
    if (found.empty())
        return;
    std::vector<std::vector<qsizetype>> neighbours(found.size());
    for (const auto &t : s.triangles)
        for (int e = 0; e < 3; ++e)
            for (int side = 0; side < 2; ++side) {
                // `side` takes the edge in both directions: 0 gives corner e and the next one, 1
                // gives the same two swapped, so either end can be the suspicious one.
                const quint32 a = t[size_t((e + side) % 3)], b = t[size_t((e + 1 - side) % 3)];
                // `found` was filled by rising vertex number, so it can be searched by halving.
                const auto at = std::lower_bound(found.begin(), found.end(), a);
                if (at != found.end() && *at == a)
                    neighbours[size_t(at - found.begin())].push_back(s.record[b]);
            }
    for (size_t k = 0; k < found.size(); ++k) {
        std::vector<qsizetype> &list = neighbours[k];
        // An edge shared by two triangles adds its neighbour twice. Sorting brings the copies
        // together for std::unique and leaves the records ascending.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        s.suspicious.push_back({s.record[found[k]], s.elevation[found[k]], std::move(list)});
    }
    // Vertices are in list order, so the points are by record.
}

} // namespace

// Gathers distinct vertices, inserts them into a Delaunay triangulation, copies the triangles out
// as vertex numbers, derives the edge limit from the spacing, cuts long triangles and then looks
// for suspicious points. A progress call that returns false ends it with nothing at whatever stage
// it has reached.
std::optional<Surface> buildSurface(const SurfaceInput &input, const SurfaceProgress &progress,
                                    const SurfaceChoices &choices)
{
    Surface s;
    gatherVertices(input, choices, s);
    const size_t n = s.east.size();
    // Vertex numbers are stored as quint32 in the triangulation and the triangles, so a larger
    // count could not be told apart.
    if (n > std::numeric_limits<quint32>::max())
        throw KolmoError(QStringLiteral("Yüzey için nokta sayısı çok büyük."));

    std::vector<Point> points;
    points.reserve(n);
    for (size_t v = 0; v < n; ++v)
        points.emplace_back(s.east[v], s.north[v]);
    // Inserting in spatial order keeps each walk from the last vertex short.
    std::vector<std::ptrdiff_t> order(n);
    std::iota(order.begin(), order.end(), std::ptrdiff_t(0));
    // Sorts the indices and leaves the points in place, so an index is still the vertex number
    // when its point is inserted.
    CGAL::spatial_sort(order.begin(), order.end(),
                       CGAL::Spatial_sort_traits_adapter_2<Kernel, const Point *>(points.data()));

    Delaunay dt;
    Delaunay::Face_handle hint;
    for (size_t k = 0; k < n; ++k) {
        // With 100000 vertices this reports at 32768, 65536 and 98304, the first time as 0.8 ×
        // 0.32768, about 0.26.
        if (progress && k % ProgressStep == 0 && k > 0 && !progress(0.8 * double(k) / double(n)))
            return std::nullopt;
        const Delaunay::Vertex_handle v = dt.insert(points[size_t(order[k])], hint);
        // Inserting a position already present returns the existing vertex, whose number would be
        // overwritten here; gatherVertices prevents that by keeping one record per position.
        v->info() = quint32(order[k]);
        hint = v->face();
    }
    points = {};
    order = {};

    // Every vertex's nearest neighbour is joined to it by a Delaunay edge
    // (squared distances here).
    std::vector<double> nearest(n, std::numeric_limits<double>::infinity());
    std::vector<std::array<quint32, 3>> all;
    all.reserve(size_t(dt.number_of_faces()));
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f) {
        const std::array<quint32, 3> t = {f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()};
        for (int e = 0; e < 3; ++e) {
            const quint32 a = t[size_t(e)], b = t[size_t((e + 1) % 3)];
            const double d = squaredLength(s, a, b);
            nearest[a] = std::min(nearest[a], d);
            nearest[b] = std::min(nearest[b], d);
        }
        all.push_back(t);
    }
    // When all the vertices lie on one line there are no finite triangles, so the spacing has to
    // come from the edges.
    if (dt.dimension() == 1) {
        for (auto e = dt.finite_edges_begin(); e != dt.finite_edges_end(); ++e) {
            // CGAL gives an edge as a face and the index of the corner opposite; its ends are the
            // other two corners.
            const quint32 a = e->first->vertex(Delaunay::cw(e->second))->info();
            const quint32 b = e->first->vertex(Delaunay::ccw(e->second))->info();
            nearest[a] = std::min(nearest[a], squaredLength(s, a, b));
            nearest[b] = std::min(nearest[b], squaredLength(s, a, b));
        }
    }
    // The triangles are held as plain vertex numbers by now, so the triangulation is no longer
    // needed.
    dt.clear();
    if (progress && !progress(0.9))
        return std::nullopt;

    // A single vertex has no edge and still holds infinity, which must not enter the median.
    nearest.erase(std::remove_if(nearest.begin(), nearest.end(), [](double d) { return !std::isfinite(d); }),
                  nearest.end());
    if (!nearest.empty()) {
        // The upper median of an even count.
        auto mid = nearest.begin() + std::ptrdiff_t(nearest.size() / 2);
        // Squares sort as their lengths do, so one root at the end is enough. Squared distances 1,
        // 4, 9 and 16 give the element at index 2, which is 9, and a spacing of 3.
        std::nth_element(nearest.begin(), mid, nearest.end());
        s.medianSpacing = std::sqrt(*mid);
    }
    s.maxEdge = input.maxEdge > 0 ? input.maxEdge : AutoEdgeFactor * s.medianSpacing;
    // Counted before the cut below, so comparing it with the size of `triangles` tells how many
    // were dropped for length.
    s.allTriangles = qsizetype(all.size());
    const double limit = s.maxEdge * s.maxEdge;
    // A limit of 0 arises when no spacing could be measured, and then nothing is cut. A triangle
    // goes if just one edge is too long; an edge exactly at the limit stays.
    if (s.maxEdge > 0) {
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [&](const std::array<quint32, 3> &t) {
                                     return squaredLength(s, t[0], t[1]) > limit
                                            || squaredLength(s, t[1], t[2]) > limit
                                            || squaredLength(s, t[2], t[0]) > limit;
                                 }),
                  all.end());
    }
    s.triangles = std::move(all);
    // Comes after the cut, so points joined only by an edge that was too long do not count as
    // neighbours.
    findSuspiciousPoints(s);
    if (progress && !progress(1.0))
        return std::nullopt;
    return s;
}
