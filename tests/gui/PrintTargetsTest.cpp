// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The printouts' PDF files follow the rule of every other save: a pipe, a
// folder or a link that leads nowhere is refused and left as it was; past
// the file-size limit the job reports it, leaves no file and the program
// goes on.
#include "PrintPdf.h"

#include "core/KolmoError.h"
#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/FramePrint.h"
#include "core/printing/PrintSettings.h"
#include "gui/Printouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace printpdf;

namespace {

// Runs three print jobs against targets that cannot be written and checks the error text and the
// folder listing afterwards. records() builds the points, the fixture adds the settings,
// conversion and layers, and printouts() keeps each job as a callable that takes the fixture.
// errorOf() turns a job's KolmoError into its message, so both tests loop over the same jobs and
// compare strings. The PdfPrinting member supplies the folder and the PDF path named in those
// messages.
QByteArrayList records(int count)
{
    QByteArrayList lines;
    // A record takes 10 + 12 + 12 + 10 columns plus 11 fixed characters, 55 in all, so the buffer
    // holds it with its terminator.
    char line[96];
    for (int i = 0; i < count; ++i) {
        // The points form a grid 34 wide with a step of 6: i = 35 gives number 36, coordinates 905
        // + 6 = 911 and 1905 + 6 = 1911, and a third value of 100 + 35 % 7 = 100.
        std::snprintf(line, sizeof line, "%10d%12.3f%12.3f%10.3f 0 \"\" \"\" \"\"", i + 1, 905.0 + 6 * (i % 34),
                      1905.0 + 6 * (i / 34), 100.0 + i % 7);
        lines << QByteArray(line);
    }
    return lines;
}

class PrintTargets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        printSettings.scale = 1;
        layerTable.Visible[1] = 1;
    }
    // The part size outlives the fixture, so it is put back after each test; otherwise the next
    // test would start with the 100 or 0 of the last job.
    void TearDown() override { setFramePartRecords(DefaultFramePartRecords); }

    struct Printout
    {
        const char *name;
        std::function<void(PrintTargets &)> print;
    };
    static const std::vector<Printout> &printouts()
    {
        // Built once for the whole run while gtest makes a new fixture for each test, so the
        // callables capture nothing and reach the current fixture through their argument.
        static const std::vector<Printout> list = {
            {"coordinate summary",
             [](PrintTargets &t) { printCoordinateSummary(nullptr, records(40), t.printSettings, t.conversion); }},
            {"framed plot in parts",
             [](PrintTargets &t) {
                 // The two framed jobs differ just in this setting: parts of 100 for 900 records
                 // here, 0 for the plot drawn whole. It has to be set before the call, which has
                 // no argument for it.
                 setFramePartRecords(100);
                 printFramedPlot(nullptr, records(900), 1000.0, 2000.0, 2, t.printSettings, t.conversion,
                                 t.layerTable);
             }},
            {"framed plot whole",
             [](PrintTargets &t) {
                 setFramePartRecords(0);
                 printFramedPlot(nullptr, records(900), 1000.0, 2000.0, 2, t.printSettings, t.conversion,
                                 t.layerTable);
             }},
        };
        return list;
    }

    // The message of the job's error, or "<no error>".
    QString errorOf(const Printout &p)
    {
        // A job that succeeds yields "<no error>", which matches neither test's expected text.
        // Another type of exception passes through and gtest counts it as a failure.
        try {
            p.print(*this);
        } catch (const KolmoError &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    PdfPrinting out;
    LayerTable layerTable;
    OpenConversion conversion;
    PrintSettings printSettings;
};

} // namespace

TEST_F(PrintTargets, PipesFoldersAndLinksLeadingNowhereAreRefused)
{
    const QString elsewhere = out.dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    struct Target
    {
        const char *name;
        std::function<bool(const QString &)> make;
        QString reason;
        std::function<bool(const QString &)> unchanged;
    };
    // lstat looks at the path itself, so a link to a pipe would not pass for the pipe.
    const auto isFifo = [](const QString &path) {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    };
    const Target targets[] = {
        {"a pipe", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; },
         QStringLiteral("Not a regular file"), isFifo},
        {"a link into another folder that leads nowhere",
         [&](const QString &p) { return QFile::link(elsewhere + QStringLiteral("/stolen.pdf"), p); },
         QStringLiteral("Dangling symbolic link"),
         [&](const QString &p) {
             // The link must still be there and the folder it points into still empty; a job that
             // followed the link would have created stolen.pdf in it.
             return QFileInfo(p).isSymLink() && QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden
                                                                          | QDir::NoDotAndDotDot).isEmpty();
         }},
        {"a folder", [](const QString &p) { return QDir().mkdir(p); }, QStringLiteral("Is a directory"),
         [](const QString &p) { return QFileInfo(p).isDir() && QDir(p).isEmpty(); }},
    };
    for (const Printout &printout : printouts()) {
        for (const Target &target : targets) {
            SCOPED_TRACE(std::string(printout.name) + ", " + target.name);
            // QFile::remove takes away a pipe or a link, removeRecursively a folder. Without both,
            // the next target could not be made under the same name.
            QFile::remove(out.pdf);
            QDir(out.pdf).removeRecursively();
            ASSERT_TRUE(target.make(out.pdf));
            // Hidden entries are listed too, so a leftover temporary file whose name starts with a
            // dot would show up in the second listing.
            const QStringList before = QDir(out.dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
            EXPECT_EQ(errorOf(printout), QStringLiteral("\"%1\" dosyası oluşturulamadı. %2").arg(out.pdf, target.reason));
            EXPECT_TRUE(target.unchanged(out.pdf));
            EXPECT_EQ(QDir(out.dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
            EXPECT_TRUE(out.messages.isEmpty()) << "no question before the refusal";
        }
    }
}

// Under `ulimit -f` the signal of a write past the limit, left at its
// default, would end the program: the job ignores it, reports the write
// that failed and leaves no file, old or new, changed.
TEST_F(PrintTargets, FileSizeLimitIsAMessageAndTheProgramGoesOn)
{
    const auto saved = std::signal(SIGXFSZ, SIG_DFL);
    for (const Printout &printout : printouts()) {
        SCOPED_TRACE(printout.name);
        QFile::remove(out.pdf);
        const QStringList before = QDir(out.dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit unlimited = limit;
        // Only the soft limit drops to 4096 bytes. The hard limit stays, which lets the process
        // raise the soft one again without privileges.
        limit.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const QString error = errorOf(printout);
        // The limit covers each file the process writes, a redirected test log included, so it is
        // lifted before the checks print anything.
        setrlimit(RLIMIT_FSIZE, &unlimited);
        EXPECT_TRUE(error.startsWith(QStringLiteral("\"%1\" dosyası yazılamadı. ").arg(out.pdf))) << qPrintable(error);
        EXPECT_TRUE(error.contains(QStringLiteral("File too large"))) << qPrintable(error);
        EXPECT_EQ(QDir(out.dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    }
    std::signal(SIGXFSZ, saved);
}
