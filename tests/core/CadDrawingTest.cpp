// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/drawing/CadDrawing.h"
#include "core/drawing/CadGroups.h"

#include "core/KolmoError.h"
#include "core/settings/SettingsStore.h"
#include "core/drawing/DxfStream.h"
#include "core/records/RecordFormats.h"
#include "../CadReadBack.h"

#include <QBuffer>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Drives the CAD drawing code with small sets of points and compares its layers, text, extents and
// DXF output with values worked out by hand. The tests follow the drawing's two passes: survey()
// takes in points and collects layers and extents, then appendPoint() writes points onto the
// layers found. Some tests call these steps directly to look at one rule, others go through
// writeCadDrawing(), which gets a function that hands each point to a visitor, and read the bytes
// back. Record text is in Windows-1254 bytes, so Turkish letters appear as escapes. The constant
// here is the settings section used by the options test.
const QString Section = QStringLiteral("Tasko\\Kolmo");

CadPoint at(std::string_view number, std::string_view code, double east = 1, double north = 2, double elev = 3)
{
    return CadPoint{number, code, east, north, elev};
}

// The layer names of a drawing of points with these codes, one layer per code.
QByteArrayList layersFor(const std::vector<QByteArray> &codes)
{
    // Surveying alone is enough to fill the layer table, so nothing is written. The points share
    // one number and position, which leaves the code as the sole cause of a difference between
    // layers. The names come back in the order the drawing holds them, and the tests compare that
    // order too.
    CadDrawingOptions options;
    options.layerPerCode = true;
    CadDrawing drawing(options);
    for (const QByteArray &code : codes)
        drawing.survey(at("1", viewOf(code)));
    QByteArrayList names;
    for (const CadLayerTable::Layer &layer : drawing.layers())
        names << layer.name;
    return names;
}

// Every real group value of a DXF text (the group codes 10-59 of the drawing).
std::vector<double> realsOf(const QByteArray &dxf)
{
    // DXF text is a run of line pairs, group code then value, hence the step of two. Splitting at
    // the line feed leaves a carriage return on each piece, which trimmed() removes. The final
    // line feed yields one empty piece without a partner: "0", "EOF", "" has size 3, so the loop
    // ends at i = 2.
    const QByteArrayList lines = dxf.split('\n');
    std::vector<double> reals;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        if (code >= 10 && code < 60) {
            bool ok = false;
            // Qt also accepts "inf" and "nan" as numbers here, so ok proves only that the value is
            // numeric. The caller has to test for finiteness itself.
            reals.push_back(lines[i + 1].trimmed().toDouble(&ok));
            EXPECT_TRUE(ok) << lines[i + 1].constData();
        }
    }
    return reals;
}

} // namespace

TEST(CadDrawing, LayerBaseFromCode)
{
    struct Case
    {
        const char *name;
        QByteArray code;   // Windows-1254 bytes
        QByteArray base;
    };
    // Letters are folded to plain capitals, and both i and the dotless ı become I. A character
    // outside the kept set becomes one underscore each, without merging: *" in the fifth row gives
    // two. The cut at 24 leaves seven of the 31 characters a layer name may have, as checked in
    // the next test, for a number suffix.
    const Case cases[] = {
        {"empty", "", ""},
        {"Turkish capitals", "\xC7\xDD\xD0\xD6\xDE\xDC", "CIGOSU"},          // ÇİĞÖŞÜ
        {"Turkish small letters", "\xE7i\xFD\xF0\xF6\xFE\xFC", "CIIGOSU"},    // çiığöşü
        {"digits and kept signs", "k-1_$", "K-1_$"},
        {"other characters", "a/b.c*\"d", "A_B_C__D"},
        {"letter without a base letter", "\xDF", "_"},                      // ß
        {"long code", QByteArray(40, 'x'), QByteArray(24, 'X')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cadLayerBase(viewOf(c.code)), c.base);
    }
}

TEST(CadDrawing, OneLayerPerCodeAndOnlyLayersUsed)
{
    struct Case
    {
        const char *name;
        std::vector<QByteArray> codes;
        QByteArrayList layers;
    };
    // Codes are told apart by their bytes, though names are in capitals: "a" and "A" both give A,
    // so the second becomes A-2, while a repeated "a" reuses its layer. In the last row "NOKTA"
    // gets NOKTA-2 although the point without code that brings in the plain NOKTA layer comes
    // later, so plain names are reserved from the start. "a/" takes A_ first, which pushes the
    // code "A_" itself to A_-2.
    const Case cases[] = {
        {"no points", {}, {"0"}},
        {"points without code", {"", ""}, {"0", "NOKTA_NO", "KOT", "NOKTA"}},
        {"one code", {"a", "A"}, {"0", "NOKTA_NO", "KOT", "KOD", "A", "A-2"}},
        // Codes that make the name of a plain layer or of another code get a number.
        {"collisions", {"a", "a", "NOKTA", "A_NO", "KOT", "a/", "A_", "", "NOKTA_NO"},
         {"0", "NOKTA_NO", "KOT", "KOD", "A", "NOKTA-2", "A_NO", "KOT-2", "A_", "A_-2", "NOKTA", "NOKTA_NO-2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layersFor(c.codes), c.layers);
    }

    // Hundreds of long codes on one name stay distinct within 31 characters.
    std::vector<QByteArray> codes;
    // The 30 k's already exceed the 24 characters kept, so the codes share one base and only a
    // suffix can separate them. One to 30 dots combined with a last digit of 0 to 9 make 300
    // different codes.
    for (int i = 0; i < 300; ++i)
        codes.push_back(QByteArray(30, 'k') + QByteArray(i % 30 + 1, '.') + QByteArray::number(i / 30));
    const QByteArrayList names = layersFor(codes);
    // The four extra names are 0, NOKTA_NO, KOT and KOD. The set drops duplicates, so two codes
    // sharing a name would lower the count.
    EXPECT_EQ(QSet<QByteArray>(names.begin(), names.end()).size(), 4 + 300);
    for (const QByteArray &name : names)
        EXPECT_LE(name.size(), 31) << name.constData();
}

TEST(CadDrawing, TextValuesShowTheRecordsCharacters)
{
    struct Case
    {
        const char *name;
        QByteArray text;    // Windows-1254 bytes of the record
        QByteArray value;   // written in the drawing
        qsizetype shown;
    };
    // Two percent signs in a row would start a control code such as %%c for the diameter sign. A
    // pair of overline toggles, %%o%%o, is put between them; the toggles cancel out, so "%%c200"
    // still shows its 6 characters. A caret gets a blank after it, or ^J would be read as a line
    // feed. A control byte becomes a caret and the byte with bit 64 flipped: 9 gives I, 127 gives
    // ?. In the last row the caret would need bytes 255 and 256, so it is dropped whole and the
    // text ends at 254.
    const Case cases[] = {
        {"plain Turkish", "K\xDE\xD0\xDD", "K\xDE\xD0\xDD", 4},
        {"diameter", "%%c200", "%%%o%%o%c200", 6},
        {"underline", "%%uALTI", "%%%o%%o%uALTI", 7},
        {"degree and plus-minus", "%%d%%p", "%%%o%%o%d%%%o%%o%p", 6},
        {"three percent signs", "%%%", "%%%o%%o%%%o%%o%", 3},
        {"single percent", "a%b%", "a%b%", 4},
        {"carets", "^J^I", "^ J^ I", 4},
        {"control characters", QByteArray("a\tb\x01\x7F", 5), "a^Ib^A^?", 5},
        {"backslash kept", "\\P", "\\P", 2},
        {"bytes undefined in the code page", "\xC5\x9E\x81\x8D\x8E\x8F\x90\x9D", "\xC5??????" "?", 8},
        {"cut at 255 bytes", QByteArray(300, 'x'), QByteArray(255, 'x'), 255},
        {"cut before an escape", QByteArray(254, 'x') + "^a", QByteArray(254, 'x'), 254},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -1 makes a count that was never set fail the comparison, since no case
        // expects it.
        qsizetype shown = -1;
        EXPECT_EQ(cadTextValue(viewOf(c.text), &shown), c.value);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(cadShownLength(viewOf(c.text)), c.shown);
    }
    // A code of 20 MB costs what its 255 written bytes cost.
    const QByteArray huge(20 << 20, 'w');
    EXPECT_EQ(cadShownLength(viewOf(huge)), 255);
}

TEST(CadDrawing, HugeCoordinatesGiveOnlyFiniteNumbers)
{
    // Just below the largest double, about 1.798e308. The distance from -Big to Big, the sum of
    // two such values or a tenth added to one overflows to infinity, so extents and view must be
    // computed without such steps.
    constexpr double Big = 1.7e308;
    for (const bool blocks : {false, true}) {
        SCOPED_TRACE(blocks);
        CadDrawingOptions options;
        options.pointBlocks = blocks;
        options.textHeight = 1000;
        const CadPoint points[] = {at("1", "K", -Big, -Big, -Big), at("2", "", Big, Big, Big), at("3", "x", 0, 0, 0)};
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The function replays the same array whenever it is called, so each pass over the points
        // sees identical data. That is the contract a point source has to keep.
        writeCadDrawing(out, [&points](const std::function<void(const CadPoint &)> &visit) {
            for (const CadPoint &p : points)
                visit(p);
        }, options);
        const std::vector<double> reals = realsOf(out.data());
        // Without a minimum count, an empty or misread drawing would pass the loop below without
        // testing anything.
        EXPECT_GT(reals.size(), 40u);
        for (const double value : reals)
            EXPECT_TRUE(std::isfinite(value));
        // Finite output could also be had by clamping coordinates. Finding Big exactly shows that
        // the point itself is written unchanged.
        EXPECT_NE(std::find(reals.begin(), reals.end(), Big), reals.end()) << "the point stays where it is";
    }
    // A coordinate that is not finite (which no reader gives) stops the drawing.
    CadDrawing drawing{CadDrawingOptions()};
    // Each call spoils a different axis: easting, northing, then elevation, the last through the
    // entry that other entity sources use for their extents.
    EXPECT_THROW(drawing.survey(at("1", "", std::numeric_limits<double>::infinity())), KolmoError);
    EXPECT_THROW(drawing.survey(at("1", "", 0, std::nan(""))), KolmoError);
    EXPECT_THROW(drawing.includeInExtents(0, 0, std::numeric_limits<double>::infinity()), KolmoError);
}

TEST(CadDrawing, PointsThatChangedBetweenThePassesAreRefused)
{
    CadDrawingOptions options;
    options.layerPerCode = true;
    CadDrawing drawing(options);
    drawing.survey(at("1", "A"));
    QByteArray out;
    // Code A got its layer in the survey above, so this point is written. The point without code
    // also passes, which leaves code B, unknown to the survey, as the one that is refused.
    drawing.appendPoint(out, at("1", "A"));
    drawing.appendPoint(out, at("2", ""));
    EXPECT_THROW(drawing.appendPoint(out, at("3", "B")), KolmoError);
}

TEST(CadDrawing, DxfBufferHandsOverEveryPointWithItsCode)
{
    DxfBuffer buffer;
    // The second line has no code and uses a plus sign and an exponent, so 4.5E1 has to arrive as
    // 45 and the code as an empty string.
    for (const QByteArray &raw : {QByteArray("10 456789.1234 4512345.6789 1023.45 K\xDE"), QByteArray("11 +5 4.5E1 -0.5")}) {
        const std::optional<PointFields> point = cutRawLine(raw);
        ASSERT_TRUE(point);
        buffer.appendPoint(*point);
    }
    std::vector<std::tuple<std::string, std::string, double, double, double>> seen;
    // cadPointsOf() returns a function of the same shape as the point source of writeCadDrawing().
    // Number and code are copied into strings, so the list does not depend on text held by the
    // buffer.
    cadPointsOf(buffer)([&seen](const CadPoint &p) {
        seen.emplace_back(std::string(p.number), std::string(p.code), p.east, p.north, p.elev);
    });
    EXPECT_EQ(seen, (decltype(seen){{"10", "K\xDE", 456789.1234, 4512345.6789, 1023.45}, {"11", "", 5, 45, -0.5}}));
    EXPECT_EQ(buffer.lineCount(), 4 + 2 * 24) << "the DXF of the command is unchanged";

    // Only the points still listed.
    seen.clear();
    // The flags go by position, one for each point in the order appended: false leaves out point
    // 10, true keeps point 11. The list is cleared first because the visitor only adds to it.
    cadPointsOf(buffer, {false, true})([&seen](const CadPoint &p) {
        seen.emplace_back(std::string(p.number), std::string(p.code), p.east, p.north, p.elev);
    });
    EXPECT_EQ(seen, (decltype(seen){{"11", "", 5, 45, -0.5}}));
}

TEST(CadDrawing, OptionsAreCheckedAndRemembered)
{
    struct Case
    {
        const char *name;
        CadDrawingOptions options;
        bool valid;
    };
    // The values stand for text height, elevation decimals, layer per code, label offset, line gap
    // and point blocks; rows with five values leave the last at its default. The second and third
    // rows hold limits that are still accepted: height 0.01 to 1000, decimals 0 to 3, offset and
    // gap 0 to 1000.
    const Case cases[] = {
        {"defaults", CadDrawingOptions(), true},
        {"smallest", {0.01, 0, true, 0, 0, true}, true},
        {"largest", {1000, 3, false, 1000, 1000, false}, true},
        {"height zero", {0, 2, false, 0.5, 0.25}, false},
        {"height not a number", {std::nan(""), 2, false, 0.5, 0.25}, false},
        {"four decimals", {1, 4, false, 0.5, 0.25}, false},
        {"negative offset", {1, 2, false, -0.1, 0.25}, false},
        {"gap too large", {1, 2, false, 0.5, 1001}, false},
    };
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("Kolmo.reg")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.valid) {
            EXPECT_THROW(CadDrawing{c.options}, KolmoError);
            continue;
        }
        // The valid sets go into the same store one after another, each replacing the last. The
        // comparisons are exact, so a value like 0.01 must survive being stored without rounding.
        writeCadDrawingOptions(store, Section, c.options);
        const CadDrawingOptions back = readCadDrawingOptions(store, Section);
        EXPECT_EQ(back.textHeight, c.options.textHeight);
        EXPECT_EQ(back.elevationDecimals, c.options.elevationDecimals);
        EXPECT_EQ(back.layerPerCode, c.options.layerPerCode);
        EXPECT_EQ(back.labelOffset, c.options.labelOffset);
        EXPECT_EQ(back.lineGap, c.options.lineGap);
        EXPECT_EQ(back.pointBlocks, c.options.pointBlocks);
    }

    // Values edited by hand into nonsense read as the defaults.
    store.WriteText(Section, QStringLiteral("CadTextHeight"), QStringLiteral("abc"));
    store.WriteNumber(Section, QStringLiteral("CadElevationDecimals"), 9);
    store.WriteText(Section, QStringLiteral("CadLabelOffset"), QStringLiteral("-2"));
    store.WriteText(Section, QStringLiteral("CadLineGap"), QStringLiteral("inf"));
    // The store still held the "largest" set before the four edits, so falling back to the
    // previous values would show. The edits cover text that is no number, numbers out of range,
    // and "inf", which may parse as a number but is not finite.
    const CadDrawingOptions back = readCadDrawingOptions(store, Section);
    const CadDrawingOptions defaults;
    EXPECT_EQ(back.textHeight, defaults.textHeight);
    EXPECT_EQ(back.elevationDecimals, defaults.elevationDecimals);
    EXPECT_EQ(back.labelOffset, defaults.labelOffset);
    EXPECT_EQ(back.lineGap, defaults.lineGap);
}

TEST(CadDrawing, AnotherUnitAppendsEntitiesOnLayersItDeclares)
{
    // A line far from the points, on a layer of its own.
    struct Line : CadEntitySource
    {
        void survey(CadDrawing &drawing) const override
        {
            // The number is the layer's colour and comes back as group 62 in the LAYER record
            // checked below.
            drawing.useLayer("EGRI", 3);
            // Only the far end is reported. The other end, 1, 2, 3, is where the surveyed point
            // lies, so the extents cover it already.
            drawing.includeInExtents(-500, -600, 7);
        }
        void append(QByteArray &out, const std::function<void()> &flushIfFull) const override
        {
            appendCadGroup(out, 0, "LINE");
            appendCadGroup(out, 8, "EGRI");
            appendCadPoint3(out, 10, -500, -600, 7);
            appendCadPoint3(out, 11, 1, 2, 3);
            // Called once the LINE is complete, so that a flush falls between entities.
            flushIfFull();
        }
    } line;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CadDrawingOptions options;
    options.layerPerCode = true;
    // The code "egri" folds to EGRI, the name the line asks for, and ends up on EGRI-2. That works
    // only if the line's survey runs before that of the points; the next test shows the opposite
    // order.
    writeCadDrawing(out, [](const std::function<void(const CadPoint &)> &visit) { visit(at("1", "egri")); },
                    options, &line);
    const QByteArray dxf = out.data();
    EXPECT_TRUE(dxf.contains("  0\r\nLAYER\r\n  2\r\nEGRI\r\n 70\r\n0\r\n 62\r\n3\r\n"));
    EXPECT_TRUE(dxf.contains("  0\r\nPOINT\r\n  8\r\nEGRI-2\r\n")) << "the code keeps off the layer";
    EXPECT_TRUE(dxf.contains("  9\r\n$EXTMIN\r\n 10\r\n-500\r\n 20\r\n-600\r\n"));
    // The line's second end is the last thing before the section closes, so the source's entities
    // follow the points.
    EXPECT_TRUE(dxf.endsWith(" 31\r\n3\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));
}

TEST(CadDrawing, ALayerOfAnotherUnitIsNeverACodesLayer)
{
    CadDrawingOptions options;
    options.layerPerCode = true;
    CadDrawing drawing(options);
    // The point takes the name EGRI first. A later request for it must fail, since sharing the
    // layer would mix the line work with the points of that code.
    drawing.survey(at("1", "egri"));
    EXPECT_THROW(drawing.useLayer("EGRI", 3), KolmoError);
}

// The extents and the opening view of small drawings, worked out by hand from
// the layout the header states: the point's symbol reaches h/4 round it; the
// texts start at easting + offset and reach 2 h per character; the number's
// glyphs rise from northing + 0.85 h + gap to 1.7 h above that, the code's
// reach from northing − 1.2 h − gap down 1.35 h, a point without code reaches
// 0.85 h below its northing (the elevation's glyphs, centred on it). The view
// is centred on the extents, 1.1 times their height (or their width ÷ 1.5,
// or ten texts) high.
TEST(CadDrawing, ExtentsAndViewByHand)
{
    struct Case
    {
        const char *name;
        CadDrawingOptions options;
        std::vector<CadPoint> points;
        double low[3], high[3];
        double centre[2], viewHeight;
    };
    const auto options = [](double height, int decimals, double offset, double gap) {
        CadDrawingOptions o;
        o.textHeight = height;
        o.elevationDecimals = decimals;
        o.labelOffset = offset;
        o.lineGap = gap;
        return o;
    };
    // In each case another term decides the view height. First, ten texts: 10 × 1 = 10, against
    // 1.1 × 3.65 = 4.015 for the height. Second, the width: 75 ÷ 1.5 × 1.1 = 55, against 1.1 ×
    // 41.2 = 45.32. Third, the height: 1.1 × 24.55 = 27.005, against about 6.7 from the width and
    // 5 from the texts.
    const Case cases[] = {
        // "10.00" is the longest text: right 100 + 3 + 5 × 2; top 200 + 0.85 + 0.25 + 1.7.
        {"one point without code", options(1, 2, 3, 0.25), {at("1", "", 100, 200, 10)},
         {99.75, 199.15, 10}, {113, 202.8, 10}, {106.375, 200.975}, 10},
        // "-5.000" and "20.000": right 50 + 0.5 + 6 × 4; bottom 0 − 2.4 − 0.5 − 2.7.
        {"two points with codes", options(2, 3, 0.5, 0.5), {at("12", "AB", 0, 0, -5), at("7", "KOSE", 50, 30, 20)},
         {-0.5, -5.6, -5}, {74.5, 35.6, 20}, {37, 15}, 55},
        // The code is the longest text (9 characters): right −10 + 9 × 1; bottom −20 − 1.6 − 0.675;
        // the view as high as the extents and a tenth.
        {"a long code, no offset", options(0.5, 0, 0, 1), {at("3", "YOL_KENAR", -10, -20, 1), at("4", "", -10, 0, 2)},
         {-10.125, -22.275, 1}, {-1, 2.275, 2}, {-5.5625, -10}, 27.005},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        writeCadDrawing(out, [&c](const std::function<void(const CadPoint &)> &visit) {
            for (const CadPoint &p : c.points)
                visit(p);
        }, c.options);
        const CadReadBack dxf(out.data());
        const CadRecord low = dxf.variable("$EXTMIN"), high = dxf.variable("$EXTMAX");
        for (int k = 0; k < 3; ++k) {
            // Groups 10, 20 and 30 hold x, y and z. The tolerance allows for rounding in sums of
            // decimals such as 0.85 and 1.7 that have no exact binary form.
            EXPECT_NEAR(cadReal(low, 10 * (k + 1)), c.low[k], 1e-9) << "axis " << k;
            EXPECT_NEAR(cadReal(high, 10 * (k + 1)), c.high[k], 1e-9) << "axis " << k;
        }
        EXPECT_NEAR(cadReal(dxf.variable("$LIMMIN"), 10), c.low[0], 1e-9);
        EXPECT_NEAR(cadReal(dxf.variable("$LIMMIN"), 20), c.low[1], 1e-9);
        EXPECT_NEAR(cadReal(dxf.variable("$LIMMAX"), 10), c.high[0], 1e-9);
        EXPECT_NEAR(cadReal(dxf.variable("$LIMMAX"), 20), c.high[1], 1e-9);

        const std::vector<CadRecord> views = dxf.table("VPORT");
        // An assertion that ends the test, because the lines below index the first record.
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(cadValue(views[0], 2), "*ACTIVE");
        // Groups 12 and 22 are the centre of the view, 40 its height and 41 its width divided by
        // its height. This 1.5 is the same ratio by which the width is divided above.
        EXPECT_NEAR(cadReal(views[0], 12), c.centre[0], 1e-9);
        EXPECT_NEAR(cadReal(views[0], 22), c.centre[1], 1e-9);
        EXPECT_NEAR(cadReal(views[0], 40), c.viewHeight, 1e-9);
        EXPECT_EQ(cadReal(views[0], 41), 1.5);
    }
}
