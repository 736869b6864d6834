// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>
#include <QString>

class QPainter;

// Text on a printed page: record bytes decoded for printing, and text placed
// by the top-left corner of its character cell, as the printouts lay it out.

/// Record bytes (Windows-1254) as text for printing.
QString decodeForPrint(const QByteArray &bytes);

/// Writes `text` in the painter's font and pen with the top-left corner of
/// its character cell at (x, y); the background stays transparent.
void drawTextAt(QPainter &painter, int x, int y, const QString &text);
/// The same with the ascent of the painter's font already measured.
void drawTextAt(QPainter &painter, int x, int y, const QString &text, int ascent);
