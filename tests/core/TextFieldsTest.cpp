// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/records/TextFields.h"

#include <gtest/gtest.h>

TEST(NextToken, CutsWordsAndYieldsZeroWhenExhausted)
{
    QByteArray text("  12  34");
    EXPECT_EQ(NextToken(text), "12");
    // The call shortens the text itself but leaves the space after the word, which the next call
    // skips.
    EXPECT_EQ(text, " 34");
    EXPECT_EQ(NextToken(text), "34");
    EXPECT_EQ(text, "");
    EXPECT_EQ(NextToken(text), "0");
    EXPECT_EQ(NextToken(text), "0");
}

TEST(PadLeft, RightAlignsAndNeverCuts)
{
    EXPECT_EQ(PadLeft("7", 3), "  7");
    // Five characters already exceed the width of 3, so no space is added.
    EXPECT_EQ(PadLeft("12345", 3), "12345");
}
