// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/ElevationEstimate.h"

#include "core/view/PlotRecords.h"
#include "core/view/Viewport.h"

#include <cmath>
#include <utility>

namespace {

struct NearSlot
{
    double distance = 0;
    double east = 0;
    double north = 0;
    double elevation = 0;
};

} // namespace

std::optional<double> estimateElevation(const PlotRecords &records, double north, double east)
{
    if (records.failure())
        throw *records.failure();
    const qsizetype count = records.size();
    if (count == 0)
        return std::nullopt;

    const double *e = records.eastData();
    const double *n = records.northData();
    const double *z = records.elevationData();
    auto slotOf = [&](qsizetype i) {
        return NearSlot{PlanDistance(e[i], n[i], east, north), e[i], n[i], z[i]};
    };

    // Fewer than three records are all the nearest there are: one gives its
    // own elevation, two their mean, whatever their order.
    if (count == 1)
        return RoundTo(2, z[0]);
    if (count == 2)
        return RoundTo(2, (static_cast<long double>(z[0]) + z[1]) / 2);

    NearSlot slot[3] = {slotOf(0), slotOf(1), slotOf(2)};
    if (slot[0].distance > slot[1].distance)
        std::swap(slot[0], slot[1]);
    if (slot[0].distance > slot[2].distance)
        std::swap(slot[0], slot[2]);
    if (slot[1].distance > slot[2].distance)
        std::swap(slot[1], slot[2]);

    // A record whose distance is clearly not below slot 3's is passed over
    // without the exact rounded distance: with the square of its distance
    // above (slot 3 + 1 cm)² by a relative margin far wider than the error
    // of the double estimate, its rounded distance cannot be below slot 3's.
    auto threshold = [&] {
        const double limit = slot[2].distance + 0.01;
        return limit * limit * (1 + 1e-12);
    };
    double passOver = threshold();
    for (qsizetype i = 3; i < count; ++i) {
        const double de = e[i] - east, dn = n[i] - north;
        if (de * de + dn * dn > passOver)
            continue;
        const NearSlot candidate = slotOf(i);
        if (candidate.distance >= slot[2].distance)
            continue;
        if (candidate.distance < slot[0].distance) {
            slot[2] = slot[1];
            slot[1] = slot[0];
            slot[0] = candidate;
        } else if (candidate.distance < slot[1].distance) {
            slot[2] = slot[1];
            slot[1] = candidate;
        } else {
            slot[2] = candidate;
        }
        passOver = threshold();
    }
    return RoundTo(2, (static_cast<long double>(slot[0].elevation) + slot[1].elevation) / 2);
}
