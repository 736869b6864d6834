// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/surface/Contours.h"

#include "core/KolmoError.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Where a level crosses an edge: the level's number and the edge's vertices, lower index first.
struct Crossing
{
    qint64 level = 0;
    quint32 lo = 0, hi = 0;

    bool operator<(const Crossing &o) const
    {
        if (level != o.level)
            return level < o.level;
        if (lo != o.lo)
            return lo < o.lo;
        return hi < o.hi;
    }
    bool operator==(const Crossing &o) const { return level == o.level && lo == o.lo && hi == o.hi; }
};

struct Segment
{
    Crossing end[2];
};

// Segments of one call at most; beyond it the interval is too fine for the data.
constexpr size_t MaxSegments = size_t(1) << 27;
constexpr size_t ProgressStep = 1 << 16;

Crossing crossing(qint64 level, quint32 a, quint32 b)
{
    return a < b ? Crossing{level, a, b} : Crossing{level, b, a};
}

QPointF pointOf(const Surface &s, const Crossing &c, double interval)
{
    const double level = double(c.level) * interval;
    const double t = (level - s.elevation[c.lo]) / (s.elevation[c.hi] - s.elevation[c.lo]);
    return QPointF(s.east[c.lo] + t * (s.east[c.hi] - s.east[c.lo]),
                   s.north[c.lo] + t * (s.north[c.hi] - s.north[c.lo]));
}

// Levels k (level k × interval) with low < k × interval <= high.
std::pair<qint64, qint64> levelRange(double low, double high, double interval)
{
    qint64 first = qint64(std::floor(low / interval));
    while (double(first) * interval <= low)
        ++first;
    while (double(first - 1) * interval > low)
        --first;
    qint64 last = qint64(std::floor(high / interval));
    while (double(last) * interval > high)
        --last;
    while (double(last + 1) * interval <= high)
        ++last;
    return {first, last};
}

} // namespace

void ContourOptions::check() const
{
    if (!std::isfinite(interval) || interval <= 0)
        throw KolmoError(QStringLiteral("Eğri aralığı sıfırdan büyük bir sayı olmalı."));
    if (indexEvery < 1 || indexEvery > MaxIndexEvery)
        throw KolmoError(QStringLiteral("Ana eğri sıklığı 1 ile %1 arasında olmalı.").arg(MaxIndexEvery));
}

std::optional<std::vector<ContourLine>> traceContours(const Surface &s, const ContourOptions &options,
                                                      const SurfaceProgress &progress)
{
    options.check();
    const double interval = options.interval;
    std::vector<ContourLine> lines;
    if (s.triangles.empty())
        return lines;

    double low = s.elevation[s.triangles[0][0]], high = low;
    for (const auto &t : s.triangles)
        for (const quint32 v : t) {
            low = std::min(low, s.elevation[v]);
            high = std::max(high, s.elevation[v]);
        }
    const double span = std::floor(high / interval) - std::ceil(low / interval);
    if (!(span < double(MaxContourLevels)) || std::fabs(high / interval) > 1e15 || std::fabs(low / interval) > 1e15)
        throw KolmoError(QStringLiteral("Eğri aralığı bu noktalar için çok küçük: %1 düzeyden fazla eğri çıkar.")
                             .arg(MaxContourLevels));

    // One segment per triangle and level it crosses.
    std::vector<Segment> segments;
    for (size_t i = 0; i < s.triangles.size(); ++i) {
        if (progress && i % ProgressStep == 0 && i > 0 && !progress(0.7 * double(i) / double(s.triangles.size())))
            return std::nullopt;
        const auto &t = s.triangles[i];
        const double z[3] = {s.elevation[t[0]], s.elevation[t[1]], s.elevation[t[2]]};
        const auto [first, last] = levelRange(std::min({z[0], z[1], z[2]}), std::max({z[0], z[1], z[2]}), interval);
        for (qint64 k = first; k <= last; ++k) {
            const double level = double(k) * interval;
            Segment seg;
            int found = 0;
            for (int e = 0; e < 3 && found < 2; ++e) {
                const int f = (e + 1) % 3;
                if ((z[e] >= level) != (z[f] >= level))
                    seg.end[found++] = crossing(k, t[size_t(e)], t[size_t(f)]);
            }
            if (found == 2)
                segments.push_back(seg);
        }
        if (segments.size() > MaxSegments)
            throw KolmoError(QStringLiteral("Eğri aralığı bu noktalar için çok küçük."));
    }
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment &a, const Segment &b) { return a.end[0].level < b.end[0].level; });

    // Each crossing is shared by at most the two triangles on its edge: pair the ends.
    const size_t ends = 2 * segments.size();
    std::vector<quint64> byCrossing(ends);
    std::iota(byCrossing.begin(), byCrossing.end(), quint64(0));
    const auto endAt = [&](quint64 e) -> const Crossing & { return segments[size_t(e / 2)].end[e % 2]; };
    std::sort(byCrossing.begin(), byCrossing.end(), [&](quint64 a, quint64 b) { return endAt(a) < endAt(b); });
    constexpr quint64 None = ~quint64(0);
    std::vector<quint64> partner(ends, None);
    for (size_t k = 0; k + 1 < ends; ++k) {
        if (endAt(byCrossing[k]) == endAt(byCrossing[k + 1])) {
            partner[size_t(byCrossing[k])] = byCrossing[k + 1];
            partner[size_t(byCrossing[k + 1])] = byCrossing[k];
            ++k;
        }
    }
    if (progress && !progress(0.85))
        return std::nullopt;

    std::vector<bool> used(segments.size(), false);
    for (size_t start = 0; start < segments.size(); ++start) {
        if (used[start])
            continue;
        // Back to where the line begins: an unpaired end, or round to this segment again.
        quint64 first = quint64(start) * 2;
        for (size_t steps = 0; steps < segments.size(); ++steps) {
            const quint64 p = partner[size_t(first)];
            if (p == None || p / 2 == start)
                break;
            first = p ^ 1;
        }
        ContourLine line;
        const Crossing &head = endAt(first);
        line.level = double(head.level) * interval;
        line.index = head.level % options.indexEvery == 0;
        std::vector<QPointF> &pts = line.points;
        pts.push_back(pointOf(s, head, interval));
        quint64 e = first ^ 1;
        for (;;) {
            used[size_t(e / 2)] = true;
            const QPointF p = pointOf(s, endAt(e), interval);
            if (p != pts.back())
                pts.push_back(p);
            const quint64 next = partner[size_t(e)];
            if (next == None)
                break;
            if (next == first) {
                line.closed = true;
                break;
            }
            e = next ^ 1;
        }
        if (line.closed && pts.size() > 1 && pts.front() == pts.back())
            pts.pop_back();
        if (pts.size() < 2)
            continue;
        double x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
        for (const QPointF &p : pts) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
        line.bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1));
        lines.push_back(std::move(line));
    }
    if (progress && !progress(1.0))
        return std::nullopt;
    return lines;
}
