// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/PlotPainter.h"

#include "core/layers/LayerTable.h"
#include "core/view/PlotRecords.h"
#include "core/view/Viewport.h"
#include "GuiApplication.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QRgb Red = qRgb(255, 0, 0), Blue = qRgb(0, 0, 255), Green = qRgb(0, 160, 0);

enum class Ink { None, Red, Blue, Green };

// Which layer colour a pixel carries (text is anti-aliased against white).
Ink inkAt(const QImage &image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r > 200 && g > 200 && b > 200)
        return Ink::None;
    if (r > g + 40 && r > b + 40)
        return Ink::Red;
    if (b > r + 40 && b > g + 40)
        return Ink::Blue;
    if (g > r + 40 && g > b + 40)
        return Ink::Green;
    return Ink::None;
}

// Bounding box of the pixels of one ink.
QRect inkBox(const QImage &image, Ink ink)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (inkAt(image, x, y) == ink)
                box |= QRect(x, y, 1, 1);
    return box;
}

LayerTable layers(bool marker, bool number, bool elevation)
{
    LayerTable t;
    t.Visible[1] = marker ? 1 : 0;
    t.Visible[2] = number ? 1 : 2;  // 2 reads as switched on in the dialog but is not drawn
    t.Visible[3] = elevation ? 1 : 0;
    t.Colour[1] = Red;
    t.Colour[2] = Blue;
    t.Colour[3] = Green;
    return t;
}

class PlotPainterTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureGuiApplication(); }

    // A 200 × 150 box over 0..200 east and 0..150 north: pixel (E, 150 − N).
    static ViewExtent extent() { return ViewExtent{0, 0, 150, 200, 150, 200}; }

    QImage render(const QByteArrayList &lines, const PlotStyle &style, QSize box = {200, 150})
    {
        QImage image(box, QImage::Format_RGB32);
        image.fill(Qt::white);
        PlotPainter painter;
        painter.paintImage(image, {0, 0}, image.rect(), PlotRecords(lines), ScreenMapping(extent(), box), style);
        return image;
    }
};

} // namespace

TEST_F(PlotPainterTest, MarkerNumberAndElevationAtZoom1And5)
{
    struct Case
    {
        const char *name;
        int zoom;
        int markerReach;  // pixels of marker ink left, right, above and below the point
    };
    const Case cases[] = {{"overview", 1, 0}, {"zoom 5", 5, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotStyle style = PlotStyle::forZoom(c.zoom, layers(true, true, true));
        const QImage image = render({"7 50 100 123.45"}, style);  // point at pixel (50, 50)
        const int z = c.zoom, mh = style.markerHalf;

        // Marker: a dot at zoom 1; at zoom 5 a rounded square ±2 drawn with a 5-pixel pen.
        EXPECT_EQ(inkAt(image, 50, 50), Ink::Red);
        const QRect marker = inkBox(image, Ink::Red);
        EXPECT_NEAR(marker.left(), 50 - c.markerReach, 1);
        EXPECT_NEAR(marker.right(), 50 + c.markerReach, 1);
        EXPECT_NEAR(marker.top(), 50 - c.markerReach, 1);
        EXPECT_NEAR(marker.bottom(), 50 + c.markerReach, 1);

        // Point number: top-left corner at (x − z, y + z), horizontal.
        const QRect number = inkBox(image, Ink::Blue);
        ASSERT_FALSE(number.isEmpty());
        EXPECT_NEAR(number.left(), 50 - z, 1);
        EXPECT_GE(number.top(), 50 + z);
        EXPECT_LE(number.top(), 50 + z + 2 * z + 2);
        EXPECT_LT(number.width(), 4 * z + 6);  // one glyph

        // Elevation: rises to the right at 45° from (x + z, y − z − markerHalf).
        const QRect elevation = inkBox(image, Ink::Green);
        ASSERT_FALSE(elevation.isEmpty());
        const QPoint anchor(50 + z, 50 - z - mh);
        EXPECT_GE(elevation.left(), anchor.x() - 1);
        EXPECT_LE(elevation.left(), anchor.x() + 4 * z);
        EXPECT_LE(elevation.bottom(), anchor.y() + 3 * z + 2);
        EXPECT_LT(elevation.top(), anchor.y() - 2 * z);
        EXPECT_GT(elevation.width(), 3 * z);
        EXPECT_NEAR(double(elevation.width()) / elevation.height(), 1.0, 0.35);
    }
}

TEST_F(PlotPainterTest, HiddenLayersDrawNothing)
{
    const QByteArrayList lines = {"7 50 100 123.45", "8 120 60 99.5"};
    QImage blank(200, 150, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(render(lines, PlotStyle::forZoom(3, layers(false, false, false))), blank);

    const QImage numbersOnly = render(lines, PlotStyle::forZoom(3, layers(false, true, false)));
    EXPECT_TRUE(inkBox(numbersOnly, Ink::Red).isEmpty());
    EXPECT_TRUE(inkBox(numbersOnly, Ink::Green).isEmpty());
    EXPECT_FALSE(inkBox(numbersOnly, Ink::Blue).isEmpty());
}

TEST_F(PlotPainterTest, DrawingStopsAtUnreadableRecordOrZeroRange)
{
    const PlotStyle style = PlotStyle::forZoom(1, layers(true, false, false));
    const QImage image = render({"1 10 140 0", "2 30 140 0", "3 50 140 0", "4 70 140 0", "5 90 xx 0", "6 110 140 0"},
                                style);
    for (int x : {10, 30, 50, 70})
        EXPECT_EQ(inkAt(image, x, 10), Ink::Red) << x;
    EXPECT_EQ(inkAt(image, 110, 10), Ink::None);

    QImage flat(200, 150, QImage::Format_RGB32);
    flat.fill(Qt::white);
    const QImage before = flat;
    PlotPainter painter;
    ViewExtent zero = extent();
    zero.NorthRange = 0;
    painter.paintImage(flat, {0, 0}, flat.rect(), PlotRecords({"1 10 140 0"}), ScreenMapping(zero, {200, 150}), style);
    EXPECT_EQ(flat, before);
}

TEST_F(PlotPainterTest, TilesAndScrolledPartsMatchTheWholePicture)
{
    // A dense zoomed survey: the picture drawn whole, drawn tile by tile, and
    // drawn only for a scrolled part of a larger box must agree pixel for pixel.
    QByteArrayList lines;
    for (int i = 0; i < 600; ++i)
        lines << QByteArray::number(1000 + i) + ' ' + QByteArray::number((i * 73) % 200 + 0.37 * (i % 3)) + ' '
                     + QByteArray::number((i * 41) % 150 + 0.5) + ' ' + QByteArray::number(100 + i * 0.37, 'f', 2);
    const PlotRecords records(lines);
    const PlotStyle style = PlotStyle::forZoom(4, layers(true, true, true));
    const QSize box(800, 600);
    const ScreenMapping mapping(extent(), box);

    QImage whole(box, QImage::Format_RGB32);
    whole.fill(Qt::white);
    PlotPainter painter;
    painter.paintImage(whole, {0, 0}, whole.rect(), records, mapping, style);

    QImage tiled(box, QImage::Format_RGB32);
    tiled.fill(Qt::white);
    for (int y = 0; y < box.height(); y += 170)
        for (int x = 0; x < box.width(); x += 230)
            painter.paintImage(tiled, {0, 0}, QRect(x, y, 230, 170), records, mapping, style);
    EXPECT_EQ(tiled, whole);

    const QRect part(333, 217, 300, 200);
    QImage scrolled(part.size(), QImage::Format_RGB32);
    scrolled.fill(Qt::white);
    painter.paintImage(scrolled, part.topLeft(), scrolled.rect(), records, mapping, style);
    EXPECT_EQ(scrolled, whole.copy(part));
}

TEST_F(PlotPainterTest, RasterPathAgreesWithPainterPath)
{
    const QByteArrayList lines = {"101 40 110 12.5", "A7 120 40 -3.25", "3 160 120 1234.567"};
    const PlotRecords records(lines);
    for (int zoom : {1, 5}) {
        SCOPED_TRACE(zoom);
        const PlotStyle style = PlotStyle::forZoom(zoom, layers(true, true, true));
        QImage fast(200, 150, QImage::Format_RGB32);
        fast.fill(Qt::white);
        QImage reference = fast;
        PlotPainter painter;
        painter.paintImage(fast, {0, 0}, fast.rect(), records, ScreenMapping(extent(), {200, 150}), style);
        {
            QPainter p(&reference);
            PlotPainter::paint(p, records, ScreenMapping(extent(), {200, 150}), style, reference.rect());
        }
        for (Ink ink : {Ink::Red, Ink::Blue, Ink::Green}) {
            const QRect a = inkBox(fast, ink), b = inkBox(reference, ink);
            EXPECT_NEAR(a.left(), b.left(), 1);
            EXPECT_NEAR(a.right(), b.right(), 2);
            EXPECT_NEAR(a.top(), b.top(), 1);
            EXPECT_NEAR(a.bottom(), b.bottom(), 2);
        }
    }
}

// Each layer draws in its own colour from the table, black included, on both
// drawing paths.
TEST_F(PlotPainterTest, MarkersTakeLayerOnesColour)
{
    struct Case
    {
        const char *name;
        QRgb marker, number, elevation;
    };
    const Case cases[] = {
        {"black markers", qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(0, 160, 0)},
        {"blue markers, black numbers", qRgb(0, 0, 255), qRgb(0, 0, 0), qRgb(128, 0, 128)},
        {"olive markers", qRgb(128, 128, 0), qRgb(255, 0, 0), qRgb(0, 0, 0)},
    };
    for (const Case &c : cases) {
        for (const int zoom : {1, 5}) {
            SCOPED_TRACE(std::string(c.name) + ", zoom " + std::to_string(zoom));
            LayerTable table = layers(true, true, true);
            table.Colour[1] = c.marker;
            table.Colour[2] = c.number;
            table.Colour[3] = c.elevation;
            const PlotStyle style = PlotStyle::forZoom(zoom, table);
            // Zoom 1 draws a dot on the point; zoom 5 a square ±2 with a 5-pixel pen over it.
            const QImage fast = render({"7 50 100 123.45"}, style);
            EXPECT_EQ(fast.pixel(50, 50) & 0xffffff, c.marker & 0xffffff);
            QImage reference(200, 150, QImage::Format_RGB32);
            reference.fill(Qt::white);
            {
                QPainter p(&reference);
                PlotPainter::paint(p, PlotRecords({"7 50 100 123.45"}), ScreenMapping(extent(), {200, 150}), style,
                                   reference.rect());
            }
            EXPECT_EQ(reference.pixel(50, 50) & 0xffffff, c.marker & 0xffffff);
        }
    }
}

// One painter drawing with one colour and then another changes its marker
// picture with the colour.
TEST_F(PlotPainterTest, MarkerPictureFollowsAColourChange)
{
    PlotPainter painter;
    for (const int zoom : {1, 5}) {
        for (const QRgb colour : {Red, Blue, qRgb(0, 0, 0), Red}) {
            SCOPED_TRACE(zoom);
            LayerTable table = layers(true, false, false);
            table.Colour[1] = colour;
            QImage image(200, 150, QImage::Format_RGB32);
            image.fill(Qt::white);
            painter.paintImage(image, {0, 0}, image.rect(), PlotRecords({"7 50 100 1"}),
                               ScreenMapping(extent(), {200, 150}), PlotStyle::forZoom(zoom, table));
            EXPECT_EQ(image.pixel(50, 50) & 0xffffff, colour & 0xffffff) << std::hex << colour;
        }
    }
}

TEST_F(PlotPainterTest, BandsAndThreadsLeaveThePictureAsOnePassDrawsIt)
{
    // Enough records in view for several threads, with numbers of glyphs
    // that reach high and low (Windows-1254 "Şİ" and "ğjy"), at the overview
    // size and zoomed: one thread, several, and strips whose bands begin on
    // other rows all give the same pixels.
    QByteArrayList lines;
    for (int i = 0; i < 30000; ++i)
        lines << QByteArray(i % 2 ? "\xde\xdd" : "\xf0jy") + QByteArray::number(i) + ' '
                     + QByteArray::number(qint64(i) * 7919 % 20000 / 100.0, 'f', 2) + ' '
                     + QByteArray::number(qint64(i) * 104729 % 15000 / 100.0, 'f', 2) + ' '
                     + QByteArray::number(100 + (i % 977) * 0.37, 'f', 2);
    const PlotRecords records(lines);
    const QSize image(640, 480);
    for (const int zoom : {1, 2, 6}) {
        SCOPED_TRACE(zoom);
        const PlotStyle style = PlotStyle::forZoom(zoom, layers(true, true, true));
        const QSize box = image * zoom;
        const ScreenMapping mapping(extent(), box);
        const QPoint origin((box.width() - image.width()) / 2, (box.height() - image.height()) / 2);
        const auto draw = [&](int threads, int strip) {
            PlotPainter::setMostThreads(threads);
            QImage picture(image, QImage::Format_RGB32);
            picture.fill(Qt::white);
            PlotPainter painter;
            for (int y = 0; y < image.height(); y += strip)
                painter.paintImage(picture, origin, QRect(0, y, image.width(), strip), records, mapping, style);
            return picture;
        };
        const QImage single = draw(1, image.height());
        EXPECT_EQ(draw(4, image.height()), single) << "several threads";
        EXPECT_EQ(draw(1, 37), single) << "strips of 37 rows";
    }
    PlotPainter::setMostThreads(4);
}

namespace {

// The markers as the plot's description has them, drawn straight with
// QPainter in one pass: a hollow rounded square ±markerHalf with corners of
// markerHalf in a pen penWidth wide, a single dot when markerHalf is 0.
QImage markersDrawnDirectly(QSize size, const std::vector<QPoint> &points, const PlotStyle &style)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(style.colour[1]), std::max(1, style.penWidth)));
    p.setBrush(Qt::NoBrush);
    const int mh = style.markerHalf;
    for (const QPoint &at : points) {
        if (mh == 0)
            p.drawPoint(at);
        else
            p.drawRoundedRect(QRectF(at.x() - mh, at.y() - mh, 2 * mh, 2 * mh), mh, mh);
    }
    return image;
}

// The pixels of marker ink (red) of a picture, row by row as text.
std::vector<std::string> redRows(const QImage &image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row(size_t(image.width()), '.');
        for (int x = 0; x < image.width(); ++x)
            if (inkAt(image, x, y) == Ink::Red)
                row[size_t(x)] = '#';
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// The plot is drawn in bands of rows; a marker whose point lies a few rows
// above or below a band's edge reaches into the next band and must be drawn
// there too. Points on every row round the edges at rows 128 and 256, with
// every choice of text layers (the texts reach further than the marker only
// on one side each): the marker pixels are those of the markers drawn
// straight with QPainter.
TEST_F(PlotPainterTest, MarkersAcrossBandEdgesAreWhole)
{
    const QSize box(400, 300);   // pixel (E, 300 − N)
    const ViewExtent extent{0, 0, 300, 400, 300, 400};
    QByteArrayList lines;
    std::vector<QPoint> pixels;
    for (const int edge : {128, 256}) {
        for (int k = 0; k < 9; ++k) {
            const QPoint at(20 + 40 * k, edge - 4 + k);
            lines << "1 " + QByteArray::number(at.x()) + ' ' + QByteArray::number(box.height() - at.y()) + " 5";
            pixels.push_back(at);
        }
    }
    const PlotRecords records(lines);
    const struct
    {
        const char *name;
        bool number, elevation;
    } cases[] = {{"markers alone", false, false}, {"with numbers", true, false},
                 {"with elevations", false, true}, {"with both", true, true}};
    for (const auto &c : cases) {
        for (const int zoom : {2, 3, 5, 6}) {
            SCOPED_TRACE(std::string(c.name) + ", zoom " + std::to_string(zoom));
            const PlotStyle style = PlotStyle::forZoom(zoom, layers(true, c.number, c.elevation));
            QImage image(box, QImage::Format_RGB32);
            image.fill(Qt::white);
            PlotPainter painter;
            painter.paintImage(image, {0, 0}, image.rect(), records, ScreenMapping(extent, box), style);
            EXPECT_EQ(redRows(image), redRows(markersDrawnDirectly(box, pixels, style)));
        }
    }
}

// Enough markers for several threads, none touching another, on every row
// round the band edges: the picture is the markers drawn straight, pixel for
// pixel.
TEST_F(PlotPainterTest, ThreadsDrawEveryMarkerWhole)
{
    const QSize box(1600, 1000);   // pixel (E, 1000 − N)
    const ViewExtent extent{0, 0, 1000, 1600, 1000, 1600};
    QByteArrayList lines;
    std::vector<QPoint> pixels;
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 124; ++j) {
            const QPoint at(4 + 8 * i, 4 + 8 * j + i % 8 - 4);
            lines << QByteArray::number(i * 1000 + j) + ' ' + QByteArray::number(at.x()) + ' '
                         + QByteArray::number(box.height() - at.y()) + " 1";
            pixels.push_back(at);
        }
    }
    const PlotRecords records(lines);
    const PlotStyle style = PlotStyle::forZoom(3, layers(true, false, false));
    ASSERT_LE(2 * (style.markerHalf + style.penWidth), 8) << "the markers keep apart";
    PlotPainter::setMostThreads(4);
    QImage image(box, QImage::Format_RGB32);
    image.fill(Qt::white);
    PlotPainter painter;
    painter.paintImage(image, {0, 0}, image.rect(), records, ScreenMapping(extent, box), style);
    EXPECT_TRUE(image == markersDrawnDirectly(box, pixels, style));
}

// Texts across band edges: numbers reach down from their point, elevations
// up; points on rows round the edges at rows 128 and 256 put parts of both on
// either side of an edge. Each record's number and elevation cover the same
// pixels (within the rounding of glyph places) as the one-pass drawing
// through QPainter.
TEST_F(PlotPainterTest, TextsAcrossBandEdgesAreWhole)
{
    const QSize box(600, 400);   // pixel (E, 400 − N)
    const ViewExtent extent{0, 0, 400, 600, 400, 600};
    QByteArrayList lines;
    std::vector<QPoint> pixels;
    for (const int edge : {128, 256}) {
        for (int k = 0; k < 6; ++k) {
            const QPoint at(20 + 95 * k, edge - 40 + 16 * k);
            lines << "\xde\xdd" + QByteArray::number(12345 + k) + ' ' + QByteArray::number(at.x()) + ' '
                         + QByteArray::number(box.height() - at.y()) + " 1234.56";
            pixels.push_back(at);
        }
    }
    const PlotRecords records(lines);
    for (const int zoom : {3, 6, 10}) {
        SCOPED_TRACE(zoom);
        const PlotStyle style = PlotStyle::forZoom(zoom, layers(true, true, true));
        QImage image(box, QImage::Format_RGB32);
        image.fill(Qt::white);
        PlotPainter painter;
        painter.paintImage(image, {0, 0}, image.rect(), records, ScreenMapping(extent, box), style);
        QImage reference(box, QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            QPainter p(&reference);
            PlotPainter::paint(p, records, ScreenMapping(extent, box), style, reference.rect());
        }
        for (const QPoint &at : pixels) {
            SCOPED_TRACE(QStringLiteral("point at (%1, %2)").arg(at.x()).arg(at.y()).toStdString());
            // The record's own part of the picture: its texts reach less than 90 pixels.
            const QRect own = QRect(at.x() - 20, at.y() - 90, 110, 150) & image.rect();
            for (const Ink ink : {Ink::Blue, Ink::Green}) {
                const QRect a = inkBox(image.copy(own), ink), b = inkBox(reference.copy(own), ink);
                ASSERT_FALSE(b.isEmpty());
                EXPECT_NEAR(a.left(), b.left(), 2);
                EXPECT_NEAR(a.right(), b.right(), 2);
                EXPECT_NEAR(a.top(), b.top(), 2);
                EXPECT_NEAR(a.bottom(), b.bottom(), 2);
            }
        }
    }
}
