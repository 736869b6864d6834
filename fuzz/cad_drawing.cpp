// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The drawing for CAD of any raw lines, with options taken from the first
// byte: every text decodes in the declared code page (no byte Windows-1254
// leaves undefined, no control character, at most 255 bytes), every number
// is finite, every layer an entity names is declared.
#include "FuzzCheck.h"

#include "core/KolmoError.h"
#include "core/drawing/CadDrawing.h"
#include "core/records/RecordFormats.h"

#include <QSet>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

bool undefinedOrControl(unsigned char c)
{
    return c < 32 || c == 127 || c == 0x81 || c == 0x8D || c == 0x8E || c == 0x8F || c == 0x90 || c == 0x9D
           || c == 0x9E;
}

void checkDrawing(const QByteArray &dxf)
{
    FUZZ_CHECK(dxf.endsWith("  0\r\nEOF\r\n"));
    QByteArrayList lines = dxf.split('\n');
    lines.removeLast();   // after the last line end
    FUZZ_CHECK(lines.size() % 2 == 0);
    QSet<QByteArray> declared, named;
    QByteArray entity, previous;
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        FUZZ_CHECK(lines[i].endsWith('\r') && lines[i + 1].endsWith('\r'));
        bool ok = false;
        const int code = lines[i].chopped(1).trimmed().toInt(&ok);
        FUZZ_CHECK(ok);
        const QByteArray value = lines[i + 1].chopped(1);
        for (const char c : value)
            FUZZ_CHECK(!undefinedOrControl(static_cast<unsigned char>(c)));
        FUZZ_CHECK(value.size() <= 255);
        if (code >= 10 && code < 60)
            FUZZ_CHECK(std::isfinite(value.toDouble(&ok)) && ok);
        if (code == 0)
            entity = value;
        if (code == 2 && entity == "LAYER")
            declared.insert(value);
        if (code == 8)
            named.insert(value);
    }
    for (const QByteArray &layer : named)
        FUZZ_CHECK(declared.contains(layer));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    CadDrawingOptions options;
    options.pointBlocks = data[0] & 1;
    options.layerPerCode = data[0] & 2;
    options.elevationDecimals = (data[0] >> 2) & 3;
    options.textHeight = (data[0] & 16) ? 1000 : 0.01;
    options.lineGap = (data[0] & 32) ? 0 : 1000;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    std::vector<RawPoint> points;
    const QByteArrayList lines = input.split('\n');
    for (const QByteArray &line : lines) {
        try {
            if (std::optional<RawPoint> point = readRawPoint(viewOf(line)))
                points.push_back(*point);
        } catch (const ConversionError &) {
        }
    }
    // The writer's own passes, without its megabyte of buffer per run.
    CadDrawing drawing(options);
    for (const RawPoint &p : points)
        drawing.survey(CadPoint{p.words.number, p.words.code, p.east, p.north, p.elev});
    QByteArray out;
    drawing.appendHead(out);
    for (const RawPoint &p : points)
        drawing.appendPoint(out, CadPoint{p.words.number, p.words.code, p.east, p.north, p.elev});
    drawing.appendTail(out);
    checkDrawing(out);
    return 0;
}
