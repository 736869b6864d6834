// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QWidget>

class QMouseEvent;

/// The plot surface of the plan view: a plain widget that hands its paint
/// and pointer events to the window (paintPlot, paintBoxPressed, …). It paints
/// every pixel itself and follows the pointer without a button pressed.
class PaintBox : public QWidget
{
    Q_OBJECT

public:
    explicit PaintBox(QWidget *parent = nullptr);

signals:
    /// Paint `exposed` (paint-box pixels) with `painter`.
    void painted(QPainter &painter, const QRect &exposed);
    void mouseDown(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseUp(QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override { emit mouseDown(event); }
    void mouseMoveEvent(QMouseEvent *event) override { emit mouseMove(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { emit mouseUp(event); }
};
