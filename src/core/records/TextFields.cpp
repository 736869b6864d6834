// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/records/TextFields.h"

// Takes space-separated fields off the front of a line, shrinking the caller's text with each
// call, and pads text back to a column's width.
QByteArray NextToken(QByteArray &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == ' ')
        ++start;
    const qsizetype space = text.indexOf(' ', start);
    QByteArray word;
    if (space >= 0) {
        word = text.mid(start, space - start);
        text.remove(0, space + 1);
    } else {
        word = text.mid(start);
        text.clear();
        // Reached with empty or all-blank text, so a missing field becomes "0".
        if (word.isEmpty())
            word = QByteArrayLiteral("0");
    }
    return word;
}

QByteArray PadLeft(const QByteArray &text, int width)
{
    if (text.size() >= width)
        return text;
    return QByteArray(width - text.size(), ' ') + text;
}
