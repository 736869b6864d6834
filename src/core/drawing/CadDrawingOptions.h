// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

// The options of the drawing for CAD: what the user sets, the range each
// value must lie in, and how they are remembered in a settings section (a
// missing or out-of-range value reads as its default).

#include <QString>

class SettingsStore;

/// What the user sets for the drawing. Lengths are drawing units (metres).
struct CadDrawingOptions
{
    double textHeight = 1.0;        ///< height of every text; 1 m is 1 mm at 1:1000
    int elevationDecimals = 2;      ///< decimals of the elevation text, 0 to 3
    bool layerPerCode = false;      ///< each point on a layer named after its code
    double labelOffset = 0.5;       ///< from the point to the left edge of its texts
    double lineGap = 0.25;          ///< clear space between the glyphs of stacked texts
    bool pointBlocks = false;       ///< each point an INSERT of a block with attributes

    static constexpr double MinTextHeight = 0.01;
    static constexpr double MaxLength = 1000.0;
    static constexpr int MaxDecimals = 3;

    /// Throws KolmoError naming the first value out of range.
    void check() const;
};

/// The options as remembered in the settings section `section`; a missing
/// value or one out of range reads as its default.
CadDrawingOptions readCadDrawingOptions(const SettingsStore &store, const QString &section);
/// Remembers the options in the settings section `section`.
void writeCadDrawingOptions(SettingsStore &store, const QString &section, const CadDrawingOptions &options);
