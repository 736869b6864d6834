// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "gui/PlanPointerMode.h"

#include <QPoint>
#include <QRegion>

#include <optional>

class QAction;
class QMenu;
class PrintFrameHost;
struct OpenConversion;
struct PrintSettings;
struct LayerTable;

/// The print frame as last drawn.
struct PrintFrameState
{
    bool active = false;          ///< the print-frame mode is on
    std::optional<QPoint> centre; ///< centre in plan-view pixels; empty while no frame is shown
    int halfWidth = 0;            ///< half the frame's width and height, plan-view pixels
    int halfHeight = 0;
};

/// The print frame of the plan view: a rectangle the size of the paper at
/// 1:(1000 × PrintSettings::scale) follows the pointer over the plot; a left click
/// asks and prints the framed points, a right click turns the paper, Esc
/// leaves. It owns the frame's state (PrintFrameState) and uses the program's
/// print settings it is given (scale and orientation). The
/// frame is drawn NOT-XOR over the cached plot in layer 1's colour, with a
/// pen as wide as the plot's; moving it repaints only the two outlines.
class PrintFrameMode final : public PlanPointerMode
{
public:
    PrintFrameMode(PrintFrameHost &view, PrintSettings &settings, const OpenConversion &conversion,
                   const LayerTable &layers)
        : m_view(view), m_settings(settings), m_conversion(conversion), m_layers(layers)
    {
    }

    /// Set-up of the mode (startPrintFrame): cursor 115, popup detached, the frame's half
    /// sizes from the view's metres per pixel and the paper's orientation, no
    /// frame shown until the pointer moves. Returns false and changes nothing
    /// when the plot has not been drawn with points (no metres per pixel).
    bool startPrintFrame();

    /// True when the view can take the frame: it holds records and its plot
    /// has been drawn with points, so that its metres per pixel are known.
    bool canStart() const;

    /// Adds the popup item "Çerçeveli Yazdır (1/1000)" (objectName
    /// "printFrameAction") before the menu's last separator; it runs `startPrintFrame` and is
    /// enabled only while canStart() holds.
    QAction *addMenuItem(QMenu &popup);

    /// The frame's state (tests and the view read it).
    const PrintFrameState &state() const { return m_state; }
    /// Leaves the mode without touching the view (the view is closing).
    void leave() { m_state.active = false; }

    bool isActive() const override;
    void pointerMoved(const QPoint &pos) override;
    void pointerReleased(Qt::MouseButton button, const QPoint &pos) override;
    void escapePressed() override;
    void viewClosed() override;
    void drawOverlay(QPainter &painter) override;

private:
    /// Confirmation, then the print of the area centred on `pos`; the mode ends.
    void confirmAndPrint(const QPoint &pos);
    /// Takes the frame off the view (if one is shown).
    void removeFrame();
    /// Pixels the frame's outline covers around the current centre.
    QRegion outlineRegion() const;
    int penWidth() const;

    PrintFrameHost &m_view;
    PrintSettings &m_settings;
    const OpenConversion &m_conversion;
    const LayerTable &m_layers;
    PrintFrameState m_state;
};
