// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/Printouts.h"

#include "core/layers/LayerTable.h"
#include "core/printing/FramePrint.h"
#include "core/printing/PrintSettings.h"
#include "gui/PrintJob.h"
#include "core/printing/SummaryPrint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPagedPaintDevice>
#include <QProgressDialog>

#include <memory>

bool printCoordinateSummary(QWidget *parent, const QByteArrayList &records, PrintSettings &settings,
                            const OpenConversion &conversion)
{
    // The summary is always upright, and leaves the printer that way.
    settings.landscape = false;
    settings.paperHeightMM = A4LongMM;
    settings.paperWidthMM = A4ShortMM;
    return runPrintJob(parent, QStringLiteral("Kolmo"), false, pdfFolderOf(conversion), [&](QPagedPaintDevice &device, QPainter &painter) {
        return drawCoordinateSummary(device, painter, records);
    });
}

bool printFramedPlot(QWidget *parent, const QByteArrayList &records, double centreEast, double centreNorth,
                     int zoomFactor, PrintSettings &settings, const OpenConversion &conversion,
                     const LayerTable &layers)
{
    const PaperSize paper = paperSize(settings.landscape);
    settings.paperWidthMM = paper.widthMM;
    settings.paperHeightMM = paper.heightMM;
    const int scale = settings.scale > 0 ? settings.scale : 1;
    return runPrintJob(parent, QStringLiteral("Dravik"), settings.landscape, pdfFolderOf(conversion), [&](QPagedPaintDevice &device, QPainter &painter) {
        const FramePrintArea area = framePrintArea(centreEast, centreNorth, paper, scale, device.width());
        // A long list takes a while even when little of it reaches the page:
        // show how far it got once it has taken longer than a moment.
        std::unique_ptr<QProgressDialog> shown;
        QElapsedTimer clock;
        clock.start();
        const auto progress = [&](qsizetype done, qsizetype total) {
            if (!shown && done < total && clock.elapsed() > 300) {
                shown = std::make_unique<QProgressDialog>(QStringLiteral("Yazdırılıyor…"), QString(), 0, 1000,
                                                          parent);
                shown->setWindowTitle(QStringLiteral("Dravik"));
                shown->setWindowModality(Qt::WindowModal);
                shown->setMinimumDuration(0);
            }
            if (shown) {
                shown->setValue(int(done * 1000 / qMax<qsizetype>(1, total)));
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            return true;
        };
        drawFramedPlot(painter, area, records, layers, zoomFactor, QRect(0, 0, device.width(), device.height()),
                       FramePlotRecords::ReachingThePage, progress);
        return true;
    });
}
