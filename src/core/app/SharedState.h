#pragma once

#include "core/app/OpenConversion.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <optional>

// Shared state and routines that more than one window uses. The variables
// keep their historical names and start values; resetSharedState() puts
// them back (tests use it).

/// Section of the program in the settings store: "Tasko\Kolmo" once the main window exists.
extern QString SettingsKey;

/// Puts every shared variable back to its start value.
void resetSharedState();

/// Cuts the first space-separated word off `text` (only code 32 separates;
/// leading spaces are dropped first). An exhausted text yields "0".
QByteArray NextToken(QByteArray &text);

/// Right-aligns `text` in `width` columns with spaces; never cuts.
QByteArray PadLeft(const QByteArray &text, int width);

// ---- Plan view: viewport and drawing sizes ----

/// Extent of the plan mapped onto the paint box, metres. 10,000,000 in
/// MinNorth stands for "no extent" (the pointer readout then shows pixels).
extern double MinNorth;
extern double MinEast;
extern double MaxNorth;
extern double MaxEast;
/// MaxNorth − MinNorth and MaxEast − MinEast, whole metres.
extern double NorthRange;
extern double EastRange;
/// Magnification of the paint box (1 at the overview, at most 10 after a zoom);
/// also the font size, pen width and text offset of the plot.
extern int ZoomFactor;
/// EastRange divided by the paint box's width, recomputed at every paint.
extern double MetresPerPixel;
/// Plan position under the pointer at its last move, metres.
extern double PointerNorth;
extern double PointerEast;
/// Half size of a point marker in pixels (0..2).
extern int MarkerHalf;
