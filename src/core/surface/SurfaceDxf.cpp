// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/surface/SurfaceDxf.h"

#include "core/KolmoError.h"
#include "core/drawing/CadGroups.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace {

// The length of a line, closing segment included for a ring.
double lengthOf(const ContourLine &line)
{
    const auto &p = line.points;
    // A ring has one segment more than an open line of the same points. The subtraction is
    // unsigned, so an open line must hold at least one point.
    const size_t segments = line.closed ? p.size() : p.size() - 1;
    double total = 0;
    // The modulo matters only for a ring, where the last index wraps to point 0. Four corners of a
    // 10 m square give 40 as a ring and 30 as an open line.
    for (size_t i = 0; i < segments; ++i)
        total += std::hypot(p[(i + 1) % p.size()].x() - p[i].x(), p[(i + 1) % p.size()].y() - p[i].y());
    return total;
}

// The middle of a line by its length, and the direction there in degrees, turned to read upright.
std::pair<QPointF, double> middleOf(const ContourLine &line, double total)
{
    const auto &p = line.points;
    const size_t segments = line.closed ? p.size() : p.size() - 1;
    double run = 0;
    for (size_t i = 0; i < segments; ++i) {
        const QPointF a = p[i], b = p[(i + 1) % p.size()];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // The first segment whose end reaches half the total holds the middle. With segments of 4
        // and 6, half is 5: the first ends at 4, so the point lies (5 − 4) / 6 along the second.
        // The length test keeps a zero-length segment from dividing by zero. `total` must come
        // from lengthOf() for the same line.
        if (run + length >= total / 2 && length > 0)
            return {a + (total / 2 - run) / length * (b - a), uprightLabelAngle(b.x() - a.x(), b.y() - a.y())};
        run += length;
    }
    // Reached when no segment has a length, as when all points coincide.
    return {p.front(), 0};
}

} // namespace

// The base class is initialised before the member, so the message counts the points before they
// are moved away.
SuspiciousPointsError::SuspiciousPointsError(std::vector<SuspiciousPoint> points_)
    : KolmoError(QStringLiteral("Kotu komşularından çok ayrı (şüpheli) %1 nokta var.").arg(qsizetype(points_.size())))
    , points(std::move(points_))
{
}

void SurfaceCadOptions::check() const
{
    // Unlike ContourOptions::check(), this accepts an interval of 0, which stands for no contours.
    // NaN needs the isfinite test, since it would pass both comparisons.
    if (!std::isfinite(interval) || interval < 0 || interval > SurfaceSettings::MaxLength)
        throw KolmoError(QStringLiteral("contour interval must be between 0 and %1 m").arg(SurfaceSettings::MaxLength));
    if (indexEvery < 1 || indexEvery > ContourOptions::MaxIndexEvery)
        throw KolmoError(QStringLiteral("index contours must be every 1 to %1 levels").arg(ContourOptions::MaxIndexEvery));
    // 0 is allowed here because buildSurface() takes it as the automatic edge limit.
    if (!std::isfinite(maxEdge) || maxEdge < 0 || maxEdge > SurfaceSettings::MaxLength)
        throw KolmoError(QStringLiteral("maximum edge must be between 0 and %1 m").arg(SurfaceSettings::MaxLength));
}

SurfaceCadOptions SurfaceCadChoices::options(double textHeight) const
{
    // Ticked contours at interval 0 are refused, not taken as "no contours".
    if (contours)
        ContourOptions{interval, indexEvery}.check();
    // Options not assigned below, such as keepZeroElevations and leaveOutSuspicious, keep their
    // defaults, so a caller wanting others sets them on the result.
    SurfaceCadOptions o;
    o.interval = contours ? interval : 0;
    o.indexEvery = indexEvery;
    o.triangles = triangles;
    o.maxEdge = maxEdge;
    o.textHeight = textHeight;
    return o;
}

namespace {

const QString ContoursName = QStringLiteral("CadContours");
const QString IntervalName = QStringLiteral("CadContourInterval");
const QString IndexEveryName = QStringLiteral("CadIndexEvery");
const QString TrianglesName = QStringLiteral("CadTriangles");
const QString MaxEdgeName = QStringLiteral("CadMaxEdge");

// A stored length within 0 to the surface's largest, or nothing.
std::optional<double> storedLength(const SettingsStore &store, const QString &section, const QString &name)
{
    const std::optional<double> value = readDecimal(store, section, name);
    if (!value || *value < 0 || *value > SurfaceSettings::MaxLength)
        return std::nullopt;
    return value;
}

} // namespace

SurfaceCadChoices readSurfaceCadChoices(const SettingsStore &store, const QString &section)
{
    // Starts from the defaults; each stored value replaces its own default only when it is in
    // range, so one bad entry does not disturb the others.
    SurfaceCadChoices c;
    c.contours = store.ReadNumber(section, ContoursName, 0) == 1;
    // A stored 0 is refused here, since ticked contours need a positive interval, but accepted
    // below for the edge, where it means automatic.
    if (const auto interval = storedLength(store, section, IntervalName); interval && *interval > 0)
        c.interval = *interval;
    const int every = store.ReadNumber(section, IndexEveryName, c.indexEvery);
    if (every >= 1 && every <= ContourOptions::MaxIndexEvery)
        c.indexEvery = every;
    c.triangles = store.ReadNumber(section, TrianglesName, 0) == 1;
    if (const auto edge = storedLength(store, section, MaxEdgeName))
        c.maxEdge = *edge;
    return c;
}

void writeSurfaceCadChoices(SettingsStore &store, const QString &section, const SurfaceCadChoices &choices)
{
    // The interval is written even when contours are off, so unticking them does not lose it.
    store.WriteNumber(section, ContoursName, choices.contours ? 1 : 0);
    store.WriteText(section, IntervalName, decimalText(choices.interval));
    store.WriteNumber(section, IndexEveryName, choices.indexEvery);
    store.WriteNumber(section, TrianglesName, choices.triangles ? 1 : 0);
    store.WriteText(section, MaxEdgeName, decimalText(choices.maxEdge));
}

// Does all the computing up front: builds the surface, traces its contours, then places the
// labels. The other methods only read the results.
SurfaceCadEntities::SurfaceCadEntities(const SurfaceInput &points, const SurfaceCadOptions &options)
    : m_options(options)
{
    m_options.check();
    if (!m_options.wanted())
        return;
    // The copy lets the edge limit of the options replace the one in `points`; the coordinate
    // arrays are still the caller's.
    SurfaceInput input = points;
    input.maxEdge = m_options.maxEdge;
    SurfaceChoices choices;
    choices.keepZeroElevations = m_options.keepZeroElevations;
    // buildSurface() returns nothing only when progress stops it, and none is passed, so the
    // result can be dereferenced.
    m_surface = *buildSurface(input, {}, choices);
    if (!m_surface.suspicious.empty()) {
        if (!m_options.leaveOutSuspicious)
            throw SuspiciousPointsError(m_surface.suspicious);
        // Built again without them; the points and those left out before are reported together.
        const std::vector<SuspiciousPoint> suspicious = std::move(m_surface.suspicious);
        for (const SuspiciousPoint &p : suspicious)
            choices.leaveOut.push_back(p.record);
        // buildSurface() expects `leaveOut` in ascending order.
        std::sort(choices.leaveOut.begin(), choices.leaveOut.end());
        m_surface = *buildSurface(input, {}, choices);
        // The rebuilt surface may name new suspicious points. These follow the removed ones in the
        // list but remain vertices, as there is no third build.
        m_surface.suspicious.insert(m_surface.suspicious.begin(), suspicious.begin(), suspicious.end());
    }
    if (m_options.interval <= 0)
        return;
    // Without a progress function the result always holds a value; work that is too big leaves the
    // constructor as an exception.
    m_lines = *traceContours(m_surface, {m_options.interval, m_options.indexEvery});
    const double h = m_options.textHeight;
    for (const ContourLine &line : m_lines) {
        if (!line.index)
            continue;
        const QByteArray text = levelText(line.level, m_options.interval).toLatin1();
        const double total = lengthOf(line);
        // Skips lines too short for their label. For "812.7" at height 2 the limit is
        // CadLabelLengthFactor × 10 m.
        if (total < CadLabelLengthFactor * h * double(text.size()))
            continue;
        const auto [middle, angle] = middleOf(line, total);
        // A quarter turn counter-clockwise from the text direction. The label is shifted that way
        // off its line: north for text running east, west for text running north.
        const double up = (angle + 90) * M_PI / 180;
        m_labels.push_back({middle + CadLabelGap * h * QPointF(std::cos(up), std::sin(up)), angle, line.level, text});
    }
}

void SurfaceCadEntities::declareLayers(CadDrawing &drawing, const SurfaceCadOptions &options)
{
    // Copies by explicit length, since a string_view need not end in a null character.
    const auto layer = [](std::string_view name) { return QByteArray(name.data(), qsizetype(name.size())); };
    // Contours brown (165,82,0) and triangles grey (128,128,128), at least
    // 3:1 on a black screen and on white paper; index contours colour 7,
    // white on the screen and black on paper, stronger than both there.
    if (options.interval > 0) {
        // Layers follow the options, not the result, so they are declared even if no line is
        // traced.
        drawing.useLayer(layer(CadContourLayer), 32);
        drawing.useLayer(layer(CadIndexContourLayer), 7);
    }
    if (options.triangles)
        drawing.useLayer(layer(CadTriangleLayer), 8);
}

void SurfaceCadEntities::includeInExtents(CadDrawing &drawing) const
{
    // Every line and triangle lies on the surface's vertices or between them.
    for (size_t v = 0; v < m_surface.east.size(); ++v)
        drawing.includeInExtents(m_surface.east[v], m_surface.north[v], m_surface.elevation[v]);
    // A label's box: as wide as the text has characters (each as wide as high), one height tall.
    const double h = m_options.textHeight;
    for (const Label &label : m_labels) {
        const double a = label.angle * M_PI / 180;
        const QPointF along(std::cos(a), std::sin(a)), up(-std::sin(a), std::cos(a));
        // Half the text width: five characters at height 2 reach 5 m either side of `at`, the
        // middle of the baseline.
        const QPointF half = 0.5 * h * double(label.text.size()) * along;
        for (const QPointF &corner : {label.at - half, label.at + half, label.at - half + h * up, label.at + half + h * up})
            drawing.includeInExtents(corner.x(), corner.y(), label.level);
    }
}

void SurfaceCadEntities::survey(CadDrawing &drawing) const
{
    declareLayers(drawing, m_options);
    includeInExtents(drawing);
}

// Writes triangles, then lines, then labels, calling `flushIfFull` only between whole entities.
void SurfaceCadEntities::append(QByteArray &out, const std::function<void()> &flushIfFull) const
{
    const Surface &s = m_surface;
    if (m_options.triangles) {
        for (const auto &t : s.triangles) {
            appendCadGroup(out, 0, "3DFACE");
            appendCadGroup(out, 8, CadTriangleLayer);
            // A 3DFACE takes four corners in groups 10 to 13; repeating the third vertex as the
            // fourth makes it a triangle.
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
        // Group 66 announces that VERTEX entities follow, up to the SEQEND.
        appendCadInt(out, 66, 1);
        appendCadPoint3(out, 10, 0, 0, line.level);
        // Flag 1 closes the polyline, which is why a ring's first point is not written again at
        // the end.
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
    for (const Label &label : m_labels) {
        appendCadGroup(out, 0, "TEXT");
        appendCadGroup(out, 8, CadIndexContourLayer);
        appendCadPoint3(out, 10, label.at.x(), label.at.y(), label.level);
        appendCadReal(out, 40, m_options.textHeight);
        appendCadText(out, 1, std::string_view(label.text.constData(), size_t(label.text.size())));
        appendCadReal(out, 50, label.angle);
        // Centred (72) and bottom (73) alignment make group 11 the point that places the text,
        // matching the box used for the extents.
        appendCadInt(out, 72, 1);
        appendCadPoint3(out, 11, label.at.x(), label.at.y(), label.level);
        appendCadInt(out, 73, 1);
    }
    flushIfFull();
}
