// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The surface on surveys of 100,000 and 1,000,000 points: the Delaunay
// triangulation with the maximum-edge rule, the contours at 1 m (every fifth
// an index contour), and one height read from the surface.
//
// Goals for 1,000,000 points: triangulation under 2 s, contours at 1 m under
// 1 s of processor time.

#include "core/surface/Contours.h"
#include "core/surface/Surface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A 2 km × 2 km site: random points (about one per 4 m² at a million),
// a hill of 60 m over a valley floor sloping gently to the east.
struct Survey
{
    std::vector<double> east, north, elevation;

    explicit Survey(int count)
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(0, 2000);
        for (int i = 0; i < count; ++i) {
            const double e = u(rng), n = u(rng);
            const double r2 = ((e - 900) * (e - 900) + (n - 1100) * (n - 1100)) / (450.0 * 450.0);
            east.push_back(500000 + e);
            north.push_back(4200000 + n);
            elevation.push_back(100 + 0.01 * e + 60 * std::exp(-r2) + 2 * std::sin(e / 70) * std::cos(n / 90));
        }
    }
    SurfaceInput input() const
    {
        return {east.data(), north.data(), elevation.data(), qsizetype(east.size()), 0};
    }
};

const Survey &survey(int count)
{
    static const Survey small(100000), large(1000000);
    return count == 100000 ? small : large;
}

void Triangulate(benchmark::State &state)
{
    const Survey &s = survey(int(state.range(0)));
    for (auto _ : state) {
        const std::optional<Surface> surface = buildSurface(s.input());
        benchmark::DoNotOptimize(surface->triangles.data());
        state.counters["triangles"] = double(surface->triangles.size());
    }
}
BENCHMARK(Triangulate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void ContoursAtOneMetre(benchmark::State &state)
{
    const Surface surface = *buildSurface(survey(int(state.range(0))).input());
    for (auto _ : state) {
        const auto lines = traceContours(surface, {1.0, 5});
        benchmark::DoNotOptimize(lines->data());
        state.counters["lines"] = double(lines->size());
    }
}
BENCHMARK(ContoursAtOneMetre)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void HeightAtAPosition(benchmark::State &state)
{
    const Surface surface = *buildSurface(survey(int(state.range(0))).input());
    for (auto _ : state)
        benchmark::DoNotOptimize(surface.heightAt(501000.5, 4201000.5));
}
BENCHMARK(HeightAtAPosition)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
