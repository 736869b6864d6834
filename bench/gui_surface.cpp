// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The surface as the user waits for it in the plan view: a survey of
// 1,000,000 points (a hill, random positions) shown with the surface
// switched on, timed from the show until the surface is built and the
// overview with its contours is painted; then the "Yüzey…" change to
// 0.5 m contours, and a click's readout. Prints wall and processor times.
//
//   bench_gui_surface [--points N] [--random | --zeros]
//
// --random: elevations at random between 800 and 900 m (a careless file);
// --zeros: every tenth point has the elevation 0 (not measured), the others
// lie 700 m higher than the hill. Both print the peak memory and what the
// view told the user, and skip the change to 0.5 m.
//
// Goals for 1,000,000 points: triangulation under 2 s and contours at 1 m
// under 1 s of processor time (bench_surface_bench times them alone).

#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PrintSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/surface/SurfaceSettings.h"
#include "gui/Dialogs.h"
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
#include <random>

namespace {

void timed(const char *what, const std::function<void()> &run)
{
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-44s %8.3f s wall %8.3f s processor\n", what, wall, cpuSeconds() - cpuStart);
}

enum class Careless { None, Random, Zeros };

// The hill survey, made careless where asked: every elevation drawn at random
// between 800 and 900 m, or every tenth point left at 0 (not measured) on a
// hill raised by 700 m.
QByteArrayList survey(int count, Careless careless = Careless::None)
{
    QByteArrayList out = surveyLines(SurveySite::Hill, count, SurveyLines::Words);
    if (careless == Careless::None)
        return out;
    std::mt19937 rng(7);
    char buf[128];
    for (int i = 0; i < out.size(); ++i) {
        const QList<QByteArray> words = out[i].split(' ');
        double z = words[3].toDouble();
        if (careless == Careless::Random)
            z = 800 + 100 * double(rng() % 100000) / 100000.0;
        else
            z = i % 10 == 9 ? 0 : z + 700;
        std::snprintf(buf, sizeof buf, "%s %s %s %.3f", words[0].constData(), words[1].constData(),
                      words[2].constData(), z);
        out[i] = QByteArray(buf);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int points = 1000000;
    Careless careless = Careless::None;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--points") == 0)
            points = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--random") == 0)
            careless = Careless::Random;
        if (std::strcmp(argv[i], "--zeros") == 0)
            careless = Careless::Zeros;
    }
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
    view.records = survey(points, careless);
    std::printf("%d points\n", points);
    if (careless != Careless::None) {
        // What the view tells the user is printed, never shown: a question is
        // answered "Tamam" (leave the named points out).
        setMessagePresenter([](const MessageRequest &request) {
            std::printf("  box: %s\n", request.text.left(300).toUtf8().constData());
            return int(mrOk);
        });
        const double cpuStart = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        view.show();
        QApplication::processEvents();
        QApplication::processEvents();
        view.paintBox()->grab();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-44s %8.3f s wall %8.3f s processor %8.1f MB peak\n", "show, build the surface, paint", wall,
                    cpuSeconds() - cpuStart, peakMegabytes());
        if (const SurfaceModel *model = view.surface().model())
            std::printf("  %zu triangles, %zu contour lines\n", model->surface.triangles.size(), model->contours.size());
        else
            std::printf("  no surface; switched %s\n", view.surface().settings().enabled ? "on" : "off");
        return 0;
    }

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
