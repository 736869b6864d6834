// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/records/RecordStore.h"

#include <QtGlobal>

#include <memory>

class QWidget;
struct OpenConversion;
struct PrintSettings;
struct LayerTable;
struct SurfaceModel;

// The program's two printouts as print jobs on the current printer. Both
// return true when the job went out and false when the user cancelled the
// PDF file dialog (opened beside the conversion's file); a refused or failed job throws KolmoError (Turkish text).

/// The coordinate summary of `records` (NcnLines): job "Kolmo", A4 upright.
/// Sets the printer in `settings` to portrait and the paper to 210 × 297 mm for good.
bool printCoordinateSummary(QWidget *parent, const RecordLines &records, PrintSettings &settings,
                            const OpenConversion &conversion);

/// The framed plot of `records` (NcnLines) at 1:(1000 × settings.scale), centred on
/// the plan position (centreEast, centreNorth): job "Dravik", A4 in the
/// printer's orientation, which also sets the paper size in `settings`. `zoomFactor` is the
/// plan view's magnification (the text offsets); `layers` decide what is drawn in which colour.
/// With a `surface`, its contours (and triangles) are drawn under the records.
bool printFramedPlot(QWidget *parent, const RecordLines &records, double centreEast, double centreNorth,
                     int zoomFactor, PrintSettings &settings, const OpenConversion &conversion,
                     const LayerTable &layers, std::shared_ptr<const SurfaceModel> surface = {});

/// Records drawn per hidden part of a framed plot printed to a PDF file
/// (runLongPagePrintJob): about 4 MB of page content each, which Qt holds
/// about three times over while it compresses the part.
inline constexpr qsizetype DefaultFramePartRecords = 5000;
/// Sets that count (tests; 0 draws the page in one part).
void setFramePartRecords(qsizetype records);
