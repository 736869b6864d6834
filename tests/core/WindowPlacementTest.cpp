// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/app/WindowPlacement.h"

#include <QString>

#include <gtest/gtest.h>

// Where the help window opens beside the window it serves; every expectation
// is worked out by hand from the rectangles (x, y, width, height).

TEST(PlaceBeside, SidesShrinkingAndOverlap)
{
    struct Case
    {
        const char *name;
        QRect screen, served;
        QSize wanted;
        QRect expected;
    };
    const QRect fullHd(0, 0, 1920, 1080), small(0, 0, 1024, 768);
    const QSize help(650, 590);
    const Case cases[] = {
        // Room right of x 1131 … 1919: beside it, top edges level.
        {"right of it", fullHd, {790, 285, 341, 536}, help, {1131, 285, 650, 590}},
        // 79 pixels to the right, 1500 to the left: against its left edge.
        {"left of it", fullHd, {1500, 100, 341, 536}, help, {850, 100, 650, 590}},
        // Level with its top it would end at y 1289: moved up to end at the screen's edge.
        {"moved up onto the screen", fullHd, {100, 700, 341, 300}, help, {441, 490, 650, 590}},
        // Nothing fits whole on 1024 × 768: 339 right, 342 left, 118 below, 120 above.
        // The left room is the largest: 342 × 590 against the left edge of the screen.
        {"shrunk into the larger side", small, {342, 120, 343, 530}, help, {0, 120, 342, 590}},
        // A full-width dialog: below it, lined up with its left edge.
        {"below a full-width window", small, {0, 100, 1024, 141}, {650, 500}, {0, 241, 650, 500}},
        // A maximised window leaves no room: over it, at the right edge.
        {"over a maximised window", QRect(0, 0, 1280, 1024), {0, 0, 1280, 1024}, help, {630, 0, 650, 590}},
        {"never larger than the screen", QRect(0, 0, 800, 600), {0, 0, 800, 600}, {1000, 700}, {0, 0, 800, 600}},
        // Rooms too small to be worth it (under 300 wide or 200 high) are not used.
        {"too little room anywhere", QRect(0, 0, 1000, 800), {100, 150, 800, 500}, help, {350, 150, 650, 590}},
        {"a second screen", QRect(1920, 0, 1280, 1024), {2000, 100, 343, 530}, help, {2343, 100, 650, 590}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeBeside(c.served, c.wanted, c.screen), c.expected);
    }
}

TEST(PlaceBeside, RoomIsMadeOnASmallScreen)
{
    struct Case
    {
        const char *name;
        QRect screen, served;
        QSize wanted;
        QRect expected;
        QPoint servedAt;
    };
    const QRect small(0, 0, 1024, 768);
    const QSize help(650, 590);
    const Case cases[] = {
        // A 467-wide window in the middle of 1024: 278 left, 279 right, both
        // under 300. Against the left edge it leaves 557 on its right.
        {"moved left", small, {278, 150, 467, 480}, help, {467, 150, 557, 590}, {0, 150}},
        // Less room on its right (267) than on its left (290): it goes right, the help left.
        {"moved right", small, {290, 150, 467, 480}, help, {0, 150, 557, 590}, {557, 150}},
        // 800 wide of 1000: only 200 beside it; 300 in height once it is at the top.
        {"moved up", QRect(0, 0, 1000, 800), {100, 150, 800, 500}, help, {100, 500, 650, 300}, {100, 0}},
        // Room enough already: nothing moves.
        {"room already", small, {0, 0, 467, 480}, help, {467, 0, 557, 590}, {0, 0}},
        // A maximised window: it stays, the help over it at the right edge.
        {"maximised", small, small, help, {374, 0, 650, 590}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BesidePlacement p = placeBesideMakingRoom(c.served, c.wanted, c.screen);
        EXPECT_EQ(p.window, c.expected);
        EXPECT_EQ(p.servedAt, c.servedAt);
        // Beside, not over, wherever the screen has the room.
        if (QString::fromLatin1(c.name) != QLatin1String("maximised")) {
            EXPECT_FALSE(p.window.intersects(QRect(p.servedAt, c.served.size())));
        }
    }
}
