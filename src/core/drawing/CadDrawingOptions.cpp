// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/drawing/CadDrawingOptions.h"

#include "core/KolmoError.h"
#include "core/settings/SettingsStore.h"

#include <cmath>

// Checks the drawing options, loads them from a settings section and stores them back. check()
// refuses a bad value by throwing, whereas reading quietly keeps the default for it, so settings
// edited by hand cannot stop a load. Writing checks nothing: a value out of range is stored as it
// stands and comes back as its default at the next read.
void CadDrawingOptions::check() const
{
    // Both bounds belong to the range, so a text height of exactly 0.01 passes; NaN and the
    // infinities fail.
    const auto inRange = [](double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; };
    if (!inRange(textHeight, MinTextHeight, MaxLength))
        throw KolmoError(QStringLiteral("text height must be between %1 and %2 m").arg(MinTextHeight).arg(MaxLength));
    if (elevationDecimals < 0 || elevationDecimals > MaxDecimals)
        throw KolmoError(QStringLiteral("elevation decimals must be between 0 and %1").arg(MaxDecimals));
    if (!inRange(labelOffset, 0, MaxLength))
        throw KolmoError(QStringLiteral("label offset must be between 0 and %1 m").arg(MaxLength));
    if (!inRange(lineGap, 0, MaxLength))
        throw KolmoError(QStringLiteral("line gap must be between 0 and %1 m").arg(MaxLength));
}

namespace {

// Reading and writing share these names; changing one makes values already stored under the old
// name read as defaults.
const QString TextHeightName = QStringLiteral("CadTextHeight");
const QString DecimalsName = QStringLiteral("CadElevationDecimals");
const QString LayerPerCodeName = QStringLiteral("CadLayerPerCode");
const QString OffsetName = QStringLiteral("CadLabelOffset");
const QString GapName = QStringLiteral("CadLineGap");
const QString BlocksName = QStringLiteral("CadPointBlocks");

double readLength(const SettingsStore &store, const QString &section, const QString &name, double fallback,
                  double low)
{
    const std::optional<double> value = readDecimal(store, section, name);
    // An out-of-range length is replaced, not clamped: a stored text height of 1500 gives 1.0, not
    // 1000. NaN fails the comparisons and gives the fallback too.
    return value && *value >= low && *value <= CadDrawingOptions::MaxLength ? *value : fallback;
}

} // namespace

CadDrawingOptions readCadDrawingOptions(const SettingsStore &store, const QString &section)
{
    // The member initialisers supply the defaults, so each field passed below as a fallback still
    // holds its default.
    CadDrawingOptions options;
    options.textHeight = readLength(store, section, TextHeightName, options.textHeight, CadDrawingOptions::MinTextHeight);
    const int decimals = store.ReadNumber(section, DecimalsName, options.elevationDecimals);
    if (decimals >= 0 && decimals <= CadDrawingOptions::MaxDecimals)
        options.elevationDecimals = decimals;
    // Only a stored 1 switches the option on; 2 or -1 reads as off.
    options.layerPerCode = store.ReadNumber(section, LayerPerCodeName, 0) == 1;
    options.labelOffset = readLength(store, section, OffsetName, options.labelOffset, 0);
    options.lineGap = readLength(store, section, GapName, options.lineGap, 0);
    options.pointBlocks = store.ReadNumber(section, BlocksName, 0) == 1;
    return options;
}

void writeCadDrawingOptions(SettingsStore &store, const QString &section, const CadDrawingOptions &options)
{
    store.WriteText(section, TextHeightName, decimalText(options.textHeight));
    store.WriteNumber(section, DecimalsName, options.elevationDecimals);
    store.WriteNumber(section, LayerPerCodeName, options.layerPerCode ? 1 : 0);
    store.WriteText(section, OffsetName, decimalText(options.labelOffset));
    store.WriteText(section, GapName, decimalText(options.lineGap));
    store.WriteNumber(section, BlocksName, options.pointBlocks ? 1 : 0);
}
