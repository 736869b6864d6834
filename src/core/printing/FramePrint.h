// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/printing/PageGeometry.h"
#include "core/printing/PrintProgress.h"

#include <QByteArrayList>
#include <QRect>
#include <QString>

#include <functional>

class RecordLines;

class QPainter;
struct LayerTable;

// The framed plot: the plan view's records inside the print frame, printed
// on one page at 1:(1000 × scale) with the layers' colours and visibility.

/// The confirmation asked before a framed print (caption "Soru").
QString frameQuestion(int scale);
inline const QString FrameQuestionCaption = QStringLiteral("Soru");

/// The print frame around `centre`, plan-view pixels: from (cx − halfWidth,
/// cy − halfHeight) up to but not including (cx + halfWidth, cy + halfHeight),
/// so it is 2 × halfWidth pixels wide; its outline runs on its edge pixels.
QRect frameOutline(QPoint centre, int halfWidth, int halfHeight);

/// Writes `text` in the painter's current font set to `size` points and its
/// pen colour, turned `angle` tenths of a degree counter-clockwise about its
/// top-left corner at (x, y), on a transparent background. Returns true.
bool drawSlantedText(QPainter &painter, int x, int y, int size, int angle, const QString &text);

/// Which records a framed plot draws.
enum class FramePlotRecords {
    ReachingThePage,  ///< only those whose marker or texts can reach the page
    Every,            ///< every record, the page's edge cutting what falls off it
};

/// Called every few thousand records while a framed plot is drawn, with the
/// records read so far and the total; returns false to stop drawing (the page
/// keeps what was drawn).
using FramePlotProgress = PrintProgress;

/// A long page drawn in parts: after every `recordsPerPart` records drawn,
/// `beginPart` is called between two records (a PDF writer starts a hidden
/// page there, so that the part drawn so far leaves memory); it returns
/// false to stop drawing. With no function or no count, one part.
struct FramePlotParts {
    qsizetype recordsPerPart = 0;
    std::function<bool()> beginPart;
};

/// Draws the records (NcnLines: number, easting, northing, elevation) that
/// fall on the page of `area`: a 4 × 4 rounded marker outlined one device
/// pixel wide in layer 1's colour, the number in Arial 8 pt in layer 2's
/// colour at (x − z, y + z), and the elevation in Arial italic 2 pt in layer
/// 3's colour, turned 45 degrees, at (x + z, y − z − 2), each only when its
/// layer is drawn; z is the plan view's zoom factor. Stops silently at the
/// first record whose coordinates are not numbers. `page` is the page in
/// device pixels: records whose drawing cannot reach it are read but not
/// drawn (the page looks the same as with every record drawn).
void drawFramedPlot(QPainter &painter, const FramePrintArea &area, const QByteArrayList &records,
                    const LayerTable &layers, int zoomFactor, const QRect &page,
                    FramePlotRecords which = FramePlotRecords::ReachingThePage,
                    const FramePlotProgress &progress = {}, const FramePlotParts &parts = {});
/// The same from a shared list of records, read in place: no copy and no
/// list of views, so that printing takes no memory that grows with them.
void drawFramedPlot(QPainter &painter, const FramePrintArea &area, const RecordLines &records,
                    const LayerTable &layers, int zoomFactor, const QRect &page,
                    FramePlotRecords which = FramePlotRecords::ReachingThePage,
                    const FramePlotProgress &progress = {}, const FramePlotParts &parts = {});
