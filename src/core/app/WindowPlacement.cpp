// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/app/WindowPlacement.h"

#include <algorithm>

namespace {

enum class Side { Right, Left, Below, Above };

/// The free part of `screen` on `side` of `served`; empty when there is none.
QRect roomOn(Side side, const QRect &served, const QRect &screen)
{
    QRect room = screen;
    switch (side) {
    case Side::Right: room.setLeft(served.right() + 1); break;
    case Side::Left: room.setRight(served.left() - 1); break;
    case Side::Below: room.setTop(served.bottom() + 1); break;
    case Side::Above: room.setBottom(served.top() - 1); break;
    }
    return room.isValid() ? room : QRect();
}

/// `size` placed in `room` against `served`: next to its edge on that side,
/// lined up with its top or left edge, kept inside `room`.
QRect placeIn(Side side, QSize size, const QRect &room, const QRect &served)
{
    QRect r(QPoint(0, 0), size);
    switch (side) {
    case Side::Right: r.moveTopLeft({room.left(), served.top()}); break;
    case Side::Left: r.moveTopLeft({room.right() + 1 - size.width(), served.top()}); break;
    case Side::Below: r.moveTopLeft({served.left(), room.top()}); break;
    case Side::Above: r.moveTopLeft({served.left(), room.bottom() + 1 - size.height()}); break;
    }
    r.moveLeft(std::clamp(r.left(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    r.moveTop(std::clamp(r.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    return r;
}

} // namespace

QRect placeBeside(const QRect &served, QSize wanted, const QRect &screen)
{
    wanted = wanted.boundedTo(screen.size());
    const Side sides[] = {Side::Right, Side::Left, Side::Below, Side::Above};
    for (Side side : sides) {
        const QRect room = roomOn(side, served, screen);
        if (room.width() >= wanted.width() && room.height() >= wanted.height())
            return placeIn(side, wanted, room, served);
    }
    // No side takes it whole: shrunk into the largest room that is not too small.
    QRect best;
    qint64 bestArea = 0;
    for (Side side : sides) {
        const QRect room = roomOn(side, served, screen);
        const QSize size = wanted.boundedTo(room.size());
        const qint64 area = qint64(size.width()) * size.height();
        if (size.width() >= SmallestBesideSize.width() && size.height() >= SmallestBesideSize.height() && area > bestArea) {
            bestArea = area;
            best = placeIn(side, size, room, served);
        }
    }
    if (bestArea > 0)
        return best;
    // Over the window, at the screen's right edge, level with its top where that fits.
    QRect over(QPoint(screen.right() + 1 - wanted.width(), served.top()), wanted);
    over.moveTop(std::clamp(over.top(), screen.top(), screen.bottom() + 1 - wanted.height()));
    return over;
}

BesidePlacement placeBesideMakingRoom(const QRect &served, QSize wanted, const QRect &screen)
{
    const QRect plain = placeBeside(served, wanted, screen);
    if (!plain.intersects(served))
        return {plain, served.topLeft()};
    QRect moved = served;
    if (screen.width() - served.width() >= SmallestBesideSize.width() && screen.height() >= SmallestBesideSize.height()) {
        if (screen.right() - served.right() >= served.left() - screen.left())
            moved.moveLeft(screen.left());
        else
            moved.moveRight(screen.right());
    } else if (screen.height() - served.height() >= SmallestBesideSize.height()
               && screen.width() >= SmallestBesideSize.width()) {
        if (screen.bottom() - served.bottom() >= served.top() - screen.top())
            moved.moveTop(screen.top());
        else
            moved.moveBottom(screen.bottom());
    } else {
        return {plain, served.topLeft()};
    }
    return {placeBeside(moved, wanted, screen), moved.topLeft()};
}
