// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "cli/BatchConvert.h"
#include "../TestFiles.h"

#include "core/drawing/CadDrawing.h"
#include "core/records/RecordFormats.h"
#include "core/records/TextFile.h"
#include "core/surface/SurfaceDxf.h"
#include "core/view/PlotRecords.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

// kolmo-convert --cad-dxf: the drawing for CAD beside the other outputs, all or nothing.

namespace {

QString fixture(const char *name) { return QStringLiteral(TEST_DATA_DIR "/conversion/") + QString::fromUtf8(name); }

struct Outcome
{
    int code = -1;
    QString err;
};

Outcome convert(const QStringList &args)
{
    Outcome r;
    QString out;
    QTextStream outStream(&out), errStream(&r.err);
    r.code = runBatch(args, outStream, errStream);
    errStream.flush();
    return r;
}

// The drawing of a raw file's points as the core writes it.
QByteArray drawingOf(const QString &raw, const CadDrawingOptions &options, const CadEntitySource *extra = nullptr)
{
    const QByteArrayList lines = readLines(raw);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeCadDrawing(buffer, [&lines](const std::function<void(const CadPoint &)> &visit) {
        for (const QByteArray &line : lines)
            if (const std::optional<RawPoint> p = readRawPoint(viewOf(line)))
                visit(CadPoint{p->words.number, p->words.code, p->east, p->north, p->elev});
    }, options, extra);
    return buffer.data();
}

class CadDrawingCli : public ::testing::Test
{
protected:
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CadDrawingCli, WritesTheDrawingBesideUnchangedNcnAndDxf)
{
    const Outcome r = convert({QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), path("out.ncn"),
                           QStringLiteral("--dxf"), path("out.dxf"), QStringLiteral("--cad-dxf"), path("cad.dxf"),
                           QStringLiteral("--cad-text-height"), QStringLiteral("0.5"), QStringLiteral("--cad-decimals"),
                           QStringLiteral("3"), QStringLiteral("--cad-label-offset"), QStringLiteral("0"),
                           QStringLiteral("--cad-line-gap"), QStringLiteral("1"), QStringLiteral("--cad-layer-per-code"),
                           QStringLiteral("--cad-blocks")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(path("out.ncn")), readAll(fixture("sample.ncn")));
    EXPECT_EQ(readAll(path("out.dxf")), readAll(fixture("sample.dxf")));
    CadDrawingOptions options;
    options.textHeight = 0.5;
    options.elevationDecimals = 3;
    options.labelOffset = 0;
    options.lineGap = 1;
    options.layerPerCode = true;
    options.pointBlocks = true;
    // The options reach the writer (what it writes is read back by independent readers in cad_readback).
    EXPECT_EQ(readAll(path("cad.dxf")), drawingOf(fixture("sample.MES"), options));
    EXPECT_EQ(files(), QStringList({QStringLiteral("cad.dxf"), QStringLiteral("out.dxf"), QStringLiteral("out.ncn")}));
}

// Lengths take a decimal comma as the window's entries do; a thousands mark is refused.
TEST_F(CadDrawingCli, LengthsTakeADecimalComma)
{
    const QStringList args{QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), path("out.ncn"),
                           QStringLiteral("--cad-dxf"), path("cad.dxf"), QStringLiteral("--cad-line-gap")};
    const Outcome r = convert(args + QStringList{QStringLiteral("1,5")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    CadDrawingOptions options;
    options.lineGap = 1.5;
    EXPECT_EQ(readAll(path("cad.dxf")), drawingOf(fixture("sample.MES"), options));
    const Outcome refused = convert(args + QStringList{QStringLiteral("1.000,5"), QStringLiteral("--force")});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("option '--cad-line-gap' needs a number"))) << refused.err.toStdString();
}

TEST_F(CadDrawingCli, AllOrNothing)
{
    // An existing drawing without --force: nothing is written.
    writeFile(path("cad.dxf"), "keep");
    const QStringList args{QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), path("out.ncn"),
                           QStringLiteral("--cad-dxf"), path("cad.dxf")};
    Outcome r = convert(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, path("cad.dxf") + QStringLiteral(": the file exists; use --force to replace it\n"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("cad.dxf")});
    EXPECT_EQ(readAll(path("cad.dxf")), "keep");

    // A line that does not convert: no output, the old drawing kept.
    writeFile(path("bad.MES"), "1 10 20 30 A\r\n2 abc 20 30\r\n");
    r = convert({QStringLiteral("ncn"), path("bad.MES"), QStringLiteral("-o"), path("out.ncn"),
                 QStringLiteral("--cad-dxf"), path("cad.dxf"), QStringLiteral("--force")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.endsWith(QStringLiteral(":2: 'abc' is not a valid floating point value\n"))) << r.err.toStdString();
    EXPECT_EQ(files(), QStringList({QStringLiteral("bad.MES"), QStringLiteral("cad.dxf")}));
    EXPECT_EQ(readAll(path("cad.dxf")), "keep");

    EXPECT_EQ(convert(args + QStringList{QStringLiteral("--force")}).code, 0);
    EXPECT_EQ(readAll(path("cad.dxf")), drawingOf(fixture("sample.MES"), CadDrawingOptions()));
}

TEST_F(CadDrawingCli, UsageErrors)
{
    const QString in = fixture("sample.MES");
    const QStringList base{QStringLiteral("ncn"), in, QStringLiteral("-o"), path("out.ncn")};
    const QStringList cad{QStringLiteral("--cad-dxf"), path("cad.dxf")};
    struct Case
    {
        const char *name;
        QStringList args;
        const char *message;
    };
    const Case cases[] = {
        {"without its file", base + QStringList{QStringLiteral("--cad-dxf")}, "option '--cad-dxf' needs a file name"},
        {"with csv", QStringList{QStringLiteral("csv"), in, QStringLiteral("-o"), path("out.csv")} + cad,
         "--cad-dxf goes only with the ncn command"},
        {"option without --cad-dxf", base + QStringList{QStringLiteral("--cad-layer-per-code")},
         "option '--cad-layer-per-code' goes only with --cad-dxf"},
        {"blocks without --cad-dxf", base + QStringList{QStringLiteral("--cad-blocks")},
         "option '--cad-blocks' goes only with --cad-dxf"},
        {"not a number", base + cad + QStringList{QStringLiteral("--cad-text-height"), QStringLiteral("big")},
         "option '--cad-text-height' needs a number"},
        {"number missing", base + cad + QStringList{QStringLiteral("--cad-line-gap")},
         "option '--cad-line-gap' needs a number"},
        {"height zero", base + cad + QStringList{QStringLiteral("--cad-text-height"), QStringLiteral("0")},
         "option '--cad-text-height': text height must be between 0.01 and 1000 m"},
        {"four decimals", base + cad + QStringList{QStringLiteral("--cad-decimals"), QStringLiteral("4")},
         "option '--cad-decimals': elevation decimals must be between 0 and 3"},
        {"negative offset", base + cad + QStringList{QStringLiteral("--cad-label-offset"), QStringLiteral("-1")},
         "option '--cad-label-offset': label offset must be between 0 and 1000 m"},
        {"drawing is the NCN output",
         base + QStringList{QStringLiteral("--cad-dxf"), path("out.ncn")}, "the CAD drawing must be a file of its own"},
        {"drawing is the DXF output",
         base + cad + QStringList{QStringLiteral("--dxf"), path("cad.dxf")}, "the CAD drawing must be a file of its own"},
        {"drawing is the input", base + QStringList{QStringLiteral("--cad-dxf"), in, QStringLiteral("--force")},
         "the CAD drawing must be a file of its own"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = convert(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("kolmo-convert: ") + QString::fromUtf8(c.message)))
            << r.err.toStdString();
    }
    EXPECT_EQ(files(), QStringList());
    EXPECT_EQ(readAll(in), readAll(fixture("sample.MES")));
}

TEST_F(CadDrawingCli, ContoursAndTrianglesAreTheBytesTheWindowWrites)
{
    // A 40 m square of points 10 m apart on a pyramid, as an instrument's list.
    {
        QFile raw(path("hill.MES"));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        int number = 1;
        for (int n = 0; n <= 40; n += 10)
            for (int e = 0; e <= 40; e += 10)
                raw.write(QStringLiteral("P\t%1,%2,%3,%4,ZEMIN\r\n")
                              .arg(number++)
                              .arg(500000 + e)
                              .arg(4400000 + n)
                              .arg(120 - std::max(std::abs(e - 20), std::abs(n - 20)) / 4.0)
                              .toLatin1());
    }
    const Outcome r = convert({QStringLiteral("ncn"), path("hill.MES"), QStringLiteral("-o"), path("hill.ncn"),
                               QStringLiteral("--cad-dxf"), path("cad.dxf"), QStringLiteral("--cad-contours"),
                               QStringLiteral("0.5"), QStringLiteral("--cad-tin"), QStringLiteral("--cad-max-edge"),
                               QStringLiteral("15")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    // The window: the drawing's points, and the surface of the listed records (the NCN lines).
    SurfaceCadOptions surface;
    surface.interval = 0.5;
    surface.triangles = true;
    surface.maxEdge = 15;
    const PlotRecords listed(readLines(path("hill.ncn")));
    ASSERT_EQ(listed.size(), 25);
    const SurfaceCadEntities extra({listed.eastData(), listed.northData(), listed.elevationData(), listed.size(), 0},
                                   surface);
    const QByteArray written = readAll(path("cad.dxf"));
    EXPECT_EQ(written, drawingOf(path("hill.MES"), CadDrawingOptions(), &extra));
    // 32 triangles of the grid; rings at 115.5 … 119.5 m (every 0.5 m above the rim at 115; the
    // apex alone at 120 makes none); one index contour (117.5 m) with its label beside the
    // three texts of each of the 25 points.
    EXPECT_EQ(written.count("\r\n3DFACE\r\n"), 32);
    EXPECT_EQ(written.count("\r\nPOLYLINE\r\n"), 9);
    EXPECT_EQ(written.count("\r\nTEXT\r\n"), 3 * 25 + 1);
    EXPECT_TRUE(written.contains("  1\r\n117.5\r\n"));
}
