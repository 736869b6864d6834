// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/FramePrint.h"

#include "core/records/RecordStore.h"

#include "core/records/RecordFormats.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PrintText.h"
#include "core/view/PlotRecords.h"
#include "core/view/Viewport.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <string_view>

namespace {

/// Half the marker's side on the page, printer pixels.
constexpr int PrintMarkerHalf = 2;
constexpr int PageFontSize = 8;

QColor layerColour(QRgb colour)
{
    return QColor(qRed(colour), qGreen(colour), qBlue(colour));
}

} // namespace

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

bool drawSlantedText(QPainter &painter, int x, int y, int size, int angle, const QString &text)
{
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    QFont font = painter.font();
    font.setPointSize(size);
    painter.setFont(font);
    painter.translate(x, y);
    painter.rotate(-angle / 10.0);
    painter.drawText(QPoint(0, painter.fontMetrics().ascent()), text);
    painter.restore();
    return true;
}

namespace {

// The framed plot of `total` records, the i-th of them `recordAt(i)`.
template <class RecordAt>
void drawFramedRecords(QPainter &painter, const FramePrintArea &area, qsizetype total, const RecordAt &recordAt,
                       const LayerTable &layers, int zoomFactor, const QRect &page, FramePlotRecords which,
                       const FramePlotProgress &progress, const FramePlotParts &parts)
{
    const int z = zoomFactor;
    // One device pixel wide, never the zero-width hairline a device may take
    // for a pen it already holds.
    QPen markerPen(layerColour(layers.Colour[1]), 1);
    markerPen.setCosmetic(false);
    const QFont numberFont(QStringLiteral("Arial"), PageFontSize);
    QFont elevationFont(QStringLiteral("Arial"), PageFontSize);
    elevationFont.setItalic(true);
    QFont smallElevationFont = elevationFont;
    smallElevationFont.setPointSize(PageFontSize / 4);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(numberFont);

    // Furthest reach of a text, in device pixels: every character at most as
    // wide as the font's widest, plus a character for slant and side bearings.
    const QFontMetrics numberMetrics(numberFont, painter.device());
    const QFontMetrics elevationMetrics(smallElevationFont, painter.device());
    const int numberCharWidth = qMax(1, numberMetrics.maxWidth());
    const int numberHeight = numberMetrics.height();
    const int elevationCharWidth = qMax(1, elevationMetrics.maxWidth());
    const int elevationHeight = elevationMetrics.height();
    const bool markers = layers.drawn(1), numbers = layers.drawn(2), elevations = layers.drawn(3);
    const auto reachesPage = [&](int x, int y, qsizetype numberLength, double elevation) {
        if (markers && page.intersects(QRect(x - PrintMarkerHalf - 1, y - PrintMarkerHalf - 1,
                                             2 * PrintMarkerHalf + 3, 2 * PrintMarkerHalf + 3)))
            return true;
        if (numbers
            && page.intersects(QRect(x - z - numberCharWidth, y + z - 1,
                                     int(qMin<qsizetype>(numberLength + 2, 1 << 20)) * numberCharWidth,
                                     numberHeight + 2)))
            return true;
        if (elevations) {
            // "%7.2f" of a value below a million in size is at most 10 characters.
            const qsizetype length =
                std::fabs(elevation) < 1e6 ? 10 : formatElevation(elevation).size();
            // Turned about its corner, the text stays within its length plus height of it.
            const int reach = int(qMin<qsizetype>(length + 1, 1 << 20)) * elevationCharWidth + elevationHeight;
            const int ax = x + z, ay = y - z - PrintMarkerHalf;
            if (page.intersects(QRect(ax - reach, ay - reach, 2 * reach + 1, 2 * reach + 1)))
                return true;
        }
        return false;
    };

    const bool inParts = parts.recordsPerPart > 0 && parts.beginPart;
    qsizetype drawnInPart = 0;
    for (qsizetype i = 0; i < total; ++i) {
        // Often enough that a stop is felt at once, seldom enough to cost nothing.
        if (progress && (i & 0xFFF) == 0 && i > 0 && !progress(i, total))
            return;
        const RecordWords words(recordAt(i));
        double east = 0, north = 0, elevation = 0;
        if (!parseNumber(std::string_view(words.word[1].data(), size_t(words.word[1].size())), east)
            || !parseNumber(std::string_view(words.word[2].data(), size_t(words.word[2].size())), north)
            || !parseNumber(std::string_view(words.word[3].data(), size_t(words.word[3].size())), elevation))
            break;
        const std::optional<QPoint> at = pagePosition(area, east, north);
        if (!at)
            continue;
        const int x = at->x(), y = at->y();
        const std::string_view number =
            trimControlView(std::string_view(words.word[0].data(), size_t(words.word[0].size())));
        if (which == FramePlotRecords::ReachingThePage && !reachesPage(x, y, qsizetype(number.size()), elevation))
            continue;
        if (inParts && drawnInPart == parts.recordsPerPart) {
            if (!parts.beginPart())
                return;
            drawnInPart = 0;
        }
        ++drawnInPart;

        if (markers) {
            // Setting a pen equal to the painter's current one reaches no
            // device; going through no pen first makes sure this one does.
            painter.setPen(Qt::NoPen);
            painter.setPen(markerPen);
            painter.drawRoundedRect(QRect(x - PrintMarkerHalf, y - PrintMarkerHalf, 2 * PrintMarkerHalf,
                                          2 * PrintMarkerHalf),
                                    1, 1);
        }
        if (numbers) {
            painter.setFont(numberFont);
            painter.setPen(layerColour(layers.Colour[2]));
            drawTextAt(painter, x - z, y + z,
                       decodeForPrint(QByteArray(number.data(), qsizetype(number.size()))));
        }
        if (elevations) {
            painter.setFont(elevationFont);
            painter.setPen(layerColour(layers.Colour[3]));
            // A quarter of the page font size, rounded: 2 points.
            drawSlantedText(painter, x + z, y - z - PrintMarkerHalf, PageFontSize / 4, 450,
                   QString::fromLatin1(formatElevation(elevation)));
        }
    }
    if (progress)
        progress(total, total);
}

} // namespace

void drawFramedPlot(QPainter &painter, const FramePrintArea &area, const QByteArrayList &records,
                    const LayerTable &layers, int zoomFactor, const QRect &page, FramePlotRecords which,
                    const FramePlotProgress &progress, const FramePlotParts &parts)
{
    drawFramedRecords(
        painter, area, records.size(), [&records](qsizetype i) { return QByteArrayView(records[i]); }, layers,
        zoomFactor, page, which, progress, parts);
}

void drawFramedPlot(QPainter &painter, const FramePrintArea &area, const RecordLines &records,
                    const LayerTable &layers, int zoomFactor, const QRect &page, FramePlotRecords which,
                    const FramePlotProgress &progress, const FramePlotParts &parts)
{
    drawFramedRecords(
        painter, area, records.size(), [&records](qsizetype i) { return records.view(i); }, layers, zoomFactor,
        page, which, progress, parts);
}
