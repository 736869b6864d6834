// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/records/RecordListModel.h"

#include <QPersistentModelIndex>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// The sort checks repeat for each of these, so a rule that holds in one alphabet but breaks in
// another is caught.
const QLocale Locales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                           QLocale(QLocale::Turkish, QLocale::Turkey), QLocale(QLocale::German, QLocale::Germany),
                           QLocale(QLocale::Czech, QLocale::CzechRepublic)};

// Pads the number with blanks on the left to ten characters: "9" gets nine blanks and "100" seven.
// The number must not be longer than ten characters, or the columns no longer line up.
QByteArray ncnLine(const QByteArray &number)
{
    return QByteArray(10 - number.size(), ' ') + number + "  456789.123 4512345.679  1023.450 0 \"K\" \"\" \"\"";
}

// Runs one list through a fresh model, so no order or locale is left over from an earlier call.
// The locale is set before the sort is switched on.
QByteArrayList sortedWith(const QLocale &locale, QByteArrayList lines)
{
    RecordListModel model;
    model.setCollationLocale(locale);
    model.setLines(std::move(lines));
    model.setSorted(true);
    return model.lines();
}

// The order a plain stable sort through the collator gives.
std::vector<int> referenceOrder(const QByteArrayList &lines, const QCollator &collator)
{
    std::vector<int> order(size_t(lines.size()));
    // The indexes start as 0, 1, 2 and so on, and the stable sort leaves equal lines in that
    // order. Afterwards order[k] is the original index of the line that belongs at row k.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Both records are decoded again for every comparison. That is slow, but it relies on
        // nothing except the collator, which makes the result a yardstick for collationOrder.
        return collator.compare(decodeRecord({lines[a].constData(), size_t(lines[a].size())}),
                                decodeRecord({lines[b].constData(), size_t(lines[b].size())})) < 0;
    });
    return order;
}

} // namespace

TEST(RecordListModel, RawRecordsSortByPointNumberAndCsvRecordsAsText)
{
    for (const QLocale &locale : Locales) {
        SCOPED_TRACE(locale.name().toStdString());
        // The padding makes text order equal number order: at the ninth character "9" still has a
        // blank where "10" has its 1, and a blank sorts first.
        EXPECT_EQ(sortedWith(locale, {ncnLine("10"), ncnLine("9"), ncnLine("100")}),
                  (QByteArrayList{ncnLine("9"), ncnLine("10"), ncnLine("100")}));
        // Without padding the numbers compare as text. "10," comes before "100," because the comma
        // sorts before 0, and "9," comes last because 9 follows 1.
        EXPECT_EQ(sortedWith(locale, {"10,1.000,2.000,3.000,,", "9,1.000,2.000,3.000,,", "100,1.000,2.000,3.000,,"}),
                  (QByteArrayList{"10,1.000,2.000,3.000,,", "100,1.000,2.000,3.000,,", "9,1.000,2.000,3.000,,"}));
    }
}

TEST(RecordListModel, SortIgnoresCaseAndPutsSpaceFirst)
{
    for (const QLocale &locale : Locales) {
        SCOPED_TRACE(locale.name().toStdString());
        // " Z" comes first although Z is the last letter here, so the leading blank is compared
        // and not skipped.
        EXPECT_EQ(sortedWith(locale, {"b1", "A1", "a2", "B0", "0", " Z"}),
                  (QByteArrayList{" Z", "0", "A1", "a2", "B0", "b1"}));
        // Lines equal but for case keep their order.
        EXPECT_EQ(sortedWith(locale, {"ab", "AB", "Ab"}), (QByteArrayList{"ab", "AB", "Ab"}));
    }
}

TEST(RecordListModel, TurkishLettersFollowTheLocale)
{
    // Windows-1254: 0xE7 ç, 0xFD ı, 0xDD İ, 0xFE ş.
    const QByteArrayList lines{"d", "\xE7", "c", "i", "\xFD", "h", "s", "\xFE", "t"};
    // In Turkish ç, ı and ş are letters of their own: ç stands between c and d, ı just before i,
    // and ş between s and t.
    EXPECT_EQ(sortedWith(QLocale(QLocale::Turkish, QLocale::Turkey), lines),
              (QByteArrayList{"c", "\xE7", "d", "h", "\xFD", "i", "s", "\xFE", "t"}));
    // Elsewhere ç is an accented c: the letter after it decides first.
    EXPECT_EQ(sortedWith(QLocale(QLocale::English, QLocale::UnitedStates), {"cb", "\xE7" "a", "ca"}),
              (QByteArrayList{"ca", "\xE7" "a", "cb"}));
}

TEST(RecordListModel, OrderEqualsStableCollatorSort)
{
    // Lines from a small alphabet, so that ties, prefixes, case pairs,
    // punctuation, accented letters and Czech "ch" (one letter after h)
    // meet often.
    const QByteArray alphabet(" 09-_.,aAbBcC\xE7\xC7hHiI\xFD\xDD\"\t\x01");
    // The fixed seed gives the same lines on every run, so a failure can be repeated.
    QRandomGenerator random(4711);
    QByteArrayList lines;
    for (int i = 0; i < 2000; ++i) {
        QByteArray line;
        // The upper bound is exclusive: odd i gives 1 to 4 bytes, even i gives 1 to 23.
        const int length = random.bounded(1, i % 2 ? 5 : 24);   // short lines tie often
        for (int k = 0; k < length; ++k)
            line.append(alphabet.at(random.bounded(int(alphabet.size()))));
        lines.append(line);
    }
    // The second list holds only the lines whose bytes are all below 0x80. The cast matters where
    // char is signed: 0xE7 would be negative there and pass the test.
    QByteArrayList ascii;
    for (const QByteArray &line : std::as_const(lines))
        if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            ascii.append(line);

    for (const QLocale &locale : Locales) {
        SCOPED_TRACE(locale.name().toStdString());
        const QCollator collator = recordCollator(locale);
        bool throughCollator = false;
        // The empty braces pass no progress callback. The last argument reports whether the order
        // had to come from the collator itself.
        EXPECT_EQ(collationOrder(lines, collator, {}, &throughCollator), referenceOrder(lines, collator));
        // Only the letter pair needs the collator itself.
        EXPECT_EQ(throughCollator, locale.language() == QLocale::Czech);
        EXPECT_EQ(collationOrder(ascii, collator), referenceOrder(ascii, collator));
    }
}

TEST(RecordListModel, ProgressReachesTheEnd)
{
    QByteArrayList lines;
    // 7919 and 70001 share no factor, so the 70000 numbers are all different, and they arrive out
    // of order: 0, 7919, 15838 and so on. The largest product, about 554 million, fits an int.
    for (int i = 0; i < 70000; ++i)
        lines.append(QByteArray::number((i * 7919) % 70001));
    // Starting at -1 lets a first report of 0 count as ascending. If no report came at all, total
    // would stay 0 and the checks below would fail.
    qint64 last = -1, total = 0;
    bool ascending = true;
    collationOrder(lines, recordCollator(QLocale::c()), [&](qint64 done, qint64 all) {
        ascending = ascending && done >= last;
        last = done;
        total = all;
    });
    EXPECT_TRUE(ascending);
    EXPECT_GT(total, 0);
    EXPECT_EQ(last, total);
}

TEST(RecordListModel, SelectionFollowsItsRecordThroughTheSort)
{
    RecordListModel model;
    model.setCollationLocale(QLocale::c());
    model.setLines({"c", "a", "b"});
    // Points at "c" in row 0. The sort has to move persistent indexes along with their records, so
    // this one must end in row 2.
    const QPersistentModelIndex selected(model.index(0));
    model.setSorted(true);
    EXPECT_TRUE(model.isSorted());
    EXPECT_EQ(model.lines(), (QByteArrayList{"a", "b", "c"}));
    EXPECT_EQ(selected.row(), 2);

    // Deleting keeps the order; a new list is unsorted again.
    EXPECT_TRUE(model.removeRows(0, 1));
    EXPECT_EQ(model.lines(), (QByteArrayList{"b", "c"}));
    EXPECT_TRUE(model.isSorted());
    model.setLines({"z", "y"});
    EXPECT_FALSE(model.isSorted());
    EXPECT_EQ(model.lines(), (QByteArrayList{"z", "y"}));
}

TEST(RecordListModel, RowsOutsideTheListAreRefused)
{
    RecordListModel model;
    model.setLines({"a", "b"});
    EXPECT_FALSE(model.removeRows(-1, 1));
    // Row 1 exists but row 2 does not. The whole request is refused and row 1 stays, as the row
    // count below shows.
    EXPECT_FALSE(model.removeRows(1, 2));
    EXPECT_FALSE(model.removeRows(0, 0));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.data(model.index(2), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.line(5), QByteArray());
}

TEST(RecordListModel, ShowsWindows1254DecodedAndKeepsTheBytes)
{
    RecordListModel model;
    const QByteArray line = "         1  1.000  2.000  3.000 0 \"\xDE\xD0\xFD\xDD\xE7\xF6\" \"\" \"\"";
    model.setLines({line, "ab"});
    EXPECT_EQ(model.data(model.index(0)).toString(),
              QStringLiteral("         1  1.000  2.000  3.000 0 \"ŞĞıİçö\" \"\" \"\""));
    EXPECT_EQ(model.lines().at(0), line);
    // The length is counted in bytes of the stored record. Windows-1254 uses one byte per
    // character, so the shown text is equally long.
    EXPECT_EQ(model.longestLine(), line.size());
}

TEST(RecordListModel, LongRecordsAreShownCutAndKeptWhole)
{
    const QString ellipsis(QChar(0x2026));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // Counts the record's own characters; the ellipsis comes on top of it. With a limit of 10,
        // eleven bytes are shown as ten characters and an ellipsis, while exactly ten are shown
        // unchanged.
        qsizetype limit;
        QString shown;
    } cases[] = {
        {"shorter than the limit", "12 K\xDE", 10, QStringLiteral("12 KŞ")},
        {"exactly the limit", "1234567890", 10, QStringLiteral("1234567890")},
        {"one byte over", "12345678901", 10, QStringLiteral("1234567890") + ellipsis},
        {"cut after a Turkish letter", "\xDE\xF0\xFD\xDE", 3, QStringLiteral("Şğı") + ellipsis},
        {"nothing allowed", "abc", 0, ellipsis},
        {"empty record", "", 10, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownRecord(std::string_view(c.bytes.constData(), size_t(c.bytes.size())), c.limit), c.shown);
    }

    // The list shows a five-million-byte record cut, and keeps its bytes.
    const QByteArray longLine = "1 2 3 4 \"" + QByteArray(5'000'000, 'x') + '"';
    RecordListModel model;
    model.setLines({"short", longLine});
    const QString shown = model.index(1, 0).data().toString();
    // The extra character is the ellipsis that marks the cut.
    EXPECT_EQ(shown.size(), ListedRecordLength + 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("1 2 3 4 \"xxx")));
    EXPECT_TRUE(shown.endsWith(ellipsis));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("short"));
    EXPECT_EQ(model.line(1), longLine);
    EXPECT_EQ(model.longestLine(), longLine.size());
}

TEST(RecordListModel, OriginsFollowTheirRecordsThroughRemovalAndSort)
{
    RecordListModel model;
    model.setCollationLocale(QLocale::c());
    model.setLines({ncnLine("10"), ncnLine("9"), ncnLine("100"), ncnLine("8")});
    model.removeRows(0, 1);   // 10
    model.setSorted(true);    // 8, 9, 100
    model.removeRows(1, 1);   // 9
    EXPECT_EQ(model.lines(), (QByteArrayList{ncnLine("8"), ncnLine("100")}));
    // An origin is the row a record had when setLines was called. Removing "10" leaves origins 1,
    // 2, 3; sorting makes them 3, 1, 2; removing "9" leaves 3, 2.
    EXPECT_EQ(model.origins(), (std::vector<int>{3, 2}));
    // Indexed by origin, with one entry for each line first given: 0 and 1 were removed, 2 and 3
    // are still listed.
    EXPECT_EQ(model.listedOrigins(), (std::vector<bool>{false, false, true, true}));
    // A new list starts its origins afresh, so nothing of the four earlier entries remains.
    model.setLines({ncnLine("1")});
    EXPECT_EQ(model.listedOrigins(), (std::vector<bool>{true}));
}
