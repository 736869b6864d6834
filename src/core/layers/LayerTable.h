// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QRgb>
#include <QString>

#include <functional>

class SettingsStore;

/// The drawing layers: 1 "Nokta" (marker), 2 "Nokta No" (point number),
/// 3 "Kot" (elevation), 4 "Hat" (draws nothing), and the surface's two:
/// 5 "Eğri" (contour lines) and 6 "Üçgen" (triangle edges). Arrays are
/// indexed by the layer number 1..6 (index 0 unused). Everything is 0 before
/// the first load. Only layers 1..4 can be the active layer.
struct LayerTable
{
    static constexpr int ContourLayer = 5;
    static constexpr int TriangleLayer = 6;
    static constexpr int LayerCount = 6;

    int Visible[7] = {};        ///< 1 = drawn; any other value is hidden
    int ColourIndex[7] = {};    ///< 1..16, a row of LayerPalette (may hold a stored out-of-range value)
    QRgb Colour[7] = {};        ///< colour used for drawing (alpha ignored)
    int TextFlag[5] = {};       ///< layers 1..4: reserved; loaded, stored back as 0
    int ActiveLayer = 0;        ///< 1..4 after a load
    int EditVisible[7] = {};    ///< the layers dialog's working copies
    QRgb EditColour[7] = {};
    int EditActiveLayer = 0;

    /// True when layer n (1..6) is drawn: its Visible is exactly 1.
    bool drawn(int n) const { return n >= 1 && n <= LayerCount && Visible[n] == 1; }
};

/// Names of the layers 1..6 as the layers dialog shows them (index 0 empty).
QString layerName(int n);

/// Colour of palette index 1..16 (the 16 basic colours); black outside.
QRgb LayerPalette(int index);
/// Palette index 1..16 of an exact colour match, or 0 when it is not a palette colour.
int paletteIndexOf(QRgb colour);

/// Loads the table from the store section `section` ("<settings section>\Config"),
/// writing the defaults of layers 1..4 back (the dialog's load without its
/// grid side). The surface's layers 5 and 6 are read from acik5/renk5 and
/// acik6/renk6 after the four; while they were never stored (settings of
/// earlier versions) "Eğri" is on in olive and "Üçgen" off in grey, and
/// nothing is written for them.
void loadLayerTable(LayerTable &table, SettingsStore &store, const QString &section);
/// The same load; `layerLoaded(n)` runs as soon as layer n (1..4) is loaded,
/// so a window can fill that layer's row before the next one is read.
void loadLayerTable(LayerTable &table, SettingsStore &store, const QString &section,
                    const std::function<void(int)> &layerLoaded);
/// Copies the working copies into the table and stores everything (the apply
/// of "&Uygula"), layers 5 and 6 after the four.
void applyLayerTable(LayerTable &table, SettingsStore &store, const QString &section);
