// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// Writes the drawing for CAD of a raw point list with its lines by code, for
// the read-back test: the points converted in order as the conversion window
// does, the given point numbers left out as if deleted, the strings joined
// by the code table file, optionally the contours of the surface beside
// them; the reports on the standard error, one a line.
//
//     lines_drawing RAWFILE CODES.txt OUT.dxf [--contours INTERVAL] [NUMBER...]

#include "core/KolmoError.h"
#include "core/drawing/CadDrawing.h"
#include "core/drawing/CadEntityList.h"
#include "core/drawing/DxfStream.h"
#include "core/lines/LineCodes.h"
#include "core/lines/LineStrings.h"
#include "core/lines/LinesDxf.h"
#include "core/records/NumberRules.h"
#include "core/records/RecordFormats.h"
#include "core/records/TextFile.h"
#include "core/surface/SurfaceDxf.h"

#include <QCoreApplication>
#include <QSet>

#include <cstdio>
#include <optional>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: lines_drawing RAWFILE CODES.txt OUT.dxf [--contours INTERVAL] [NUMBER...]\n");
        return 2;
    }
    try {
        const QString raw = args.takeFirst(), codes = args.takeFirst(), out = args.takeFirst();
        double interval = 0;
        if (const qsizetype at = args.indexOf(QStringLiteral("--contours")); at >= 0 && at + 1 < args.size()) {
            interval = args[at + 1].toDouble();
            args.remove(at, 2);
        }
        const QSet<QString> deleted(args.begin(), args.end());

        DxfBuffer buffer;
        std::vector<bool> kept;
        std::vector<double> east, north, elev;
        for (const QByteArray &line : readLines(raw)) {
            const std::optional<PointFields> point = cutRawLine(line);
            if (!point)
                continue;
            buffer.appendPoint(*point);
            kept.push_back(!deleted.contains(QString::fromLatin1(point->number)));
            if (kept.back()) {
                east.push_back(point->east);
                north.push_back(point->north);
                elev.push_back(point->elev);
            }
        }
        const LineCodeTable table = readLineCodeTableFile(codes);
        LineStrings strings = buildLineStrings(table, cadPointsOf(buffer, kept));
        for (const LineReport &report : strings.reports)
            std::fprintf(stderr, "%s\n", qPrintable(lineReportMessage(report)));
        const LineCadEntities lines(table, std::move(strings));
        std::optional<SurfaceCadEntities> surface;
        if (interval > 0)
            surface.emplace(SurfaceInput{east.data(), north.data(), elev.data(), qsizetype(east.size()), 0},
                            SurfaceCadOptions{interval, 5, false, 0, 1});
        const CadEntityList entities({surface ? &*surface : nullptr, &lines});
        saveAtomically(out, [&](QIODevice &device) {
            writeCadDrawing(device, cadPointsOf(buffer, kept), CadDrawingOptions(), &entities);
        });
    } catch (const KolmoError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
