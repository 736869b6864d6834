// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>

// The three record formats of a point list and the number rules they use.
// Lines are bytes in the ANSI code page; nothing here transcodes them.

/// A view of the bytes of `bytes` (valid while `bytes` is unchanged).
inline std::string_view viewOf(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

// ---- Numbers -------------------------------------------------------------

/// Strict number syntax: optional blanks, sign, digits with an optional "."
/// (digits may be absent on one side), optional exponent, optional blanks.
/// The text is rounded once to long double, then to double. Returns false on
/// any other text and on a value too large for a double. Short decimals take
/// an exact shortcut; the result always equals parseNumberExact's.
bool parseNumber(std::string_view text, double &value);

/// The reference reading of parseNumber through the C library's strtold.
bool parseNumberExact(std::string_view text, double &value);

/// parseNumber, throwing ConversionError naming the word on failure.
double readNumber(const QByteArray &word);
/// The same for a word held as a view.
double readCoordinate(std::string_view word);

/// Room formatFixed3 may need: a sign, 309 integer digits, the point, three decimals.
inline constexpr int Fixed3BufferSize = 320;

/// Fixed notation, three decimals: the value to 18 significant digits
/// (nearest), then halves away from zero; zero never carries a sign.
/// Not-a-number and infinities come out as "NAN", "INF" and "-INF".
QByteArray formatFixed3(double value);
/// formatFixed3 into `out` (Fixed3BufferSize bytes at least); returns the length.
/// Values below 1e13 in magnitude take an integer shortcut that gives the same bytes.
int formatFixed3(double value, char *out);

/// formatFixedExact into `out` (Fixed3BufferSize bytes at least for up to three
/// decimals); returns the length. Up to three decimals, values below 1e13 in
/// magnitude take the integer shortcut of formatFixed3, giving the same bytes.
int formatFixed(double value, int decimals, char *out);

/// The reference writing of formatFixed3 through the C library's printf.
QByteArray formatFixed3Exact(double value);

/// Fixed notation with `decimals` (0..17) decimals by the same rule as
/// formatFixed3: 18 significant digits, then halves away from zero, no "-0".
QByteArray formatFixedExact(double value, int decimals);

// ---- Raw lines -------------------------------------------------------------

/// The five words of a raw line as convertRawLine cuts them: what follows the first TAB,
/// with TABs and commas counting as spaces. A missing word reads "0"; a code
/// of exactly "0" is empty. The views point into the line (or at a constant).
struct RawWords
{
    std::string_view number;
    std::string_view east;
    std::string_view north;
    std::string_view elev;
    std::string_view code;
};

/// Cuts the words of a raw line; linear in the line's length, never fails.
RawWords cutRawWords(std::string_view raw);

/// A raw line's words with their three coordinates read.
struct RawPoint
{
    RawWords words;
    double east = 0;
    double north = 0;
    double elev = 0;
};

/// Reads a raw line's point. Throws ConversionError on the first coordinate
/// word that is not a number (easting, then northing, then elevation);
/// returns nothing when all three coordinates are zero (the line is skipped).
std::optional<RawPoint> readRawPoint(std::string_view raw);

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

/// Whether the texts of pointFieldsOf own their bytes or refer to the raw line's.
enum class PointTexts { Copies, Views };
/// The point's fields from a read raw point; with Views the texts are valid
/// only while the raw line's bytes live.
PointFields pointFieldsOf(const RawPoint &point, PointTexts texts);

// ---- NCN and CSV records -------------------------------------------------

/// The fixed-column NCN record of a point (55 + code length bytes while the
/// fields fit their columns). A longer point number pushes the rest to the
/// right; a coordinate that fills or passes its field is written whole after
/// one separating blank, so the words stay apart.
QByteArray toNcnLine(const PointFields &point);

/// Appends the NCN record of a point to `out`, without a line end.
void appendNcnLine(QByteArray &out, const RawPoint &point);

/// The CSV record of an NCN line: five words each followed by a comma. Never fails.
QByteArray toCsvLine(const QByteArray &ncnLine);

/// Appends the CSV record of an NCN line to `out`, without a line end.
void appendCsvLine(QByteArray &out, std::string_view ncnLine);

/// Trims every byte of code 32 or less (blanks, control characters) from both ends.
QByteArray trimControl(const QByteArray &text);
/// The same on a view.
std::string_view trimControlView(std::string_view text);
