// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The lines by code on a survey of 1,000,000 shots: joining the shots into
// strings by their code words, and writing the strings' 3D polylines for the
// drawing for CAD.
//
// The survey: features walked one after another, 5 to 40 shots each, with
// loose points between them; 60 % of the shots are line shots (fences CIT1
// and CIT2 walked side by side, buildings of 4 to 8 corners, kerbs ended
// with "-", slopes begun with "+"), 40 % trees and spot heights whose codes
// are no lines.

#include "core/lines/LineCodes.h"
#include "core/lines/LineStrings.h"
#include "core/lines/LinesDxf.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Shots
{
    std::vector<std::string> numbers, codes;
    std::vector<double> east, north, elev;

    explicit Shots(int count)
    {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> length(5, 40), corners(4, 8), kind(0, 9);
        std::uniform_real_distribution<double> step(-8, 8), dz(-0.3, 0.3);
        double e = 500000, n = 4200000, z = 120;
        const auto add = [&](std::string code) {
            e += step(rng);
            n += step(rng);
            z += dz(rng);
            numbers.push_back(std::to_string(numbers.size() + 1));
            codes.push_back(std::move(code));
            east.push_back(e);
            north.push_back(n);
            elev.push_back(z);
        };
        while (int(codes.size()) < count) {
            const int k = kind(rng);
            if (k < 4) {   // loose points
                for (int i = length(rng); i > 0 && int(codes.size()) < count; --i)
                    add(i % 3 ? "AGAC" : "KOT");
            } else if (k < 6) {   // two fences side by side
                for (int i = length(rng); i > 0 && int(codes.size()) < count; --i)
                    add(i % 2 ? "CIT1" : "CIT2");
                add("CIT1-");
                add("CIT2-");
            } else if (k < 7) {   // a building
                for (int i = corners(rng); i > 0 && int(codes.size()) < count; --i)
                    add(i == 1 ? "BINA-" : "BINA");
            } else if (k < 9) {   // a kerb
                for (int i = length(rng); i > 0 && int(codes.size()) < count; --i)
                    add(i == 1 ? "BORDUR-" : "BORDUR");
            } else {   // a slope, begun anew
                add("SEV+");
                for (int i = length(rng); i > 0 && int(codes.size()) < count; --i)
                    add("SEV");
            }
        }
        numbers.resize(size_t(count));
        codes.resize(size_t(count));
    }

    LineStrings join(const LineCodeTable &table) const
    {
        LineStringBuilder builder(table);
        for (size_t i = 0; i < codes.size(); ++i)
            builder.add({numbers[i], codes[i], east[i], north[i], elev[i]});
        return builder.finish();
    }
};

const Shots &shots()
{
    static const Shots survey(1000000);
    return survey;
}

void JoinStrings(benchmark::State &state)
{
    const Shots &s = shots();
    const LineCodeTable table = LineCodeTable::defaults();
    for (auto _ : state) {
        const LineStrings lines = s.join(table);
        benchmark::DoNotOptimize(lines.strings.data());
        state.counters["strings"] = double(lines.strings.size());
        state.counters["reports"] = double(lines.reports.size());
    }
}
BENCHMARK(JoinStrings)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void WriteCadLines(benchmark::State &state)
{
    const LineCodeTable table = LineCodeTable::defaults();
    const LineCadEntities lines(table, shots().join(table));
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        out.reserve((1 << 20) + 4096);
        bytes = 0;
        lines.append(out, [&] {
            if (out.size() >= (1 << 20)) {
                bytes += out.size();
                out.resize(0);
            }
        });
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(WriteCadLines)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
