// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/PrintText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringDecoder>

QString decodeForPrint(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1254");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);  // only without ICU; the digits and Latin letters still print
    return decoder.decode(bytes);
}

void drawTextAt(QPainter &painter, int x, int y, const QString &text)
{
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}
