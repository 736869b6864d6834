#include "app/CommandLine.h"

#include <gtest/gtest.h>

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
