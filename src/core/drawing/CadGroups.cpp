// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/drawing/CadGroups.h"

#include "core/KolmoError.h"

#include <charconv>
#include <cmath>

namespace {

// Builds the group lines of the drawing for CAD: a code line, then a value line. The integer and
// real writers format their number and pass it to appendCadGroup, while texts go through escape(),
// which makes them harmless to readers and cuts them to the byte limit. Writing a text and
// counting its shown characters use that same pass, so the count agrees with what is written.
bool undefinedInCodePage(unsigned char byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8E || byte == 0x8F || byte == 0x90 || byte == 0x9D
           || byte == 0x9E;
}

// Breaks a pair of percent signs for every reader: an overline switched on
// and off again shows nothing.
constexpr std::string_view PercentBreak = "%%o%%o";

// Appends the escaped text to `out` (when given) and returns the characters kept.
qsizetype escape(std::string_view text, QByteArray *out)
{
    // `bytes` measures the escaped output and `shown` the source characters: a tab adds two to the
    // first and one to the second.
    qsizetype bytes = 0, shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char unit[1 + PercentBreak.size()];
        size_t length = 1;
        unit[0] = char(c);
        if (c < 32 || c == 127) {
            unit[0] = '^';
            // Flipping bit 64 gives a printable partner: 9 becomes "I" (73) and 127 becomes "?"
            // (63).
            unit[1] = char(c ^ 0x40);
            length = 2;
        } else if (c == '^') {
            unit[1] = ' ';
            length = 2;
        } else if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            // Each percent sign looks only at the next source byte, so "%%c" becomes "%%%o%%o%c"
            // and "%%%" gets two breaks.
            std::copy(PercentBreak.begin(), PercentBreak.end(), unit + 1);
            length = 1 + PercentBreak.size();
        } else if (undefinedInCodePage(c)) {
            unit[0] = '?';
        }
        // A unit goes in whole or not at all: with 254 bytes used, a tab ends the text, even if a
        // one-byte character follows it.
        if (bytes + qsizetype(length) > CadMaxTextBytes)
            break;
        if (out)
            out->append(unit, qsizetype(length));
        bytes += qsizetype(length);
        ++shown;
    }
    return shown;
}

} // namespace

void appendCadGroup(QByteArray &out, int code, std::string_view value)
{
    // Digits fill the field from the right, so 8 gives "  8". Codes must have at most three
    // digits: 1000 would come out as "000".
    char buffer[5] = {' ', ' ', ' ', '\r', '\n'};
    for (int i = 2; i >= 0 && code > 0; --i, code /= 10)
        buffer[i] = char('0' + code % 10);
    // Code 0 never enters the loop and gets its digit here.
    if (buffer[2] == ' ')
        buffer[2] = '0';
    out.append(buffer, 5);
    out.append(value.data(), qsizetype(value.size()));
    out.append("\r\n", 2);
}

void appendCadInt(QByteArray &out, int code, int value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    appendCadGroup(out, code, std::string_view(buffer, size_t(result.ptr - buffer)));
}

void appendCadReal(QByteArray &out, int code, double value)
{
    // Thrown before the group is begun, so `out` holds no code line without a value.
    if (!std::isfinite(value))
        throw KolmoError(std::string("the drawing for CAD would hold a number that is not finite"));
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    appendCadGroup(out, code, std::string_view(buffer, size_t(result.ptr - buffer)));
}

void appendCadPoint3(QByteArray &out, int code, double x, double y, double z)
{
    appendCadReal(out, code, x);
    appendCadReal(out, code + 10, y);
    appendCadReal(out, code + 20, z);
}

void appendCadText(QByteArray &out, int code, std::string_view text)
{
    appendCadGroup(out, code, {});
    // Drops the line end of the empty value, so that the escaped text lands on the value line.
    out.chop(2);
    escape(text, &out);
    out.append("\r\n", 2);
}

QByteArray cadTextValue(std::string_view text, qsizetype *shown)
{
    QByteArray out;
    const qsizetype kept = escape(text, &out);
    if (shown)
        *shown = kept;
    return out;
}

qsizetype cadShownLength(std::string_view text) { return escape(text, nullptr); }
