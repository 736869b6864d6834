// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>

// Numbers the user types into the windows. A Turkish user writes a decimal
// comma, others a point: both read the same. Numbers in files keep their own
// rule (RecordFormats: "." only).

/// Reads a typed number: blanks around it, an optional sign, digits with at
/// most one decimal mark, "," or "." ("1,5" and "1.5" are 1.5), an optional
/// exponent. A thousands mark is never taken: text with two marks ("1.000,5",
/// "1,000.5", "1.000.000") is refused as ambiguous. Throws KolmoError with a
/// Turkish message that starts with `field` (the entry's label) and quotes the text.
double readTypedNumber(const QString &field, const QString &text);

/// readTypedNumber, also refusing a value outside [low, high] with a Turkish
/// message that names the bounds.
double readTypedNumber(const QString &field, const QString &text, double low, double high);

/// A value as an entry shows it: "." as the decimal mark, no thousands mark,
/// no trailing zeros, at most 15 significant digits (1 → "1", 0.25 → "0.25").
QString typedNumberText(double value);
