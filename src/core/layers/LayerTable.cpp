// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/layers/LayerTable.h"

#include "core/settings/SettingsStore.h"


namespace {

// The 16 basic colours, in colour-index order 1..16.
constexpr QRgb BasicColours[16] = {
    0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xff808080,
    0xffc0c0c0, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff,
};

QString valueName(const char *stem, int layer)
{
    return QLatin1String(stem) + QString::number(layer);
}

// Defaults of the surface's layers while nothing is stored for them.
constexpr int SurfaceLayerVisible[2] = {1, 0};
// Olive (128,128,0) and grey (128,128,128): at least 3:1 against a white
// and a black background alike.
constexpr int SurfaceLayerColour[2] = {4, 8};

void loadSurfaceLayers(LayerTable &table, SettingsStore &store, const QString &section)
{
    for (int n = LayerTable::ContourLayer; n <= LayerTable::TriangleLayer; ++n) {
        const int k = n - LayerTable::ContourLayer;
        table.Visible[n] = store.ReadNumber(section, valueName("acik", n), SurfaceLayerVisible[k]);
        table.EditVisible[n] = table.Visible[n];
        table.ColourIndex[n] = store.ReadNumber(section, valueName("renk", n), SurfaceLayerColour[k]);
        if (table.ColourIndex[n] < 1 || table.ColourIndex[n] > 16)
            table.ColourIndex[n] = SurfaceLayerColour[k];
        table.Colour[n] = LayerPalette(table.ColourIndex[n]);
        table.EditColour[n] = table.Colour[n];
    }
}

} // namespace

QString layerName(int n)
{
    static const char16_t *const names[7] = {u"", u"Nokta", u"Nokta No", u"Kot", u"Hat", u"Eğri", u"Üçgen"};
    return n >= 1 && n <= LayerTable::LayerCount ? QString::fromUtf16(names[n]) : QString();
}

QRgb LayerPalette(int index)
{
    if (index < 1 || index > 16)
        return BasicColours[0];
    return BasicColours[index - 1];
}

int paletteIndexOf(QRgb colour)
{
    const QRgb rgb = colour & RGB_MASK;
    for (int i = 0; i < 16; ++i)
        if ((BasicColours[i] & RGB_MASK) == rgb)
            return i + 1;
    return 0;
}

void loadLayerTable(LayerTable &table, SettingsStore &store, const QString &section)
{
    loadLayerTable(table, store, section, {});
}

void loadLayerTable(LayerTable &table, SettingsStore &store, const QString &section,
                    const std::function<void(int)> &layerLoaded)
{
    const QString alay = QStringLiteral("alay");
    for (int n = 1; n <= 4; ++n) {
        // The active layer is read again for every layer; only a missing or
        // unusable value is written back. A stored number outside 1..4 would
        // leave no layer forced on and no colour for the zoom rectangle, so it
        // is repaired like a missing one.
        const int active = store.ReadNumber(section, alay, 0);
        if (active < 1 || active > 4) {
            table.ActiveLayer = 1;
            store.WriteNumber(section, alay, 1);
        } else {
            table.ActiveLayer = active;
        }
        table.EditActiveLayer = table.ActiveLayer;

        table.Visible[n] = store.ReadNumber(section, valueName("acik", n), 0);
        if (n == table.ActiveLayer) {
            table.Visible[n] = 1;
            store.WriteNumber(section, valueName("acik", n), 1);
        }
        table.EditVisible[n] = table.Visible[n];

        table.TextFlag[n] = store.ReadNumber(section, valueName("yazi", n), 0);

        table.ColourIndex[n] = store.ReadNumber(section, valueName("renk", n), 0);
        if (table.ColourIndex[n] == 0) {
            table.ColourIndex[n] = 1;
            store.WriteNumber(section, valueName("renk", n), 1);
        }
        // An index outside the palette keeps the colour the layer already had.
        if (table.ColourIndex[n] >= 1 && table.ColourIndex[n] <= 16)
            table.Colour[n] = LayerPalette(table.ColourIndex[n]);
        table.EditColour[n] = table.Colour[n];

        if (layerLoaded)
            layerLoaded(n);
    }
    loadSurfaceLayers(table, store, section);
}

void applyLayerTable(LayerTable &table, SettingsStore &store, const QString &section)
{
    table.ActiveLayer = table.EditActiveLayer;
    store.WriteNumber(section, QStringLiteral("alay"), table.ActiveLayer);
    store.WriteNumber(section, QStringLiteral("olcek"), 1);
    for (int n = 1; n <= 4; ++n)
        table.TextFlag[n] = 0;
    for (int n = 1; n <= LayerTable::LayerCount; ++n) {
        store.WriteNumber(section, valueName("acik", n), table.EditVisible[n]);
        if (n <= 4)
            store.WriteNumber(section, valueName("yazi", n), table.TextFlag[n]);
        table.Visible[n] = table.EditVisible[n];
        // A colour outside the palette is drawn but not stored: the stored
        // index keeps the last palette colour of the layer.
        const int index = paletteIndexOf(table.EditColour[n]);
        if (index != 0)
            table.ColourIndex[n] = index;
        store.WriteNumber(section, valueName("renk", n), table.ColourIndex[n]);
        table.Colour[n] = table.EditColour[n];
    }
}
