// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The two printouts as the user meets them, from the click to the program
// being idle with the PDF written (no printer, so the job goes to a file):
//
//   summary  the conversion window's "Yazdır" on N converted records
//            (N / 36 + 1 pages of the coordinate summary);
//   framed   the plan view's framed print, N points all inside the frame,
//            from the left click (question answered "Tamam") on.
//
//   bench_gui_printouts [--points N] [--only summary|framed] [--dir DIR] [--keep]
//                       [--part-records K]
//
// Loading the window is done first and not counted. Each printout prints its
// wall and processor time, the PDF's size, and the process's peak memory
// before and after it (peak memory only grows: for the figure of one printout
// alone, run it with --only). --keep leaves the PDFs in DIR. --part-records
// sets the records drawn per hidden part of the framed print (0: one part). Runs on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PrintSettings.h"
#include "core/view/Viewport.h"
#include "gui/ConversionWindow.h"
#include "gui/Dialogs.h"
#include "gui/PaintBox.h"
#include "gui/PlanView.h"
#include "gui/PrintJob.h"
#include "gui/Printouts.h"

#include "MadeUpSurvey.h"
#include "ProcessUsage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

/// True while a progress window of a print job is still on the screen.
bool printProgressShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog *>(w) && w->isVisible())
            return true;
    return false;
}

/// Runs `click`, then lets the program work until it is idle with `pdf`
/// written, and prints the figures.
void timedPrint(const char *name, const QString &pdf, const std::function<void()> &click)
{
    QFile::remove(pdf);
    const long peakBefore = peakKb();
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    click();
    const auto deadline = start + std::chrono::minutes(15);
    while ((!QFileInfo::exists(pdf) || printProgressShown()) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-8s %8.3f s wall %8.3f s cpu   PDF %9.1f MB   peak %7.1f MB before, %7.1f MB after\n", name,
                wall, cpuSeconds() - cpuStart, QFileInfo(pdf).size() / 1048576.0, peakBefore / 1024.0,
                peakKb() / 1024.0);
    std::fflush(stdout);
}

/// The framed print of every record: the frame in the middle of the view's
/// records, one left click, "Tamam".
void framedPrint(PlanView &view)
{
    PaintBox *box = view.paintBox();
    QMenu *popup = view.popupMenu();
    emit popup->aboutToShow();
    view.findChild<QAction *>(QStringLiteral("printFrameAction"))->trigger();
    const ViewExtent &extent = view.viewport().extent;
    const QPoint centre(EastToScreenX(extent, box->width(), 500090.0),
                        NorthToScreenY(extent, box->height(), 4200130.0));
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(centre), box->mapToGlobal(QPointF(centre)), button, held, Qt::NoModifier);
        QApplication::sendEvent(box, &event);
    };
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    long points = 1000000;
    QString only;
    QString dirPath;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--points") && hasValue)
            points = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--only") && hasValue)
            only = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--dir") && hasValue)
            dirPath = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--keep"))
            keep = true;
        else if (!std::strcmp(argv[i], "--part-records") && hasValue)
            setFramePartRecords(std::atol(argv[++i]));
    }
    QTemporaryDir temp(dirPath.isEmpty() ? QDir::tempPath() + QStringLiteral("/printouts-bench-XXXXXX")
                                         : dirPath + QStringLiteral("/printouts-bench-XXXXXX"));
    temp.setAutoRemove(!keep);
    qputenv("KOLMO_SETTINGS", temp.filePath(QStringLiteral("Kolmo.reg")).toLocal8Bit());
    QApplication app(argc, argv);
    const QString raw = temp.filePath(QStringLiteral("points.csv"));
    writeSurvey(raw, SurveySite::OnePage, points);

    QString pdf;
    setPrinterLookup([] { return QString(); });
    setFileChooser([&pdf](const FileRequest &) { return pdf; });
    setMessagePresenter([](const MessageRequest &request) {
        if (request.caption == AppTitle)
            std::printf("error box: %s\n", qPrintable(request.text));
        return int(mrOk);
    });

    OpenConversion conversion;
    conversion.settingsSection = QStringLiteral("Tasko\\Kolmo");
    PrintSettings printSettings;
    LayerTable layers;
    for (int n = 1; n <= 3; ++n) {
        layers.Visible[n] = 1;
        layers.Colour[n] = qRgb(0, 0, 0);
    }
    conversion.file = raw;
    conversion.direction = OpenConversion::Direction::RawToNcn;
    ConversionWindow window(conversion, printSettings);
    window.show();
    QCoreApplication::processEvents();
    const QByteArrayList records = window.records();
    std::printf("%ld points, peak %.1f MB with the conversion window loaded\n", points, peakKb() / 1024.0);

    if (only.isEmpty() || only == QLatin1String("summary")) {
        pdf = temp.filePath(QStringLiteral("Kolmo.pdf"));
        QAction *print = window.findChild<QAction *>(QStringLiteral("printAction"));
        timedPrint("summary", pdf, [print] { print->trigger(); });
    }
    if (only.isEmpty() || only == QLatin1String("framed")) {
        PlanView view(printSettings, conversion, layers);
        view.records = records;
        view.show();
        QCoreApplication::processEvents();
        view.paintBox()->grab();  // drawn once: the print frame needs the view's scale
        pdf = temp.filePath(QStringLiteral("Dravik.pdf"));
        timedPrint("framed", pdf, [&view] { framedPrint(view); });
        view.close();
    }
    window.close();
    return 0;
}
