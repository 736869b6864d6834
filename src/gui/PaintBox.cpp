// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/PaintBox.h"

#include <QPaintEvent>
#include <QPainter>

// Passes painting on as a signal with the painter and exposed rectangle, drawing nothing itself.
PaintBox::PaintBox(QWidget *parent) : QWidget(parent)
{
    // Qt skips erasing, so painted() receivers must fill the rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void PaintBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    emit painted(painter, event->rect());
}
