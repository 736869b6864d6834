// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QRgb>
#include <QString>

#include <functional>

class SettingsStore;

/// The four drawing layers: 1 "Nokta" (marker), 2 "Nokta No" (point number),
/// 3 "Kot" (elevation), 4 "Hat" (draws nothing). Arrays are indexed by the
/// layer number 1..4 (index 0 unused). Everything is 0 before the first load.
struct LayerTable
{
    int Visible[5] = {};        ///< 1 = drawn; any other value is hidden
    int ColourIndex[5] = {};    ///< 1..16, a row of LayerPalette (may hold a stored out-of-range value)
    QRgb Colour[5] = {};        ///< colour used for drawing (alpha ignored)
    int TextFlag[5] = {};       ///< reserved; loaded, stored back as 0
    int ActiveLayer = 0;        ///< 1..4 after a load
    int EditVisible[5] = {};    ///< the layers dialog's working copies
    QRgb EditColour[5] = {};
    int EditActiveLayer = 0;

    /// True when layer n (1..4) is drawn: its Visible is exactly 1.
    bool drawn(int n) const { return n >= 1 && n <= 4 && Visible[n] == 1; }
};

/// Colour of palette index 1..16 (the 16 basic colours); black outside.
QRgb LayerPalette(int index);
/// Palette index 1..16 of an exact colour match, or 0 when it is not a palette colour.
int paletteIndexOf(QRgb colour);

/// Loads the table from the store section `section` ("<settings section>\Config"),
/// writing the defaults back (the dialog's load without its grid side).
void loadLayerTable(LayerTable &table, SettingsStore &store, const QString &section);
/// The same load; `layerLoaded(n)` runs as soon as layer n (1..4) is loaded,
/// so a window can fill that layer's row before the next one is read.
void loadLayerTable(LayerTable &table, SettingsStore &store, const QString &section,
                    const std::function<void(int)> &layerLoaded);
/// Copies the working copies into the table and stores everything (the apply of "&Uygula").
void applyLayerTable(LayerTable &table, SettingsStore &store, const QString &section);
