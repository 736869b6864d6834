// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>

#include <string_view>

// The number rules of the record formats: how a coordinate word is read
// and how a value is written in fixed notation, byte for byte the same on
// every machine and in every locale.

/// A view of the bytes of `bytes` (valid while `bytes` is unchanged).
inline std::string_view viewOf(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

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
