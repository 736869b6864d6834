// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/drawing/CadDrawing.h"
#include "core/lines/LineCodes.h"
#include "core/lines/LineStrings.h"

#include <QByteArray>

#include <string_view>
#include <vector>

// The lines by code in the drawing for CAD.

/// Every layer name of the lines begins so: HAT_CIT, HAT_BINA …
inline constexpr std::string_view CadLineLayerPrefix = "HAT_";

/// The layer of a code's strings: "HAT_" and the code as a layer name
/// (cadLayerBase: Turkish letters to their base letter, uppercased).
QByteArray cadLineLayer(const LineCode &code);

/// The strings' entities for writeCadDrawing: per string an R12 3D POLYLINE
/// (66 = 1; 10/20/30 = 0; 70 = 8, plus 1 when closed) with a VERTEX per shot
/// at the shot's real east, north and elevation (70 = 32) and a SEQEND, on
/// the layer of its code. One layer per entry of the table is declared, in
/// table order, whether strings use it or not, coloured from the code
/// layers' palette by the entry's place (cadCodeLayerColour); two codes
/// whose layer names agree (ÇIT and CIT) share the first one's layer.
class LineCadEntities final : public CadEntitySource
{
public:
    /// Keeps the table and the strings joined by it (buildLineStrings).
    /// Throws KolmoError for a string whose entry the table does not hold.
    LineCadEntities(const LineCodeTable &table, LineStrings strings);

    /// Declares the layers; then the vertices go into the extents.
    void survey(CadDrawing &drawing) const override;
    /// The layers alone, for a writer that surveys its points before the strings are known.
    static void declareLayers(CadDrawing &drawing, const LineCodeTable &table);
    /// The vertices into the drawing's extents.
    void includeInExtents(CadDrawing &drawing) const;
    void append(QByteArray &out, const std::function<void()> &flushIfFull) const override;

    const LineStrings &strings() const { return m_strings; }

private:
    LineCodeTable m_table;
    std::vector<QByteArray> m_layers;   // by entry
    LineStrings m_strings;
};
