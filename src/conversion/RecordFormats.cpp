/*
 * Parses and formats the numbers of a point list and turns its lines from one format into the
 * next. cutRawLine splits a raw line into words and reads the coordinates through readNumber,
 * toNcnLine sets them in fixed columns through formatFixed3, and toCsvLine takes such a line apart
 * again by words. The coordinate texts are kept beside their values, so a caller can use them as
 * they were written.
 */
#include "conversion/RecordFormats.h"

#include "app/Hesap.h"
#include "app/KolmoError.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The C locale, so that "." is the decimal mark whatever the process locale says.
locale_t cLocale()
{
    // Created once, on the first call, and kept for the life of the program.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

} // namespace

// Checks the syntax by hand before converting, because strtold alone would also take "inf", "nan"
// and hexadecimal text. " -.5e2 " gives -50; on failure value is left unchanged.
bool parseNumber(std::string_view text, double &value)
{
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    while (n > i && text[n - 1] == ' ')
        --n;
    const size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    // Refuses a lone sign or point.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < n && isDigit(text[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    // Refuses anything after the number, such as "12a" or "1 2".
    if (i != n)
        return false;

    // strtold_l needs a terminating zero, which a string_view does not promise.
    const std::string clean(text.substr(start, n - start));
    const long double wide = strtold_l(clean.c_str(), nullptr, cLocale());
    if (std::isinf(wide))
        return false;
    const double narrow = static_cast<double>(wide);
    // A number such as 1e400 can fit a wider long double and still overflow here.
    if (std::isinf(narrow))
        return false;
    value = narrow;
    return true;
}

double readNumber(const QByteArray &word)
{
    double value = 0;
    if (!parseNumber(std::string_view(word.constData(), size_t(word.size())), value))
        throw ConversionError(word.toStdString());
    return value;
}

// Rounds on the decimal digits: 1234.5678 has exponent 3, so 7 digits are kept, "1234567"; the
// next digit is 8, which gives "1234568" and so "1234.568".
QByteArray formatFixed3(double value)
{
    // 18 significant digits, correctly rounded by the C library: d.ddd…e±x.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", static_cast<long double>(value));
    const bool negative = buf[0] == '-';
    std::string digits;
    const char *p = buf + (negative ? 1 : 0);
    for (; *p && *p != 'e'; ++p)
        if (isDigit(*p))
            digits.push_back(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    // Keep the digits down to the thousandths: the integer part has
    // exponent + 1 digits (none when the exponent is negative).
    const int keep = exponent + 1 + 3;
    std::string kept;  // the value in thousandths, as decimal digits
    bool roundUp = false;
    if (keep <= 0) {
        // With keep at 0 the first digit decides: 0.0007 becomes 0.001. Smaller values have a
        // negative keep and become zero.
        roundUp = keep == 0 && digits[0] >= '5';
    } else if (keep >= int(digits.size())) {
        kept = digits + std::string(size_t(keep) - digits.size(), '0');
    } else {
        kept = digits.substr(0, size_t(keep));
        roundUp = digits[size_t(keep)] >= '5';
    }
    if (roundUp) {
        // Carries through the nines: 9.9996 keeps "9999", which turns into "0000" and gets a
        // leading 1, giving "10.000".
        int k = int(kept.size()) - 1;
        while (k >= 0 && kept[size_t(k)] == '9')
            kept[size_t(k--)] = '0';
        if (k >= 0)
            ++kept[size_t(k)];
        else
            kept.insert(kept.begin(), '1');
    }
    // At least one digit must stand before the point: "42" thousandths become "0042" and print as
    // "0.042".
    if (kept.size() < 4)
        kept.insert(kept.begin(), 4 - kept.size(), '0');
    const bool zero = kept.find_first_not_of('0') == std::string::npos;

    QByteArray out;
    out.reserve(int(kept.size()) + 2);
    if (negative && !zero)
        out.append('-');
    out.append(kept.data(), qsizetype(kept.size() - 3));
    out.append('.');
    out.append(kept.data() + kept.size() - 3, 3);
    return out;
}

std::optional<PointFields> cutRawLine(const QByteArray &raw)
{
    const qsizetype tab = raw.indexOf('\t');
    // Everything up to the first tab is dropped; a line without a tab is used whole.
    QByteArray rest = tab >= 0 ? raw.mid(tab + 1) : raw;
    rest.replace('\t', ' ');
    rest.replace(',', ' ');

    PointFields point;
    // Each call takes the next word off rest, so the order of these five lines is the column
    // order.
    point.number = NextToken(rest);
    point.eastText = NextToken(rest);
    point.northText = NextToken(rest);
    point.elevText = NextToken(rest);
    point.code = NextToken(rest);
    if (point.code == "0")
        point.code.clear();

    point.east = readNumber(point.eastText);
    point.north = readNumber(point.northText);
    point.elev = readNumber(point.elevText);
    if (point.east == 0 && point.north == 0 && point.elev == 0)
        return std::nullopt;
    return point;
}

QByteArray toNcnLine(const PointFields &point)
{
    QByteArray line;
    line.reserve(64 + point.code.size());
    line += PadLeft(point.number, 10);
    line += PadLeft(formatFixed3(point.east), 12);
    line += PadLeft(formatFixed3(point.north), 12);
    line += PadLeft(formatFixed3(point.elev), 10);
    line += " 0 \"";
    line += point.code;
    line += "\" \"\" \"\"";
    return line;
}

QByteArray trimControl(const QByteArray &text)
{
    qsizetype b = 0, e = text.size();
    // The cast matters: where char is signed, bytes above 127 would be negative and would be
    // trimmed as control characters.
    while (b < e && static_cast<unsigned char>(text.at(b)) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text.at(e - 1)) <= 32)
        --e;
    return text.mid(b, e - b);
}

QByteArray toCsvLine(const QByteArray &ncnLine)
{
    QByteArray rest = ncnLine;
    const QByteArray number = NextToken(rest);
    const QByteArray east = NextToken(rest);
    const QByteArray north = NextToken(rest);
    const QByteArray elev = NextToken(rest);
    QByteArray code = NextToken(rest);
    // The fifth word is the constant 0 that toNcnLine writes before the code, so it is read and
    // replaced by the sixth.
    code = NextToken(rest);
    if (code == "0")
        code.clear();
    // Removes the quotes toNcnLine put around the code: "T1" in quotes becomes T1, and an empty
    // pair leaves nothing after trimming.
    code.replace('"', ' ');
    code = trimControl(code);

    QByteArray line;
    line.reserve(number.size() + east.size() + north.size() + elev.size() + code.size() + 5);
    line += number;
    line += ',';
    line += east;
    line += ',';
    line += north;
    line += ',';
    line += elev;
    line += ',';
    line += code;
    line += ',';
    return line;
}
