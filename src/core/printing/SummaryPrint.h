// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/printing/PageGeometry.h"
#include "core/printing/PrintProgress.h"

#include <QByteArrayList>

class QPagedPaintDevice;
class QPainter;

// The coordinate summary: the records of the conversion window as a ruled
// table, 36 a page, on A4 upright.

/// Draws the header of summary page `pageNumber` (title, page number, the red
/// heading, the green grid of 38 lines and 5 verticals, column titles) on the
/// current page, and leaves the painter set for the rows: Courier New 10 pt, black.
void drawSummaryHeader(QPainter &painter, const SummaryGeometry &geometry, int pageNumber);

/// Prints `records` (NcnLines) from the first page on: each record's four fixed
/// columns in its band, a new page with its header after every 36th record.
/// Each page is drawn and handed to the device before the next is begun, so
/// nothing of the pages already out is kept. The page width is the painter's
/// device width. `progress` hears of each finished page (records printed so
/// far, of all). Returns false when the device refused a new page or
/// `progress` asked to stop (the printout is then incomplete).
bool drawCoordinateSummary(QPagedPaintDevice &device, QPainter &painter, const QByteArrayList &records,
                           const PrintProgress &progress = {});
