// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QRect>
#include <QSize>

/// Smallest size worth opening a window beside another at, pixels.
inline constexpr QSize SmallestBesideSize(300, 200);

/// Where a window of frame size `wanted` opens beside the window whose frame
/// is `served`, on a screen whose usable area is `screen` (all in screen
/// pixels, frames including the window manager's decorations). Tried in
/// this order: right of it, left of it, below it, above it, the first side
/// where `wanted` fits whole. Failing that, the side with the largest room
/// of at least SmallestBesideSize, the window shrunk to that room. Failing
/// that (a window that fills the screen), over it at the screen's right
/// edge. Beside a side, the window lines up with the served window's top
/// (left and right) or left edge (below and above), moved back onto the
/// screen where it would stick out. The result never exceeds `screen`.
QRect placeBeside(const QRect &served, QSize wanted, const QRect &screen);

/// Where a window opens beside another, and where that other one goes.
struct BesidePlacement
{
    QRect window;      ///< frame of the window that opens
    QPoint servedAt;   ///< frame position of the served window (where it was, unless moved aside)
};

/// placeBeside, making room first where no side of the served window has
/// SmallestBesideSize but the screen would (a window in the middle of a
/// small screen): the served window goes against the screen's edge on the
/// side with less room (left or right, else top or bottom, its other
/// coordinate kept), and the new window opens beside it there. A window that
/// leaves no such room on the screen (maximised) stays, and the new one
/// opens over it as placeBeside says.
BesidePlacement placeBesideMakingRoom(const QRect &served, QSize wanted, const QRect &screen);
