/*
 * Starts the two printouts, both through runPrintJob with a callback that draws the page. Each
 * function first sets the shared paper size: the summary forces upright A4, while the framed plot
 * follows the current orientation and also uses the shared print scale and layer table.
 */
#include "printing/Printouts.h"

#include "app/Hesap.h"
#include "layers/LayerTable.h"
#include "printing/FramePrint.h"
#include "printing/PrintJob.h"
#include "printing/SummaryPrint.h"

#include <QPagedPaintDevice>

bool printCoordinateSummary(QWidget *parent, const QByteArrayList &records)
{
    // The summary is always upright, and leaves the printer that way.
    PrinterLandscape = false;
    PaperHeightMM = A4LongMM;
    PaperWidthMM = A4ShortMM;
    return runPrintJob(parent, QStringLiteral("Kolmo"), [&](QPagedPaintDevice &device, QPainter &painter) {
        return drawCoordinateSummary(device, painter, records);
    });
}

bool printFramedPlot(QWidget *parent, const QByteArrayList &records, double centreEast, double centreNorth,
                     int zoomFactor)
{
    const PaperSize paper = paperSize(PrinterLandscape);
    PaperWidthMM = paper.widthMM;
    PaperHeightMM = paper.heightMM;
    // A scale of zero or below counts as 1.
    const int scale = PrintScale > 0 ? PrintScale : 1;
    return runPrintJob(parent, QStringLiteral("Dravik"), [&](QPagedPaintDevice &device, QPainter &painter) {
        // Worked out inside the callback because it needs the device's pixel width.
        const FramePrintArea area = framePrintArea(centreEast, centreNorth, paper, scale, device.width());
        drawFramedPlot(painter, area, records, Layers, zoomFactor);
        return true;
    });
}
