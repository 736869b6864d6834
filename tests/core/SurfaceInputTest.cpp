// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The surface under careless input: elevations not measured, a wrong
// elevation, an interval far too fine, a build stopped halfway; the levels
// exact to the interval, labels upright and only where they fit.
#include "GuiApplication.h"

#include "core/surface/Contours.h"
#include "core/surface/SurfaceDxf.h"
#include "core/surface/SurfaceSettings.h"
#include "core/view/PlotPainter.h"
#include "core/view/SurfacePainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct P
{
    double e, n, z;
};

struct Points
{
    std::vector<double> e, n, z;
    explicit Points(const std::vector<P> &points)
    {
        for (const P &p : points) {
            e.push_back(p.e);
            n.push_back(p.n);
            z.push_back(p.z);
        }
    }
    SurfaceInput input(double maxEdge = 0) const { return {e.data(), n.data(), z.data(), qsizetype(e.size()), maxEdge}; }
};

Surface build(const std::vector<P> &points, double maxEdge = 0, bool keepZero = false)
{
    const Points p(points);
    SurfaceChoices choices;
    choices.keepZeroElevations = keepZero;
    return *buildSurface(p.input(maxEdge), {}, choices);
}

// A centre and six points round it 10 m away: the centre is joined to all six.
std::vector<P> hexagon(double centre, const std::vector<double> &ring)
{
    std::vector<P> out{{0, 0, centre}};
    for (int k = 0; k < 6; ++k)
        out.push_back({10 * std::cos(k * M_PI / 3), 10 * std::sin(k * M_PI / 3), ring[size_t(k)]});
    return out;
}

// The shortest text that reads back as the double.
std::string shortest(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// A decimal made from a whole number of tenths, as a person writes it: "812.7", "815".
std::string tenths(qint64 t)
{
    return std::to_string(t / 10) + (t % 10 ? "." + std::to_string(t % 10) : std::string());
}

// In a child process: traces the contours of `s` under an address-space
// limit 64 MB above what the process holds; exits 0 when they are refused
// with a budget within the limit and an interval that fits.
void traceUnderLimit(const Surface &s)
{
    long pages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
    try {
        traceContours(s, {1, 5});
        std::fprintf(stderr, "traced\n");
        std::_Exit(3);
    } catch (const ContourWorkError &e) {
        std::fprintf(stderr, "refused: budget %llu\n", (unsigned long long)e.budget);
        std::_Exit(e.budget <= (quint64(32) << 20) && e.fitting > 1 ? 0 : 4);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "out of memory\n");
        std::_Exit(5);
    }
}

} // namespace

TEST(NoElevationRule, ZerosAreLeftOutWhereTheSurveyLiesFarFromZero)
{
    const struct
    {
        const char *name;
        std::vector<double> elevations;  // of records on a 3 × 2 grid, 10 m apart
        bool keep;
        std::vector<qsizetype> noElevation;
    } cases[] = {
        {"survey at 800 m, two zeros", {812.5, 0, 813.1, 815.0, 0, 811.0}, false, {1, 4}},
        {"the same, kept by the setting", {812.5, 0, 813.1, 815.0, 0, 811.0}, true, {}},
        {"a local datum: elevations on both sides of 0", {-3.2, 0, 2.0, 5.5, 1.5, -0.5}, false, {}},
        {"a coast: the nearest other elevation 0.5 m from 0", {0.5, 0, 3.0, 4.0, 0, 2.0}, false, {}},
        {"the nearest exactly 10 m from 0: not far", {10.0, 0, 13.0, 14.0, 0, 12.0}, false, {}},
        {"the nearest 10.5 m from 0: far", {10.5, 0, 13.0, 14.0, 0, 12.0}, false, {1, 4}},
        {"below 0, far from it", {-42.0, -41.5, 0, -40.0, -43.0, -44.0}, false, {2}},
        {"only zeros: nothing to tell them from", {0, 0, 0, 0, 0, 0}, false, {}},
        {"a value near 0 is not 0", {812.5, 0.001, 813.1, 815.0, 814, 811.0}, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<P> points;
        for (size_t i = 0; i < c.elevations.size(); ++i)
            points.push_back({10.0 * double(i % 3), 10.0 * double(i / 3), c.elevations[i]});
        const Surface s = build(points, 0, c.keep);
        EXPECT_EQ(s.noElevation, c.noElevation);
        EXPECT_EQ(s.vertexCount(), qsizetype(c.elevations.size() - c.noElevation.size()));
        for (const qsizetype r : c.noElevation)
            EXPECT_EQ(std::count(s.record.begin(), s.record.end(), r), 0) << "record " << r << " is no vertex";
    }
}

TEST(NoElevationRule, RecordsTheCallerLeavesOutAreNoVertices)
{
    const Points p({{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 10, 4}});
    SurfaceChoices choices;
    choices.leaveOut = {1, 3};
    const Surface s = *buildSurface(p.input(), {}, choices);
    EXPECT_EQ(s.record, (std::vector<qsizetype>{0, 2}));
    EXPECT_TRUE(s.noElevation.empty());
}

TEST(SuspiciousPoints, APointFarFromAllItsNeighboursIsNamedWithThem)
{
    // Limit for the centre: more than max(10 m, 10 × its neighbours' spread).
    const struct
    {
        const char *name;
        double centre;
        std::vector<double> ring;
        bool keepZero;
        bool suspicious;
    } cases[] = {
        {"a 99999 m spike over 100 … 105 (limit 50 m)", 99999, {100, 101, 102, 103, 104, 105}, false, true},
        {"a hilltop 25 m over 100 … 105: below the 50 m limit", 130, {100, 101, 102, 103, 104, 105}, false, false},
        {"55 m over 100 … 105: past it", 160, {100, 101, 102, 103, 104, 105}, false, true},
        {"15 m over a flat ring (limit 10 m)", 115, {100, 100, 100, 100, 100, 100}, false, true},
        {"9.9 m over a flat ring", 109.9, {100, 100, 100, 100, 100, 100}, false, false},
        {"a pit: a kept 0 among 800 … 805", 0, {800, 801, 802, 803, 804, 805}, true, true},
        {"a slope through the centre: neighbours on both sides", 500, {50, 100, 200, 1000, 900, 800}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Surface s = build(hexagon(c.centre, c.ring), 0, c.keepZero);
        ASSERT_EQ(s.triangles.size(), 6u);
        if (!c.suspicious) {
            EXPECT_TRUE(s.suspicious.empty());
            continue;
        }
        ASSERT_EQ(s.suspicious.size(), 1u) << "only the centre: each ring point has it among its neighbours";
        EXPECT_EQ(s.suspicious[0].record, 0);
        EXPECT_EQ(s.suspicious[0].elevation, c.centre);
        EXPECT_EQ(s.suspicious[0].neighbours, (std::vector<qsizetype>{1, 2, 3, 4, 5, 6}));
    }
}

TEST(SuspiciousPoints, TheTextNamesThePointItsElevationAndItsNeighbours)
{
    const Surface s = build(hexagon(99999, {100, 101, 102, 103, 104, 105}));
    const std::vector<double> elevation = {99999, 100, 101, 102, 103, 104, 105};
    const QString text =
        suspiciousPointsText(s.suspicious, [](qsizetype i) { return QStringLiteral("N%1").arg(i); }, elevation.data());
    EXPECT_EQ(text, QStringLiteral("N0: 99999.000 m; komşuları N1: 100.000 m, N2: 101.000 m, N3: 102.000 m, "
                                   "N4: 103.000 m, N5: 104.000 m, N6: 105.000 m"));
}

TEST(SuspiciousPoints, TheDrawingForCadRefusesOrLeavesThemOut)
{
    const Points p(hexagon(99999, {100, 101, 102, 103, 104, 105}));
    SurfaceCadOptions options;
    options.interval = 1;
    try {
        SurfaceCadEntities refused(p.input(), options);
        ADD_FAILURE() << "not refused";
    } catch (const SuspiciousPointsError &e) {
        ASSERT_EQ(e.points.size(), 1u);
        EXPECT_EQ(e.points[0].record, 0);
    }
    options.leaveOutSuspicious = true;
    const SurfaceCadEntities left(p.input(), options);
    // The six ring points make four triangles of the hexagon, 100 … 105 m: contours at 101 … 105.
    EXPECT_EQ(left.surface().vertexCount(), 6);
    ASSERT_EQ(left.surface().suspicious.size(), 1u);
    EXPECT_EQ(left.surface().suspicious[0].record, 0);
}

TEST(ContourWork, TheSegmentsAreCountedFromEachTrianglesLowestAndHighestLevel)
{
    // A 10 m square; the cocircular rule puts the diagonal from (10, 0) to (0, 10):
    // triangle A (0.5, 3.2, 1.0 m) and triangle B (3.2, 7.0, 1.0 m).
    const Surface s = build({{0, 0, 0.5}, {10, 0, 3.2}, {10, 10, 7.0}, {0, 10, 1.0}});
    ASSERT_EQ(s.triangles.size(), 2u);
    // A level at B's top vertex (7.0) crosses B in a piece of no length, at the
    // vertex: counted as work, drawn as nothing.
    const struct
    {
        double interval;
        quint64 segments;  // counted by hand: levels above a triangle's lowest vertex up to its highest
        qint64 levels;     // above the lowest vertex (0.5) up to the highest (7.0)
        quint64 drawn;     // the pieces of some length
    } cases[] = {
        {1, 3 + 6, 7, 8},        // A: 1, 2, 3; B: 2 … 7 (1.0 is B's lowest: not above it); levels 1 … 7
        {0.5, 5 + 12, 13, 16},   // A: 1.0 … 3.0; B: 1.5 … 7.0; levels 1.0 … 7.0
        {2.5, 1 + 2, 2, 3},      // A: 2.5; B: 2.5, 5.0
        {10, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.interval);
        const ContourWork work = estimateContourWork(s, c.interval);
        EXPECT_EQ(work.segments, c.segments);
        EXPECT_EQ(work.levels, c.levels);
        // The contours traced are made of the pieces of some length.
        quint64 pieces = 0;
        const std::vector<ContourLine> lines = *traceContours(s, {c.interval, 5});
        for (const ContourLine &line : lines)
            pieces += line.points.size() - (line.closed ? 0 : 1);
        EXPECT_EQ(pieces, c.drawn);
    }
}

TEST(ContourWork, TooMuchWorkIsRefusedWithTheIntervalThatFits)
{
    // The square above: at 0.5 m 17 segments; a budget below their bytes refuses 0.5 m.
    const Surface s = build({{0, 0, 0.5}, {10, 0, 3.2}, {10, 10, 7.0}, {0, 10, 1.0}});
    const quint64 budget = estimateContourWork(s, 2).bytes;
    EXPECT_NO_THROW(checkContourWork(s, 2, budget));
    try {
        checkContourWork(s, 0.5, budget);
        ADD_FAILURE() << "not refused";
    } catch (const ContourWorkError &e) {
        EXPECT_EQ(e.work.segments, 17u);
        EXPECT_EQ(e.budget, budget);
        // 1 m makes 9 segments, 2 m makes 1 + 2 = 3 (2; 2, 4, 6): the first of 1, 2, 2.5, 5 … that fits is 2.
        EXPECT_EQ(e.fitting, 2.0);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Eğriler çizilemez: 0.5 m aralıkla 17 eğri parçası çıkar")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Bu noktalar için uygun eğri aralığı: 2 m."))) << e.message().toStdString();
    }
}

TEST(ContourWork, UnderAMemoryLimitTheWorkIsRefusedBeforeItsMemoryIsAsked)
{
    // 100 × 100 points with elevations spread over 0 … 1000 m: about ten million
    // segments at 1 m, hundreds of megabytes. Under an address-space limit 64 MB
    // above what the process holds, tracing must refuse (ContourWorkError), not
    // run out of memory trying (std::bad_alloc), and take no memory for it.
    std::vector<P> points;
    for (int n = 0; n < 100; ++n)
        for (int e = 0; e < 100; ++e)
            points.push_back({double(e), double(n), double((e * 7919 + n * 104729) % 1000)});
    const Surface s = build(points);
    const ContourWork work = estimateContourWork(s, 1);
    ASSERT_GT(work.bytes, quint64(256) << 20);
    EXPECT_EXIT(traceUnderLimit(s), ::testing::ExitedWithCode(0), "refused");
}

TEST(BuildCancel, TheWorkEndsAtTheFirstCheckAfterIptal)
{
    // A 60 × 60 grid: cancelled at each check in turn, the work returns
    // nothing at that very check, asking no more.
    std::vector<P> grid;
    for (int n = 0; n < 60; ++n)
        for (int e = 0; e < 60; ++e)
            grid.push_back({double(e) + 0.001 * n, double(n), 100 + 0.05 * e + 3 * std::sin(n / 7.0)});
    const Points p(grid);
    int checks = 0;
    SurfaceProgress count = [&](double) { ++checks; return true; };
    const std::optional<SurfaceModel> whole = buildSurfaceModel(p.input(), {0.1, 5}, count);
    ASSERT_TRUE(whole);
    ASSERT_GT(checks, 10);
    for (int stopAt = 1; stopAt <= checks; ++stopAt) {
        SCOPED_TRACE(stopAt);
        int seen = 0;
        const std::optional<SurfaceModel> stopped =
            buildSurfaceModel(p.input(), {0.1, 5}, [&](double) { return ++seen < stopAt; });
        EXPECT_FALSE(stopped);
        EXPECT_EQ(seen, stopAt) << "no check after the one that said stop";
    }
}

TEST(BuildCancel, IptalFromAnotherThreadEndsTheThread)
{
    // The window's way: the work on a thread of its own, "İptal" a flag it
    // reads at each check. At the first check past 30 % the work waits until
    // this thread has set the flag; the thread's end is then waited for, and
    // what the work did after the flag shows it ran on to the next check only.
    std::vector<P> grid;
    for (int n = 0; n < 300; ++n)
        for (int e = 0; e < 300; ++e)
            grid.push_back({double(e) + 0.001 * n, double(n), 100 + 0.05 * e + 3 * std::sin(n / 7.0)});
    const Points p(grid);
    std::atomic<bool> reached{false}, cancelled{false};
    std::atomic<double> last{0};
    std::atomic<int> checksAfter{0};
    std::optional<SurfaceModel> result = SurfaceModel{};
    std::thread work([&] {
        result = buildSurfaceModel(p.input(), {0.05, 5}, [&](double done) {
            if (cancelled)
                ++checksAfter;
            last = done;
            if (done >= 0.3 && !reached) {
                reached = true;
                while (!cancelled)
                    std::this_thread::yield();
                return true;  // this check had passed before İptal
            }
            return !cancelled;
        });
    });
    while (!reached)
        std::this_thread::yield();
    const double cancelledAt = last;
    cancelled = true;
    work.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(checksAfter, 1) << "the work stopped at the first check after İptal";
    EXPECT_LT(cancelledAt, 0.8) << "cancelled while triangulating";
    EXPECT_LE(last.load(), 0.8) << "and stopped there, before the contours";
}

TEST(ExactLevels, LevelsAreTheIntervalsDecimalsWithoutNoise)
{
    // A plane rising east from a vertex exactly on one level to a vertex exactly on another.
    const struct
    {
        double interval;
        int tenthsPerStep;    // the interval in tenths of a metre
        qint64 low, high;     // the plane's lowest and highest elevation, tenths
    } cases[] = {
        {0.1, 1, 8000, 8127}, {0.2, 2, 8000, 8126}, {0.3, 3, 8001, 8127}, {0.7, 7, 8001, 8127}, {2.5, 25, 8000, 8125},
        // Tops where the highest elevation over the interval falls a hair short
        // of the level's number in floating point (100.3 ÷ 0.1 < 1003): the
        // level at the top vertex must still be there.
        {0.1, 1, 1000, 1003}, {0.2, 2, 2000, 2006},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.interval);
        const double low = double(c.low) / 10, high = double(c.high) / 10;
        const Surface s = build({{0, 0, low}, {100, 0, high}, {100, 100, high}, {0, 100, low}});
        const std::vector<ContourLine> lines = *traceContours(s, {c.interval, 5});
        // Levels above the lowest vertex up to and with the highest: one line each.
        const qint64 steps = (c.high - c.low) / c.tenthsPerStep;
        ASSERT_EQ(qint64(lines.size()), steps);
        SurfaceCadOptions cad;
        cad.interval = c.interval;
        const Points p({{0, 0, low}, {100, 0, high}, {100, 100, high}, {0, 100, low}});
        const SurfaceCadEntities entities(p.input(), cad);
        QByteArray dxf;
        entities.append(dxf, [] {});
        for (qint64 k = 1; k <= steps; ++k) {
            const std::string expected = tenths(c.low + k * c.tenthsPerStep);
            const ContourLine &line = lines[size_t(k - 1)];
            EXPECT_EQ(shortest(line.level), expected);
            EXPECT_EQ(levelText(line.level, c.interval).toStdString(), expected);
            EXPECT_TRUE(dxf.contains(QByteArray("\r\n 30\r\n") + expected.c_str() + "\r\n")) << expected;
        }
        // Every elevation the drawing writes has at most one decimal.
        for (const QByteArray &value : dxf.split('\n')) {
            bool number = false;
            const double v = value.trimmed().toDouble(&number);
            const qsizetype point = value.indexOf('.');
            if (number && v >= 800 && point >= 0) {
                EXPECT_LE(value.trimmed().size() - point - 1, 1) << value.constData();
            }
        }
    }
    EXPECT_EQ(shortest(contourLevel(8127, 0.1)), "812.7");
    EXPECT_EQ(intervalDecimals(0.25), 2);
    EXPECT_EQ(intervalDecimals(2.5), 1);
    EXPECT_EQ(intervalDecimals(10), 0);
}

TEST(LabelAngle, ReadFromTheBottomOrTheRightInEveryDirection)
{
    // y up, degrees counter-clockwise; a line and its reverse get the same label.
    const struct
    {
        const char *name;
        double dx, dy, angle;
    } cases[] = {
        {"east", 1, 0, 0},           {"west", -1, 0, 0},
        {"north-east", 1, 1, 45},    {"south-west", -1, -1, 45},
        {"north", 0, 1, 90},         {"south: upwards too", 0, -1, 90},
        {"north-west", -1, 1, -45},  {"south-east", 1, -1, -45},
        {"steep, east of north", 1, 1e3, 89.9427042395},
        {"steep, west of south", -1, -1e3, 89.9427042395},
        {"steep, west of north", -1, 1e3, -89.9427042395},
        {"steep, east of south", 1, -1e3, -89.9427042395},
        {"30° below west", -std::sqrt(3.0), -1, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(uprightLabelAngle(c.dx, c.dy), c.angle, 1e-8);
    }
}

namespace {

// Plan metres to pixels one to one, north up, the origin at (100, 100).
class UnitMapping final : public PlotMapping
{
public:
    bool map(double east, double north, int &x, int &y) const override
    {
        x = int(std::lround(100 + east));
        y = int(std::lround(100 - north));
        return true;
    }
};

// Dark pixels in the rows [from, to) of a column band round x = 100.
int inkInRows(const QImage &image, qreal from, qreal to)
{
    int ink = 0;
    for (int y = int(from); y < int(to); ++y)
        for (int x = 80; x < 120; ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

} // namespace

TEST(LabelAngle, AVerticalLabelOnScreenReadsUpwards)
{
    ensureGuiApplication();
    // An index contour "-1000" straight north-south (either way): drawn
    // reading upwards, its thin "-" is at the bottom, a round "0" at the top.
    for (const bool southwards : {false, true}) {
        SCOPED_TRACE(southwards);
        SurfaceModel model;
        model.options = {1, 5};
        ContourLine line;
        line.level = -1000;
        line.index = true;
        line.points = {QPointF(0, -80), QPointF(0, 80)};
        if (southwards)
            std::swap(line.points[0], line.points[1]);
        line.bounds = QRectF(QPointF(0, -80), QPointF(0, 80));
        model.contours.push_back(line);
        SurfaceStyle style;
        style.contours = true;
        style.contourColour = qRgb(0, 0, 0);
        style.labelFont = QFont(QStringLiteral("DejaVu Sans"), 20);
        style.labelSpacing = 160;  // one label, in the middle of the 160 px line
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintSurface(painter, model, UnitMapping(), style, image.rect());
        painter.end();
        // The label is centred on the middle (y = 100): its first character's
        // rows at the bottom end, its last character's at the top end.
        const QFontMetricsF metrics(style.labelFont, &image);
        const qreal half = metrics.horizontalAdvance(QStringLiteral("-1000")) / 2;
        const qreal minus = metrics.horizontalAdvance(QStringLiteral("-"));
        const int bottom = inkInRows(image, 100 + half - minus, 100 + half);
        const int top = inkInRows(image, 100 - half, 100 - half + minus);
        EXPECT_GT(top, 2 * bottom) << "top " << top << ", bottom " << bottom;
    }
}

TEST(CadLabels, ALabelOnlyWhereTheLineCarriesItAndBesideIt)
{
    // A plane z = e from 0 to L east: the index line at 5 m runs north-south over the plane's width.
    const struct
    {
        const char *name;
        double width;   // north-south extent of the plane, metres: the length of the line
        bool labelled;  // "5" is 1 character at 1 m: carried by 2 m of line
    } cases[] = {
        {"10 m of line", 10, true},
        {"2 m: just enough", 2, true},
        {"1.9 m: too short", 1.9, false},
        {"a few centimetres", 0.05, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Points p({{0, 0, 0}, {10, 0, 10}, {10, c.width, 10}, {0, c.width, 0}});
        SurfaceCadOptions options;
        options.maxEdge = 100;
        options.interval = 5;
        options.indexEvery = 1;
        const SurfaceCadEntities entities(p.input(), options);
        QByteArray dxf;
        entities.append(dxf, [] {});
        ASSERT_EQ(dxf.count("\r\nPOLYLINE\r\n"), 2);  // 5 and 10
        const qsizetype text = dxf.indexOf("TEXT\r\n");
        EXPECT_EQ(text >= 0, c.labelled);
        if (text < 0)
            continue;
        // Turned upright along the line (north: 90°), bottom-centre aligned, 0.25 m beside it (west, its top side).
        const QByteArray entity = dxf.mid(text);
        EXPECT_TRUE(entity.contains("\r\n 10\r\n4.75\r\n 20\r\n")) << entity.left(200).constData();
        EXPECT_TRUE(entity.contains("\r\n 50\r\n90\r\n"));
        EXPECT_TRUE(entity.contains("\r\n 72\r\n1\r\n"));
        EXPECT_TRUE(entity.contains("\r\n 73\r\n1\r\n"));
    }
}

TEST(RimRule, EveryEdgeOfATriangleIsComparedWithTheLimit)
{
    // A thin triangle whose only long edge is A–B (20 m; the others 10.2 m),
    // its records in every order, so that the long edge comes first, second
    // and third round the triangle: with a 15 m limit it is always left out.
    const P a{0, 0, 1}, b{20, 0, 2}, c{10, 2, 3};
    const std::vector<std::vector<P>> orders = {{a, b, c}, {a, c, b}, {b, a, c}, {b, c, a}, {c, a, b}, {c, b, a}};
    for (size_t k = 0; k < orders.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(build(orders[k], 15).triangles.size(), 0u);
        EXPECT_EQ(build(orders[k], 25).triangles.size(), 1u);
    }
    // In a strip of such triangles every one is left out, whichever corner CGAL lists first.
    std::vector<P> strip;
    for (int i = 0; i < 12; ++i) {
        strip.push_back({20.0 * i, 0, 1});
        strip.push_back({20.0 * i + 10, 2, 2});
    }
    const Surface s = build(strip, 15);
    EXPECT_EQ(s.allTriangles, 22);
    EXPECT_EQ(s.triangles.size(), 0u);
}
