#pragma once

#include "core/app/OpenConversion.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <optional>

// Text routines that more than one window uses. The program's state lives
// in small types with one owner each (see ARCHITECTURE.md); NoFile comes
// with OpenConversion.

/// Cuts the first space-separated word off `text` (only code 32 separates;
/// leading spaces are dropped first). An exhausted text yields "0".
QByteArray NextToken(QByteArray &text);

/// Right-aligns `text` in `width` columns with spaces; never cuts.
QByteArray PadLeft(const QByteArray &text, int width);

