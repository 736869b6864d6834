// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/Printouts.h"

#include "core/layers/LayerTable.h"
#include "core/printing/FramePrint.h"
#include "core/printing/FrameSurface.h"
#include "core/printing/PrintSettings.h"
#include "gui/Dialogs.h"
#include "gui/PrintJob.h"
#include "core/printing/SummaryPrint.h"

#include <QPagedPaintDevice>

namespace {

qsizetype &framePartRecords()
{
    static qsizetype records = DefaultFramePartRecords;
    return records;
}

} // namespace

bool printCoordinateSummary(QWidget *parent, const RecordLines &records, PrintSettings &settings,
                            const OpenConversion &conversion)
{
    // The summary is always upright, and leaves the printer that way.
    settings.landscape = false;
    settings.paperHeightMM = A4LongMM;
    settings.paperWidthMM = A4ShortMM;
    // The worker draws from a copy of its own (which copies no record); the
    // views of its records live as long as the copy.
    const RecordLines kept = records;
    const QByteArrayList lines = kept.views();
    return runPrintJob(parent, QStringLiteral("Kolmo"), false, pdfFolderOf(conversion),
                       [&lines](QPagedPaintDevice &device, QPainter &painter, const PrintProgress &progress) {
                           return drawCoordinateSummary(device, painter, lines, progress);
                       });
}

bool printFramedPlot(QWidget *parent, const RecordLines &records, double centreEast, double centreNorth,
                     int zoomFactor, PrintSettings &settings, const OpenConversion &conversion,
                     const LayerTable &layers, std::shared_ptr<const SurfaceModel> surface)
{
    const PaperSize paper = paperSize(settings.landscape);
    settings.paperWidthMM = paper.widthMM;
    settings.paperHeightMM = paper.heightMM;
    const int scale = settings.scale > 0 ? settings.scale : 1;
    // The worker draws from copies of its own (the list's copy copies no
    // record, the surface is shared), so nothing the windows do meanwhile can
    // reach what it reads; it reads the records in place, with no list of them.
    const RecordLines kept = records;
    const LayerTable layerTable = layers;
    const std::shared_ptr<const SurfaceModel> shownSurface = surface;
    const qsizetype partRecords = framePartRecords();
    return runLongPagePrintJob(
        parent, QStringLiteral("Dravik"), settings.landscape, pdfFolderOf(conversion),
        [&](QPagedPaintDevice &device, QPainter &painter, const PrintProgress &progress,
            const std::function<bool()> &nextPart) {
            const FramePrintArea area = framePrintArea(centreEast, centreNorth, paper, scale, device.width());
            const QRect page(0, 0, device.width(), device.height());
            if (shownSurface)
                drawFramedSurface(painter, area, *shownSurface, layerTable, page);
            // The surface, when shown, goes whole into the first part; the records are split.
            drawFramedPlot(painter, area, kept, layerTable, zoomFactor, page, FramePlotRecords::ReachingThePage,
                           progress, {partRecords, nextPart});
            return true;  // a stop through "İptal" cancels the job as a whole
        });
}

void setFramePartRecords(qsizetype records)
{
    framePartRecords() = records;
}
