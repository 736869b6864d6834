// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The surface as the user waits for it in the plan view: a survey of
// 1,000,000 points (a hill, random positions) shown with the surface
// switched on, timed from the show until the surface is built and the
// overview with its contours is painted; then the "Yüzey…" change to
// 0.5 m contours, and a click's readout. Prints wall and processor times.
//
//   bench_gui_surface [--points N]
//
// Goals for 1,000,000 points: triangulation under 2 s and contours at 1 m
// under 1 s of processor time (bench_surface_bench times them alone).

#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PrintSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/surface/SurfaceSettings.h"
#include "gui/PaintBox.h"
#include "gui/PlanView.h"

#include "MadeUpSurvey.h"
#include "ProcessUsage.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

void timed(const char *what, const std::function<void()> &run)
{
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-44s %8.3f s wall %8.3f s processor\n", what, wall, cpuSeconds() - cpuStart);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int points = 1000000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--points") == 0)
            points = std::atoi(argv[i + 1]);
    QTemporaryDir dir;
    qputenv("KOLMO_SETTINGS", dir.filePath(QStringLiteral("Kolmo.reg")).toLocal8Bit());
    QApplication app(argc, argv);

    OpenConversion conversion;
    conversion.settingsSection = QStringLiteral("Tasko\\Kolmo");
    SurfaceSettings settings;
    settings.enabled = true;
    {
        SettingsStore store;
        writeSurfaceSettings(store, surfaceSettingsSection(conversion.settingsSection), settings);
    }
    LayerTable layers;
    layers.Visible[1] = layers.Visible[LayerTable::ContourLayer] = 1;
    layers.Colour[LayerTable::ContourLayer] = qRgb(128, 0, 0);
    PrintSettings print;
    PlanView view(print, conversion, layers);
    view.records = surveyLines(SurveySite::Hill, points, SurveyLines::Words);
    std::printf("%d points\n", points);

    timed("show, build the surface, paint the overview", [&] {
        view.show();
        while (!view.surface().model())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        view.paintBox()->grab();
    });
    std::printf("  %zu triangles, %zu contour lines\n", view.surface().model()->surface.triangles.size(),
                view.surface().model()->contours.size());
    timed("\"Yüzey…\" to 0.5 m: rebuild and repaint", [&] {
        // The user's path: the dialog answered as soon as it is up.
        QTimer::singleShot(0, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            dialog->findChild<QComboBox *>(QStringLiteral("contourInterval"))->setCurrentText(QStringLiteral("0.5"));
            dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        });
        view.editSurface();
        view.paintBox()->grab();
    });
    timed("height under a position", [&] { view.surface().heightAt(501000.5, 4201000.5); });
    return 0;
}
