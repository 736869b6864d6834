// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/layers/LayerTable.h"

#include "core/settings/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how a layer table is loaded from a settings store and applied back to it, and how palette
// indexes and colours map to each other. A fixture test seeds stored values with put, runs a load
// or an apply, then compares both the table in memory and the text left in the store. Load fills
// the live fields and their Edit copies alike; the tests change only Edit copies before an apply,
// which carries them into the live fields and the store. Fixture tests start from their own
// temporary directory, so no setting passes from one to another.
const QString Section = QStringLiteral("Tasko\\Kolmo\\Config");
// Passed as the fallback when reading, so a name that was never written can be told apart from one
// stored as empty text.
const QString Missing = QStringLiteral("<missing>");

class LayerTableTest : public ::testing::Test
{
protected:
    // Must stay above store: members are initialised in order and the store's path comes from this
    // directory. Destruction runs the other way, so the store goes before its directory is
    // removed.
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("Kolmo.reg"))};
    LayerTable table;

    // The text overload lets a test store what is no number, such as "abc" or "2 " with a trailing
    // blank.
    void put(const char *name, const QString &text) { store.WriteText(Section, QLatin1String(name), text); }
    void put(const char *name, int value) { store.WriteNumber(Section, QLatin1String(name), value); }
    // Read through a second store object: nothing may be cached.
    QString stored(const QString &name) const
    {
        return SettingsStore(store.path()).ReadText(Section, name, Missing);
    }
    // Layer settings are named by stem and layer number: "renk" and 2 read "renk2".
    QString stored(const char *stem, int n) const { return stored(QLatin1String(stem) + QString::number(n)); }
};

} // namespace

TEST(LayerPalette, MapsBothWaysAndRejectsOtherColours)
{
    // Outside the palette (0, 17, -5) the colour is black.
    const struct
    {
        int index;
        QRgb colour;
    } cases[] = {{1, qRgb(0, 0, 0)},         {2, qRgb(128, 0, 0)},   {8, qRgb(128, 128, 128)},
                 {9, qRgb(192, 192, 192)},   {10, qRgb(255, 0, 0)},  {16, qRgb(255, 255, 255)},
                 {0, qRgb(0, 0, 0)},         {17, qRgb(0, 0, 0)},    {-5, qRgb(0, 0, 0)}};
    for (const auto &c : cases)
        EXPECT_EQ(LayerPalette(c.index), c.colour) << c.index;
    // The round trip also proves the sixteen colours distinct: if two indexes shared a colour, the
    // reverse lookup could return only one of them.
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(paletteIndexOf(LayerPalette(i)), i) << i;
    // A colour outside the palette has index 0.
    EXPECT_EQ(paletteIndexOf(qRgb(192, 220, 192)), 0);
    // One step of blue away from index 10 already gives 0, so the lookup is exact and takes no
    // nearest colour.
    EXPECT_EQ(paletteIndexOf(qRgb(255, 0, 1)), 0);
    // Only the three components count.
    EXPECT_EQ(paletteIndexOf(qRgba(255, 0, 0, 0)), 10);
}

TEST_F(LayerTableTest, FirstLoadOnEmptyStoreWritesDefaults)
{
    loadLayerTable(table, store, Section);

    EXPECT_EQ(table.ActiveLayer, 1);
    EXPECT_EQ(table.EditActiveLayer, 1);
    // Slot 0 is a filler, so that subscripts equal layer numbers, which start at 1.
    const int visible[5] = {0, 1, 0, 0, 0};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(table.Visible[n], visible[n]);
        EXPECT_EQ(table.EditVisible[n], visible[n]);
        EXPECT_EQ(table.drawn(n), n == 1);
        EXPECT_EQ(table.ColourIndex[n], 1);
        // The mask drops alpha, so only red, green and blue have to be black.
        EXPECT_EQ(table.Colour[n] & RGB_MASK, 0u);
        EXPECT_EQ(table.EditColour[n], table.Colour[n]);
        EXPECT_EQ(table.TextFlag[n], 0);
        EXPECT_EQ(stored("renk", n), QStringLiteral("1"));
        // A missing text flag reads as 0 without being written, unlike the colour index, whose
        // default is stored at once.
        EXPECT_EQ(stored("yazi", n), Missing);
        // Load stores visibility only for the active layer, because it forces that layer on; the
        // others read as 0 and stay absent.
        EXPECT_EQ(stored("acik", n), n == 1 ? QStringLiteral("1") : Missing);
    }
    EXPECT_EQ(stored(QStringLiteral("alay")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("olcek")), Missing);
}

TEST_F(LayerTableTest, LoadReadsStoredValuesAndForcesActiveLayerOn)
{
    put("alay", 3);
    put("acik1", 1);
    put("acik2", 0);
    // Conflicts with alay 3 on purpose: the active layer has to end up visible in the table, in
    // the Edit copy and in the store.
    put("acik3", 0);
    put("acik4", 1);
    put("renk1", 10);
    put("renk2", 13);
    put("renk3", 16);
    put("renk4", 3);
    put("yazi2", 7);
    loadLayerTable(table, store, Section);

    EXPECT_EQ(table.ActiveLayer, 3);
    EXPECT_EQ(table.EditActiveLayer, 3);
    EXPECT_EQ(stored(QStringLiteral("alay")), QStringLiteral("3"));
    EXPECT_EQ(table.Visible[1], 1);
    EXPECT_EQ(table.Visible[2], 0);
    EXPECT_EQ(table.Visible[3], 1);
    EXPECT_EQ(table.EditVisible[3], 1);
    EXPECT_EQ(stored("acik", 3), QStringLiteral("1"));
    EXPECT_EQ(table.Visible[4], 1);
    EXPECT_EQ(table.TextFlag[2], 7);
    EXPECT_EQ(table.Colour[1], qRgb(255, 0, 0));
    EXPECT_EQ(table.Colour[2], qRgb(0, 0, 255));
    EXPECT_EQ(table.Colour[3], qRgb(255, 255, 255));
    EXPECT_EQ(table.Colour[4], qRgb(0, 128, 0));
    EXPECT_EQ(table.EditColour[2], table.Colour[2]);
}

TEST_F(LayerTableTest, UnusableStoredValuesTakeTheDefaults)
{
    struct Case
    {
        const char *name;
        const char *alay;
        int active;
    };
    // Leading blanks and a "$" hexadecimal prefix are accepted, a trailing blank is not. 7 and -2
    // are numbers but name none of layers 1 to 4, and 99999999999 does not fit 32 bits; all of
    // these fall back to layer 1.
    const Case cases[] = {
        {"text", "abc", 1},
        {"empty", "", 1},
        {"trailing blank", "2 ", 1},
        {"leading blanks", "  2", 2},
        {"hexadecimal", "$4", 4},
        {"above four", "7", 1},
        {"negative", "-2", 1},
        {"too large", "99999999999", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The table is new for each case but the store is shared: acik2, once forced on by the "
        // 2" case, stays on for later cases. Only the active layer's visibility can therefore be
        // checked here.
        LayerTable fresh;
        put("alay", QString::fromLatin1(c.alay));
        // Put again for every case, since the load before it replaced the text with 1.
        put("renk2", QStringLiteral("x"));
        loadLayerTable(fresh, store, Section);
        EXPECT_EQ(fresh.ActiveLayer, c.active);
        EXPECT_EQ(fresh.Visible[c.active], 1);
        EXPECT_EQ(stored("acik", c.active), QStringLiteral("1"));
        EXPECT_EQ(fresh.ColourIndex[2], 1);
        EXPECT_EQ(stored("renk", 2), QStringLiteral("1"));
        // Only a value that cannot name a layer is replaced in the store.
        EXPECT_EQ(stored(QStringLiteral("alay")),
                  c.active == 1 ? QStringLiteral("1") : QString::fromLatin1(c.alay));
    }
}

TEST_F(LayerTableTest, ColourIndexOutsidePaletteKeepsPreviousColourUntilApplied)
{
    // 17 and -4 lie just outside and below 1 to 16. Being readable numbers, they are kept as
    // indexes and left in the store, where the unreadable "x" would become 1; only the colour is
    // not taken from them.
    put("renk2", 17);
    put("renk3", -4);
    loadLayerTable(table, store, Section);
    EXPECT_EQ(table.ColourIndex[2], 17);
    EXPECT_EQ(table.Colour[2] & RGB_MASK, 0u);
    EXPECT_EQ(table.ColourIndex[3], -4);
    EXPECT_EQ(stored("renk", 2), QStringLiteral("17"));

    // A later load keeps whatever colour the layer had before.
    table.Colour[2] = qRgb(1, 2, 3);
    loadLayerTable(table, store, Section);
    EXPECT_EQ(table.Colour[2], qRgb(1, 2, 3));
    EXPECT_EQ(table.EditColour[2], qRgb(1, 2, 3));

    // Apply derives the index from the colour when it is a palette colour...
    table.EditColour[2] = LayerPalette(1);
    // Not a palette colour, so no index can be derived from it and the loaded -4 stands.
    table.EditColour[3] = qRgb(1, 2, 3);
    applyLayerTable(table, store, Section);
    EXPECT_EQ(table.ColourIndex[2], 1);
    EXPECT_EQ(stored("renk", 2), QStringLiteral("1"));
    // ...and stores the unusable index again when it is not.
    EXPECT_EQ(table.ColourIndex[3], -4);
    EXPECT_EQ(stored("renk", 3), QStringLiteral("-4"));
}

// A layer is not drawn merely because its visibility is nonzero: 2 counts as off, yet apply writes
// it back as 2 instead of reducing it to 0 or 1.
TEST_F(LayerTableTest, VisibilityTwoIsNotDrawnAndSurvivesApply)
{
    put("acik2", 2);
    loadLayerTable(table, store, Section);
    EXPECT_EQ(table.Visible[2], 2);
    EXPECT_EQ(table.EditVisible[2], 2);
    EXPECT_FALSE(table.drawn(2));
    applyLayerTable(table, store, Section);
    EXPECT_EQ(stored("acik", 2), QStringLiteral("2"));
}

TEST_F(LayerTableTest, ApplyStoresWorkingCopiesAndFixedValues)
{
    // Apply overwrites these whatever was loaded: the text flags 5 and 9 become 0, and olcek 3
    // becomes 1.
    put("yazi1", 5);
    put("yazi4", 9);
    put("olcek", 3);
    loadLayerTable(table, store, Section);
    EXPECT_EQ(table.TextFlag[4], 9);

    table.EditActiveLayer = 2;
    table.EditVisible[1] = 0;
    table.EditVisible[2] = 1;
    table.EditVisible[3] = 1;
    table.EditColour[1] = LayerPalette(14);
    table.EditColour[3] = qRgb(192, 220, 192); // not a palette colour
    applyLayerTable(table, store, Section);

    EXPECT_EQ(table.ActiveLayer, 2);
    const int visible[5] = {0, 0, 1, 1, 0};
    // Layer 1 gets 14 from its new colour. Layer 3 keeps the 1 it was loaded with, as its new
    // colour has no index, and layers 2 and 4 are still black, index 1.
    const int index[5] = {0, 14, 1, 1, 1};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(table.Visible[n], visible[n]);
        EXPECT_EQ(table.TextFlag[n], 0);
        EXPECT_EQ(table.ColourIndex[n], index[n]);
        EXPECT_EQ(table.Colour[n], table.EditColour[n]);
        EXPECT_EQ(stored("acik", n), QString::number(visible[n]));
        EXPECT_EQ(stored("yazi", n), QStringLiteral("0"));
        EXPECT_EQ(stored("renk", n), QString::number(index[n]));
    }
    EXPECT_EQ(stored(QStringLiteral("alay")), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("olcek")), QStringLiteral("1"));
    EXPECT_EQ(table.Colour[3], qRgb(192, 220, 192));

    // The next load returns the extended colour to the stored palette colour.
    loadLayerTable(table, store, Section);
    EXPECT_EQ(table.Colour[3], LayerPalette(1));
    EXPECT_EQ(table.Colour[1], LayerPalette(14));
    EXPECT_EQ(table.ActiveLayer, 2);
    // Load forces on only the active layer, now 2, so layer 1 stays switched off.
    EXPECT_EQ(table.Visible[1], 0);
}

TEST_F(LayerTableTest, LoadReportsEachLayerOnceItIsLoaded)
{
    put("renk1", 5);
    put("renk2", 6);
    put("renk3", 7);
    put("renk4", 8);
    std::vector<int> seen;
    // Layer n was stored with index n + 4, so the colour shows that layer n is complete when the
    // callback runs. The next layer's index must still be the untouched 0, which proves the report
    // comes between layers and not after the whole load.
    loadLayerTable(table, store, Section, [&](int n) {
        seen.push_back(n);
        EXPECT_EQ(table.Colour[n], LayerPalette(n + 4));
        if (n < 4) {
            EXPECT_EQ(table.ColourIndex[n + 1], 0) << "layer " << n + 1 << " loaded early";
        }
    });
    // Layers 5 and 6 are not reported.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(LayerTableTest, SurfaceLayersReadTheirDefaultsUntilStoredAndApplyStoresThem)
{
    // Settings of an earlier version: nothing for layers 5 and 6, and nothing written for them.
    loadLayerTable(table, store, Section);
    EXPECT_EQ(layerName(LayerTable::ContourLayer), QStringLiteral("Eğri"));
    EXPECT_EQ(layerName(LayerTable::TriangleLayer), QStringLiteral("Üçgen"));
    EXPECT_TRUE(table.drawn(LayerTable::ContourLayer));
    EXPECT_FALSE(table.drawn(LayerTable::TriangleLayer));
    EXPECT_EQ(table.Colour[5], LayerPalette(4));
    EXPECT_EQ(table.Colour[6], LayerPalette(8));
    for (const char *name : {"acik5", "renk5", "acik6", "renk6"})
        EXPECT_EQ(stored(QLatin1String(name)), Missing) << name;

    // Stored values are read; an index outside the palette takes the default colour.
    put("acik5", 0);
    put("acik6", 1);
    put("renk5", 17);
    put("renk6", 13);
    loadLayerTable(table, store, Section);
    EXPECT_FALSE(table.drawn(5));
    EXPECT_TRUE(table.drawn(6));
    EXPECT_EQ(table.Colour[5], LayerPalette(4));
    EXPECT_EQ(table.Colour[6], LayerPalette(13));
    EXPECT_EQ(table.EditVisible[6], 1);

    table.EditVisible[5] = 1;
    table.EditColour[6] = LayerPalette(10);
    applyLayerTable(table, store, Section);
    EXPECT_EQ(stored("acik", 5), QStringLiteral("1"));
    // The Edit colour came from palette entry 4 at load, so apply derives 4 from it and replaces
    // the unusable 17.
    EXPECT_EQ(stored("renk", 5), QStringLiteral("4"));
    EXPECT_EQ(stored("acik", 6), QStringLiteral("1"));
    EXPECT_EQ(stored("renk", 6), QStringLiteral("10"));
    // Apply writes a text flag of 0 for layers 1 to 4, but none for layer 5.
    EXPECT_EQ(stored("yazi", 5), Missing);
    EXPECT_TRUE(table.drawn(5));
}
