#include "core/surface/SurfaceDxf.h"

#include "core/KolmoError.h"

#include <charconv>
#include <cmath>

namespace {

// A group: its code right-aligned in three characters, then its value, each line ended by CR LF.
void group(QByteArray &out, int code, std::string_view value)
{
    char head[5] = {' ', ' ', ' ', '\r', '\n'};
    for (int i = 2; i >= 0 && code > 0; --i, code /= 10)
        head[i] = char('0' + code % 10);
    if (head[2] == ' ')
        head[2] = '0';
    out.append(head, 5);
    out.append(value.data(), qsizetype(value.size()));
    out.append("\r\n", 2);
}

// A real as the shortest text that reads back to the same double.
void real(QByteArray &out, int code, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    group(out, code, std::string_view(buffer, size_t(result.ptr - buffer)));
}

void point(QByteArray &out, int code, double x, double y, double z)
{
    real(out, code, x);
    real(out, code + 10, y);
    real(out, code + 20, z);
}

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

std::vector<std::pair<QByteArray, int>> surfaceCadLayers(const SurfaceCadOptions &options)
{
    std::vector<std::pair<QByteArray, int>> layers;
    if (options.interval > 0) {
        layers.emplace_back(QByteArray(CadContourLayer.data(), qsizetype(CadContourLayer.size())), 34);
        layers.emplace_back(QByteArray(CadIndexContourLayer.data(), qsizetype(CadIndexContourLayer.size())), 30);
    }
    if (options.triangles)
        layers.emplace_back(QByteArray(CadTriangleLayer.data(), qsizetype(CadTriangleLayer.size())), 8);
    return layers;
}

void appendSurfaceEntities(QByteArray &out, const SurfaceInput &points, const SurfaceCadOptions &options)
{
    options.check();
    if (!options.wanted())
        return;
    SurfaceInput input = points;
    input.maxEdge = options.maxEdge;
    const Surface surface = *buildSurface(input);

    if (options.triangles) {
        for (const auto &t : surface.triangles) {
            group(out, 0, "3DFACE");
            group(out, 8, CadTriangleLayer);
            for (int k = 0; k < 4; ++k) {
                const quint32 v = t[size_t(std::min(k, 2))];
                point(out, 10 + k, surface.east[v], surface.north[v], surface.elevation[v]);
            }
        }
    }
    if (options.interval <= 0)
        return;
    const std::vector<ContourLine> lines = *traceContours(surface, {options.interval, options.indexEvery});
    for (const ContourLine &line : lines) {
        const std::string_view layer = line.index ? CadIndexContourLayer : CadContourLayer;
        group(out, 0, "POLYLINE");
        group(out, 8, layer);
        group(out, 66, "1");
        point(out, 10, 0, 0, line.level);
        group(out, 70, line.closed ? "1" : "0");
        for (const QPointF &p : line.points) {
            group(out, 0, "VERTEX");
            group(out, 8, layer);
            point(out, 10, p.x(), p.y(), line.level);
        }
        group(out, 0, "SEQEND");
        group(out, 8, layer);
    }
    for (const ContourLine &line : lines) {
        if (!line.index)
            continue;
        const auto [at, angle] = middleOf(line);
        const QByteArray text = levelText(line.level).toLatin1();
        group(out, 0, "TEXT");
        group(out, 8, CadIndexContourLayer);
        point(out, 10, at.x(), at.y(), line.level);
        real(out, 40, options.textHeight);
        group(out, 1, std::string_view(text.constData(), size_t(text.size())));
        real(out, 50, angle);
        group(out, 72, "1");
        point(out, 11, at.x(), at.y(), line.level);
        group(out, 73, "2");
    }
}
