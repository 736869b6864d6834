// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/app/NumberEntry.h"

#include "core/KolmoError.h"
#include "core/records/NumberRules.h"


#include <cmath>
#include <string>

namespace {

[[noreturn]] void refuse(const QString &field, const QString &text)
{
    throw KolmoError(QStringLiteral("%1: \"%2\" sayı olarak okunamadı. Ondalık işareti olarak tek bir virgül ya da "
                                    "nokta yazın, binlik ayırıcı yazmayın (örneğin 1,5).")
                         .arg(field, text));
}

} // namespace

double readTypedNumber(const QString &field, const QString &given)
{
    const QString text = given.trimmed();
    // Blank input gets its own message, since there is no text to quote.
    if (text.isEmpty())
        throw KolmoError(QStringLiteral("%1: bir sayı yazın.").arg(field));
    std::string ascii;
    ascii.reserve(size_t(text.size()));
    int marks = 0;
    for (const QChar c : text) {
        // Refuses non-ASCII digits and signs, and makes the narrowing to char below lossless.
        if (c.unicode() > 0x7F)
            refuse(field, text);
        char byte = char(c.unicode());
        // Both marks become "." but are counted together, so "1.000,5" counts two and is refused
        // below, while a single mark is taken as the decimal one.
        if (byte == ',' || byte == '.') {
            ++marks;
            byte = '.';
        }
        ascii.push_back(byte);
    }
    double value = 0;
    if (marks > 1 || !parseNumber(ascii, value) || !std::isfinite(value))
        refuse(field, text);
    return value;
}

double readTypedNumber(const QString &field, const QString &text, double low, double high)
{
    const double value = readTypedNumber(field, text);
    // Both bounds are allowed values. NaN cannot slip past these comparisons, because the first
    // overload has already refused it.
    if (value < low || value > high)
        throw KolmoError(QStringLiteral("%1: %2 ile %3 arasında bir sayı yazın.")
                             .arg(field, typedNumberText(low), typedNumberText(high)));
    return value;
}

QString typedNumberText(double value)
{
    // QString::number is locale-independent: "." and no group separator.
    return QString::number(value, 'g', 15);
}
