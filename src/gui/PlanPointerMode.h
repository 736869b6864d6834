// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <Qt>

class QPainter;
class QPoint;

/// A pointer mode that the plan view hands its events to before its own
/// handling while the mode is active (the print frame). Positions are
/// paint-box pixels. The view keeps the plot in a cached picture, so a mode
/// draws its outline in drawOverlay() over that picture and asks the view to
/// repaint only the pixels it touches (PlanView::updateOverlay); nothing of
/// the plot is redrawn for it.
class PlanPointerMode
{
public:
    virtual ~PlanPointerMode() = default;

    /// True while the mode takes the view's events.
    virtual bool isActive() const = 0;

    /// The pointer moved; while active the move is the mode's alone (no
    /// readout, cursor or popup change in the view).
    virtual void pointerMoved(const QPoint &pos) = 0;
    /// A button was released. The left button reaches the mode before the
    /// view's zoom handling; the right button is the mode's alone.
    virtual void pointerReleased(Qt::MouseButton button, const QPoint &pos) = 0;
    /// Esc while active.
    virtual void escapePressed() = 0;
    /// The view is closing: leave the mode.
    virtual void viewClosed() = 0;
    /// Draws the mode's outline over the plot (the painter is on the paint box).
    virtual void drawOverlay(QPainter &painter) = 0;
};
