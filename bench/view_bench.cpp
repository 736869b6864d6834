// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// Plan view on a survey of 1,000,000 points: reading the records, the extent
// pass, the overview paint (all layers, markers only), a paint of the visible
// part at magnification 10, and one elevation estimate.
//
// Goals: overview paint under 1.5 s with all layers and under 0.3 s with
// markers only, zoomed paint under 50 ms, an estimate under 20 ms.

#include "core/layers/LayerTable.h"
#include "core/view/ElevationEstimate.h"
#include "core/view/PlotPainter.h"
#include "core/view/PlotRecords.h"
#include "core/view/Viewport.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "MadeUpSurvey.h"

namespace {

constexpr int PointCount = 1000000;
const QSize Overview(1264, 900);  // a maximised view on a 1280 × 1024 screen

// A survey of a 3 km × 2 km site: points along roads and scattered detail,
// numbers 1.., elevations 80–180 m, codes like the instrument writes them.
const QByteArrayList &survey()
{
    static const QByteArrayList lines = surveyLines(SurveySite::RollingNorthFirst, PointCount, SurveyLines::Words);
    return lines;
}

const PlotRecords &records()
{
    static const PlotRecords parsed(survey());
    return parsed;
}

ViewExtent extent()
{
    ViewExtent e;
    e.gather(records());
    return e;
}

LayerTable layers(bool all)
{
    LayerTable t;
    t.Visible[1] = 1;
    t.Visible[2] = all ? 1 : 0;
    t.Visible[3] = all ? 1 : 0;
    t.Colour[1] = qRgb(0, 0, 0);
    t.Colour[2] = qRgb(0, 0, 255);
    t.Colour[3] = qRgb(128, 0, 0);
    return t;
}

void BM_ReadRecords(benchmark::State &state)
{
    const QByteArrayList &lines = survey();
    for (auto _ : state) {
        PlotRecords parsed(lines);
        benchmark::DoNotOptimize(parsed.size());
    }
}

void BM_ExtentPass(benchmark::State &state)
{
    const PlotRecords &parsed = records();
    for (auto _ : state) {
        ViewExtent e;
        e.gather(parsed);
        benchmark::DoNotOptimize(e.EastRange);
    }
}

void paintOverview(benchmark::State &state, bool allLayers)
{
    const ScreenMapping mapping(extent(), Overview);
    const PlotStyle style = PlotStyle::forZoom(1, layers(allLayers));
    QImage image(Overview, QImage::Format_RGB32);
    PlotPainter painter;
    for (auto _ : state) {
        image.fill(Qt::white);
        painter.paintImage(image, {0, 0}, image.rect(), records(), mapping, style);
        benchmark::ClobberMemory();
    }
}

void BM_OverviewPaintAllLayers(benchmark::State &state) { paintOverview(state, true); }
void BM_OverviewPaintMarkersOnly(benchmark::State &state) { paintOverview(state, false); }

void BM_ZoomedPaint(benchmark::State &state)
{
    const QSize box = Overview * 10;
    const ScreenMapping mapping(extent(), box);
    const PlotStyle style = PlotStyle::forZoom(10, layers(true));
    QImage image(Overview, QImage::Format_RGB32);
    PlotPainter painter;
    const QPoint origin(box.width() / 2, box.height() / 2);
    for (auto _ : state) {
        image.fill(Qt::white);
        painter.paintImage(image, origin, image.rect(), records(), mapping, style);
        benchmark::ClobberMemory();
    }
}

// The first wheel step of the window: magnification 2 on a 1920 × 1080
// screen, the middle of the plan in view (a quarter of the records).
void BM_WheelStepPaint(benchmark::State &state)
{
    const QSize visible(1906, 1026);
    const QSize box(3840, 2080);
    const ScreenMapping mapping(extent(), box);
    const PlotStyle style = PlotStyle::forZoom(2, layers(true));
    QImage image(visible, QImage::Format_RGB32);
    PlotPainter painter;
    const QPoint origin((box.width() - visible.width()) / 2, (box.height() - visible.height()) / 2);
    for (auto _ : state) {
        image.fill(Qt::white);
        painter.paintImage(image, origin, image.rect(), records(), mapping, style);
        benchmark::ClobberMemory();
    }
}

// The first zoomed paint after the records were read also sorts the index by easting.
void BM_ZoomedPaintFirst(benchmark::State &state)
{
    const QSize box = Overview * 10;
    const ScreenMapping mapping(extent(), box);
    const PlotStyle style = PlotStyle::forZoom(10, layers(true));
    QImage image(Overview, QImage::Format_RGB32);
    PlotPainter painter;
    for (auto _ : state) {
        state.PauseTiming();
        PlotRecords fresh = records();
        image.fill(Qt::white);
        state.ResumeTiming();
        painter.paintImage(image, {box.width() / 2, box.height() / 2}, image.rect(), fresh, mapping, style);
        benchmark::ClobberMemory();
    }
}

void BM_ElevationEstimate(benchmark::State &state)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> east(500000, 503000), north(4200000, 4202000);
    for (auto _ : state)
        benchmark::DoNotOptimize(estimateElevation(records(), north(rng), east(rng)));
}

} // namespace

BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExtentPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewPaintAllLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewPaintMarkersOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomedPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelStepPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomedPaintFirst)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ElevationEstimate)->Unit(benchmark::kMillisecond);

// Text needs fonts and fonts need a GUI application (offscreen is enough).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    records();  // read once before timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
