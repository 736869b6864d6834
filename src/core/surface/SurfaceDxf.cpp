// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/surface/SurfaceDxf.h"

#include "core/KolmoError.h"
#include "core/drawing/CadGroups.h"

#include <cmath>

namespace {

// The middle of a line by its length, and the direction there in degrees, turned to read upright.
std::pair<QPointF, double> middleOf(const ContourLine &line)
{
    const auto &p = line.points;
    const size_t segments = line.closed ? p.size() : p.size() - 1;
    double total = 0;
    for (size_t i = 0; i < segments; ++i)
        total += std::hypot(p[(i + 1) % p.size()].x() - p[i].x(), p[(i + 1) % p.size()].y() - p[i].y());
    double run = 0;
    for (size_t i = 0; i < segments; ++i) {
        const QPointF a = p[i], b = p[(i + 1) % p.size()];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (run + length >= total / 2 && length > 0) {
            double angle = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180 / M_PI;
            if (angle > 90)
                angle -= 180;
            else if (angle <= -90)
                angle += 180;
            return {a + (total / 2 - run) / length * (b - a), angle};
        }
        run += length;
    }
    return {p.front(), 0};
}

} // namespace

void SurfaceCadOptions::check() const
{
    if (!std::isfinite(interval) || interval < 0 || interval > SurfaceSettings::MaxLength)
        throw KolmoError(QStringLiteral("contour interval must be between 0 and %1 m").arg(SurfaceSettings::MaxLength));
    if (indexEvery < 1 || indexEvery > ContourOptions::MaxIndexEvery)
        throw KolmoError(QStringLiteral("index contours must be every 1 to %1 levels").arg(ContourOptions::MaxIndexEvery));
    if (!std::isfinite(maxEdge) || maxEdge < 0 || maxEdge > SurfaceSettings::MaxLength)
        throw KolmoError(QStringLiteral("maximum edge must be between 0 and %1 m").arg(SurfaceSettings::MaxLength));
}

SurfaceCadEntities::SurfaceCadEntities(const SurfaceInput &points, const SurfaceCadOptions &options)
    : m_options(options)
{
    m_options.check();
    if (!m_options.wanted())
        return;
    SurfaceInput input = points;
    input.maxEdge = m_options.maxEdge;
    m_surface = *buildSurface(input);
    if (m_options.interval > 0)
        m_lines = *traceContours(m_surface, {m_options.interval, m_options.indexEvery});
}

void SurfaceCadEntities::declareLayers(CadDrawing &drawing, const SurfaceCadOptions &options)
{
    const auto layer = [](std::string_view name) { return QByteArray(name.data(), qsizetype(name.size())); };
    if (options.interval > 0) {
        drawing.useLayer(layer(CadContourLayer), 34);
        drawing.useLayer(layer(CadIndexContourLayer), 30);
    }
    if (options.triangles)
        drawing.useLayer(layer(CadTriangleLayer), 8);
}

void SurfaceCadEntities::includeInExtents(CadDrawing &drawing) const
{
    // Every entity lies on the surface's vertices or between them.
    for (size_t v = 0; v < m_surface.east.size(); ++v)
        drawing.includeInExtents(m_surface.east[v], m_surface.north[v], m_surface.elevation[v]);
}

void SurfaceCadEntities::survey(CadDrawing &drawing) const
{
    declareLayers(drawing, m_options);
    includeInExtents(drawing);
}

void SurfaceCadEntities::append(QByteArray &out, const std::function<void()> &flushIfFull) const
{
    const Surface &s = m_surface;
    if (m_options.triangles) {
        for (const auto &t : s.triangles) {
            appendCadGroup(out, 0, "3DFACE");
            appendCadGroup(out, 8, CadTriangleLayer);
            for (int k = 0; k < 4; ++k) {
                const quint32 v = t[size_t(std::min(k, 2))];
                appendCadPoint3(out, 10 + k, s.east[v], s.north[v], s.elevation[v]);
            }
            flushIfFull();
        }
    }
    for (const ContourLine &line : m_lines) {
        const std::string_view layer = line.index ? CadIndexContourLayer : CadContourLayer;
        appendCadGroup(out, 0, "POLYLINE");
        appendCadGroup(out, 8, layer);
        appendCadInt(out, 66, 1);
        appendCadPoint3(out, 10, 0, 0, line.level);
        appendCadInt(out, 70, line.closed ? 1 : 0);
        for (const QPointF &p : line.points) {
            appendCadGroup(out, 0, "VERTEX");
            appendCadGroup(out, 8, layer);
            appendCadPoint3(out, 10, p.x(), p.y(), line.level);
        }
        appendCadGroup(out, 0, "SEQEND");
        appendCadGroup(out, 8, layer);
        flushIfFull();
    }
    for (const ContourLine &line : m_lines) {
        if (!line.index)
            continue;
        const auto [at, angle] = middleOf(line);
        const QByteArray text = levelText(line.level).toLatin1();
        appendCadGroup(out, 0, "TEXT");
        appendCadGroup(out, 8, CadIndexContourLayer);
        appendCadPoint3(out, 10, at.x(), at.y(), line.level);
        appendCadReal(out, 40, m_options.textHeight);
        appendCadText(out, 1, std::string_view(text.constData(), size_t(text.size())));
        appendCadReal(out, 50, angle);
        appendCadInt(out, 72, 1);
        appendCadPoint3(out, 11, at.x(), at.y(), line.level);
        appendCadInt(out, 73, 2);
    }
    flushIfFull();
}
