// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/surface/Contours.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// An edge a level crosses: its vertices, lower index first.
struct Edge
{
    quint32 lo = 0, hi = 0;
    // Both vertex indices in one number, so that the ends of a level's pieces can be sorted and
    // matched by a single comparison.
    quint64 key() const { return (quint64(lo) << 32) | hi; }
};

// The ends are kept as edges, not as coordinates: neighbouring triangles name their common edge by
// the same two indices, so pieces are joined by exact match instead of by comparing rounded
// points.
struct Segment
{
    Edge end[2];
};

// Triangles between two progress calls; and line pieces made between two.
constexpr size_t ProgressStep = 1 << 16;
// A steep triangle crosses many levels, so counting triangles alone could leave long gaps between
// progress calls.
constexpr quint64 SegmentStep = 1 << 20;

// Estimated memory: each line piece (its two edges, a point of its line, a
// share of the line), and per triangle the scratch of the largest level.
constexpr quint64 BytesPerSegment = 64;
constexpr quint64 BytesPerTriangle = 40;

// Indexed by intervalDecimals, whose results run from 0 to 9; raising its cap needs more entries
// here.
constexpr double Pow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The levels of one interval: k × interval, exact to its decimals (see
// contourLevel), with the interval's decimals found once.
struct Levels
{
    // For 0.25 there are 2 decimals, so scale is 100 and units 25, and 25 / 100 gives 0.25 back:
    // exact. One third is cut to 9 decimals and does not come back, so at() falls to plain
    // multiplication.
    explicit Levels(double interval_) : interval(interval_)
    {
        const int decimals = intervalDecimals(interval);
        scale = Pow10[decimals];
        units = std::round(interval * scale);
        exact = units / scale == interval;
    }
    double at(qint64 k) const
    {
        // With interval 0.1 and k = 3 this is 3 / 10, the double nearest 0.3, where 3 * 0.1 would
        // be slightly above it. From 2^53 on, a double no longer holds every whole number, so the
        // exact way is given up.
        const double whole = double(k) * units;
        if (!exact || std::fabs(whole) >= 9007199254740992.0)
            return double(k) * interval;
        return whole / scale;
    }
    double interval, scale = 1, units = 0;
    bool exact = false;
};

Edge edge(quint32 a, quint32 b)
{
    // The order must not depend on which triangle asks, since two triangles can run along their
    // common edge in opposite directions; key() and pointOf both rely on it.
    return a < b ? Edge{a, b} : Edge{b, a};
}

QPointF pointOf(const Surface &s, const Edge &e, double level)
{
    // The edge must be one that the level crosses: one end is below the level and the other is
    // not, so the divisor is not zero. At level 812 between 810 and 815, t is 0.4.
    const double t = (level - s.elevation[e.lo]) / (s.elevation[e.hi] - s.elevation[e.lo]);
    return QPointF(s.east[e.lo] + t * (s.east[e.hi] - s.east[e.lo]), s.north[e.lo] + t * (s.north[e.hi] - s.north[e.lo]));
}

// Levels k (level contourLevel(k)) with low < level <= high.
std::pair<qint64, qint64> levelRange(double low, double high, const Levels &levels)
{
    // The floor of the quotient is just a first guess that rounding can put off by one; the loops
    // settle it with the very levels that are traced later. The caller must keep the quotients
    // well inside the qint64 range.
    const double interval = levels.interval;
    qint64 first = qint64(std::floor(low / interval));
    while (levels.at(first) <= low)
        ++first;
    while (levels.at(first - 1) > low)
        --first;
    qint64 last = qint64(std::floor(high / interval));
    while (levels.at(last) > high)
        --last;
    while (levels.at(last + 1) <= high)
        ++last;
    // From 10 to 12 at interval 1 this gives 11 and 12: a level equal to the low end is left out.
    // A flat range gives last below first, which callers must take as no level.
    return {first, last};
}

// The lowest and highest elevation of the kept triangles' vertices.
std::pair<double, double> elevationRange(const Surface &s)
{
    // Needs at least one triangle; callers return early for a surface without any.
    double low = s.elevation[s.triangles[0][0]], high = low;
    for (const auto &t : s.triangles)
        for (const quint32 v : t) {
            low = std::min(low, s.elevation[v]);
            high = std::max(high, s.elevation[v]);
        }
    return {low, high};
}

bool fits(const ContourWork &work, quint64 budget)
{
    return work.levels <= MaxContourLevels && work.bytes <= budget;
}

std::pair<qint64, qint64> triangleLevels(const Surface &s, const std::array<quint32, 3> &t, const Levels &levels)
{
    // A flat triangle gets an empty range even when it lies exactly on a level, so it adds no
    // pieces.
    const double z0 = s.elevation[t[0]], z1 = s.elevation[t[1]], z2 = s.elevation[t[2]];
    return levelRange(std::min({z0, z1, z2}), std::max({z0, z1, z2}), levels);
}

// Kilobytes of a "Name: N kB" line of /proc/meminfo; nothing without one.
std::optional<quint64> memInfoBytes(const char *name)
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // The colon closes the name, so a longer name that starts the same way does not match.
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(prefix)) {
            bool ok = false;
            const quint64 kb = line.mid(prefix.size()).trimmed().split(' ').constFirst().toULongLong(&ok);
            // The line counts in units of 1024 bytes; the result is in bytes.
            if (ok)
                return kb * 1024;
        }
    return std::nullopt;
}

// The process's address-space size and data size now, bytes (from /proc/self/statm).
std::pair<quint64, quint64> processSizes()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {0, 0};
    const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
    const quint64 page = quint64(::sysconf(_SC_PAGESIZE));
    if (fields.size() < 6)
        return {0, 0};
    // The file counts in pages: the first field is the whole address space, the sixth the data.
    // The zeros returned on failure make the caller treat the full limit as free.
    return {fields[0].toULongLong() * page, fields[5].toULongLong() * page};
}

QString megabytes(quint64 bytes)
{
    return QLocale(QLocale::Turkish).toString(double(bytes) / 1e6, 'f', 0);
}

} // namespace

void ContourOptions::check() const
{
    // The finiteness test is needed for NaN, which would pass the comparison with zero.
    if (!std::isfinite(interval) || interval <= 0)
        throw KolmoError(QStringLiteral("Eğri aralığı sıfırdan büyük bir sayı olmalı."));
    // The lower bound also keeps traceContours from taking a remainder by zero.
    if (indexEvery < 1 || indexEvery > MaxIndexEvery)
        throw KolmoError(QStringLiteral("Ana eğri sıklığı 1 ile %1 arasında olmalı.").arg(MaxIndexEvery));
}

int intervalDecimals(double interval)
{
    // The shortest fixed text that reads back as the same number: 0.25 gives 2, and 5 gives 0. An
    // interval too long for the buffer, such as 1e-100, counts as 9 decimals.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, interval, std::chars_format::fixed);
    if (result.ec != std::errc())
        return 9;
    const std::string_view written(text, size_t(result.ptr - text));
    const size_t point = written.find('.');
    return point == std::string_view::npos ? 0 : int(std::min<size_t>(9, written.size() - point - 1));
}

double contourLevel(qint64 k, double interval)
{
    // k × (interval in units of its last decimal), over the power of ten:
    // both whole numbers held exactly, so the one rounding is the division's.
    return Levels(interval).at(k);
}

QString levelText(double level, double interval)
{
    const int decimals = intervalDecimals(interval);
    const double rounded = std::round(level * Pow10[decimals]) / Pow10[decimals];
    // A small negative level can round to minus zero, which would be written with a sign; the
    // comparison replaces it by plain zero.
    QString text = QString::number(rounded == 0 ? 0.0 : rounded, 'f', decimals);
    // "812.70" at 0.25 m is "812.7"; "815.0" is "815".
    if (decimals > 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

double uprightLabelAngle(double dx, double dy)
{
    // The result lies above -90 and up to 90. For dx = -1 and dy = 1 the angle 135 becomes -45; a
    // line running straight down turns from -90 to 90.
    double angle = std::atan2(dy, dx) * 180 / M_PI;
    // A reader at the bottom or the right of the map: the text runs rightwards or upwards.
    if (angle > 90)
        angle -= 180;
    else if (angle <= -90)
        angle += 180;
    return angle;
}

ContourWork estimateContourWork(const Surface &s, double interval)
{
    ContourWork work;
    if (s.triangles.empty())
        return work;
    const auto [low, high] = elevationRange(s);
    const double span = std::floor(high / interval) - std::ceil(low / interval);
    // Must come before levelRange, whose conversion to qint64 and single steps need moderate
    // quotients. Written as a negated comparison, the test also catches a span that is NaN.
    if (!(span < double(MaxContourLevels)) || std::fabs(high / interval) > 1e15 || std::fabs(low / interval) > 1e15) {
        work.levels = MaxContourLevels + 1;  // too many to count them
        return work;
    }
    const Levels levels(interval);
    const auto [first, last] = levelRange(low, high, levels);
    work.levels = std::max<qint64>(0, last - first + 1);
    for (const auto &t : s.triangles) {
        const auto [from, to] = triangleLevels(s, t, levels);
        // One piece for each level a triangle crosses: elevations from 10.2 to 12.7 at interval 1
        // give two, at 11 and 12. traceContours makes exactly this many.
        if (to >= from)
            work.segments += quint64(to - from + 1);
    }
    // A million pieces over 500,000 triangles come to 64 MB + 20 MB = 84 MB.
    work.bytes = work.segments * BytesPerSegment + quint64(s.triangles.size()) * BytesPerTriangle;
    return work;
}

quint64 contourMemoryBudget()
{
    quint64 room = std::numeric_limits<quint64>::max();
    if (const auto available = memInfoBytes("MemAvailable"))
        room = *available;
    const auto [addressSpace, data] = processSizes();
    rlimit limit{};
    // A process already over its limit has no room; the comparison keeps the unsigned subtraction
    // from wrapping to a huge number.
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        room = std::min<quint64>(room, quint64(limit.rlim_cur) > addressSpace ? quint64(limit.rlim_cur) - addressSpace : 0);
    if (::getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        room = std::min<quint64>(room, quint64(limit.rlim_cur) > data ? quint64(limit.rlim_cur) - data : 0);
    // Half the room is left free. With 6 GB available and 3 GB left under a process limit, the
    // budget is 1.5 GB, unless MaxContourBytes is lower.
    return std::min(MaxContourBytes, room / 2);
}

// The level message goes first because the estimate stops before counting pieces and bytes when
// there are far too many levels. A fitting interval of 0 stands for none found.
ContourWorkError::ContourWorkError(double interval_, const ContourWork &work_, quint64 budget_, double fitting_)
    : KolmoError(
          (work_.levels > MaxContourLevels
               ? QStringLiteral("Eğri aralığı bu noktalar için çok küçük: %1 düzeyden fazla eğri çıkar.").arg(MaxContourLevels)
               : QStringLiteral("Eğriler çizilemez: %1 m aralıkla %2 eğri parçası çıkar, bunlar için %3 MB bellek "
                                "gerekir; en çok %4 MB ayrılabilir.")
                     .arg(levelText(interval_, interval_), QLocale(QLocale::Turkish).toString(work_.segments))
                     .arg(megabytes(work_.bytes), megabytes(budget_)))
          + u' '
          + (fitting_ > 0 ? QStringLiteral("Bu noktalar için uygun eğri aralığı: %1 m.").arg(levelText(fitting_, fitting_))
                          : QStringLiteral("Bu noktalar için uygun bir eğri aralığı bulunamadı.")))
    , interval(interval_)
    , work(work_)
    , budget(budget_)
    , fitting(fitting_)
{
}

void checkContourWork(const Surface &s, double interval, quint64 budget)
{
    const ContourWork work = estimateContourWork(s, interval);
    if (fits(work, budget))
        return;
    // The 1-2-2.5-5 series above the interval, up to the longest length allowed.
    double fitting = 0;
    // Starts at the power of ten at or below the interval, which must be positive. For 0.3 that is
    // 0.1: the candidates 0.1, 0.2 and 0.25 are passed over and 0.5 is the first tried.
    for (double decade = std::pow(10.0, std::floor(std::log10(interval))); decade <= 1e6 && fitting == 0; decade *= 10)
        for (const double step : {1.0, 2.0, 2.5, 5.0}) {
            // Rounding removes the drift of repeated multiplication and keeps to the 9 decimals
            // that Levels can hold. A candidate that rounds to zero is skipped by the next test.
            const double candidate = std::round(step * decade * 1e9) / 1e9;
            if (candidate <= interval)
                continue;
            if (fits(estimateContourWork(s, candidate), budget)) {
                fitting = candidate;
                break;
            }
        }
    throw ContourWorkError(interval, work, budget, fitting);
}

std::optional<std::vector<ContourLine>> traceContours(const Surface &s, const ContourOptions &options,
                                                      const SurfaceProgress &progress)
{
    // Comes first because everything below divides by the interval. An empty list means there is
    // nothing to draw; nullopt means that progress asked to stop.
    options.check();
    const double interval = options.interval;
    std::vector<ContourLine> lines;
    if (s.triangles.empty())
        return lines;
    // Before any memory is taken for them.
    checkContourWork(s, interval, contourMemoryBudget());

    const Levels levels(interval);
    const auto [low, high] = elevationRange(s);
    const auto [firstLevel, lastLevel] = levelRange(low, high, levels);
    if (lastLevel < firstLevel)
        return lines;
    const size_t levelCount = size_t(lastLevel - firstLevel + 1);

    // Where each level's segments begin: counted from each triangle's levels.
    std::vector<quint64> begin(levelCount + 1, 0);
    for (const auto &t : s.triangles) {
        const auto [from, to] = triangleLevels(s, t, levels);
        if (to >= from) {
            // Only the change in the count is noted: a triangle crossing levels 3 to 5 adds one at
            // 3 and takes one away at 6. An entry may wrap below zero, but the unsigned running
            // sum still comes out right.
            ++begin[size_t(from - firstLevel)];
            --begin[size_t(to - firstLevel + 1)];
        }
    }
    quint64 running = 0, total = 0;
    for (size_t k = 0; k < levelCount; ++k) {
        // Turns the changes into counts, and the counts into starting places: 2, 3 and 1 pieces
        // give 0, 2, 5 and the end 6. Each entry must be read before it is overwritten.
        running += begin[k];
        begin[k] = total;
        total += running;
    }
    begin[levelCount] = total;

    // One segment per triangle and level it crosses, by level, each level in triangle order.
    std::vector<Segment> segments(total);
    {
        // The next free place of each level; a copy, since begin is needed unchanged for the
        // tracing below.
        std::vector<quint64> next(begin.begin(), begin.end() - 1);
        quint64 made = 0, reported = 0;
        for (size_t i = 0; i < s.triangles.size(); ++i) {
            if (progress && ((i % ProgressStep == 0 && i > 0) || made - reported >= SegmentStep)) {
                reported = made;
                if (!progress(0.5 * double(i) / double(s.triangles.size())))
                    return std::nullopt;
            }
            const auto &t = s.triangles[i];
            const double z[3] = {s.elevation[t[0]], s.elevation[t[1]], s.elevation[t[2]]};
            const auto [from, to] = triangleLevels(s, t, levels);
            for (qint64 k = from; k <= to; ++k) {
                const double level = levels.at(k);
                Segment &seg = segments[size_t(next[size_t(k - firstLevel)]++)];
                int found = 0;
                for (int e = 0; e < 3 && found < 2; ++e) {
                    const int f = (e + 1) % 3;
                    // A vertex exactly on the level counts as above it, matching the half-open
                    // range of levelRange. So one or two of the three vertices are above, and
                    // exactly two edges cross. With 10, 11 and 12 at level 11, the edges from 10
                    // cross.
                    if ((z[e] >= level) != (z[f] >= level))
                        seg.end[found++] = edge(t[size_t(e)], t[size_t(f)]);
                }
                ++made;
            }
        }
    }

    // Level by level: each crossing is shared by at most the two triangles on
    // its edge, so the ends are paired by their edge and followed into lines.
    constexpr quint32 None = ~quint32(0);
    std::vector<std::pair<quint64, quint32>> byEdge;
    std::vector<quint32> partner;
    std::vector<bool> used;
    for (size_t level = 0; level < levelCount; ++level) {
        if (progress && !progress(0.5 + 0.5 * double(level) / double(levelCount)))
            return std::nullopt;
        const Segment *seg = segments.data() + begin[level];
        const quint32 count = quint32(begin[level + 1] - begin[level]);
        if (count == 0)
            continue;
        const qint64 k = firstLevel + qint64(level);
        const double value = levels.at(k);
        // Ends are numbered through the level: end e belongs to piece e / 2, and e ^ 1 is the
        // other end of the same piece.
        const quint32 ends = 2 * count;
        const auto endAt = [&](quint32 e) -> const Edge & { return seg[e / 2].end[e % 2]; };
        byEdge.resize(ends);
        for (quint32 e = 0; e < ends; ++e)
            byEdge[e] = {endAt(e).key(), e};
        // Brings equal edges next to each other; the end number breaks ties, so the pairing is the
        // same on every run.
        std::sort(byEdge.begin(), byEdge.end());
        partner.assign(ends, None);
        for (quint32 j = 0; j + 1 < ends; ++j) {
            if (byEdge[j].first == byEdge[j + 1].first) {
                // An end left without a partner lies on the rim of the surface, where a line
                // starts or stops.
                partner[byEdge[j].second] = byEdge[j + 1].second;
                partner[byEdge[j + 1].second] = byEdge[j].second;
                ++j;
            }
        }
        used.assign(count, false);
        for (quint32 start = 0; start < count; ++start) {
            if (used[start])
                continue;
            // Back to where the line begins: an unpaired end, or round to this segment again.
            quint32 first = start * 2;
            for (quint32 steps = 0; steps < count; ++steps) {
                const quint32 p = partner[first];
                if (p == None || p / 2 == start)
                    break;
                // Crosses the neighbouring piece to its far end. If end 0 is paired with end 3,
                // the walk goes on from end 2. Without this walk, a line first met in its middle
                // would be cut in two.
                first = p ^ 1;
            }
            ContourLine line;
            line.level = value;
            // Counted from level zero, not from the lowest line: at interval 0.5 with every fifth,
            // the index lines are 0, 2.5, 5 and so on, whatever the surface's range.
            line.index = k % options.indexEvery == 0;
            std::vector<QPointF> &pts = line.points;
            pts.push_back(pointOf(s, endAt(first), value));
            quint32 e = first ^ 1;
            for (;;) {
                used[e / 2] = true;
                const QPointF p = pointOf(s, endAt(e), value);
                // Where the level passes through a vertex, several edges meeting there give the
                // same point, which is kept once.
                if (p != pts.back())
                    pts.push_back(p);
                const quint32 next = partner[e];
                if (next == None)
                    break;
                // The walk back stopped at this end, so meeting it again means the line has gone
                // full circle.
                if (next == first) {
                    line.closed = true;
                    break;
                }
                e = next ^ 1;
            }
            // The closing end lies on the same edge as the first, so its point repeats the first
            // one; the closed flag carries that last side instead.
            if (line.closed && pts.size() > 1 && pts.front() == pts.back())
                pts.pop_back();
            // A summit exactly at the level shrinks its ring to a single point, which is no line.
            if (pts.size() < 2)
                continue;
            double x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
            for (const QPointF &p : pts) {
                x0 = std::min(x0, p.x());
                x1 = std::max(x1, p.x());
                y0 = std::min(y0, p.y());
                y1 = std::max(y1, p.y());
            }
            // A line running straight along an axis has bounds of zero width or height.
            line.bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1));
            lines.push_back(std::move(line));
        }
    }
    // Even this last call can cancel, and the finished lines are then dropped.
    if (progress && !progress(1.0))
        return std::nullopt;
    return lines;
}
