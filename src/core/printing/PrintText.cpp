// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/PrintText.h"

#include "core/records/RecordListModel.h"

#include <QFontMetrics>
#include <QPainter>

#include <string_view>

QString decodeForPrint(const QByteArray &bytes)
{
    // One table for the code page, made once: opening a decoder costs far
    // more than decoding a field, and a printout decodes millions of them.
    return decodeRecord(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void drawTextAt(QPainter &painter, int x, int y, const QString &text)
{
    drawTextAt(painter, x, y, text, painter.fontMetrics().ascent());
}

void drawTextAt(QPainter &painter, int x, int y, const QString &text, int ascent)
{
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(QPoint(x, y + ascent), text);
}
