/*
 * Draws the points that fall on a framed print area onto a page. drawFramedPlot takes each record
 * apart word by word, gets its page position from pagePosition and draws a marker, the point
 * number and the elevation there, each under its own layer switch. The slanted elevation goes
 * through pegyaz, which leaves the painter as it found it. The other two public functions word the
 * confirmation question and work out the frame's rectangle.
 */
#include "printing/FramePrint.h"

#include "app/Hesap.h"
#include "conversion/RecordFormats.h"
#include "layers/LayerTable.h"
#include "printing/PrintText.h"
#include "view/Viewport.h"

#include <QPainter>

#include <string_view>

namespace {

/// Half the marker's side on the page, printer pixels.
constexpr int PrintMarkerHalf = 2;
constexpr int PageFontSize = 8;

// Alpha is dropped, so a table colour stored with alpha 0 still prints opaque.
QColor layerColour(QRgb colour)
{
    return QColor(qRed(colour), qGreen(colour), qBlue(colour));
}

bool readCoordinate(const QByteArray &word, double &value)
{
    return parseNumber(std::string_view(word.constData(), size_t(word.size())), value);
}

} // namespace

// The scale counts thousands: 5 reads 1/5000. Widening before the multiplication keeps large
// scales from overflowing an int.
QString frameQuestion(int scale)
{
    // The line break is a carriage return, as every question of the program writes it.
    return QStringLiteral("Seçtiğniz alan 1/") + QString::number(qint64(scale) * 1000)
           + QStringLiteral(" ölçeğinde\ryazdırılacak. Onaylıyormusunuz?");
}

QRect frameOutline(QPoint centre, int halfWidth, int halfHeight)
{
    return QRect(centre.x() - halfWidth, centre.y() - halfHeight, 2 * halfWidth, 2 * halfHeight);
}

// The angle is in tenths of a degree, counterclockwise: 450 becomes rotate(-45), as Qt turns
// clockwise for positive values.
bool pegyaz(QPainter &painter, int x, int y, int size, int angle, const QString &text)
{
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    QFont font = painter.font();
    font.setPointSize(size);
    painter.setFont(font);
    painter.translate(x, y);
    painter.rotate(-angle / 10.0);
    // drawText takes the baseline; moving it down by the ascent makes (x, y) the text's top left
    // corner, along the slant.
    painter.drawText(QPoint(0, painter.fontMetrics().ascent()), text);
    painter.restore();
    return true;
}

void drawFramedPlot(QPainter &painter, const FramePrintArea &area, const QByteArrayList &records,
                    const LayerTable &layers, int zoomFactor)
{
    const int z = zoomFactor;
    const QPen markerPen(layerColour(layers.Colour[1]), 1);
    painter.setBrush(Qt::NoBrush);
    // A pen equal to the painter's current one (black, 1 pixel) is not handed
    // on to the PDF engine, which would then stroke a hairline: start from none.
    painter.setPen(Qt::NoPen);
    painter.setFont(QFont(QStringLiteral("Arial"), PageFontSize));

    for (const QByteArray &record : records) {
        QByteArray rest = record;
        const QByteArray number = trimControl(NextToken(rest));
        double east = 0, north = 0, elevation = 0;
        // Operands run left to right, so the words are read as east, north, elevation. One that
        // does not read ends the plot, later records included.
        if (!readCoordinate(NextToken(rest), east) || !readCoordinate(NextToken(rest), north)
            || !readCoordinate(NextToken(rest), elevation))
            break;
        // A point without a page position is skipped alone.
        const std::optional<QPoint> at = pagePosition(area, east, north);
        if (!at)
            continue;
        const int x = at->x(), y = at->y();

        if (layers.drawn(1)) {
            painter.setPen(markerPen);
            painter.drawRoundedRect(QRect(x - PrintMarkerHalf, y - PrintMarkerHalf, 2 * PrintMarkerHalf,
                                          2 * PrintMarkerHalf),
                                    1, 1);
        }
        if (layers.drawn(2)) {
            // Set again for each record, because the previous elevation leaves its italic font in
            // the painter.
            painter.setFont(QFont(QStringLiteral("Arial"), PageFontSize));
            painter.setPen(layerColour(layers.Colour[2]));
            // Number and elevation go to opposite corners: with z = 3, a point at (100, 100) has
            // them at (97, 103) and (103, 95).
            drawTextAt(painter, x - z, y + z, decodeForPrint(number));
        }
        if (layers.drawn(3)) {
            QFont italic(QStringLiteral("Arial"), PageFontSize);
            italic.setItalic(true);
            painter.setFont(italic);
            painter.setPen(layerColour(layers.Colour[3]));
            // A quarter of the page font size, rounded: 2 points.
            pegyaz(painter, x + z, y - z - PrintMarkerHalf, PageFontSize / 4, 450,
                   QString::fromLatin1(formatElevation(elevation)));
        }
    }
}
