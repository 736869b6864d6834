#pragma once

#include <QByteArray>
#include <QString>

// Shared state and routines that more than one window uses. The variables
// keep their historical names and start values; resetSharedState() puts
// them back (tests use it).

/// Path of the file the conversion window works on, or "yok" for none.
extern QString CurrentFile;
/// Conversion direction: raw list to NCN (RawMode) or NCN to CSV (CoordMode).
extern bool RawMode;
extern bool CoordMode;
/// Section of the program in the settings store: "Tasko\Kolmo" once the main window exists.
extern QString SettingsKey;

/// The "no current file" sentinel.
inline const QString NoFile = QStringLiteral("yok");

/// Puts every shared variable back to its start value.
void resetSharedState();

/// Cuts the first space-separated word off `text` (only code 32 separates;
/// leading spaces are dropped first). An exhausted text yields "0".
QByteArray NextToken(QByteArray &text);

/// Right-aligns `text` in `width` columns with spaces; never cuts.
QByteArray PadLeft(const QByteArray &text, int width);
