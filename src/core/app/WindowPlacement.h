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
