// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/SummaryPrint.h"

#include "core/printing/PrintText.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace {

const QColor Black(0, 0, 0);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

const char *const ColumnTitles[4] = {" Nokta No", "   X", "   Y", "   Z"};

} // namespace

void drawSummaryHeader(QPainter &painter, const SummaryGeometry &g, int pageNumber)
{
    const QPen linePen(Green, 1);
    painter.setFont(QFont(QStringLiteral("Times New Roman"), 12));
    const int ascent = painter.fontMetrics().ascent();

    painter.setPen(Black);
    drawTextAt(painter, g.left, g.mm(2), QStringLiteral("Dravik Koordinat Çıktısı"), ascent);
    drawTextAt(painter, g.right - g.mm(15), g.mm(2), QStringLiteral("Sayfa:") + QString::number(pageNumber), ascent);
    painter.setPen(Red);
    drawTextAt(painter, g.left, g.mm(12), QStringLiteral("KOORDİNE ÖZET ÇİZELGESİ"), ascent);

    for (int k = 0; k < SummaryRuledLines; ++k) {
        painter.setPen(linePen);
        const int y = g.ruledLine(k);
        painter.drawLine(g.left, y, g.right, y);
    }
    for (int j = 0; j < 5; ++j) {
        painter.setPen(linePen);
        painter.drawLine(g.column[j], g.top, g.column[j], g.bottom);
        if (j < 4) {
            painter.setPen(Green);
            drawTextAt(painter, g.column[j] + g.mm(5), g.top + g.mm(1), QString::fromLatin1(ColumnTitles[j]), ascent);
        }
    }

    painter.setFont(QFont(QStringLiteral("Courier New"), 10));
    painter.setPen(Black);
}

bool drawCoordinateSummary(QPagedPaintDevice &device, QPainter &painter, const QByteArrayList &records,
                           const PrintProgress &progress)
{
    const SummaryGeometry g = summaryGeometry(device.width(), A4ShortMM);
    int page = 1;
    drawSummaryHeader(painter, g, page);
    // The header leaves one font for every row: look its glyphs up once, and
    // draw each row's four fields as one run.
    GlyphRunWriter rowText(painter);
    // Positions that are the same on every page, rounded once.
    const int fieldLeft[4] = {g.column[0] + g.mm(3), g.column[1] + g.mm(3), g.column[2] + g.mm(3),
                              g.column[3] + g.mm(3)};
    int rowTop[SummaryRowsPerPage + 1];
    for (int row = 0; row <= SummaryRowsPerPage; ++row)
        rowTop[row] = g.rowTop(row);
    const qsizetype total = records.size();
    int n = 0;
    painter.setPen(Black);
    for (qsizetype i = 0; i < total; ++i) {
        const QByteArray &record = records[i];
        ++n;
        const int y = rowTop[n];
        for (int j = 0; j < 4; ++j)
            rowText.write(painter, fieldLeft[j], y, summaryFieldText(record, j));
        rowText.flush(painter);
        // The break follows the 36th record, so a full last page is
        // followed by one with only the header and the grid.
        if (n >= SummaryRowsPerPage) {
            if (progress && !progress(i + 1, total))
                return false;
            if (!device.newPage())
                return false;
            drawSummaryHeader(painter, g, ++page);
            n = 0;
        }
    }
    return !progress || progress(total, total);
}
