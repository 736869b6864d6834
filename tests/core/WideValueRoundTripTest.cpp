// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/records/RecordFormats.h"
#include "core/view/PlotRecords.h"

#include <gtest/gtest.h>

// Values that fill or pass their NCN fields must come back as they went in:
// through the CSV step and through the plan view's reading of the records.

namespace {

struct WideCase
{
    const char *name;
    QByteArray raw;
    double east, north, elevation;
    QByteArray csv;
};

const WideCase WideCases[] = {
    {"northing of ten thousand kilometres", "P1 500000 10000100 100", 500000, 10000100, 100,
     "P1,500000.000,10000100.000,100.000,,"},
    {"easting that fills its field", "P2 12345678.5 4400000 5", 12345678.5, 4400000, 5,
     "P2,12345678.500,4400000.000,5.000,,"},
    {"negative easting of a thousand kilometres", "P3 -1000000 4400000 5 K", -1000000, 4400000, 5,
     "P3,-1000000.000,4400000.000,5.000,K,"},
    {"elevation that fills its field", "P4 500000 4400000 100000", 500000, 4400000, 100000,
     "P4,500000.000,4400000.000,100000.000,,"},
    {"negative elevation that fills its field", "P5 500000 4400000 -10000.25", 500000, 4400000, -10000.25,
     "P5,500000.000,4400000.000,-10000.250,,"},
    {"every field wider than its columns", "LONGNUMBER1 123456789 -12345678 12345678 KOD", 123456789,
     -12345678, 12345678, "LONGNUMBER1,123456789.000,-12345678.000,12345678.000,KOD,"},
};

} // namespace

TEST(WideValues, RoundTripThroughNcnToCsvAndPlanView)
{
    QByteArrayList ncn;
    for (const WideCase &c : WideCases) {
        SCOPED_TRACE(c.name);
        const std::optional<PointFields> point = cutRawLine(c.raw);
        ASSERT_TRUE(point.has_value());
        const QByteArray line = toNcnLine(*point);
        EXPECT_EQ(toCsvLine(line), c.csv) << line.constData();
        ncn.append(line);
    }

    // The plan view reads every record, with the values that were converted.
    const PlotRecords records(ncn);
    ASSERT_FALSE(records.failure().has_value()) << records.failure()->what();
    ASSERT_EQ(records.size(), qsizetype(std::size(WideCases)));
    for (qsizetype i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(WideCases[i].name);
        EXPECT_EQ(records.east(i), WideCases[i].east);
        EXPECT_EQ(records.north(i), WideCases[i].north);
        EXPECT_EQ(records.elevation(i), WideCases[i].elevation);
    }
}
