// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/lines/LinesDxf.h"

#include "core/KolmoError.h"
#include "core/drawing/CadGroups.h"
#include "core/records/NumberRules.h"

namespace {

// A 3D polyline (group 70 bit 8) and its vertices (bit 32).
constexpr int Polyline3d = 8, Closed = 1, Vertex3d = 32;

} // namespace

QByteArray cadLineLayer(const LineCode &code)
{
    return QByteArray(CadLineLayerPrefix.data(), qsizetype(CadLineLayerPrefix.size())) + cadLayerBase(viewOf(code.code));
}

LineCadEntities::LineCadEntities(const LineCodeTable &table, LineStrings strings)
    : m_table(table), m_strings(std::move(strings))
{
    // Names are worked out once, in table order, so append() can find a string's layer by its
    // entry index.
    for (const LineCode &entry : m_table.entries())
        m_layers.push_back(cadLineLayer(entry));
    // append() indexes m_layers without a check, so an entry outside the table has to be stopped
    // here.
    for (const LineString &s : m_strings.strings)
        if (s.entry < 0 || s.entry >= m_table.size())
            throw KolmoError(std::string("the lines were joined by another code table"));
}

void LineCadEntities::declareLayers(CadDrawing &drawing, const LineCodeTable &table)
{
    // Goes by number because the entry's place picks the colour.
    for (int n = 0; n < table.size(); ++n)
        drawing.useLayer(cadLineLayer(table.entry(n)), cadCodeLayerColour(size_t(n)));
}

void LineCadEntities::includeInExtents(CadDrawing &drawing) const
{
    // The vertices are enough: each segment, the closing one too, lies within the box around its
    // ends.
    for (const LineString &s : m_strings.strings)
        for (const LineVertex &v : s.vertices)
            drawing.includeInExtents(v.east, v.north, v.elev);
}

void LineCadEntities::survey(CadDrawing &drawing) const
{
    declareLayers(drawing, m_table);
    includeInExtents(drawing);
}

void LineCadEntities::append(QByteArray &out, const std::function<void()> &flushIfFull) const
{
    for (const LineString &s : m_strings.strings) {
        const std::string_view layer = viewOf(m_layers[size_t(s.entry)]);
        appendCadGroup(out, 0, "POLYLINE");
        appendCadGroup(out, 8, layer);
        appendCadInt(out, 66, 1);
        appendCadPoint3(out, 10, 0, 0, 0);
        // 8 for an open string, 8 | 1 = 9 for a closed one. The flag alone closes it; the first
        // vertex is not written again.
        appendCadInt(out, 70, Polyline3d | (s.closed ? Closed : 0));
        for (const LineVertex &v : s.vertices) {
            appendCadGroup(out, 0, "VERTEX");
            appendCadGroup(out, 8, layer);
            appendCadPoint3(out, 10, v.east, v.north, v.elev);
            appendCadInt(out, 70, Vertex3d);
            // Called only between whole entities, so the caller can empty `out` even inside a long
            // string without cutting a VERTEX in two.
            flushIfFull();
        }
        appendCadGroup(out, 0, "SEQEND");
        appendCadGroup(out, 8, layer);
        flushIfFull();
    }
}
