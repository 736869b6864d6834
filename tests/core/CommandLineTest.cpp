// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/app/CommandLine.h"
#include "core/app/Version.h"

#include <gtest/gtest.h>

#include <vector>

// Checks how the program's arguments are read, from the raw argv to the decision between opening
// windows and printing a text. programArguments() turns argv into a list, commandLineRequest()
// judges that list by its first entry, commandLineFile() picks the file from it, and
// hasMesExtension() tests a name's ending. commandLineText() supplies what is printed for a
// request. The functions are called separately on fixed input, so no test depends on another.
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
        // The table holds UTF-8 bytes, so they must be decoded as such for names like "ölçü
        // 1.MES". The ending is compared as it stands: a trailing blank is not trimmed and makes
        // the name fail.
        EXPECT_EQ(hasMesExtension(QString::fromUtf8(c.argument)), c.accepted);
    }
}

TEST(CommandLine, OnlyTheFirstNonEmptyArgumentCounts)
{
    EXPECT_EQ(commandLineFile({}), QString());
    EXPECT_EQ(commandLineFile({QString()}), QString());
    // The first argument alone decides. When it is empty the result is empty, and the search does
    // not go on to a.MES. Qt treats null and empty strings as equal, so either would pass here.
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
    // Qt's application object takes options it knows, such as -platform with its value, out of the
    // argument list. Here they must stay, so that "-platform" remains the first argument and
    // ORNEK.MES does not move up into its place. Only the program name is dropped.
    const Case cases[] = {
        {"no argument", {"kolmo"}, {}},
        {"platform option", {"kolmo", "-platform", "ORNEK.MES"}, {"-platform", "ORNEK.MES"}},
        {"reverse option", {"kolmo", "-reverse"}, {"-reverse"}},
        {"style option", {"kolmo", "-style", "ORNEK.MES"}, {"-style", "ORNEK.MES"}},
        {"file with blanks", {"kolmo", "/veri/ÖLÇÜ 1.MES"}, {QStringLiteral("/veri/ÖLÇÜ 1.MES")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The vector has no null pointer after its last entry, so the function must rely on the
        // count.
        EXPECT_EQ(programArguments(int(c.argv.size()), c.argv.data()), c.expected);
    }
    // With a count of zero there is not even a program name to skip, and the null array must not
    // be read.
    EXPECT_TRUE(programArguments(0, nullptr).isEmpty());
}

// --version and --help print and end only as the first argument; every other
// argument, including near misses and those options later on the line, is
// the file that start-up checks for ".MES".
TEST(CommandLine, VersionAndHelpRequests)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        CommandLineRequest request;
    };
    // The match is exact and sensitive to case, and -h is the one short form. An empty first
    // argument still occupies its place, so a --help after it is not a request.
    const Case cases[] = {
        {"no argument", {}, CommandLineRequest::Windows},
        {"a raw file", {"ORNEK.MES"}, CommandLineRequest::Windows},
        {"version", {"--version"}, CommandLineRequest::Version},
        {"version with more", {"--version", "ORNEK.MES"}, CommandLineRequest::Version},
        {"help", {"--help"}, CommandLineRequest::Help},
        {"short help", {"-h"}, CommandLineRequest::Help},
        {"version after a file", {"ORNEK.MES", "--version"}, CommandLineRequest::Windows},
        {"single dash", {"-version"}, CommandLineRequest::Windows},
        {"capitals", {"--VERSION"}, CommandLineRequest::Windows},
        {"an abbreviation", {"--vers"}, CommandLineRequest::Windows},
        {"a file named so", {"--help.MES"}, CommandLineRequest::Windows},
        {"empty first argument", {"", "--help"}, CommandLineRequest::Windows},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commandLineRequest(c.arguments), c.request);
    }
}

TEST(CommandLine, VersionAndHelpTexts)
{
    const QStringList version = commandLineText(CommandLineRequest::Version).split(QLatin1Char('\n'));
    ASSERT_GE(version.size(), 6);
    // The version joins the literal at compile time, which requires KOLMO_VERSION to be a string
    // literal itself.
    EXPECT_EQ(version[0], QStringLiteral("kolmo " KOLMO_VERSION));
    EXPECT_EQ(version[2], QStringLiteral("License GPL-3.0-or-later: GNU GPL version 3 or later "
                                         "<https://gnu.org/licenses/gpl.html>."));
    EXPECT_EQ(version[4], QStringLiteral("There is NO WARRANTY, to the extent permitted by law."));
    EXPECT_EQ(version[5], QStringLiteral("Source code: https://kolmo.org/source/"));
    EXPECT_TRUE(commandLineText(CommandLineRequest::Help).startsWith(QStringLiteral("Usage: kolmo [FILE.MES]\n")));
    // Opening the windows prints nothing, so this request has an empty text.
    EXPECT_TRUE(commandLineText(CommandLineRequest::Windows).isEmpty());
}
