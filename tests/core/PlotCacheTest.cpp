// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/PlotCache.h"

#include "core/layers/LayerTable.h"
#include "core/view/PlotRecords.h"
#include "GuiApplication.h"

#include <QImage>

#include <gtest/gtest.h>

#include <random>

namespace {

// 3,000 records over 0..300 east and 0..200 north with numbers and elevations.
QByteArrayList scatteredLines(int count = 3000)
{
    QByteArrayList lines;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> east(0, 300), north(0, 200), z(80, 180);
    for (int i = 0; i < count; ++i)
        lines << QByteArray::number(i + 1) + ' ' + QByteArray::number(east(rng), 'f', 3) + ' '
                     + QByteArray::number(north(rng), 'f', 3) + ' ' + QByteArray::number(z(rng), 'f', 3);
    return lines;
}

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

TEST(PlotCache, ScrolledPictureMatchesOneDrawnAfresh)
{
    ensureGuiApplication();
    const PlotRecords records(scatteredLines());
    const PlotCache::Key key = keyFor(3, {300, 200});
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
    const QImage first = cache.image();

    const PlotCache::Key zoomed = keyFor(2, overview);
    cache.prepare(whole.translated(100, 50), whole.translated(100, 50), zoomed, records);
    const int drawsZoomed = cache.draws();
    EXPECT_EQ(cache.image(), freshPicture(whole.translated(100, 50), zoomed, records));

    cache.prepare(whole, whole, overviewKey, records);
    EXPECT_EQ(cache.draws(), drawsZoomed);
    EXPECT_EQ(cache.image(), first);

    // Another plot (other records) of the same box is drawn anew.
    PlotCache::Key otherRecords = overviewKey;
    otherRecords.records = 2;
    cache.prepare(whole, whole, otherRecords, records);
    EXPECT_GT(cache.draws(), drawsZoomed);
}

TEST(PlotRecords, SelectMatchesAPlainScan)
{
    QByteArrayList lines = scatteredLines(5000);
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
        for (quint32 i = 0; i < quint32(records.size()); ++i)
            if (records.east(i) >= c.eastLow && records.east(i) <= c.eastHigh && records.north(i) >= c.northLow
                && records.north(i) <= c.northHigh)
                expected.push_back(i);
        EXPECT_EQ(picked, expected);
    }
}

TEST(PlotRecords, SelectOnRecordsInOneLine)
{
    // All on one northing (a grid of a single row) and all on one spot.
    for (const QByteArrayList &lines : {QByteArrayList{"1 10 5 0", "2 20 5 0", "3 30 5 0", "4 40 5 0"},
                                        QByteArrayList{"1 7 7 0", "2 7 7 0", "3 7 7 0"}}) {
        const PlotRecords records(lines);
        std::vector<quint32> picked;
        records.select(15, 35, 5, 5, picked);
        std::vector<quint32> expected;
        for (quint32 i = 0; i < quint32(records.size()); ++i)
            if (records.east(i) >= 15 && records.east(i) <= 35 && records.north(i) == 5)
                expected.push_back(i);
        EXPECT_EQ(picked, expected);
        records.select(0, 100, 0, 100, picked);
        EXPECT_EQ(picked.size(), size_t(records.size()));
    }
}
