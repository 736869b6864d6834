// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The framed print and the point search on a survey of 1,000,000 points,
// timed as the user meets them: the framed print at 1:1000 through the print
// job (to a PDF file, as without a printer), once drawing only what reaches
// the page and once drawing every record as a plain loop would; then finding
// a point by its number in the plan view. Prints wall times and PDF sizes.
//
//   bench_gui_plan_print_find [--points N] [--every]
//
// --every also times the print that draws every record (slow: tens of
// seconds). Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
// Goals: the framed print under 2 s and a PDF under 1 MB; a find under 50 ms.

#include "core/printing/PrintSettings.h"
#include "gui/Dialogs.h"
#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/FramePrint.h"
#include "gui/PrintJob.h"
#include "gui/Printouts.h"
#include "core/view/PlotRecords.h"
#include "gui/PlanView.h"

#include "MadeUpSurvey.h"
#include "ProcessUsage.h"

#include <QApplication>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

double lastCpu = 0;  ///< processor time of the last timed step, seconds

/// Wall time of `run`, seconds; its processor time goes to lastCpu.
double timed(const std::function<void()> &run)
{
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    run();
    lastCpu = cpuSeconds() - cpuStart;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int points = 1000000;
    bool every = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--points") && i + 1 < argc)
            points = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--every"))
            every = true;
    }
    QTemporaryDir dir;
    qputenv("KOLMO_SETTINGS", dir.filePath(QStringLiteral("Kolmo.reg")).toLocal8Bit());
    QApplication app(argc, argv);
    OpenConversion conversion;
    conversion.settingsSection = QStringLiteral("Tasko\\Kolmo");
    LayerTable layerTable;
    for (int n = 1; n <= 3; ++n) {
        layerTable.Visible[n] = 1;
        layerTable.Colour[n] = qRgb(0, 0, 0);
    }
    PrintSettings printSettings;
    printSettings.scale = 1;

    const QByteArrayList lines = surveyLines(SurveySite::RollingNorthFirst, points, SurveyLines::Ncn);
    const QString pdf = dir.filePath(QStringLiteral("Dravik.pdf"));
    setPrinterLookup([] { return QString(); });
    setFileChooser([&](const FileRequest &) { return pdf; });
    setMessagePresenter([](const MessageRequest &) { return int(mrOk); });

    std::printf("%d records\n", points);
    const double culled = timed([&] { printFramedPlot(nullptr, lines, 501500.0, 4201000.0, 1, printSettings, conversion, layerTable); });
    std::printf("%-46s %8.3f s wall %8.3f s cpu   PDF %9.1f kB\n", "framed print, what reaches the page", culled,
                lastCpu, QFileInfo(pdf).size() / 1024.0);
    if (every) {
        QFile::remove(pdf);
        const double all = timed([&] {
            runPrintJob(nullptr, QStringLiteral("Dravik"), false, pdfFolderOf(conversion), [&](QPagedPaintDevice &device, QPainter &painter, const PrintProgress &) {
                const FramePrintArea area =
                    framePrintArea(501500.0, 4201000.0, paperSize(false), 1, device.width());
                drawFramedPlot(painter, area, lines, layerTable, 1, QRect(0, 0, device.width(), device.height()),
                               FramePlotRecords::Every);
                return true;
            });
        });
        std::printf("%-46s %8.3f s wall %8.3f s cpu   PDF %9.1f kB\n", "framed print, every record drawn", all,
                    lastCpu, QFileInfo(pdf).size() / 1024.0);
    }

    // Finding: the records are read once when the view opens; a find then
    // looks through them and zooms to the point.
    PlanView view(printSettings, conversion, layerTable);
    view.records = lines;
    const double shown = timed([&] {
        view.show();
        QCoreApplication::processEvents();
    });
    std::printf("%-46s %8.3f s\n", "plan view shown (records read once)", shown);
    const QString last = QString::number(points);
    for (const QString &number : {QStringLiteral("1"), QString::number(points / 2), last, QStringLiteral("YOK")}) {
        const double search = timed([&] { view.parsedRecords().indexOfNumber(number); });
        const double find = timed([&] {
            view.findPoint(number);
            QCoreApplication::processEvents();
        });
        std::printf("find %-12s  search %8.3f ms   find, zoom and paint %8.3f ms wall %8.3f ms cpu\n",
                    qPrintable(number), search * 1000, find * 1000, lastCpu * 1000);
    }
    return 0;
}
