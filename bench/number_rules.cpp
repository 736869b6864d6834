// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// Number reading and writing: the shortcuts against the reference paths,
// and one raw line through the whole record conversion.

#include "core/drawing/DxfStream.h"
#include "core/records/RecordFormats.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Cycles parsers and formatters through 4096 made-up coordinates, and converts one fixed line per
// round in the two record benchmarks. The generator has a fixed seed, so both parsers get the same
// texts, and both formatters get the values that parseNumber reads from them. Texts and values are
// built before the timed loops, which leaves only the call under test and the index step inside.
std::vector<std::string> coordinateTexts()
{
    std::mt19937_64 random(1);
    std::vector<std::string> texts;
    char buf[64];
    for (int i = 0; i < 4096; ++i) {
        // The padding keeps the leading zeros of the fraction: a remainder of 7 gives ".0007", not
        // ".7".
        std::snprintf(buf, sizeof buf, "%llu.%04llu", (unsigned long long)(400000 + random() % 4000000),
                      (unsigned long long)(random() % 10000));
        texts.emplace_back(buf);
    }
    return texts;
}

std::vector<double> coordinateValues()
{
    std::vector<double> values;
    for (const std::string &text : coordinateTexts()) {
        double v = 0;
        parseNumber(text, v);
        values.push_back(v);
    }
    return values;
}

template <bool (*Parse)(std::string_view, double &)>
void parse(benchmark::State &state)
{
    const std::vector<std::string> texts = coordinateTexts();
    size_t i = 0;
    for (auto _ : state) {
        double v = 0;
        // The mask wraps the index, so 4096 & 4095 starts again at 0. This needs a power of two
        // and must change together with the count in coordinateTexts.
        benchmark::DoNotOptimize(Parse(texts[i++ & 4095], v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK_TEMPLATE(parse, parseNumber)->Name("parseNumber");
BENCHMARK_TEMPLATE(parse, parseNumberExact)->Name("parseNumberExact");

void formatFast(benchmark::State &state)
{
    const std::vector<double> values = coordinateValues();
    char buf[Fixed3BufferSize];
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(formatFixed3(values[i++ & 4095], buf));
}
BENCHMARK(formatFast)->Name("formatFixed3");

void formatExact(benchmark::State &state)
{
    const std::vector<double> values = coordinateValues();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(formatFixed3Exact(values[i++ & 4095]));
}
BENCHMARK(formatExact)->Name("formatFixed3Exact");

void rawLineToNcnAndDxf(benchmark::State &state)
{
    const std::string line = "P\t123456,456789.1234,4512345.6789,1023.451,KOSE";
    QByteArray ncn, dxf;
    for (auto _ : state) {
        // resize(0) keeps the allocated memory, where clear() would release it, so later rounds
        // don't time the buffers growing again.
        ncn.resize(0);
        dxf.resize(0);
        const std::optional<RawPoint> point = readRawPoint(line);
        appendNcnLine(ncn, *point);
        // Takes its fields from the same parsed point as the NCN line, so the raw line is read
        // once for both outputs.
        appendDxfPoint(dxf, point->words.number, point->words.east, point->words.north, point->words.elev);
        benchmark::DoNotOptimize(dxf.data());
    }
}
BENCHMARK(rawLineToNcnAndDxf);

void ncnLineToCsv(benchmark::State &state)
{
    const std::string line = "    123456  456789.123 4512345.679  1023.451 0 \"KOSE\" \"\" \"\"";
    QByteArray csv;
    for (auto _ : state) {
        csv.resize(0);
        appendCsvLine(csv, line);
        benchmark::DoNotOptimize(csv.data());
    }
}
BENCHMARK(ncnLineToCsv);

} // namespace
