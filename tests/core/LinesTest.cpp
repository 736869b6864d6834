// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/lines/LineCodes.h"
#include "core/lines/LineStrings.h"
#include "core/lines/LinesDxf.h"

#include "core/KolmoError.h"
#include "core/drawing/CadEntityList.h"
#include "core/drawing/CadGroups.h"
#include "core/drawing/DxfStream.h"
#include "core/records/RecordFormats.h"
#include "core/settings/SettingsStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Tests the path from coded survey shots to polylines in a DXF drawing. A LineCodeTable tells
// which codes are lines, a LineStringBuilder takes shots in measured order and hands out strings
// and reports on finish, and LineCadEntities turns the strings into layers and polylines. The
// grammar tests mostly go through two helpers: join runs the builder and describe writes its
// result as one short text, so both need the same table and the same shot list. The table tests
// cover which codes are accepted, the text form, files and the settings store. Codes are held as
// Windows-1254 bytes, while messages and stored settings are QStrings.
const QString Section = QStringLiteral("Tasko\\Kolmo\\HatKodlari");

// CIT and BORDUR open, BINA closed, BORDUR a breakline, and a code with a
// Turkish capital: "ŞEV" in Windows-1254.
LineCodeTable smallTable()
{
    // The order of the adds matters: an entry is known by its place, so CIT is 0, BINA 1, BORDUR 2
    // and the Turkish code 3, and tests below expect these numbers.
    LineCodeTable table;
    table.add({"CIT", false, false});
    table.add({"BINA", true, false});
    table.add({"BORDUR", false, true});
    // The literal is split because E is a hex digit: written in one piece, the escape would run on
    // into "EV" and no longer stand for the single byte DE.
    table.add({"\xDE" "EV", false, false});
    return table;
}

// A shot has no place of its own: its index in the list is the place the builder gives it, counted
// from 0. The pointers are not owned, so they must point to text that outlives the list, such as
// literals.
struct Shot
{
    const char *number;
    const char *code;
};

// The shots given in order, shot i at east 100 + i, north 200 + 2i, elevation i.
LineStrings join(const LineCodeTable &table, const std::vector<Shot> &shots)
{
    // A new builder for each call, so no open string is carried from one case to the next.
    LineStringBuilder builder(table);
    double i = 0;
    for (const Shot &s : shots) {
        // Shots whose code is no line are added too, since they take up a place; leaving them out
        // would shift the shot numbers that describe looks up. As east grows by 1 with each shot,
        // no two shots share a position, and a string from here cannot be reported as lying on one
        // spot.
        builder.add({s.number, s.code, 100 + i, 200 + 2 * i, i});
        ++i;
    }
    // Strings still open are ended here, which is also when a closed entry such as BINA gets
    // closed if no sign ended it earlier.
    return builder.finish();
}

// The strings written as "CODE<digits>(point numbers)", "*" when closed,
// "~" when a breakline; the reports as "tek:<point>", "yer:<point>/<shots>",
// "isaret:<point>"; all parted by blanks.
std::string describe(const LineCodeTable &table, const LineStrings &lines, const std::vector<Shot> &shots)
{
    // Vertices hold only the place of their shot, so the point number comes from shots without a
    // range check: the list must have at least as many shots as the builder was given, in the same
    // order. Only the numbers are read from it, so a caller may leave the codes empty.
    std::string out;
    for (const LineString &s : lines.strings) {
        // The code is written as the table spells it, not as the shot did: shots "cit" and "Cit"
        // come out as CIT. Its bytes stay in Windows-1254, so expected texts must use the same
        // bytes.
        out += (out.empty() ? "" : " ") + table.entry(s.entry).code.toStdString() + s.digits.toStdString() + "(";
        for (size_t v = 0; v < s.vertices.size(); ++v)
            out += (v ? "," : "") + std::string(shots[size_t(s.vertices[v].shot)].number);
        out += ")";
        out += s.closed ? "*" : "";
        out += s.breakline ? "~" : "";
    }
    // Reports follow the strings whatever the order of their shots, and carry their own point
    // number, so they need no lookup in shots.
    for (const LineReport &r : lines.reports) {
        out += out.empty() ? "" : " ";
        switch (r.kind) {
        case LineReport::Kind::SingleShot: out += "tek:"; break;
        case LineReport::Kind::SinglePosition: out += "yer:"; break;
        case LineReport::Kind::MisplacedModifier: out += "isaret:"; break;
        }
        out += r.pointNumber.toStdString();
        if (r.kind == LineReport::Kind::SinglePosition)
            out += "/" + std::to_string(r.shots);
    }
    return out;
}

QByteArray crlf(const std::vector<const char *> &lines)
{
    // The last line gets its line end too, so a block can be searched for in the middle of a file
    // or joined to another without adding one.
    QByteArray out;
    for (const char *line : lines)
        out += QByteArray(line) + "\r\n";
    return out;
}

} // namespace

// Each case runs its shots through join and compares the text from describe, so one line checks
// membership, order, closing, breakline and reports together. In the one-shot case, "CIT-" at 1
// begins and ends a string by itself (tek:1), "CIT+" at 4 ends 2,3 and begins the string that 7
// joins, and 5 and 6 find no partner (tek:5, tek:6).
TEST(LineGrammar, ShotsJoinIntoStringsByTheirCodeWords)
{
    struct Case
    {
        const char *name;
        std::vector<Shot> shots;
        const char *expected;
    };
    // Some results rest on small differences. Closing takes at least three shots, so a star on the
    // second shot leaves an open segment. Digits name a string as text, so 01 and 1 are two
    // strings. A misplaced sign is reported only where the word is otherwise a code of the table:
    // "CI+T" is, while "A-B", "-" and "+" are passed over like other unknown codes. A shot so
    // reported joins nothing, and the string goes on past it, as 1 and 5 show.
    const Case cases[] = {
        {"continue", {{"1", "CIT"}, {"2", "CIT"}, {"3", "CIT"}}, "CIT(1,2,3)"},
        {"codes not in the table are no lines",
         {{"1", "CIT"}, {"2", "AGAC"}, {"3", "CIT"}, {"4", ""}, {"5", "CITX"}, {"6", "CIT"}, {"7", "AGAC+"}},
         "CIT(1,3,6)"},
        {"plus begins a new string", {{"1", "CIT"}, {"2", "CIT"}, {"3", "CIT+"}, {"4", "CIT"}}, "CIT(1,2) CIT(3,4)"},
        {"plus with no open string", {{"1", "CIT+"}, {"2", "CIT"}}, "CIT(1,2)"},
        {"minus ends after the shot", {{"1", "CIT"}, {"2", "CIT-"}, {"3", "CIT"}, {"4", "CIT"}}, "CIT(1,2) CIT(3,4)"},
        {"star ends and closes", {{"1", "CIT"}, {"2", "CIT"}, {"3", "CIT*"}, {"4", "CIT"}, {"5", "CIT"}},
         "CIT(1,2,3)* CIT(4,5)"},
        {"star on two shots makes one segment", {{"1", "CIT"}, {"2", "CIT*"}}, "CIT(1,2)"},
        {"digits name parallel strings",
         {{"1", "CIT1"}, {"2", "CIT2"}, {"3", "CIT1"}, {"4", "CIT2"}, {"5", "CIT"}, {"6", "CIT"}, {"7", "CIT2-"},
          {"8", "CIT1"}},
         "CIT1(1,3,8) CIT2(2,4,7) CIT(5,6)"},
        {"digits compared as text", {{"1", "CIT01"}, {"2", "CIT1"}, {"3", "CIT01"}, {"4", "CIT1"}}, "CIT01(1,3) CIT1(2,4)"},
        {"digits and a modifier", {{"1", "CIT7"}, {"2", "CIT7"}, {"3", "CIT7+"}, {"4", "CIT7*"}}, "CIT7(1,2) CIT7(3,4)"},
        {"ASCII letters in any case", {{"1", "cit"}, {"2", "Cit"}, {"3", "CIT"}, {"4", "cIt2"}, {"5", "CIT2"}},
         "CIT(1,2,3) CIT2(4,5)"},
        {"other letters compared as bytes", {{"1", "\xFE" "ev"}, {"2", "\xDE" "ev"}, {"3", "\xDE" "EV"}},
         "\xDE" "EV(2,3)"},
        {"closed entry closes at the end of the shots", {{"1", "BINA"}, {"2", "BINA"}, {"3", "BINA"}, {"4", "BINA"}},
         "BINA(1,2,3,4)*"},
        {"closed entry closes at minus and at plus",
         {{"1", "BINA"}, {"2", "BINA"}, {"3", "BINA-"}, {"4", "BINA"}, {"5", "BINA"}, {"6", "BINA"}, {"7", "BINA+"},
          {"8", "BINA"}, {"9", "BINA"}},
         "BINA(1,2,3)* BINA(4,5,6)* BINA(7,8,9)*"},
        {"closed entry of two shots stays open", {{"1", "BINA"}, {"2", "BINA"}}, "BINA(1,2)"},
        {"strings in the order of their first shot, ended by the end of the shots",
         {{"1", "CIT"}, {"2", "BORDUR"}, {"3", "CIT"}, {"4", "BORDUR"}, {"5", "BINA"}, {"6", "BORDUR"}, {"7", "BINA"}},
         "CIT(1,3) BORDUR(2,4,6)~ BINA(5,7)"},
        {"one-shot strings draw nothing",
         {{"1", "CIT-"}, {"2", "CIT"}, {"3", "CIT"}, {"4", "CIT+"}, {"5", "BORDUR"}, {"6", "CIT2"}, {"7", "CIT"}},
         "CIT(2,3) CIT(4,7) tek:1 tek:5 tek:6"},
        {"a one-shot string at the end", {{"1", "CIT"}, {"2", "CIT"}, {"3", "CIT+"}}, "CIT(1,2) tek:3"},
        {"a modifier not at the end", {{"1", "CIT"}, {"2", "CI+T"}, {"3", "CIT+1"}, {"4", "+CIT"}, {"5", "CIT"},
                                       {"6", "CIT-*"}, {"7", "A-B"}, {"8", "-"}, {"9", "+"}},
         "CIT(1,5) isaret:2 isaret:3 isaret:4 isaret:6"},
        {"no shots", {}, ""},
    };
    const LineCodeTable table = smallTable();
    for (const Case &c : cases) {
        // Names the case in a failure message, since the cases share the same check line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(table, join(table, c.shots), c.shots), c.expected);
    }
}

TEST(LineGrammar, CodeWordsAreReadPartByPart)
{
    const LineCodeTable table = smallTable();
    // One word that uses the three parts: the star is the modifier, 12 the digits, and the rest
    // matches BORDUR, entry 2, in spite of the small letters.
    const LineCodeWord word = readLineCodeWord(table, "bordur12*");
    EXPECT_EQ(word.kind, LineCodeWord::Kind::Line);
    EXPECT_EQ(word.entry, 2);
    EXPECT_EQ(word.digits, "12");
    EXPECT_EQ(word.modifier, '*');
    // A word without a sign gives the modifier 0, not a blank or a plus.
    EXPECT_EQ(readLineCodeWord(table, "BINA").modifier, 0);
    EXPECT_EQ(readLineCodeWord(table, "BINA").digits, "");
    // Digits alone leave no code in front of them, so the word is no line and is not reported
    // either.
    EXPECT_EQ(readLineCodeWord(table, "12").kind, LineCodeWord::Kind::None);
    EXPECT_EQ(readLineCodeWord(table, "B+INA").kind, LineCodeWord::Kind::MisplacedModifier);
    // The entry is found even though the sign stands inside the word: without the plus it reads
    // BINA, entry 1.
    EXPECT_EQ(readLineCodeWord(table, "B+INA").entry, 1);
}

TEST(LineGrammar, VerticesKeepTheShotsPositionsAndPlaces)
{
    const LineCodeTable table = smallTable();
    LineStringBuilder builder(table);
    // Joins nothing but takes place 0, which is why the two vertices below come from shots 1 and
    // 2.
    builder.add({"10", "AGAC", 1, 2, 3});
    builder.add({"11", "BORDUR", 456789.125, 4512345.5, 1023.25});
    builder.add({"12", "BORDUR", 456790, 4512346, -0.5});
    const LineStrings lines = builder.finish();
    ASSERT_EQ(lines.strings.size(), 1u);
    const std::vector<LineVertex> &v = lines.strings[0].vertices;
    ASSERT_EQ(v.size(), 2u);
    // Compared exactly, not within a tolerance: the coordinates must pass through the builder
    // unchanged. The values chosen, such as .125 and .5, have an exact binary form.
    EXPECT_EQ(v[0].east, 456789.125);
    EXPECT_EQ(v[0].north, 4512345.5);
    EXPECT_EQ(v[0].elev, 1023.25);
    EXPECT_EQ(v[0].shot, 1);
    EXPECT_EQ(v[1].elev, -0.5);
    EXPECT_EQ(v[1].shot, 2);
    EXPECT_TRUE(lines.strings[0].breakline);
    EXPECT_TRUE(builder.finish().strings.empty()) << "the builder starts again empty";

    LineStringBuilder refuses(table);
    refuses.add({"1", "AGAC", std::nan(""), 0, 0});   // joins no string: never looked at
    // A coordinate is checked when its shot joins a string, so the infinite north is refused at
    // add and not left until finish or the drawing.
    EXPECT_THROW(refuses.add({"2", "CIT", 0, std::numeric_limits<double>::infinity(), 0}), KolmoError);
}

TEST(LineGrammar, AStringAtOnePositionIsReported)
{
    // What counts is the position in plan. The fence has three shots at 10, 20 with elevations 1,
    // 2 and 3, and is reported by its first point and its number of shots, yer:1/3. For the kerb
    // one differing shot is enough: it is drawn, and the repeated vertex stays in it, giving 3, 5,
    // 6.
    const LineCodeTable table = smallTable();
    LineStringBuilder builder(table);
    // Three shots of a fence on one spot (elevations differ), then a kerb
    // whose first two shots share a spot and whose third does not.
    builder.add({"1", "CIT", 10, 20, 1});
    builder.add({"2", "CIT", 10, 20, 2});
    builder.add({"3", "BORDUR", 5, 5, 0});
    builder.add({"4", "CIT", 10, 20, 3});
    builder.add({"5", "BORDUR", 5, 5, 0});
    builder.add({"6", "BORDUR", 5, 6, 0});
    const LineStrings lines = builder.finish();
    // Repeats the shots added above in the same order, because describe finds the point numbers by
    // place.
    const std::vector<Shot> shots = {{"1", "CIT"}, {"2", "CIT"}, {"3", "BORDUR"}, {"4", "CIT"}, {"5", "BORDUR"}, {"6", "BORDUR"}};
    EXPECT_EQ(describe(table, lines, shots), "BORDUR(3,5,6)~ yer:1/3");
}

TEST(LineGrammar, DeletedShotsDropOutOfTheirStrings)
{
    // The conversion's points in measured order; the user deleted 2 and 4.
    DxfBuffer buffer;
    for (const char *raw : {"1 10 20 1 CIT", "2 11 20 1 CIT+", "3 12 20 1 CIT", "4 13 20 1 CIT-", "5 14 20 1 CIT"}) {
        // Gives no value for a line it cannot read, so the result has to be tested before it is
        // used.
        const std::optional<PointFields> point = cutRawLine(raw);
        ASSERT_TRUE(point);
        buffer.appendPoint(*point);
    }
    const LineCodeTable table = smallTable();
    // The places are counted after the deletion: with 2 and 4 gone, points 1, 3 and 5 are shots 0,
    // 1 and 2.
    const std::vector<Shot> shots = {{"1", ""}, {"3", ""}, {"5", ""}};   // the shots given, by place
    // A deleted point takes its sign with it. Without the plus of 2 and the minus of 4 nothing
    // parts the string, and 1, 3 and 5 become one.
    EXPECT_EQ(describe(table, buildLineStrings(table, cadPointsOf(buffer, {true, false, true, false, true})), shots),
              "CIT(1,3,5)");
    const std::vector<Shot> all = {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}};
    // With no flags given, the five points take part and the signs count: the plus at 2 leaves 1
    // alone, the minus at 4 ends 2, 3, 4, and 5 begins a string that gets no second shot.
    EXPECT_EQ(describe(table, buildLineStrings(table, cadPointsOf(buffer)), all), "CIT(2,3,4) tek:1 tek:5");
}

TEST(LineGrammar, ReportsReadAsTurkishSentences)
{
    // The report's fields are kind, place of the shot, point number, code word and number of
    // shots. Number and code arrive as Windows-1254 bytes, so DC must be shown as Ü in the
    // message.
    EXPECT_EQ(lineReportMessage({LineReport::Kind::SingleShot, 4, "K\xDC" "PR\xDC-12", "CIT2", 1}),
              QStringLiteral("KÜPRÜ-12 noktasının \"CIT2\" hattı tek noktalı: hat çizilmedi."));
    EXPECT_EQ(lineReportMessage({LineReport::Kind::SinglePosition, 0, "7", "BINA", 3}),
              QStringLiteral("7 noktasıyla başlayan \"BINA\" hattının 3 noktası da aynı yerde: hat çizilmedi."));
    EXPECT_EQ(lineReportMessage({LineReport::Kind::MisplacedModifier, 2, "9", "CI+T", 1}),
              QStringLiteral("9 noktasının kodu \"CI+T\": + - * işareti kodun sonunda olmalı (CIT1+ gibi). "
                             "Nokta hiçbir hatta katılmadı."));
}

TEST(LineGrammar, ManyReportsMakeOneMessage)
{
    const std::vector<LineReport> reports = {{LineReport::Kind::SingleShot, 0, "1", "CIT", 1},
                                             {LineReport::Kind::SingleShot, 5, "6", "BINA", 1},
                                             {LineReport::Kind::MisplacedModifier, 7, "8", "+CIT", 1}};
    // With a limit of 2, the first two of the three reports are written out and the closing line
    // counts the one left over.
    EXPECT_EQ(lineReportsMessage(reports, 2),
              QStringLiteral("1 noktasının \"CIT\" hattı tek noktalı: hat çizilmedi.\n"
                             "6 noktasının \"BINA\" hattı tek noktalı: hat çizilmedi.\n"
                             "… ve 1 uyarı daha."));
    // Three reports within a limit of 3 make three lines, hence two line breaks; a closing line
    // would bring a third.
    EXPECT_EQ(lineReportsMessage(reports, 3).count(QLatin1Char('\n')), 2);
    EXPECT_EQ(lineReportsMessage({}), QString());
}

TEST(LineCodeTable, DefaultTableAsShipped)
{
    // The order is compared as well as the flags, since strings refer to an entry by its place in
    // the table.
    const std::vector<LineCode> expected = {
        {"CIT", false, false},    {"DUVAR", false, false}, {"BINA", true, false},   {"YOL", false, false},
        {"BORDUR", false, true},  {"HENDEK", false, true}, {"SEV", false, true},    {"ISTINAT", false, true},
    };
    EXPECT_EQ(LineCodeTable::defaults().entries(), expected);
}

TEST(LineCodeTable, CodesThatCannotBeLineCodes)
{
    struct Case
    {
        const char *name;
        QByteArray code;
        bool valid;
    };
    // The bounds are tested from both sides: 24 bytes pass and 25 do not, and a digit is allowed
    // inside a code but not at its end, where it would be read as the digits that name a parallel
    // string.
    const Case cases[] = {
        {"plain", "CIT", true},
        {"Turkish letters", "\xC7\xDD" "T", true},
        {"digit inside", "A1B", true},
        {"longest", QByteArray(24, 'A'), true},
        {"empty", "", false},
        {"too long", QByteArray(25, 'A'), false},
        {"ends in a digit", "CIT1", false},
        {"a blank", "C T", false},
        {"a tab", "C\tT", false},
        {"a plus", "C+T", false},
        {"a minus", "C-T", false},
        {"a star", "CT*", false},
        {"a semicolon", "C;T", false},
        {"undefined in Windows-1254", "C\x81T", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // codeProblem returns an empty text for a good code. The check and add must agree, so each
        // case is put to both.
        EXPECT_EQ(LineCodeTable::codeProblem(viewOf(c.code)).isEmpty(), c.valid);
        // A new table for each case, so that a refusal comes from the code itself and not from a
        // repeated one.
        LineCodeTable table;
        if (c.valid)
            EXPECT_NO_THROW(table.add({c.code, false, false}));
        else
            EXPECT_THROW(table.add({c.code, false, false}), KolmoError);
    }
    LineCodeTable table;
    table.add({"CIT", false, false});
    EXPECT_THROW(table.add({"cit", true, false}), KolmoError) << "the same code in another case";
    LineCodeTable full;
    // The X at the end is needed because a code may not end in a digit: K0X, K1X and so on are
    // valid and differ from each other.
    for (int n = 0; n < LineCodeTable::MaxEntries; ++n)
        full.add({"K" + QByteArray::number(n) + "X", false, false});
    // CIT is valid and not yet in this table, so the full table is the one reason left for the
    // refusal.
    EXPECT_THROW(full.add({"CIT", false, false}), KolmoError) << "past the largest table";
    EXPECT_EQ(table.find("cIT"), 0);
    // The whole word has to match; a code that is merely its beginning does not count. A word
    // longer than a code can be, as in the next check, is simply not found and does not throw.
    EXPECT_EQ(table.find("CITT"), -1);
    EXPECT_EQ(table.find(std::string(100, 'C')), -1);
}

TEST(LineCodeTable, TextFormIsReadWithCommentsFlagsAndAnyLineEnd)
{
    // Turkish letters in Windows-1254 in the comments (ğ ş ı İ ç), and a code of Turkish capitals (ÇİT).
    const QByteArray text = "; Hat kodlar\xFD: \xE7it, bina, \xFE" "ev\r\n"
                            "\r\n"
                            "CIT\r\n"
                            "  BINA   KAPALI ; yap\xFD, ilk noktas\xFDna kapan\xFDr\n"
                            "BORDUR\tkirik\tKapali\r"
                            "\xC7\xDD" "T KIRIK KIRIK\n"
                            "\t; son sat\xFDr \xDD\xF0" "ne\n";
    // Tells what must survive the reading: CR LF, LF and a lone CR each end a line, blanks and
    // tabs both part words, flags are read in either order and any case, and a flag written twice
    // counts once.
    LineCodeTable expected;
    expected.add({"CIT", false, false});
    expected.add({"BINA", true, false});
    expected.add({"BORDUR", true, true});
    expected.add({"\xC7\xDD" "T", false, true});
    EXPECT_EQ(parseLineCodeTable(text), expected);
    // An empty text gives an empty table, not the default one.
    EXPECT_TRUE(parseLineCodeTable("").isEmpty());
    EXPECT_TRUE(parseLineCodeTable("; nothing but a comment\r\n").isEmpty());
}

TEST(LineCodeTable, TextFormSavedAsUtf8IsReadToo)
{
    LineCodeTable expected;
    expected.add({"\xC7\xDD" "T", false, true});
    expected.add({"BINA", true, false});
    // In UTF-8 the letters Ç and İ take two bytes each, yet the table read must hold the same
    // single bytes as the expected one.
    const QByteArray utf8 = QStringLiteral("; Hat kodları\r\nÇİT KIRIK ; çit\r\nBINA KAPALI\r\n").toUtf8();
    EXPECT_EQ(parseLineCodeTable(utf8), expected);
    EXPECT_EQ(parseLineCodeTable("\xEF\xBB\xBF" + utf8), expected) << "with the byte order mark";
    // The mark stands directly before a code here, so it would become part of that code if it were
    // not taken off. The literal is split because C is a hex digit.
    EXPECT_EQ(parseLineCodeTable("\xEF\xBB\xBF" "CIT\n").entries(), (std::vector<LineCode>{{"CIT", false, false}}));
    // Caught by hand because the message is checked, not just the type of the exception;
    // ADD_FAILURE covers the case where nothing is thrown. The second line is at fault, its letter
    // having no place in Windows-1254.
    try {
        parseLineCodeTable(QStringLiteral("CIT\nЖ KAPALI\n").toUtf8());
        ADD_FAILURE() << "read without an error";
    } catch (const KolmoError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Hat kodlarının 2. satırı okunamadı:\n"))) << e.what();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("\nSatırda Windows-1254'te olmayan bir karakter var.")))
            << e.what();
    }
}

TEST(LineCodeTable, ALineThatCannotBeReadIsNamedByItsNumber)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QString message;
    };
    const Case cases[] = {
        {"unknown word", "; hat kodlar\xFD\r\nCIT\r\nBINA KAPLI\r\n",
         QStringLiteral("Hat kodlarının 3. satırı okunamadı:\n\"BINA KAPLI\"\n"
                        "\"KAPLI\" anlaşılmadı: koddan sonra yalnızca KAPALI ve KIRIK yazılabilir.")},
        {"a Turkish word", "CIT KAPALI K\xDDR\xDDK\n",
         QStringLiteral("Hat kodlarının 1. satırı okunamadı:\n\"CIT KAPALI KİRİK\"\n"
                        "\"KİRİK\" anlaşılmadı: koddan sonra yalnızca KAPALI ve KIRIK yazılabilir.")},
        {"a code twice", "CIT\n\nBINA\ncit KIRIK\n",
         QStringLiteral("Hat kodlarının 4. satırı okunamadı:\n\"cit KIRIK\"\n\"cit\" kodu tabloda zaten var.")},
        {"a code ending in a digit", "\n\nCIT2\n",
         QStringLiteral("Hat kodlarının 3. satırı okunamadı:\n\"CIT2\"\nKod rakamla bitemez: koddan sonraki rakamlar "
                        "aynı koddaki ayrı hatları ayırır (CIT1, CIT2).")},
        {"a modifier in a code", "C+T\n",
         QStringLiteral("Hat kodlarının 1. satırı okunamadı:\n\"C+T\"\nKodda + - * işaretleri olamaz: bunlar "
                        "noktanın kodunun sonuna yazılır.")},
        {"a control character", "CIT\nBI\x01NA\n",
         QStringLiteral("Hat kodlarının 2. satırı okunamadı:\n\"BI NA\"\nSatırda denetim karakteri var.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseLineCodeTable(c.text);
            ADD_FAILURE() << "read without an error";
        } catch (const KolmoError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(LineCodeTable, TextFormIsWrittenAndReadBack)
{
    // The default table in its text form, worked out by hand: Windows-1254
    // comments (ı = FD, ğ = F0, ü = FC, ş = FE), codes padded to the longest
    // (ISTINAT, 7 bytes) where a flag follows.
    const QByteArray expected = crlf({
        "; Kolmo hat kodlar\xFD: her sat\xFDrda bir kod, ard\xFDndan iste\xF0" "e ba\xF0l\xFD KAPALI",
        "; (hat bitince ilk noktas\xFDna kapan\xFDr) ve KIRIK (y\xFCzey hatt\xFD izler).",
        "; Noktan\xFDn kodu: KOD, ard\xFDndan iste\xF0" "e ba\xF0l\xFD rakamlar (CIT1, CIT2) ve",
        "; + (yeni hat ba\xFEla" "r), - (hat biter) ya da * (hat biter ve kapan\xFDr).",
        "CIT",
        "DUVAR",
        "BINA    KAPALI",
        "YOL",
        "BORDUR  KIRIK",
        "HENDEK  KIRIK",
        "SEV     KIRIK",
        "ISTINAT KIRIK",
    });
    const LineCodeTable defaults = LineCodeTable::defaults();
    EXPECT_EQ(lineCodeTableText(defaults), expected);
    EXPECT_EQ(parseLineCodeTable(expected), defaults);

    LineCodeTable turkish;
    turkish.add({"\xC7\xDD" "T", true, true});
    turkish.add({"A", false, false});
    // The comment lines are the same for every table, so the place where the codes begin in the
    // default text is also where they begin here. ÇİT is the longest code with 3 bytes, so one
    // blank follows it, and KAPALI is written before KIRIK.
    EXPECT_EQ(lineCodeTableText(turkish).mid(expected.indexOf("CIT\r\nDUVAR")), crlf({"\xC7\xDD" "T KAPALI KIRIK", "A"}));

    // Through a file: saved, read back; a bad line named with the file's path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hat.txt"));
    saveLineCodeTableFile(path, turkish);
    EXPECT_EQ(readLineCodeTableFile(path), turkish);
    {
        // The inner block matters: the file is closed, and its text written out, when the object
        // goes out of scope, before the table is read back.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("CIT\nBINA KAPALI YUVARLAK\n");
    }
    try {
        readLineCodeTableFile(path);
        ADD_FAILURE() << "read without an error";
    } catch (const KolmoError &e) {
        // When read from a file, the message opens with the path in the platform's own separators
        // in place of the general wording for a text.
        EXPECT_EQ(e.message(), QStringLiteral("\"%1\" dosyasının 2. satırı okunamadı:\n\"BINA KAPALI YUVARLAK\"\n"
                                              "\"YUVARLAK\" anlaşılmadı: koddan sonra yalnızca KAPALI ve KIRIK yazılabilir.")
                                   .arg(QDir::toNativeSeparators(path)));
    }
    EXPECT_THROW(readLineCodeTableFile(dir.filePath(QStringLiteral("none.txt"))), KolmoError);
    EXPECT_THROW(readLineCodeTableFile(dir.path()), KolmoError) << "a folder";
}

TEST(LineCodeTable, RememberedInTheSettingsStore)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("Kolmo.reg")));
    // A store without a table gives the defaults, unlike one where an empty table was written, as
    // the end of this test shows.
    EXPECT_EQ(readLineCodeTable(store, Section), LineCodeTable::defaults()) << "nothing stored yet";

    LineCodeTable table;
    table.add({"\xC7\xDD" "T", false, true});
    table.add({"BINA", true, false});
    writeLineCodeTable(store, Section, table);
    EXPECT_EQ(readLineCodeTable(store, Section), table);
    // Keys are numbered from 1, not 0. The fallback values, an empty text here and -1 below,
    // differ from the stored ones, so a missing key would fail the check.
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("kod1"), QString()), QStringLiteral("ÇİT"));
    EXPECT_EQ(store.ReadNumber(Section, QStringLiteral("kirik1"), -1), 1);
    EXPECT_EQ(store.ReadNumber(Section, QStringLiteral("kapali2"), -1), 1);
    EXPECT_EQ(lineCodesSection(QStringLiteral("Tasko\\Kolmo")), Section);

    // Edited by hand: a code that cannot be one, a repeated one and a
    // character outside the code page are left out; the rest stays.
    store.WriteNumber(Section, QStringLiteral("sayi"), 5);
    // Takes the place of BINA, and is dropped because it ends in a digit. The flag kapali2 is
    // still stored for it but must not pass to another entry.
    store.WriteText(Section, QStringLiteral("kod2"), QStringLiteral("BINA2"));
    store.WriteText(Section, QStringLiteral("kod3"), QStringLiteral("çit"));
    store.WriteText(Section, QStringLiteral("kod4"), QStringLiteral("Ж"));
    store.WriteText(Section, QStringLiteral("kod5"), QStringLiteral("yol"));
    // Entries left out leave no gap: kod3 and kod5 move up to places 1 and 2. They have no stored
    // flags, so both flags are read as false.
    LineCodeTable kept;
    kept.add({"\xC7\xDD" "T", false, true});
    kept.add({"\xE7" "it", false, false});   // ç is not Ç: another code
    kept.add({"yol", false, false});
    EXPECT_EQ(readLineCodeTable(store, Section), kept);

    // Writing an empty table must also put an end to the entries stored before, which would
    // otherwise come back on reading.
    writeLineCodeTable(store, Section, LineCodeTable());
    EXPECT_TRUE(readLineCodeTable(store, Section).isEmpty()) << "an emptied table stays empty";
}

TEST(LinesDxf, EachStringIsA3dPolylineOnItsCodesLayer)
{
    LineCodeTable table;
    table.add({"CIT", false, false});
    table.add({"BINA", true, false});
    // The shots of the two strings are mixed, with an unrelated point between them, to show that
    // each polyline is written in one piece, in the order of the first shots: CIT, then BINA.
    LineStringBuilder builder(table);
    builder.add({"1", "CIT", 10, 20, 1.5});
    builder.add({"2", "BINA", 100, 200, 5});
    builder.add({"3", "AGAC", 50, 50, 50});
    builder.add({"4", "CIT", 11, 21, 1.25});
    builder.add({"5", "BINA", 110, 200, 5.5});
    builder.add({"6", "BINA", 110, 210, -6});
    const LineCadEntities lines(table, builder.finish());

    QByteArray out;
    int flushes = 0;
    // The callback only counts and leaves the buffer alone, so the whole text stays in out for the
    // comparison. A real caller could empty the buffer there.
    lines.append(out, [&flushes] { ++flushes; });
    // Group 70 of the POLYLINE is 8 for an open 3D polyline and 9, that is 8 + 1, for a closed
    // one. BINA is closed by this flag, so its first vertex is not written again. The vertices
    // carry 32, the mark of a 3D polyline vertex.
    EXPECT_EQ(out, crlf({"  0", "POLYLINE", "  8", "HAT_CIT", " 66", "1", " 10", "0", " 20", "0", " 30", "0", " 70", "8",
                         "  0", "VERTEX", "  8", "HAT_CIT", " 10", "10", " 20", "20", " 30", "1.5", " 70", "32",
                         "  0", "VERTEX", "  8", "HAT_CIT", " 10", "11", " 20", "21", " 30", "1.25", " 70", "32",
                         "  0", "SEQEND", "  8", "HAT_CIT",
                         "  0", "POLYLINE", "  8", "HAT_BINA", " 66", "1", " 10", "0", " 20", "0", " 30", "0", " 70", "9",
                         "  0", "VERTEX", "  8", "HAT_BINA", " 10", "100", " 20", "200", " 30", "5", " 70", "32",
                         "  0", "VERTEX", "  8", "HAT_BINA", " 10", "110", " 20", "200", " 30", "5.5", " 70", "32",
                         "  0", "VERTEX", "  8", "HAT_BINA", " 10", "110", " 20", "210", " 30", "-6", " 70", "32",
                         "  0", "SEQEND", "  8", "HAT_BINA"}));
    EXPECT_GT(flushes, 0);

    // The whole drawing: both layers declared in table order in the code
    // layers' first two colours (1 and 5), the lowest vertex in the extents.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    // A source without points, so the extents checked below can come from the lines alone.
    const CadPointSource none = [](const std::function<void(const CadPoint &)> &) {};
    writeCadDrawing(file, none, CadDrawingOptions(), &lines);
    const QByteArray dxf = file.data();
    EXPECT_TRUE(dxf.contains(crlf({"  0", "LAYER", "  2", "HAT_CIT", " 70", "0", " 62", "1", "  6", "CONTINUOUS",
                                   "  0", "LAYER", "  2", "HAT_BINA", " 70", "0", " 62", "150", "  6", "CONTINUOUS",
                                   "  0", "ENDTAB"})));
    // The corner is put together from different vertices: 10 and 20 from the first CIT shot, -6
    // from the last BINA shot. Likewise the greatest height is 5.5 and not 50, as the AGAC shot is
    // in no string.
    EXPECT_TRUE(dxf.contains(crlf({"  9", "$EXTMIN", " 10", "10", " 20", "20", " 30", "-6"})));
    EXPECT_TRUE(dxf.contains(crlf({"  9", "$EXTMAX", " 10", "110", " 20", "210", " 30", "5.5"})));
    // The entities stand last in the drawing, with the same bytes as append gave on its own.
    EXPECT_TRUE(dxf.endsWith(out + crlf({"  0", "ENDSEC", "  0", "EOF"})));
}

TEST(LinesDxf, LayersAreNamedAfterTheCodes)
{
    // A layer name is plain ASCII: Ç becomes C and İ becomes I. The next check shows that small
    // letters turn into capitals and that $ is kept.
    EXPECT_EQ(cadLineLayer({"\xC7\xDD" "T", false, false}), "HAT_CIT");
    EXPECT_EQ(cadLineLayer({"\xFE" "ev$", false, false}), "HAT_SEV$");

    // A code named HAT_CIT keeps off the line layer, and two codes of one
    // layer name share it.
    LineCodeTable table;
    table.add({"CIT", false, false});
    table.add({"\xC7" "IT", true, false});
    // Made without strings: the layers come from the table, so they are declared even when no line
    // is drawn.
    const LineCadEntities lines(table, {});
    CadDrawingOptions options;
    options.layerPerCode = true;
    CadDrawing drawing(options);
    // The lines go first so that their layer gets the name HAT_CIT; the point with that code,
    // surveyed after them, then has to take HAT_CIT-2.
    lines.survey(drawing);
    drawing.survey({"1", "HAT_CIT", 0, 0, 0});
    QByteArrayList names;
    for (const CadLayerTable::Layer &layer : drawing.layers())
        names << layer.name;
    EXPECT_EQ(names, (QByteArrayList{"0", "HAT_CIT", "NOKTA_NO", "KOT", "KOD", "HAT_CIT-2"}));

    LineStrings other;
    // Entry 5 does not exist in a table of two. The constructor refuses it, so a wrong place is
    // not used later to look up a code.
    other.strings.push_back({5, "", {{0, 0, 0, 0}, {1, 1, 1, 1}}, false, false});
    EXPECT_THROW(LineCadEntities(table, other), KolmoError) << "strings of another table";
}

TEST(LinesDxf, SeveralSourcesGoIntoOneDrawingInTheirOrder)
{
    // A small source that leaves a trace in both passes: survey declares a layer and append writes
    // a group, so the order of the sources can be read from the file. The name is not copied and
    // must outlive the source.
    struct Marker : CadEntitySource
    {
        const char *name;
        explicit Marker(const char *n) : name(n) {}
        void survey(CadDrawing &drawing) const override { drawing.useLayer(name, 3); }
        // Group 999 is a comment in DXF, so the mark adds no entity to the drawing.
        void append(QByteArray &out, const std::function<void()> &) const override { appendCadGroup(out, 999, name); }
    };
    const Marker first("A"), second("B");
    // The null in the middle is passed over, so a caller can list a source it may not have. The
    // list is given pointers, and the two markers are declared before it and outlive it.
    const CadEntityList list({&first, nullptr, &second});
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    writeCadDrawing(file, [](const std::function<void(const CadPoint &)> &) {}, CadDrawingOptions(), &list);
    const QByteArray dxf = file.data();
    // The text searched for stops inside the entry of layer B: it is enough to show that B follows
    // directly after A.
    EXPECT_TRUE(dxf.contains(crlf({"  2", "A", " 70", "0", " 62", "3", "  6", "CONTINUOUS", "  0", "LAYER", "  2", "B"})));
    EXPECT_TRUE(dxf.endsWith(crlf({"999", "A", "999", "B", "  0", "ENDSEC", "  0", "EOF"})));
}
