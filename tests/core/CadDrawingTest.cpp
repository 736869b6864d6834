// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/records/CadDrawing.h"

#include "core/KolmoError.h"
#include "core/settings/SettingsStore.h"
#include "core/records/DxfStream.h"
#include "core/records/RecordFormats.h"

#include <QBuffer>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString Section = QStringLiteral("Tasko\\Kolmo");

CadPoint at(std::string_view number, std::string_view code, double east = 1, double north = 2, double elev = 3)
{
    return CadPoint{number, code, east, north, elev};
}

// The layer table of a drawing of points with these codes, one layer per code.
std::vector<std::pair<QByteArray, int>> layersFor(const std::vector<QByteArray> &codes)
{
    CadDrawingOptions options;
    options.layerPerCode = true;
    CadDrawing drawing(options);
    for (const QByteArray &code : codes)
        drawing.survey(at("1", viewOf(code)));
    return drawing.layers();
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

TEST(CadDrawing, CodeLayersAreDistinctValidAndColoured)
{
    // Codes that make the same name, or the name of a plain layer or of
    // another code's text layer, get a number.
    const auto layers = layersFor({"a", "A", "NOKTA", "A_NO", "a", "KOT"});
    QByteArrayList names;
    for (const auto &[name, colour] : layers)
        names << name;
    EXPECT_EQ(names, (QByteArrayList{"0", "NOKTA", "NOKTA_NO", "KOT", "KOD",
                                     "A", "A_NO", "A_KOT", "A_KOD",
                                     "A-2", "A-2_NO", "A-2_KOT", "A-2_KOD",
                                     "NOKTA-2", "NOKTA-2_NO", "NOKTA-2_KOT", "NOKTA-2_KOD",
                                     "A_NO-2", "A_NO-2_NO", "A_NO-2_KOT", "A_NO-2_KOD",
                                     "KOT-2", "KOT-2_NO", "KOT-2_KOT", "KOT-2_KOD"}));
    EXPECT_NE(layers[5].second, layers[9].second) << "each code its own colour";
    EXPECT_EQ(layers[5].second, layers[8].second) << "a code's four layers share it";

    // Hundreds of long codes on one name stay distinct within 31 characters.
    std::vector<QByteArray> codes;
    for (int i = 0; i < 300; ++i)
        codes.push_back(QByteArray(30, 'k') + QByteArray(i % 30 + 1, '.') + QByteArray::number(i / 30));
    QSet<QByteArray> seen;
    for (const auto &[name, colour] : layersFor(codes)) {
        EXPECT_LE(name.size(), 31) << name.constData();
        EXPECT_TRUE(QByteArray(name).replace('_', "").replace('-', "").replace('$', "").toUpper()
                        .toStdString().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string::npos);
        EXPECT_FALSE(seen.contains(name)) << name.constData();
        seen.insert(name);
        EXPECT_GE(colour, 1);
        EXPECT_LE(colour, 255);
    }
    EXPECT_EQ(seen.size(), 5 + 300 * 4);
}

TEST(CadDrawing, PointsThatChangedBetweenThePassesAreRefused)
{
    CadDrawingOptions options;
    options.layerPerCode = true;
    CadDrawing drawing(options);
    drawing.survey(at("1", "A"));
    QByteArray out;
    drawing.appendPoint(out, at("1", "A"));
    drawing.appendPoint(out, at("2", ""));
    EXPECT_THROW(drawing.appendPoint(out, at("3", "B")), KolmoError);
}

TEST(CadDrawing, DxfBufferHandsOverEveryPointWithItsCode)
{
    DxfBuffer buffer;
    for (const QByteArray &raw : {QByteArray("10 456789.1234 4512345.6789 1023.45 K\xDE"), QByteArray("11 +5 4.5E1 -0.5")}) {
        const std::optional<PointFields> point = cutRawLine(raw);
        ASSERT_TRUE(point);
        buffer.appendPoint(*point);
    }
    std::vector<std::tuple<std::string, std::string, double, double, double>> seen;
    cadPointsOf(buffer)([&seen](const CadPoint &p) {
        seen.emplace_back(std::string(p.number), std::string(p.code), p.east, p.north, p.elev);
    });
    EXPECT_EQ(seen, (decltype(seen){{"10", "K\xDE", 456789.1234, 4512345.6789, 1023.45}, {"11", "", 5, 45, -0.5}}));
    EXPECT_EQ(buffer.lineCount(), 4 + 2 * 24) << "the DXF of the command is unchanged";
}

TEST(CadDrawing, OptionsAreCheckedAndRemembered)
{
    struct Case
    {
        const char *name;
        CadDrawingOptions options;
        bool valid;
    };
    const Case cases[] = {
        {"defaults", CadDrawingOptions(), true},
        {"smallest", {0.01, 0, true, 0, 0}, true},
        {"largest", {1000, 3, false, 1000, 1000}, true},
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
        writeCadDrawingOptions(store, Section, c.options);
        const CadDrawingOptions back = readCadDrawingOptions(store, Section);
        EXPECT_EQ(back.textHeight, c.options.textHeight);
        EXPECT_EQ(back.elevationDecimals, c.options.elevationDecimals);
        EXPECT_EQ(back.layerPerCode, c.options.layerPerCode);
        EXPECT_EQ(back.labelOffset, c.options.labelOffset);
        EXPECT_EQ(back.lineGap, c.options.lineGap);
    }

    // Values edited by hand into nonsense read as the defaults.
    store.WriteText(Section, QStringLiteral("CadTextHeight"), QStringLiteral("abc"));
    store.WriteNumber(Section, QStringLiteral("CadElevationDecimals"), 9);
    store.WriteText(Section, QStringLiteral("CadLabelOffset"), QStringLiteral("-2"));
    store.WriteText(Section, QStringLiteral("CadLineGap"), QStringLiteral("inf"));
    const CadDrawingOptions back = readCadDrawingOptions(store, Section);
    const CadDrawingOptions defaults;
    EXPECT_EQ(back.textHeight, defaults.textHeight);
    EXPECT_EQ(back.elevationDecimals, defaults.elevationDecimals);
    EXPECT_EQ(back.labelOffset, defaults.labelOffset);
    EXPECT_EQ(back.lineGap, defaults.lineGap);
}
