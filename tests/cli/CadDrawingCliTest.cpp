// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "cli/BatchConvert.h"
#include "../CadReadBack.h"
#include "../TestFiles.h"

#include "core/drawing/CadDrawing.h"
#include "core/records/RecordFormats.h"
#include "core/records/TextFile.h"
#include "core/surface/SurfaceDxf.h"
#include "core/view/PlotRecords.h"

#include <QBuffer>
#include <QDir>
#include <QSet>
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

// The points of sample.MES as its lines give them, read by hand: the code "0"
// means no code, the second "A6" line follows a lone CR, the all-zero line is
// no point. Elevations as the drawing shows them with 2 and 3 decimals (halves
// away from zero, no "-0").
struct SamplePoint
{
    QByteArray number;
    double east, north, elev;
    QByteArray code;    // Windows-1254 bytes
    QByteArray layer;   // of the point with one layer per code
    QByteArray elev2, elev3;
};
const SamplePoint SamplePoints[] = {
    {"101", 456789.1234, 4512345.6789, 1023.45, "KOSE", "KOSE", "1023.45", "1023.450"},
    {"102", 456790.5, 4512350.25, 1024, "", "NOKTA", "1024.00", "1024.000"},
    {"7", 512000.5, 4400000.25, -0.0004, "", "NOKTA", "0.00", "0.000"},
    {"12", 100, 200, 5, "", "NOKTA", "5.00", "5.000"},
    {"103", 456789.5, 456789.5, -0.0005, "00", "00", "0.00", "-0.001"},
    {"NOKTA12345678", 100.1235, 0.0625, 1234.0625, "A\xF0" "a\xE7", "AGAC", "1234.06", "1234.063"},   // Ağaç
    {"104", 1, 2, 3, "\xC7\xDDT", "CIT", "3.00", "3.000"},                                         // ÇİT
    {"105", 10, 20, 30, "SON", "SON", "30.00", "30.000"},
};

// Checks the drawing of sample.MES against the hand table: each point a POINT
// (or an INSERT of block NOKTA) at its coordinates on its layer, its number,
// elevation and code as TEXTs (or attributes) left-aligned at easting +
// offset, the number's bottom at northing + 0.85 h + gap, the elevation's
// middle at the northing, the code's top at northing − 1.2 h − gap.
void expectSampleDrawing(const QByteArray &bytes, const CadDrawingOptions &o)
{
    const CadReadBack dxf(bytes);
    const double h = o.textHeight;
    EXPECT_EQ(cadReal(dxf.variable("$TEXTSIZE"), 40), h);
    struct Text
    {
        QByteArray tag, layer, value;
        int alignment;
        double rise;
    };
    const auto textsOf = [&](const SamplePoint &p) {
        std::vector<Text> texts{{"NO", "NOKTA_NO", p.number, 1, 0.85 * h + o.lineGap},
                                {"KOT", "KOT", o.elevationDecimals == 3 ? p.elev3 : p.elev2, 2, 0}};
        if (!p.code.isEmpty())
            texts.push_back({"KOD", "KOD", p.code, 3, -(1.2 * h + o.lineGap)});
        return texts;
    };
    const auto expectText = [&](const CadRecord &t, const Text &want, double x, double y, double z, bool attribute) {
        SCOPED_TRACE(want.tag.constData());
        EXPECT_EQ(t.front().value, attribute ? "ATTRIB" : "TEXT");
        if (attribute) {
            EXPECT_EQ(cadValue(t, 2), want.tag);
        }
        EXPECT_EQ(cadValue(t, 8), want.layer);
        EXPECT_EQ(cadValue(t, 1), want.value);
        EXPECT_EQ(cadReal(t, 40), h);
        EXPECT_EQ(cadInt(t, 72), 0) << "left-aligned";
        EXPECT_EQ(cadInt(t, attribute ? 74 : 73), want.alignment);
        for (const int base : {10, 11}) {
            EXPECT_NEAR(cadReal(t, base), x, 1e-6) << base;
            EXPECT_NEAR(cadReal(t, base + 10), y + want.rise, 1e-6) << base;
            EXPECT_EQ(cadReal(t, base + 20), z) << base;
        }
    };

    // The block's attribute definitions, placed from the insertion point.
    if (o.pointBlocks) {
        const std::vector<CadRecord> definitions = dxf.entities("ATTDEF", "BLOCKS");
        const std::vector<Text> all = textsOf(SamplePoints[0]);
        ASSERT_EQ(definitions.size(), all.size());
        for (size_t k = 0; k < all.size(); ++k) {
            EXPECT_EQ(cadValue(definitions[k], 2), all[k].tag);
            EXPECT_EQ(cadInt(definitions[k], 74), all[k].alignment);
            EXPECT_NEAR(cadReal(definitions[k], 11), o.labelOffset, 1e-12);
            EXPECT_NEAR(cadReal(definitions[k], 21), all[k].rise, 1e-12);
        }
    }

    // The entities in order: a point (or an insert) followed by its texts (or attributes and SEQEND).
    const std::vector<CadRecord> entities = dxf.section("ENTITIES");
    size_t at = 0;
    QSet<QByteArray> layers{"0", "NOKTA_NO", "KOT"};
    for (const SamplePoint &p : SamplePoints) {
        SCOPED_TRACE(p.number.constData());
        ASSERT_LT(at, entities.size());
        const CadRecord &point = entities[at++];
        const QByteArray layer = o.layerPerCode ? p.layer : QByteArray("NOKTA");
        layers << layer;
        if (!p.code.isEmpty())
            layers << "KOD";
        EXPECT_EQ(point.front().value, o.pointBlocks ? "INSERT" : "POINT");
        EXPECT_EQ(cadValue(point, 8), layer);
        EXPECT_EQ(cadReal(point, 10), p.east);
        EXPECT_EQ(cadReal(point, 20), p.north);
        EXPECT_EQ(cadReal(point, 30), p.elev);
        if (o.pointBlocks) {
            EXPECT_EQ(cadValue(point, 2), "NOKTA");
            EXPECT_EQ(cadInt(point, 66), 1);
        }
        for (const Text &text : textsOf(p)) {
            ASSERT_LT(at, entities.size());
            expectText(entities[at++], text, p.east + o.labelOffset, p.north, p.elev, o.pointBlocks);
        }
        if (o.pointBlocks) {
            ASSERT_LT(at, entities.size());
            EXPECT_EQ(entities[at++].front().value, "SEQEND");
        }
    }
    EXPECT_EQ(at, entities.size()) << "nothing after the points";
    QSet<QByteArray> declared;
    for (const CadRecord &entry : dxf.table("LAYER"))
        declared << cadValue(entry, 2).value_or("?");
    EXPECT_EQ(declared, layers);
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
    expectSampleDrawing(readAll(path("cad.dxf")), options);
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
    expectSampleDrawing(readAll(path("cad.dxf")), options);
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
    expectSampleDrawing(readAll(path("cad.dxf")), CadDrawingOptions());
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

    // The same by hand, read group by group: each triangle's corners on the
    // grid at the pyramid's height (the fourth repeating the third); every
    // contour a closed ring (the rim at 115 m lies below them all) at its
    // level, on EGRI or (117.5 m, every fifth half metre) EGRI_ANA.
    const CadReadBack dxf(written);
    const std::vector<CadRecord> faces = dxf.entities("3DFACE");
    EXPECT_EQ(faces.size(), 32u);
    for (const CadRecord &face : faces) {
        EXPECT_EQ(cadValue(face, 8), "UCGEN");
        for (int k = 0; k < 4; ++k) {
            const double e = cadReal(face, 10 + k) - 500000, n = cadReal(face, 20 + k) - 4400000;
            EXPECT_TRUE(e >= 0 && e <= 40 && std::fmod(e, 10) == 0 && n >= 0 && n <= 40 && std::fmod(n, 10) == 0)
                << e << " " << n;
            EXPECT_EQ(cadReal(face, 30 + k), 120 - std::max(std::abs(e - 20), std::abs(n - 20)) / 4);
        }
        EXPECT_EQ(cadReal(face, 13), cadReal(face, 12));
        EXPECT_EQ(cadReal(face, 23), cadReal(face, 22));
    }
    const std::vector<CadReadBack::Polyline> rings = dxf.polylines();
    ASSERT_EQ(rings.size(), 9u);
    for (size_t k = 0; k < rings.size(); ++k) {
        const CadReadBack::Polyline &ring = rings[k];
        const double level = 115.5 + 0.5 * double(k);
        SCOPED_TRACE(level);
        EXPECT_EQ(cadReal(ring.head, 30), level);
        EXPECT_EQ(cadInt(ring.head, 70), 1) << "a closed ring";
        EXPECT_EQ(cadInt(ring.head, 66), 1);
        EXPECT_EQ(cadValue(ring.head, 8), level == 117.5 ? "EGRI_ANA" : "EGRI");
        EXPECT_TRUE(ring.ended);
        EXPECT_GE(ring.vertices.size(), 4u);
        for (const CadRecord &vertex : ring.vertices)
            EXPECT_EQ(cadReal(vertex, 30), level);
    }
    std::vector<QByteArray> labels;
    for (const CadRecord &text : dxf.entities("TEXT"))
        if (cadValue(text, 8) == "EGRI_ANA")
            labels.push_back(cadValue(text, 1).value_or("?"));
    EXPECT_EQ(labels, std::vector<QByteArray>{"117.5"});
    QSet<QByteArray> declared;
    for (const CadRecord &entry : dxf.table("LAYER"))
        declared << cadValue(entry, 2).value_or("?");
    EXPECT_TRUE(declared.contains("EGRI") && declared.contains("EGRI_ANA") && declared.contains("UCGEN"));
}

namespace {

// A 5 × 5 grid of points 10 m apart (numbers 1 … 25, row by row from the
// south-west) on a plane z = 120 + e / 10; `elevation` may change some.
void writeGrid(const QString &file, const std::function<double(int number, double z)> &elevation)
{
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    int number = 1;
    for (int n = 0; n <= 40; n += 10)
        for (int e = 0; e <= 40; e += 10, ++number)
            raw.write(QStringLiteral("P\t%1,%2,%3,%4,ZEMIN\r\n")
                          .arg(number)
                          .arg(500000 + e)
                          .arg(4400000 + n)
                          .arg(elevation(number, 120 + e / 10.0), 0, 'f', 3)
                          .toLatin1());
}

} // namespace

TEST_F(CadDrawingCli, ZerosAreNotMeasuredElevationsAndAreNamed)
{
    // Points 7 and 19 written 0 among elevations of 120 … 124 m.
    writeGrid(path("zeros.MES"), [](int number, double z) { return number == 7 || number == 19 ? 0.0 : z; });
    const QStringList args{QStringLiteral("ncn"), path("zeros.MES"), QStringLiteral("-o"), path("zeros.ncn"),
                           QStringLiteral("--cad-dxf"), path("cad.dxf"), QStringLiteral("--cad-contours"),
                           QStringLiteral("1"), QStringLiteral("--force")};
    Outcome r = convert(args);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, path("zeros.MES") + QStringLiteral(": 2 points with elevation 0 taken as not measured and left "
                                                        "out of the surface: 7, 19 (--cad-keep-zero keeps them)\n"));
    // The plane without them: levels 121 … 124, one straight line each.
    const QByteArray drawing = readAll(path("cad.dxf"));
    EXPECT_EQ(drawing.count("\r\nPOLYLINE\r\n"), 4);
    EXPECT_FALSE(drawing.contains("\r\n 30\r\n1\r\n")) << "no contour near 0";

    // Kept, each zero is a pit 120 m below neighbours within 3 m of each other:
    // suspicious (more than 10 × 3 m below them), so the run is refused, naming both.
    r = convert(args + QStringList{QStringLiteral("--cad-keep-zero")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("point 7 at 0.000 m (neighbours "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("; point 19 at 0.000 m (neighbours "))) << r.err.toStdString();
}

TEST_F(CadDrawingCli, ASuspiciousPointIsNamedAndRefusesTheRunUnlessLeftOut)
{
    // Point 13, the middle of the grid, at 99999 m.
    writeGrid(path("spike.MES"), [](int number, double z) { return number == 13 ? 99999.0 : z; });
    const QStringList args{QStringLiteral("ncn"), path("spike.MES"), QStringLiteral("-o"), path("spike.ncn"),
                           QStringLiteral("--cad-dxf"), path("cad.dxf"), QStringLiteral("--cad-contours"),
                           QStringLiteral("1")};
    Outcome r = convert(args);
    EXPECT_EQ(r.code, 1);
    // Its neighbours in the grid's triangulation: the four beside it and two across diagonals.
    EXPECT_TRUE(r.err.startsWith(path("spike.MES") + QStringLiteral(": suspicious elevations, far from all their "
                                                                    "neighbours: point 13 at 99999.000 m (neighbours ")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("8 at 122.000 m"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("12 at 121.000 m, 14 at 123.000 m")));
    EXPECT_TRUE(r.err.endsWith(QStringLiteral("give --cad-leave-out-suspicious to leave them out of the surface\n")));
    EXPECT_EQ(files(), QStringList{QStringLiteral("spike.MES")}) << "no output: not even the NCN";

    r = convert(args + QStringList{QStringLiteral("--cad-leave-out-suspicious")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(path("spike.MES") + QStringLiteral(": suspicious points left out of the surface: point 13 at 99999.000 m")))
        << r.err.toStdString();
    // The plane of the other 24: levels 121 … 124, one line each; no ring round the spike.
    EXPECT_EQ(readAll(path("cad.dxf")).count("\r\nPOLYLINE\r\n"), 4);
    EXPECT_EQ(files(), QStringList({QStringLiteral("cad.dxf"), QStringLiteral("spike.MES"), QStringLiteral("spike.ncn")}));
}

TEST_F(CadDrawingCli, AnIntervalTooFineIsRefusedInEnglishWithOneThatFits)
{
    // 120 … 124 m at 0.00001 m: 400,000 levels, more than 100,000.
    writeGrid(path("plane.MES"), [](int, double z) { return z; });
    const Outcome r = convert({QStringLiteral("ncn"), path("plane.MES"), QStringLiteral("-o"), path("plane.ncn"),
                               QStringLiteral("--cad-dxf"), path("cad.dxf"), QStringLiteral("--cad-contours"),
                               QStringLiteral("0.00001")});
    EXPECT_EQ(r.code, 1);
    // 0.00002 m makes 200,000 levels, 0.000025 m 160,000, 0.00005 m 80,000:
    // the first of the 1-2-2.5-5 series that fits.
    EXPECT_EQ(r.err, path("plane.MES") + QStringLiteral(": contours every 0.00001 m would make more than 100000 "
                                                        "levels; an interval of 0.00005 m would fit\n"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("plane.MES")});
}
