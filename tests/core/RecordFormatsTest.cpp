// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/KolmoError.h"
#include "core/records/RecordFormats.h"
#include "core/records/TextFile.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The NCN tail of a point with code `code`.
QByteArray tail(const QByteArray &code) { return " 0 \"" + code + "\" \"\" \"\""; }

// A raw line and the NCN line that cutRawLine followed by toNcnLine must make of it.
struct RawCase
{
    const char *name;
    QByteArray raw;
    QByteArray ncn;   // empty: the line is skipped
};

// The number is right-aligned in 10 characters, easting and northing in 12 each and the elevation
// in 10, the coordinates with three decimals. A coordinate that fills or exceeds its field gets
// one blank in front, so that the words stay apart: 100000.000 has ten characters and takes eleven
// places, while 99999.999 has nine and keeps its column. A line is skipped when its three
// coordinates are all zero, missing ones counting as zero; an elevation of 0.001 is enough to keep
// it.
const RawCase RawCases[] = {
    {"worked example", "A1\t101,456789.1234,4512345.6789,1023.45,KOSE",
     "       101  456789.123 4512345.679  1023.450" + tail("KOSE")},
    {"no TAB, no code, negative zero result", "7 512000.5 4400000.25 -0.0004",
     "         7  512000.500 4400000.250     0.000" + tail("")},
    {"empty field holds no place", "12,,100,200,5",
     "        12     100.000     200.000     5.000" + tail("")},
    {"only three words", "5 10 20", "         5      10.000      20.000     0.000" + tail("")},
    {"code 0 is empty", "1,2,3,4,0", "         1       2.000       3.000     4.000" + tail("")},
    {"code 00 stays", "1,2,3,4,00", "         1       2.000       3.000     4.000" + tail("00")},
    {"words after the fifth ignored", "1 2 3 4 K extra words",
     "         1       2.000       3.000     4.000" + tail("K")},
    {"long point number pushes the fields", "ABCDEFGHIJK 1 2 3",
     "ABCDEFGHIJK       1.000       2.000     3.000" + tail("")},
    {"wide values are set apart by one blank", "1 123456789.5 -12345678.5 12345678.25",
     "         1 123456789.500 -12345678.500 12345678.250" + tail("")},
    {"values that fill their fields are set apart", "2 500000 10000100 100000",
     "         2  500000.000 10000100.000 100000.000" + tail("")},
    {"a negative easting that fills its field", "3 -1000000 4400000 5",
     "         3 -1000000.000 4400000.000     5.000" + tail("")},
    {"the widest values that fit keep their columns", "4 9999999.999 -999999.999 99999.999",
     "         4 9999999.999 -999999.999 99999.999" + tail("")},
    {"only the first TAB ends the prefix", "P\tQ\t9 1 2 3",
     "         Q       9.000       1.000     2.000" + tail("3")},
    {"decimal comma falls apart", "1 12,5 3 4", "         1      12.000       5.000     3.000" + tail("4")},
    {"sign and exponent", "3 +456789.5 4.567895E5 -0.0005",
     "         3  456789.500  456789.500    -0.001" + tail("")},
    {"ANSI bytes pass through", "\xC7\xDD\t1 2 3 4 A\xF0\xFE", "         1       2.000       3.000     4.000" + tail("A\xF0\xFE")},
    {"control characters stay in the record", "\x01N 1 2 3", "        \x01N       1.000       2.000     3.000" + tail("")},
    {"elevation alone", "9 0 0 0.001", "         9       0.000       0.000     0.001" + tail("")},
    {"blank line", "", ""},
    {"blanks only", " \t ,, ", ""},
    {"all zero after a prefix", "X9\t5,0,0,0,K", ""},
    {"negative zeros", "1 -0 +0.000 0e5", ""},
};

struct BadCase
{
    const char *name;
    QByteArray raw;
    // The bytes of the first coordinate that fails, in the order easting, northing, elevation.
    QByteArray word;
};

// Words that some number parsers accept, such as nan, inf and 0x10, must be refused too. The point
// number may be any text, which is why a header line fails at its second word and not at its
// first.
const BadCase BadCases[] = {
    {"header line names its second word", "No,Y,X,Z,Kod", "Y"},
    {"header after a prefix", "Nokta\tNo,Saga,Yukari,Kot", "Saga"},
    {"northing checked after easting", "1 2 north 4", "north"},
    {"elevation", "1 2 3 z", "z"},
    {"too large", "1 1e999 2 3", "1e999"},
    {"not a number", "1 nan 2 3", "nan"},
    {"infinity", "1 2 inf 3", "inf"},
    {"hexadecimal", "1 0x10 2 3", "0x10"},
    {"ANSI word", "1 \xDE\xDD\xF0 2 3", "\xDE\xDD\xF0"},
};

// An NCN line and its CSV form. Coordinates are copied as text here, so even x passes as an
// elevation.
struct CsvCase
{
    const char *name;
    QByteArray ncn;
    QByteArray csv;
};

// Words end at spaces only, unlike in raw lines, so 3,5 stays one word and brings its comma into
// the output unquoted. A bare 0 as code means no code, but a quoted one is compared with its
// quotes still on and so survives as 0.
const CsvCase CsvCases[] = {
    {"worked example", "       101  456789.123 4512345.679  1023.450 0 \"KOSE\" \"\" \"\"",
     "101,456789.123,4512345.679,1023.450,KOSE,"},
    {"empty code", "         7  512000.500 4400000.250     0.000 0 \"\" \"\" \"\"",
     "7,512000.500,4400000.250,0.000,,"},
    {"blank line", "", "0,0,0,0,,"},
    {"five words only", "1 2 3 4 0", "1,2,3,4,,"},
    {"code with a space comes back to the space", "1 2 3 4 0 \"A B\" \"\" \"\"", "1,2,3,4,A,"},
    {"quoted 0 survives", "1 2 3 4 0 \"0\"", "1,2,3,4,0,"},
    {"bare code 0 is empty", "1 2 3 4 0 0", "1,2,3,4,,"},
    {"coordinates as they stand", "1 +2.50 3e1 x 0 \"K\"", "1,+2.50,3e1,x,K,"},
    {"TAB and comma are ordinary", "1\t2 3,5 4 5 0 \"a,b\"", "1\t2,3,5,4,5,a,b,"},
    {"inner quotes become spaces", "1 2 3 4 0 \"a\"b\"", "1,2,3,4,a b,"},
    {"control characters trimmed", "1 2 3 4 0 \"\x01K\x1f\"", "1,2,3,4,K,"},
    {"ANSI bytes pass through", "\xDE 2 3 4 0 \"\xC7\xFD\"", "\xDE,2,3,4,\xC7\xFD,"},
};

} // namespace

TEST(RawLine, Converts)
{
    for (const RawCase &c : RawCases) {
        SCOPED_TRACE(c.name);
        const std::optional<PointFields> point = cutRawLine(c.raw);
        // A skipped line is an empty optional, not an error; only a bad coordinate throws.
        if (c.ncn.isEmpty()) {
            EXPECT_FALSE(point.has_value());
            continue;
        }
        ASSERT_TRUE(point.has_value());
        EXPECT_EQ(toNcnLine(*point), c.ncn);
    }
}

TEST(RawLine, WorkedExampleFields)
{
    const std::optional<PointFields> point = cutRawLine("A1\t101,456789.1234,4512345.6789,1023.45,KOSE");
    ASSERT_TRUE(point.has_value());
    EXPECT_EQ(point->number, "101");
    // The fields keep the text as it was read. Rounding comes later in toNcnLine, which turns
    // 4512345.6789 into 4512345.679.
    EXPECT_EQ(point->eastText, "456789.1234");
    EXPECT_EQ(point->northText, "4512345.6789");
    EXPECT_EQ(point->elevText, "1023.45");
    EXPECT_EQ(point->code, "KOSE");
    // The four fields take 10 + 12 + 12 + 10 = 44 characters and the tail with an empty code 11,
    // which makes 55; KOSE adds four.
    EXPECT_EQ(toNcnLine(*point).size(), 59);
    EXPECT_EQ(toNcnLine(*cutRawLine("7 512000.5 4400000.25 -0.0004")).size(), 55);
}

TEST(RawLine, BadCoordinateNamesTheWord)
{
    for (const BadCase &c : BadCases) {
        SCOPED_TRACE(c.name);
        try {
            cutRawLine(c.raw);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError &e) {
            // The error carries the word as raw bytes, while its message holds decoded text, so
            // each is compared in its own form.
            EXPECT_EQ(QByteArray::fromStdString(e.word()), c.word);
            // The message shows the word decoded from Windows-1254.
            EXPECT_EQ(e.message(), "'" + decodeAnsi(viewOf(c.word)) + "' is not a valid floating point value");
        }
    }
}

TEST(NcnLine, ConvertsToCsv)
{
    for (const CsvCase &c : CsvCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toCsvLine(c.ncn), c.csv);
    }
}

// Lines of several megabytes convert in one pass; nothing is cut.
TEST(RawLine, LinesOfSeveralMegabytes)
{
    const QByteArray longCode(5 << 20, 'K');
    // The joined line is a temporary that is gone when the point is read below, so the fields must
    // not be bare views into it.
    const std::optional<PointFields> point = cutRawLine("1 2 3 4 " + longCode);
    ASSERT_TRUE(point.has_value());
    const QByteArray ncn = toNcnLine(*point);
    EXPECT_EQ(ncn.size(), 55 + longCode.size());
    EXPECT_EQ(toCsvLine(ncn), "1,2.000,3.000,4.000," + longCode + ",");

    // A million words: only the first five are cut.
    QByteArray manyWords;
    for (int i = 0; i < 1000000; ++i)
        manyWords += "1.5,";
    const std::optional<PointFields> many = cutRawLine(manyWords);
    ASSERT_TRUE(many.has_value());
    EXPECT_EQ(many->code, "1.5");
    // The replacement changes manyWords itself and so has to follow the checks on the cut. Without
    // it toCsvLine would take the whole text for one word, as commas do not separate there.
    EXPECT_EQ(toCsvLine(manyWords.replace(',', ' ')), "1.5,1.5,1.5,1.5,1.5,");

    // A number of four million digits is too large; one of as many
    // decimals is read.
    const QByteArray huge = "1" + QByteArray(4 << 20, '0');
    // A 1 with 4194304 zeros is beyond the range of a double and fails just as 1e999 does.
    EXPECT_THROW(cutRawLine("1 " + huge + " 2 3"), ConversionError);
    // Underflow is no error: the easting becomes 0. The line is still kept, because northing and
    // elevation are 2 and 3.
    const std::optional<PointFields> tiny = cutRawLine("1 0." + QByteArray(4 << 20, '0') + "1 2 3");
    ASSERT_TRUE(tiny.has_value());
    EXPECT_EQ(tiny->east, 0.0);

    // Four megabytes of blanks before the words.
    const std::optional<PointFields> padded = cutRawLine(QByteArray(4 << 20, ' ') + "8 1 2 3");
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(padded->number, "8");
}

// The CSV line of an NCN line, worked out word by word: words end at spaces
// only, a missing one reads "0", the fifth is left out, and the sixth (the
// code; "0" counts as none) loses blanks, control bytes and quotes at its ends.
QByteArray csvByWords(const QByteArray &line)
{
    QByteArrayList words;
    for (const QByteArray &word : line.split(' '))
        if (!word.isEmpty())
            words << word;
    // An empty line ends up as six zeros here and gives 0,0,0,0,, like the blank line in CsvCases.
    while (words.size() < 6)
        words << "0";
    // This comparison must come before the trimming below, or a quoted 0 would be lost as well.
    QByteArray code = words[5] == "0" ? QByteArray() : words[5];
    // The cast matters where char is signed: a letter such as 0xC7 would be negative there, pass
    // as <= 32 and be trimmed away.
    const auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32 || c == '"'; };
    while (!code.isEmpty() && trimmed(code.front()))
        code.remove(0, 1);
    while (!code.isEmpty() && trimmed(code.back()))
        code.chop(1);
    // Only inner quotes are left by now. Each becomes one space, so a"b gives a b.
    code.replace('"', ' ');
    return words[0] + ',' + words[1] + ',' + words[2] + ',' + words[3] + ',' + code + ',';
}

// Random bytes either convert or raise the conversion error; they never
// crash and never produce a record that does not hold its words.
TEST(RawLine, BinaryBytes)
{
    // The fixed seed makes every run produce the same lines, so the index printed on a failure
    // leads back to its input.
    std::mt19937 random(99);
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 79, so empty lines are covered too.
        QByteArray raw(int(random() % 80), '\0');
        // About a quarter of the bytes come from 18 characters that form numbers and separators.
        // With purely random bytes hardly any line would get past the coordinate check.
        for (char &c : raw)
            c = char(random() % 4 == 0 ? "0123456789.,+-eE \t"[random() % 18] : random());
        try {
            if (const std::optional<PointFields> point = cutRawLine(raw)) {
                const QByteArray ncn = toNcnLine(*point);
                // The code must reach the record byte for byte, whatever it contains.
                EXPECT_TRUE(ncn.endsWith(tail(point->code)));
                // 55 is the length with an empty code and all values within their fields; longer
                // codes or wider values can only add to it.
                EXPECT_GE(ncn.size(), 55);
            }
        } catch (const ConversionError &) {
        }
        // Outside the try block on purpose: toCsvLine has to convert any line, including those
        // that cutRawLine refuses.
        EXPECT_EQ(toCsvLine(raw), csvByWords(raw)) << i;
    }
}

TEST(RawLine, WordsAreCutLikeNextToken)
{
    // The prefix is just the comma before the first TAB. The second TAB separates words like a
    // blank or a comma.
    const RawWords words = cutRawWords(",\t 5 , 6\t7");
    EXPECT_EQ(words.number, "5");   // the prefix ends at the first TAB
    EXPECT_EQ(words.east, "6");
    EXPECT_EQ(words.north, "7");
    // A missing coordinate reads 0 while a missing code stays empty.
    EXPECT_EQ(words.elev, "0");
    EXPECT_EQ(words.code, "");
    // A line with separators only has no number either, and that reads 0 too.
    EXPECT_EQ(cutRawWords("a\t,,,").number, "0");
}

TEST(TrimControl, TrimsBytesUpToBlank)
{
    // Bytes up to 0x20 go from both ends, but the blank between A and B stays.
    EXPECT_EQ(trimControl(" \x01\tA B\x1f\r "), "A B");
    // Bytes above 0x7F are letters in the code page and must not be taken for control characters.
    EXPECT_EQ(trimControl("\xC7\xFD"), "\xC7\xFD");
    EXPECT_EQ(trimControl(" \x02 "), "");
}
