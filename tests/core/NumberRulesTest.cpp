// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/KolmoError.h"
#include "core/records/RecordFormats.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include "../CommaLocale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// Under the sanitizers everything runs many times slower; the random
// cross-checks then look at fewer values.
#if defined(__SANITIZE_ADDRESS__)
constexpr int CrossCheckScale = 20;
#else
constexpr int CrossCheckScale = 1;
#endif

struct ParseCase
{
    const char *name;
    const char *text;
    bool valid;
    double value;
};

const ParseCase ParseCases[] = {
    {"plain", "2.5", true, 2.5},
    {"surrounding blanks", "  12.5  ", true, 12.5},
    {"sign and no integer digits", "+.5", true, 0.5},
    {"no fraction digits", "5.", true, 5.0},
    {"negative", "-1023.45", true, -1023.45},
    {"exponent", "4.567895E5", true, 456789.5},
    {"signed exponent", "25e-3", true, 0.025},
    {"plus exponent", "1e+3", true, 1000.0},
    {"leading zeros", "000123.4500", true, 123.45},
    {"largest double", "1.7976931348623157e308", true, DBL_MAX},
    {"underflow reads zero", "1e-999", true, 0.0},
    {"many digits", "0.1000000000000000000000000001", true, 0.1},
    {"double rounding through long double", "6038.759501", true, 6038.759501000000455},
    {"too large", "1e999", false, 0},
    {"too large after rounding", "1.8e308", false, 0},
    {"empty", "", false, 0},
    {"blanks only", "   ", false, 0},
    {"point only", ".", false, 0},
    {"sign only", "-", false, 0},
    {"exponent without digits", "1e", false, 0},
    {"exponent sign without digits", "1e+", false, 0},
    {"exponent without mantissa", "e5", false, 0},
    {"not a number", "nan", false, 0},
    {"infinity", "inf", false, 0},
    {"negative infinity", "-INF", false, 0},
    {"hexadecimal", "0x10", false, 0},
    {"decimal comma", "1,5", false, 0},
    {"inner blank", "1 5", false, 0},
    {"two points", "1.2.3", false, 0},
    {"two signs", "--1", false, 0},
    {"fractional exponent", "1e5.5", false, 0},
    {"thousands separator", "1,000.5", false, 0},
    {"tab is no blank", "\t1", false, 0},
    {"word", "Y", false, 0},
};

struct FormatCase
{
    const char *name;
    double value;
    const char *text;
};

const FormatCase FormatCases[] = {
    {"three decimals added", 2.5, "2.500"},
    {"below one", 0.5, "0.500"},
    {"half away from zero", 1234.0625, "1234.063"},
    {"small half", 0.0625, "0.063"},
    {"negative half", -0.0005, "-0.001"},
    {"negative zero result", -0.0004, "0.000"},
    {"negative zero", -0.0, "0.000"},
    {"exact thousandths", 100.125, "100.125"},
    {"18 digits decide a near half", 100.1235, "100.124"},
    {"below a half", 0.0004999, "0.000"},
    {"easting", 456789.1234, "456789.123"},
    {"northing", 4512345.6789, "4512345.679"},
    {"elevation", 1023.45, "1023.450"},
    {"carry into a new digit", 99999999.9995, "100000000.000"},
    {"widest easting", -9999999.999, "-9999999.999"},
    {"large", 15000000000000.0, "15000000000000.000"},
    {"exact large", 1e22, "10000000000000000000000.000"},
    {"beyond 18 digits", 1.2345678901234567e20, "123456789012345668000.000"},
    {"smallest", 5e-324, "0.000"},
    {"not a number", std::nan(""), "NAN"},
    {"infinity", HUGE_VAL, "INF"},
    {"negative infinity", -HUGE_VAL, "-INF"},
};

void checkParseCases()
{
    for (const ParseCase &c : ParseCases) {
        SCOPED_TRACE(c.name);
        double fast = -1, exact = -1;
        EXPECT_EQ(parseNumber(c.text, fast), c.valid);
        EXPECT_EQ(parseNumberExact(c.text, exact), c.valid);
        if (c.valid) {
            EXPECT_EQ(fast, c.value);
            EXPECT_EQ(exact, c.value);
        }
    }
}

void checkFormatCases()
{
    for (const FormatCase &c : FormatCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatFixed3(c.value), QByteArray(c.text));
        EXPECT_EQ(formatFixed3Exact(c.value), QByteArray(c.text));
    }
}

QByteArray workedExample()
{
    const std::optional<PointFields> point = cutRawLine("A1\t101,456789.1234,4512345.6789,1023.45,KOSE");
    return point ? toNcnLine(*point) : QByteArray();
}

std::string bits(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(NumberRules, Reading)
{
    checkParseCases();

    double value = 1;
    ASSERT_TRUE(parseNumber("-0", value));
    EXPECT_TRUE(std::signbit(value));
}

TEST(NumberRules, ReadingThrowsNamingTheWord)
{
    EXPECT_EQ(readNumber("12.5"), 12.5);
    try {
        readNumber("Y");
        FAIL() << "no error";
    } catch (const ConversionError &e) {
        EXPECT_STREQ(e.what(), "'Y' is not a valid floating point value");
        EXPECT_EQ(e.word(), "Y");
    }
    // A word of the ANSI code page keeps its bytes and is shown decoded.
    const ConversionError turkish("\xDE\xDD\xF0");
    EXPECT_EQ(turkish.word(), "\xDE\xDD\xF0");
    EXPECT_EQ(turkish.message(), QStringLiteral("'Şİğ' is not a valid floating point value"));
}

// A long word is quoted cut to its first hundred bytes, marked by an ellipsis
// and its length; up to a hundred bytes the message is as it always was.
TEST(NumberRules, LongWordIsQuotedCut)
{
    struct Case
    {
        const char *name;
        std::string word;
        std::string message;
    };
    const std::string hundred(100, 'x');
    const Case cases[] = {
        {"a hundred bytes, whole", hundred, "'" + hundred + "' is not a valid floating point value"},
        {"a hundred and one", hundred + "x", "'" + hundred + "\u2026' (101 bytes) is not a valid floating point value"},
        {"ANSI letters cut after a hundred", std::string(150, '\xDE'),
         "'" + [] { std::string s; for (int i = 0; i < 100; ++i) s += "\u015E"; return s; }()
             + "\u2026' (150 bytes) is not a valid floating point value"},
        {"twenty megabytes", std::string(20 << 20, 'Y'),
         "'" + std::string(100, 'Y') + "\u2026' (20971520 bytes) is not a valid floating point value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readCoordinate(c.word);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.word(), c.word);   // the word itself is kept whole
        }
    }
}

TEST(NumberRules, Writing)
{
    checkFormatCases();

    const QByteArray widest = formatFixed3(DBL_MAX);
    EXPECT_EQ(widest.size(), 309 + 4);
    EXPECT_TRUE(widest.startsWith("179769313486231571000"));
    EXPECT_LE(formatFixed3(-DBL_MAX).size(), Fixed3BufferSize);
}

// The process locale and Qt's default locale have no say: "." stays the
// decimal mark in a Turkish setting, where the C library writes ",".
TEST(NumberRules, SameInTurkishLocale)
{
    const QLocale savedQt;
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));

    // Without an installed Turkish locale a numeric-only one is built in a
    // temporary folder from the system's locale sources, when they exist.
    QTemporaryDir localeDir;
    const bool cTurkish = localeDir.isValid() && useCommaNumericLocale(localeDir.path());

    checkParseCases();
    checkFormatCases();
    EXPECT_EQ(workedExample(),
              "       101  456789.123 4512345.679  1023.450 0 \"KOSE\" \"\" \"\"");

    std::setlocale(LC_ALL, savedC.c_str());
    QLocale::setDefault(savedQt);
    if (!cTurkish)
        GTEST_SKIP() << "no Turkish C locale here; only Qt's default locale was Turkish";
}

// The shortcut reading gives the same double as the reference on every
// text: coordinates with up to six decimals (where a direct decimal to
// double reading differs now and then), texts next to the half-way points
// between doubles, and short mantissas with exponents.
TEST(NumberRules, ShortcutReadingMatchesReference)
{
    std::mt19937_64 random(20240611);
    const int count = 3000000 / CrossCheckScale;
    int mismatches = 0;
    char text[64];
    for (int i = 0; i < count && mismatches < 10; ++i) {
        switch (i % 4) {
        case 0:
        case 1: {   // easting-like value with 0 to 6 decimals, either sign
            const int decimals = int(random() % 7);
            const long long whole = (long long)(random() % 100000000);
            long long scale = 1;
            for (int d = 0; d < decimals; ++d)
                scale *= 10;
            const long long frac = (long long)(random() % (unsigned long long)scale);
            std::snprintf(text, sizeof text, "%s%lld.%0*lld", random() % 2 ? "-" : "", whole, decimals, frac);
            break;
        }
        case 2: {   // next to the half-way point between two doubles
            const double d = std::ldexp(double(random() >> 11), -int(random() % 40)) + 1;
            const long double half = ((long double)d + (long double)std::nextafter(d, 2 * d)) / 2;
            std::snprintf(text, sizeof text, "%.*Lg", 17 + int(random() % 3), half);
            break;
        }
        default: {   // up to 19 digits with an exponent
            const unsigned long long mantissa = random() % 10000000000000000000ULL;
            std::snprintf(text, sizeof text, "%llue%d", mantissa, int(random() % 61) - 30);
            break;
        }
        }
        double fast = 0, exact = 0;
        const bool fastOk = parseNumber(text, fast);
        const bool exactOk = parseNumberExact(text, exact);
        if (fastOk != exactOk || !sameBits(fast, exact)) {
            ++mismatches;
            ADD_FAILURE() << text << ": " << bits(fast) << " vs " << bits(exact);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The integer shortcut of the writing gives the same bytes as the reference,
// with three decimals (coordinates) and two (plotted elevations): values read
// from decimals with up to six decimals (many lie a hair beside a half unit of
// the last decimal), exact binary halves, the doubles next to those halves,
// and values of every magnitude.
TEST(NumberRules, ShortcutWritingMatchesReference)
{
    struct Case {
        int decimals;
        int count;
    };
    const Case cases[] = {{3, 1500000 / CrossCheckScale}, {2, 500000 / CrossCheckScale}};
    std::mt19937_64 random(7);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.decimals);
        unsigned long long unit = 1;   // 10^decimals
        for (int d = 0; d < c.decimals; ++d)
            unit *= 10;
        int mismatches = 0;
        char text[64];
        char fastText[Fixed3BufferSize];
        for (int i = 0; i < c.count && mismatches < 10; ++i) {
            double v = 0;
            switch (i % 5) {
            case 0: {
                const int decimals = 1 + int(random() % 6);
                unsigned long long scale = 1;
                for (int d = 0; d < decimals; ++d)
                    scale *= 10;
                std::snprintf(text, sizeof text, "%llu.%0*llu", (unsigned long long)(random() % 100000000),
                              decimals, (unsigned long long)(random() % scale));
                parseNumber(text, v);
                break;
            }
            case 1:   // binary fractions, among them exact halves of the last decimal
                v = std::ldexp(double(random() % (1ULL << 40)), -int(random() % 30));
                break;
            case 2: {   // a half unit of the last decimal and its neighbours
                std::snprintf(text, sizeof text, "%llu.%0*llu5", (unsigned long long)(random() % 10000000000ULL),
                              c.decimals, (unsigned long long)(random() % unit));
                parseNumber(text, v);
                for (int steps = int(random() % 5) - 2; steps != 0; steps += steps > 0 ? -1 : 1)
                    v = std::nextafter(v, steps > 0 ? HUGE_VAL : 0.0);
                break;
            }
            case 3: {   // any magnitude around the shortcut's range
                v = std::ldexp(double(random() >> 11) / double(1ULL << 53), int(random() % 70) - 25);
                break;
            }
            default:
                v = std::nextafter(1e13, int(random() % 2) ? 0.0 : HUGE_VAL);
                break;
            }
            if (random() % 2)
                v = -v;
            const QByteArray fast = c.decimals == 3 ? formatFixed3(v)
                                                    : QByteArray(fastText, formatFixed(v, c.decimals, fastText));
            const QByteArray exact = c.decimals == 3 ? formatFixed3Exact(v) : formatFixedExact(v, c.decimals);
            if (fast != exact) {
                ++mismatches;
                ADD_FAILURE() << bits(v) << ": " << fast.constData() << " vs " << exact.constData();
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}
