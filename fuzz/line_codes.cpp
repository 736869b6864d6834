// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The lines by code of any code table and any raw lines: the input up to its
// first NUL is the table's text form, the rest raw lines. A table reads or
// fails with KolmoError, and its text form reads back as the same table.
// The strings hold two shots or more, not all at one position, each shot
// once and in the order given, under a code word that names the string's
// entry; a string closes only with three shots; the reports come in shot
// order; the polylines are balanced and name only the table's layers.
#include "FuzzCheck.h"

#include "core/KolmoError.h"
#include "core/lines/LineCodes.h"
#include "core/lines/LineStrings.h"
#include "core/lines/LinesDxf.h"
#include "core/records/RecordFormats.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    LineCodeTable table;
    try {
        table = parseLineCodeTable(nul < 0 ? input : input.left(nul));
    } catch (const KolmoError &) {
        return 0;
    }
    FUZZ_CHECK(parseLineCodeTable(lineCodeTableText(table)) == table);
    if (nul < 0)
        return 0;

    // The points' words are views into these lines: they must outlive the points.
    const QList<QByteArray> pointLines = input.mid(nul + 1).split('\n');
    std::vector<RawPoint> points;
    for (const QByteArray &line : pointLines) {
        try {
            if (std::optional<RawPoint> point = readRawPoint(viewOf(line)))
                points.push_back(*point);
        } catch (const ConversionError &) {
        }
    }
    LineStringBuilder builder(table);
    try {
        for (const RawPoint &p : points)
            builder.add({p.words.number, p.words.code, p.east, p.north, p.elev});
    } catch (const KolmoError &) {
        return 0;   // a coordinate that is not finite on a line shot
    }
    const LineStrings lines = builder.finish();

    QSet<qint64> used;
    for (const LineString &s : lines.strings) {
        FUZZ_CHECK(s.vertices.size() >= 2);
        FUZZ_CHECK(!s.closed || s.vertices.size() >= 3);
        FUZZ_CHECK(s.breakline == table.entry(s.entry).breakline);
        bool moves = false;
        for (size_t v = 0; v < s.vertices.size(); ++v) {
            const LineVertex &x = s.vertices[v];
            FUZZ_CHECK(x.shot >= 0 && x.shot < qint64(points.size()));
            FUZZ_CHECK(v == 0 || x.shot > s.vertices[v - 1].shot);
            FUZZ_CHECK(!used.contains(x.shot));
            used.insert(x.shot);
            const LineCodeWord word = readLineCodeWord(table, points[size_t(x.shot)].words.code);
            FUZZ_CHECK(word.kind == LineCodeWord::Kind::Line && word.entry == s.entry);
            FUZZ_CHECK(word.digits == viewOf(s.digits));
            moves = moves || x.east != s.vertices[0].east || x.north != s.vertices[0].north;
        }
        FUZZ_CHECK(moves);
    }
    for (size_t r = 1; r < lines.reports.size(); ++r)
        FUZZ_CHECK(lines.reports[r - 1].shot <= lines.reports[r].shot);
    for (const LineReport &r : lines.reports)
        FUZZ_CHECK(!lineReportMessage(r).isEmpty());

    const LineCadEntities entities(table, lines);
    QByteArray out;
    entities.append(out, [] {});
    QSet<QByteArray> layers;
    for (const LineCode &code : table.entries())
        layers.insert(cadLineLayer(code));
    const QByteArrayList groups = out.split('\n');
    qsizetype open = 0;
    for (qsizetype i = 0; i + 1 < groups.size(); i += 2) {
        const QByteArray code = groups[i].trimmed(), value = groups[i + 1].chopped(1);
        if (code == "0" && value == "POLYLINE")
            FUZZ_CHECK(++open == 1);
        if (code == "0" && value == "SEQEND")
            FUZZ_CHECK(--open == 0);
        if (code == "8")
            FUZZ_CHECK(layers.contains(value));
    }
    FUZZ_CHECK(open == 0);
    return 0;
}
