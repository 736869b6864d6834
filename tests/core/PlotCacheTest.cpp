// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/PlotCache.h"

#include "core/layers/LayerTable.h"
#include "core/view/PlotRecords.h"
#include "GuiApplication.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <random>

namespace {

// 3,000 records over 0..300 east and 0..200 north with numbers and elevations.
QByteArrayList scatteredLines(int count = 3000)
{
    QByteArrayList lines;
    // The fixed seed makes each call with the same count return the same lines, so a failing
    // picture can be drawn again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> east(0, 300), north(0, 200), z(80, 180);
    for (int i = 0; i < count; ++i)
        lines << QByteArray::number(i + 1) + ' ' + QByteArray::number(east(rng), 'f', 3) + ' '
                     + QByteArray::number(north(rng), 'f', 3) + ' ' + QByteArray::number(z(rng), 'f', 3);
    return lines;
}

// Keys made for the same overview share records, extent, background and resolution; the zoom
// changes only the box and the style. At zoom 3 an overview of 300 × 200 gives a box of 900 × 600.
PlotCache::Key keyFor(int zoom, QSize overview)
{
    LayerTable layers;
    for (int n = 1; n <= 3; ++n)
        layers.Visible[n] = 1;
    layers.Colour[1] = qRgb(0, 0, 0);
    layers.Colour[2] = qRgb(0, 0, 255);
    layers.Colour[3] = qRgb(128, 0, 0);
    PlotCache::Key key;
    key.records = 1;
    // The extent runs from -20 to 220 north and from -30 to 330 east, which leaves a margin round
    // the records. Its ranges, 360 east by 240 north, have the 3:2 shape of the 300 × 200
    // overview, so both axes get the same scale.
    key.extent = ViewExtent{-20, -30, 220, 330, 240, 360};
    key.box = overview * zoom;
    key.style = PlotStyle::forZoom(zoom, layers);
    key.background = qRgb(255, 255, 255);
    key.dotsPerMeter = 3780;
    return key;
}

// The plot of `rect` drawn in one go, as a cache that has never scrolled holds it.
QImage freshPicture(const QRect &rect, const PlotCache::Key &key, const PlotRecords &records)
{
    PlotCache cache;
    cache.prepare(rect, rect, key, records);
    return cache.image();
}

} // namespace

// One cache is filled at the start position and then moved, so it may reuse pixels; its picture
// must equal that of a second cache which had nothing to reuse.
TEST(PlotCache, ScrolledPictureMatchesOneDrawnAfresh)
{
    // Qt needs its GUI application object before fonts can be used, and the plots carry texts, so
    // this comes before the first prepare().
    ensureGuiApplication();
    const PlotRecords records(scatteredLines());
    const PlotCache::Key key = keyFor(3, {300, 200});
    // The middle 300 × 200 of the 900 × 600 box, so the small moves stay inside the box on every
    // side. The move by 400 is wider than the picture: columns 700 to 999 share none with 300 to
    // 599, and the last 100 lie beyond the box.
    const QRect start(300, 200, 300, 200);
    const struct
    {
        const char *name;
        QPoint move;
    } cases[] = {
        {"right", {37, 0}},   {"left", {-41, 0}},      {"down", {0, 29}},     {"up", {0, -23}},
        {"diagonal", {55, -17}}, {"back diagonal", {-8, 61}}, {"past the picture", {400, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlotCache cache;
        cache.prepare(start, start, key, records);
        const QRect moved = start.translated(c.move);
        // Read after the first prepare(), so that the difference below counts the drawing caused
        // by the move alone.
        const int drawsBefore = cache.draws();
        cache.prepare(moved, moved, key, records);
        EXPECT_EQ(cache.origin(), moved.topLeft());
        EXPECT_EQ(cache.image(), freshPicture(moved, key, records));
        EXPECT_LE(cache.draws() - drawsBefore, 4);  // only the strips that came into view
    }
}

TEST(PlotCache, ComingBackToTheOverviewDrawsNothing)
{
    ensureGuiApplication();
    const PlotRecords records(scatteredLines());
    const QSize overview(300, 200);
    const QRect whole(QPoint(0, 0), overview);
    const PlotCache::Key overviewKey = keyFor(1, overview);
    PlotCache cache;
    cache.prepare(whole, whole, overviewKey, records);
    // A copy of the QImage, which keeps these pixels whatever the cache draws next.
    const QImage first = cache.image();

    const PlotCache::Key zoomed = keyFor(2, overview);
    cache.prepare(whole.translated(100, 50), whole.translated(100, 50), zoomed, records);
    const int drawsZoomed = cache.draws();
    EXPECT_EQ(cache.image(), freshPicture(whole.translated(100, 50), zoomed, records));

    cache.prepare(whole, whole, overviewKey, records);
    // An unchanged count shows that the overview was kept while the zoomed plot was shown, and not
    // drawn a second time. freshPicture() above drew with a cache of its own and does not add to
    // this count.
    EXPECT_EQ(cache.draws(), drawsZoomed);
    EXPECT_EQ(cache.image(), first);

    // Another plot (other records) of the same box is drawn anew.
    PlotCache::Key otherRecords = overviewKey;
    // The very same records are passed again and only the number in the key differs: the cache has
    // to go by the key.
    otherRecords.records = 2;
    cache.prepare(whole, whole, otherRecords, records);
    EXPECT_GT(cache.draws(), drawsZoomed);
}

TEST(PlotCache, CancelledDrawingHoldsNothingNewAndResumes)
{
    ensureGuiApplication();
    const PlotRecords records(scatteredLines());
    const QSize overview(300, 200);
    const QRect whole(QPoint(0, 0), overview);
    const PlotCache::Key overviewKey = keyFor(1, overview);
    const PlotCache::Key zoomed = keyFor(2, overview);
    const QRect zoomedPart = whole.translated(100, 50);
    PlotCache cache;
    EXPECT_FALSE(cache.holds(whole, whole, overviewKey));
    ASSERT_TRUE(cache.prepare(whole, whole, overviewKey, records));
    EXPECT_TRUE(cache.holds(whole, whole, overviewKey));
    // The second rectangle is the part needed; a small one inside the picture held is enough.
    EXPECT_TRUE(cache.holds(whole, QRect(10, 10, 5, 5), overviewKey));
    EXPECT_FALSE(cache.holds(whole.translated(0, 1), whole.translated(0, 1), overviewKey)) << "a row came into view";
    EXPECT_FALSE(cache.holds(zoomedPart, zoomedPart, zoomed));
    const int draws = cache.draws();

    // Stopped before its first band: nothing counts as drawn, the plot is still missing.
    const std::atomic<bool> stop{true};
    // The flag is set before the call, so the result is the same on every run and does not depend
    // on the timing of another thread.
    EXPECT_FALSE(cache.prepare(zoomedPart, zoomedPart, zoomed, records, &stop));
    EXPECT_EQ(cache.draws(), draws);
    EXPECT_FALSE(cache.holds(zoomedPart, zoomedPart, zoomed));
    // The overview kept aside still holds its plot.
    EXPECT_TRUE(cache.holds(whole, whole, overviewKey));

    // Drawn again without stopping: the same picture as one drawn afresh.
    const std::atomic<bool> go{false};
    EXPECT_TRUE(cache.prepare(zoomedPart, zoomedPart, zoomed, records, &go));
    // One more draw than before the cancelled attempt: that attempt added nothing, and the whole
    // part is drawn in one go.
    EXPECT_EQ(cache.draws(), draws + 1);
    EXPECT_TRUE(cache.holds(zoomedPart, zoomedPart, zoomed));
    EXPECT_EQ(cache.image(), freshPicture(zoomedPart, zoomed, records));
}

TEST(PlotCache, SnapshotStandsInScaledAndMoved)
{
    ensureGuiApplication();
    const PlotRecords records(scatteredLines());
    const QSize overview(300, 200);
    const QRect whole(QPoint(0, 0), overview);
    const PlotCache::Key overviewKey = keyFor(1, overview);
    PlotCache cache;
    ASSERT_TRUE(cache.prepare(whole, whole, overviewKey, records));
    const PlotCache::Snapshot shot = cache.snapshot();
    // The cache is not prepared again in this test, so this stays the picture the snapshot was
    // taken from.
    const QImage &source = cache.image();
    // A grey unlike the white in the key, so that filled areas can be told from the plot's own
    // empty ground.
    const QRgb background = qRgb(240, 240, 240);
    // Paints a snapshot into a picture as large as the target's whole box. The black fill
    // beforehand shows which pixels the snapshot left alone.
    const auto paintAs = [&](const PlotCache::Snapshot &snapshot, const QRect &exposed, const PlotCache::Key &target) {
        QImage image(target.box, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        snapshot.paintAs(painter, exposed, target, background);
        return image;
    };

    // Twice the magnification over the same extent: every pixel twice as wide and high.
    const PlotCache::Key zoomed = keyFor(2, overview);
    const QImage scaled = paintAs(shot, QRect(QPoint(0, 0), zoomed.box), zoomed);
    int differing = 0;
    // Each source pixel must fill a block of 2 × 2: target (401, 77) comes from source (200, 38).
    // Differences are counted so that a failure gives one number and not thousands of messages.
    for (int y = 0; y < zoomed.box.height(); ++y)
        for (int x = 0; x < zoomed.box.width(); ++x)
            differing += scaled.pixel(x, y) != source.pixel(x / 2, y / 2);
    EXPECT_EQ(differing, 0);

    // The same plot scrolled: the pixels it has where they were, the background beyond them.
    PlotCache moved;
    const QRect part(100, 50, 100, 100);
    ASSERT_TRUE(moved.prepare(part, part, zoomed, records));
    // The snapshot covers columns 100 to 199 and rows 50 to 149 of the box, the exposed area
    // columns 150 to 249 and rows 80 to 179. They share columns 150 to 199 and rows 80 to 149; box
    // pixel (150, 80) is (50, 30) in the snapshot's picture. The checks below sit on both sides of
    // these edges.
    const QImage shifted = paintAs(moved.snapshot(), QRect(150, 80, 100, 100), zoomed);
    EXPECT_EQ(shifted.pixel(150, 80), moved.image().pixel(50, 30));
    EXPECT_EQ(shifted.pixel(199, 149), moved.image().pixel(99, 99));
    EXPECT_EQ(shifted.pixel(200, 80), background);
    EXPECT_EQ(shifted.pixel(150, 150), background);
    EXPECT_EQ(shifted.pixel(149, 80), qRgb(0, 0, 0)) << "outside the exposed area nothing is painted";

    // Other records: nothing of the old picture stands in for them.
    PlotCache::Key otherRecords = overviewKey;
    otherRecords.records = 2;
    const QImage other = paintAs(shot, whole, otherRecords);
    QImage plain(overview, QImage::Format_RGB32);
    plain.fill(background);
    EXPECT_EQ(other, plain);
}

TEST(PlotRecords, SelectMatchesAPlainScan)
{
    QByteArrayList lines = scatteredLines(5000);
    // They make the "one spot" window, whose low and high bounds are equal, find something:
    // indexes 5000 and 5001, since all bounds are inclusive.
    lines << "a 150 100 1" << "b 150 100 2";  // two records on one spot
    const PlotRecords records(lines);
    const struct
    {
        const char *name;
        double eastLow, eastHigh, northLow, northHigh;
    } cases[] = {
        {"everything", -1e9, 1e9, -1e9, 1e9},
        {"a strip across", -10, 310, 95, 105},
        {"a strip down", 149, 151, -10, 210},
        {"a small window", 120.5, 131.25, 40, 47.5},
        {"one spot", 150, 150, 100, 100},
        {"outside the records", 400, 500, 300, 400},
        {"reversed", 200, 100, 0, 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<quint32> picked;
        records.select(c.eastLow, c.eastHigh, c.northLow, c.northHigh, picked);
        std::vector<quint32> expected;
        // The scan collects indexes in rising order, so the comparison of the vectors also checks
        // the order and that no record is picked twice. For the reversed window it finds nothing,
        // and select() must then return nothing too.
        for (quint32 i = 0; i < quint32(records.size()); ++i)
            if (records.east(i) >= c.eastLow && records.east(i) <= c.eastHigh && records.north(i) >= c.northLow
                && records.north(i) <= c.northHigh)
                expected.push_back(i);
        EXPECT_EQ(picked, expected);
    }
}

// Here the records have no spread to the north, or none in either direction, so a division by
// their range would be one by zero.
TEST(PlotRecords, SelectOnRecordsInOneLine)
{
    // All on one northing (a grid of a single row) and all on one spot.
    for (const QByteArrayList &lines : {QByteArrayList{"1 10 5 0", "2 20 5 0", "3 30 5 0", "4 40 5 0"},
                                        QByteArrayList{"1 7 7 0", "2 7 7 0", "3 7 7 0"}}) {
        const PlotRecords records(lines);
        std::vector<quint32> picked;
        // Of the row this takes indexes 1 and 2 (20 and 30 east); the records at 7 east all stay
        // out.
        records.select(15, 35, 5, 5, picked);
        std::vector<quint32> expected;
        for (quint32 i = 0; i < quint32(records.size()); ++i)
            if (records.east(i) >= 15 && records.east(i) <= 35 && records.north(i) == 5)
                expected.push_back(i);
        EXPECT_EQ(picked, expected);
        // The vector still holds the earlier result. For the row the size must now be 4 and not 6,
        // so select() has to replace the contents and not append to them.
        records.select(0, 100, 0, 100, picked);
        EXPECT_EQ(picked.size(), size_t(records.size()));
    }
}
