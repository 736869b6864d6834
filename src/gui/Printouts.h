#pragma once

#include <QByteArrayList>

class QWidget;

// The program's two printouts as print jobs on the current printer. Both
// return true when the job went out and false when the user cancelled the
// PDF file dialog; a refused or failed job throws KolmoError (Turkish text).

/// The coordinate summary of `records` (NcnLines): job "Kolmo", A4 upright.
/// Sets the printer to portrait and the paper to 210 × 297 mm for good.
bool printCoordinateSummary(QWidget *parent, const QByteArrayList &records);

/// The framed plot of `records` (NcnLines) at 1:(1000 × PrintScale), centred on
/// the plan position (centreEast, centreNorth): job "Dravik", A4 in the
/// printer's orientation, which also sets the paper size. `zoomFactor` is the
/// plan view's magnification (the text offsets).
bool printFramedPlot(QWidget *parent, const QByteArrayList &records, double centreEast, double centreNorth,
                     int zoomFactor);
