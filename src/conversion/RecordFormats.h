#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>

// The three record formats of a point list and the number rules they use.
// Lines are bytes in the ANSI code page; nothing here transcodes them.

/// Strict number syntax: optional blanks, sign, digits with an optional "."
/// (digits may be absent on one side), optional exponent, optional blanks.
/// The text is rounded once to long double, then to double. Returns false on
/// any other text and on a value too large for a double.
bool parseNumber(std::string_view text, double &value);

/// parseNumber, throwing ConversionError naming the word on failure.
double readNumber(const QByteArray &word);

/// Fixed notation, three decimals: the value to 18 significant digits
/// (nearest), then halves away from zero; zero never carries a sign.
QByteArray formatFixed3(double value);

/// The point cut from one raw line: the words as read and their values.
struct PointFields
{
    QByteArray number;
    QByteArray eastText;
    QByteArray northText;
    QByteArray elevText;
    QByteArray code;
    double east = 0;
    double north = 0;
    double elev = 0;
};

/// Cuts a raw line into its point. Throws ConversionError on the first
/// coordinate word that is not a number; returns nothing for a point whose
/// three coordinates are all zero (such a line is skipped).
std::optional<PointFields> cutRawLine(const QByteArray &raw);

/// The fixed-column NCN record of a point (55 + code length bytes while the
/// fields fit their columns; wider values push the rest to the right).
QByteArray toNcnLine(const PointFields &point);

/// The CSV record of an NCN line: five words each followed by a comma. Never fails.
QByteArray toCsvLine(const QByteArray &ncnLine);

/// Trims every byte of code 32 or less (blanks, control characters) from both ends.
QByteArray trimControl(const QByteArray &text);
