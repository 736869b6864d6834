// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CommandLine, ExtensionCheck)
{
    struct Case
    {
        const char *name;
        const char *argument;
        bool accepted;
    } cases[] = {
        {"windows path", "C:\\data\\A.MES", true},
        {"lower case", "a.mes", true},
        {"mixed case", "x.Mes", true},
        {"extension alone", ".MES", true},
        {"path with blanks", "/home/ali veli/ölçü 1.MES", true},
        {"non-ASCII before the extension", "çalışma.mEs", true},
        {"short extension", "a.ME", false},
        {"no dot", "MES", false},
        {"longer extension", "a.MESS", false},
        {"second extension", "a.MES.txt", false},
        {"other extension", "a.ms", false},
        {"one character", "M", false},
        {"two characters", "ES", false},
        {"three characters", "MES", false},
        {"trailing blank", "a.MES ", false},
        // Only a–z are upper-cased: a dotless ı or a full-width letter stays as it is.
        {"dotless i", "a.MıS", false},
        {"full-width letters", "a.\uFF4D\uFF45\uFF53", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasMesExtension(QString::fromUtf8(c.argument)), c.accepted);
    }
}

TEST(CommandLine, OnlyTheFirstNonEmptyArgumentCounts)
{
    EXPECT_EQ(commandLineFile({}), QString());
    EXPECT_EQ(commandLineFile({QString()}), QString());
    EXPECT_EQ(commandLineFile({QString(), QStringLiteral("a.MES")}), QString());
    EXPECT_EQ(commandLineFile({QStringLiteral("a b.MES"), QStringLiteral("c.txt")}), QStringLiteral("a b.MES"));
}

TEST(CommandLineTest, ProgramArgumentsKeepToolkitOptions)
{
    struct Case
    {
        const char *name;
        std::vector<const char *> argv;
        QStringList expected;
    };
    const Case cases[] = {
        {"no argument", {"kolmo"}, {}},
        {"platform option", {"kolmo", "-platform", "ORNEK.MES"}, {"-platform", "ORNEK.MES"}},
        {"reverse option", {"kolmo", "-reverse"}, {"-reverse"}},
        {"style option", {"kolmo", "-style", "ORNEK.MES"}, {"-style", "ORNEK.MES"}},
        {"file with blanks", {"kolmo", "/veri/ÖLÇÜ 1.MES"}, {QStringLiteral("/veri/ÖLÇÜ 1.MES")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(programArguments(int(c.argv.size()), c.argv.data()), c.expected);
    }
    EXPECT_TRUE(programArguments(0, nullptr).isEmpty());
}
