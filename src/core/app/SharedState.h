#pragma once

#include "core/app/OpenConversion.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <optional>

// Shared state and routines that more than one window uses. The variables
// keep their historical names and start values; resetSharedState() puts
// them back (tests use it).


/// Puts every shared variable back to its start value.
void resetSharedState();

/// Cuts the first space-separated word off `text` (only code 32 separates;
/// leading spaces are dropped first). An exhausted text yields "0".
QByteArray NextToken(QByteArray &text);

/// Right-aligns `text` in `width` columns with spaces; never cuts.
QByteArray PadLeft(const QByteArray &text, int width);

