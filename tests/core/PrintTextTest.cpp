// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/PrintText.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

TEST(DecodeForPrint, GivesWhatAWindows1254DecoderGivesForEveryByte)
{
    QByteArray everyByte, backwards;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte.append(char(byte));
        backwards.prepend(char(byte));
    }
    struct Case
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"digits and a sign", QByteArray("  -1023.450")},
        {"Turkish letters", QByteArray("K\xD6\xDE" "E \xDD\xD0\xFD\xFE\xF0")},
        {"every byte, the undefined ones included", everyByte},
        {"every byte backwards", backwards},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringDecoder decoder("windows-1254");
        ASSERT_TRUE(decoder.isValid());
        const QString expected = decoder.decode(c.bytes);
        EXPECT_EQ(decodeForPrint(c.bytes), expected);
    }
    EXPECT_EQ(decodeForPrint(QByteArray("K\xD6\xDE" "E")), QStringLiteral("KÖŞE"));
}
