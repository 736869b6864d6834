// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/printing/PrintProgress.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QWidget;
struct OpenConversion;

// The current printer: every print job of the program goes through here.
// A job goes to the system's default printer, A4 in the orientation the
// caller gives (PrintSettings::landscape), with the whole sheet as the page. Without a
// printer it goes to a PDF file chosen in a save dialog.


/// Draws the job's pages, reporting to `progress` as it goes; returns false
/// when the device refused a new page or `progress` asked to stop. It runs
/// on a worker thread, so it touches no widget.
using PageRenderer =
    std::function<bool(QPagedPaintDevice &device, QPainter &painter, const PrintProgress &progress)>;

/// Draws a job of one long page as PageRenderer does; where the device can
/// carry it, `nextPart` begins the next hidden part of the page (see
/// FramePlotParts), else it is an empty function.
using LongPageRenderer = std::function<bool(QPagedPaintDevice &device, QPainter &painter,
                                            const PrintProgress &progress, const std::function<bool()> &nextPart)>;

/// Runs one print job titled `jobTitle` on A4, turned when `landscape`; the
/// PDF save dialog, if any, opens in `pdfFolder` (empty: the dialog's own).
/// The pages are drawn on a worker thread while a progress window offers
/// "İptal" (runWithProgress). Returns true once every page went out, false
/// when the user cancelled the PDF file dialog or declined to overwrite the
/// file, or pressed "İptal": then the job is aborted before it reaches the
/// printer, no PDF file is written (one that was there stays as it was), and
/// the user is told so (PrintCancelledText). Throws KolmoError with a
/// Turkish message when the printer refused the job, the job failed part way
/// (it is then cancelled, never half-printed) or the PDF file could not be
/// written.
bool runPrintJob(QWidget *parent, const QString &jobTitle, bool landscape, const QString &pdfFolder,
                 const PageRenderer &render);

/// Runs a job of one long page (a framed plot) as runPrintJob does. To a PDF
/// file, the page is drawn in hidden parts that go to an unnamed temporary
/// file beside the PDF as they are finished, and joined into the one page at
/// the end (joinPdfPages), so that the page's content never sits whole in
/// memory; a job that never began a part is copied as it was drawn. On a
/// printer it is drawn in one part.
bool runLongPagePrintJob(QWidget *parent, const QString &jobTitle, bool landscape, const QString &pdfFolder,
                         const LongPageRenderer &render);

/// What the user is told after "İptal" (caption "Bilgi").
inline const QString PrintCancelledText =
    QStringLiteral("Yazdırma iptal edildi; hiçbir sayfa yazdırılmadı.");

/// Where a job's PDF is proposed: the folder of the conversion's file, or
/// empty when there is none.
QString pdfFolderOf(const OpenConversion &conversion);

/// Replaces the look-up of the printer to use (tests); it returns the
/// printer's name, or an empty text for "no printer". An empty function
/// restores the system's default printer.
void setPrinterLookup(std::function<QString()> lookup);

/// Resolution of jobs printed to a PDF file, dots per inch.
inline constexpr int PdfResolution = 300;
