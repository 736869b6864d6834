// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/records/NumberRules.h"

#include "core/KolmoError.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace {

// The shortcuts below need an extended type that holds any 64-bit integer
// exactly (x87 80-bit on x86-64; quad precision elsewhere also qualifies).
static_assert(std::numeric_limits<long double>::digits >= 64,
              "long double must carry at least a 64-bit mantissa");

// A mantissa of up to 19 decimal digits is below 2^64, so it converts to
// long double exactly; 10^0 … 10^27 are exact in long double as well
// (5^27 < 2^64). One multiplication or division of the two is then rounded
// once, exactly as strtold rounds the decimal text.
constexpr int MaxMantissaDigits = 19;
constexpr int MaxExactPower = 27;

constexpr std::array<long double, MaxExactPower + 1> Powers10 = [] {
    std::array<long double, MaxExactPower + 1> table{};
    long double p = 1;
    for (size_t i = 0; i < table.size(); ++i, p *= 10)
        table[i] = p;
    return table;
}();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The C locale, so that "." is the decimal mark whatever the process locale says.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

enum class Scan { Invalid, Value, NeedsExact };

// Checks the number syntax. For a decimal of at most 19 significant digits
// and a small exponent it also reads the value; otherwise it answers
// NeedsExact. [start, end) is the text without its surrounding blanks.
Scan scanNumber(std::string_view text, double &value, size_t &start, size_t &end)
{
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    while (n > i && text[n - 1] == ' ')
        --n;
    start = i;
    end = n;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    uint64_t mantissa = 0;
    int kept = 0;           // significant digits held in the mantissa
    bool dropped = false;   // a nonzero digit did not fit into it
    int64_t exponent = 0;   // value = mantissa * 10^exponent
    size_t digits = 0;
    while (i < n && isDigit(text[i])) {
        const unsigned d = unsigned(text[i] - '0');
        if (kept < MaxMantissaDigits) {
            if (kept > 0 || d != 0) {
                mantissa = mantissa * 10 + d;
                ++kept;
            }
        } else {
            ++exponent;
            dropped |= d != 0;
        }
        ++i, ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            const unsigned d = unsigned(text[i] - '0');
            if (kept < MaxMantissaDigits) {
                if (kept > 0 || d != 0) {
                    mantissa = mantissa * 10 + d;
                    ++kept;
                }
                --exponent;
            } else {
                dropped |= d != 0;
            }
            ++i, ++digits;
        }
    }
    if (digits == 0)
        return Scan::Invalid;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        size_t expDigits = 0;
        int64_t e = 0;
        while (i < n && isDigit(text[i])) {
            if (e < 1000000000)   // anything larger is far outside the shortcut
                e = e * 10 + (text[i] - '0');
            ++i, ++expDigits;
        }
        if (expDigits == 0)
            return Scan::Invalid;
        exponent += expNegative ? -e : e;
    }
    if (i != n)
        return Scan::Invalid;
    if (dropped || exponent < -MaxExactPower || exponent > MaxExactPower)
        return Scan::NeedsExact;

    long double wide = static_cast<long double>(mantissa);
    if (exponent >= 0)
        wide *= Powers10[size_t(exponent)];
    else
        wide /= Powers10[size_t(-exponent)];
    value = static_cast<double>(negative ? -wide : wide);
    return Scan::Value;
}

bool readExact(std::string_view clean, double &value)
{
    const std::string text(clean);
    char *stop = nullptr;
    const long double wide = strtold_l(text.c_str(), &stop, cLocale());
    if (stop != text.c_str() + text.size() || std::isinf(wide))
        return false;
    const double narrow = static_cast<double>(wide);
    if (std::isinf(narrow))
        return false;
    value = narrow;
    return true;
}

int copyBytes(const QByteArray &text, char *out)
{
    std::memcpy(out, text.constData(), size_t(text.size()));
    return int(text.size());
}

int decimalDigits(uint64_t v)
{
    int d = 1;
    for (uint64_t limit = 10; d < 19 && v >= limit; limit *= 10)
        ++d;
    return d;
}

// Half a unit of the 18th significant digit, in thousandths, for a value
// whose thousandths and one more digit have D digits: 0.5 * 10^(D - 19).
constexpr std::array<double, 20> HalfUnits = [] {
    std::array<double, 20> table{};
    for (size_t d = 1; d < table.size(); ++d)
        table[d] = double(0.5L / Powers10[19 - d]);
    return table;
}();

// 2^0 … 2^64, exact in double.
constexpr std::array<double, 65> Powers2 = [] {
    std::array<double, 65> table{};
    double p = 1;
    for (size_t i = 0; i < table.size(); ++i, p *= 2)
        table[i] = p;
    return table;
}();

// Writes v as decimal digits ending just before `end`; returns the first digit.
char *writeDigits(uint64_t v, char *end)
{
    do {
        *--end = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    return end;
}

} // namespace

bool parseNumber(std::string_view text, double &value)
{
    size_t start = 0, end = 0;
    switch (scanNumber(text, value, start, end)) {
    case Scan::Invalid:
        return false;
    case Scan::Value:
        return true;
    case Scan::NeedsExact:
        break;
    }
    return readExact(text.substr(start, end - start), value);
}

bool parseNumberExact(std::string_view text, double &value)
{
    size_t start = 0, end = 0;
    double ignored = 0;
    if (scanNumber(text, ignored, start, end) == Scan::Invalid)
        return false;
    return readExact(text.substr(start, end - start), value);
}

double readCoordinate(std::string_view word)
{
    double value = 0;
    if (!parseNumber(word, value))
        throw ConversionError(std::string(word));
    return value;
}

double readNumber(const QByteArray &word) { return readCoordinate(viewOf(word)); }

QByteArray formatFixedExact(double value, int decimals)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QByteArrayLiteral("-INF") : QByteArrayLiteral("INF");

    // 18 significant digits, correctly rounded by the C library: d.ddd…e±x.
    // Only the digits and the exponent are used, so the locale's decimal
    // mark does not matter.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", static_cast<long double>(value));
    const bool negative = buf[0] == '-';
    std::string digits;
    const char *p = buf + (negative ? 1 : 0);
    for (; *p && *p != 'e'; ++p)
        if (isDigit(*p))
            digits.push_back(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    // Keep the digits down to the last decimal: the integer part has
    // exponent + 1 digits (none when the exponent is negative).
    const int keep = exponent + 1 + decimals;
    std::string kept;  // the value in units of the last decimal, as decimal digits
    bool roundUp = false;
    if (keep <= 0) {
        roundUp = keep == 0 && digits[0] >= '5';
    } else if (keep >= int(digits.size())) {
        kept = digits + std::string(size_t(keep) - digits.size(), '0');
    } else {
        kept = digits.substr(0, size_t(keep));
        roundUp = digits[size_t(keep)] >= '5';
    }
    if (roundUp) {
        int k = int(kept.size()) - 1;
        while (k >= 0 && kept[size_t(k)] == '9')
            kept[size_t(k--)] = '0';
        if (k >= 0)
            ++kept[size_t(k)];
        else
            kept.insert(kept.begin(), '1');
    }
    const size_t width = size_t(decimals) + 1;
    if (kept.size() < width)
        kept.insert(kept.begin(), width - kept.size(), '0');
    const bool zero = kept.find_first_not_of('0') == std::string::npos;

    QByteArray out;
    out.reserve(qsizetype(kept.size()) + 2);
    if (negative && !zero)
        out.append('-');
    out.append(kept.data(), qsizetype(kept.size()) - decimals);
    if (decimals > 0) {
        out.append('.');
        out.append(kept.data() + kept.size() - size_t(decimals), decimals);
    }
    return out;
}

QByteArray formatFixed3Exact(double value) { return formatFixedExact(value, 3); }


int formatFixed(double value, int decimals, char *out)
{
    const double magnitude = std::fabs(value);
    // Up to three decimals the scaled mantissa fits 63 bits; beyond, and for
    // large magnitudes (also not-a-number), the C library decides.
    if (decimals < 0 || decimals > 3 || !(magnitude < 1e13))
        return copyBytes(formatFixedExact(value, decimals), out);
    const uint64_t scale = uint64_t(Powers10[size_t(decimals)]);

    // magnitude = mantissa * 2^-shift exactly, and so the value in units of
    // the last decimal is product * 2^-shift with an exact 63-bit product.
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = int(bits >> 52);
    const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (biased ? uint64_t(1) << 52 : 0);
    const int shift = biased ? 1075 - biased : 1074;
    const uint64_t product = mantissa * scale;

    // The whole units n, and how far the value lies below n + 0.5
    // (below, in units of 2^-shift; zero when it is at or above).
    // The magnitude is below 1e13 < 2^44, so the shift is at least 9.
    uint64_t n = 0;
    uint64_t below = 0;
    if (shift < 64) {
        n = product >> shift;
        const uint64_t rest = product & ((uint64_t(1) << shift) - 1);
        const uint64_t half = uint64_t(1) << (shift - 1);
        below = rest < half ? half - rest : 0;
    } else if (shift == 64) {
        below = (uint64_t(1) << 63) - product;
    } else {
        below = 1;   // under a quarter of a unit: far below
    }

    // Rounding to 18 significant digits moves the value by at most half a
    // unit of the 18th digit, h, and the half-way point n + 0.5 lies on that
    // digit grid. So the units round up (halves away from zero) exactly
    // when the value lies less than h below n + 0.5. The value is a binary
    // fraction and h is not, so the two never coincide; only when they are
    // too close to tell apart in double is the slow path asked.
    bool up = below == 0;
    // n + 0.5 has at most 17 significant digits (n < 1e16), so h is at most
    // 0.005 units and most values are decided without counting digits.
    if (!up && shift <= 64 && double(below) < 0.0051 * Powers2[size_t(shift)]) {
        const double distance = double(below);   // in units of 2^-shift
        const double limit = HalfUnits[size_t(decimalDigits(n * 10 + 5))] * Powers2[size_t(shift)];
        if (distance < limit * (1 - 1e-12))
            up = true;
        else if (!(distance > limit * (1 + 1e-12)))
            return copyBytes(formatFixedExact(value, decimals), out);
    }
    if (up)
        ++n;

    char buf[32];
    char *end = buf + sizeof buf;
    char *p = end;
    uint64_t whole = n;
    if (decimals > 0) {
        for (int d = 0; d < decimals; ++d) {
            *--p = char('0' + whole % 10);
            whole /= 10;
        }
        *--p = '.';
    }
    p = writeDigits(whole, p);
    if (value < 0 && n != 0)
        *--p = '-';
    const int len = int(end - p);
    std::memcpy(out, p, size_t(len));
    return len;
}

int formatFixed3(double value, char *out) { return formatFixed(value, 3, out); }

QByteArray formatFixed3(double value)
{
    char buf[Fixed3BufferSize];
    return QByteArray(buf, formatFixed3(value, buf));
}
