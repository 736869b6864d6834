// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The placement unit's own promises: hidden names of long names cut at a
// character's start, a roll-forward that never replaces a file put in place
// since, signals the caller ignores staying ignored, and a journal held
// while its placement runs.
#include "core/files/OutputFiles.h"
#include "../ChildProcess.h"
#include "../TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The names in a folder that start with a dot, as bytes.
QByteArrayList hiddenNames(const QString &folder)
{
    QByteArrayList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    while (const dirent *entry = dir ? ::readdir(dir) : nullptr) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') && name != "." && name != "..")
            names.append(name);
    }
    if (dir)
        ::closedir(dir);
    return names;
}

class OutputFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { setOutputFault({}); }
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
};

} // namespace

// A name too long for ".NAME.kolmo-XXXXXXX" within the 255 bytes of a file
// name keeps 240 - 1 - 8 = 231 bytes at most, then "~" and 8 digits of its
// digest; the cut goes back to the start of the character it falls in.
// 120 × "ş" (2 bytes each) + ".ncn" = 244 bytes: byte 231 is the second of
// a "ş", so 230 bytes (115 letters) stay. 80 × "€" (3 bytes) + ".ncn": byte
// 231 begins the 78th "€", so 231 bytes (77 letters) stay.
TEST_F(OutputFiles, LongNamesAreCutAtTheStartOfACharacter)
{
    struct Case
    {
        const char *name;
        QString letter;
        int count, kept;
    };
    const Case cases[] = {
        {"two-byte letters", QStringLiteral("ş"), 120, 115},
        {"three-byte letters", QStringLiteral("€"), 80, 77},
    };
    // Hidden named files, as on a file system without unnamed ones.
    setOutputFault([](OutputStep step) { return step == OutputStep::CreateUnnamed ? EOPNOTSUPP : 0; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = m_dir.filePath(c.letter.repeated(c.count) + QStringLiteral(".ncn"));
        ASSERT_EQ(QFile::encodeName(QFileInfo(target).fileName()).size(), 244);
        const OutputSignalGuard guard;
        StagedFile staged(target, true);
        const QByteArrayList names = hiddenNames(m_dir.path());
        ASSERT_EQ(names.size(), 1);
        const QByteArray &name = names.first();
        const QByteArray start = "." + c.letter.repeated(c.kept).toUtf8() + "~";
        EXPECT_TRUE(name.startsWith(start)) << name.left(40).toHex().toStdString();
        EXPECT_LE(name.size(), 255);
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(name));
        EXPECT_FALSE(utf8.hasError()) << "half a letter in the hidden name";
    }
}

// A run killed before it swapped any output leaves both staged; meanwhile
// another file is put in place of the first. Completing the placement
// keeps that file (the new one it would replace is stale) and places the
// second output, whose old file is still the one the journal names.
TEST_F(OutputFiles, RollForwardNeverReplacesAFilePutInPlaceSince)
{
    const QString ncn = path("out.ncn"), dxf = path("out.dxf");
    writeFile(ncn, "old ncn");
    writeFile(dxf, "old dxf");
    const int status = inChild([&] {
        setOutputFault([](OutputStep step) {
            if (step == OutputStep::Exchange)
                ::raise(SIGKILL);
            return 0;
        });
        const OutputSignalGuard guard;
        StagedFile a(ncn, true), b(dxf, true);
        a.writeAll(QByteArray("new ncn"));
        b.writeAll(QByteArray("new dxf"));
        a.finish();
        b.finish();
        placeOutputs({&a, &b});
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(readAll(ncn), "old ncn");
    // Another file in the first output's place, as a save would put it.
    writeFile(path("since.tmp"), "put in place since");
    ASSERT_EQ(::rename(QFile::encodeName(path("since.tmp")).constData(), QFile::encodeName(ncn).constData()), 0);

    const InterruptedPlacement done = completeInterruptedPlacement({ncn, dxf});
    EXPECT_EQ(done.placed, QStringList{dxf});
    EXPECT_EQ(done.notes, QStringList());
    EXPECT_EQ(readAll(ncn), "put in place since");
    EXPECT_EQ(readAll(dxf), "new dxf");
    EXPECT_EQ(hiddenNames(m_dir.path()), QByteArrayList());
}

// A cleanup signal the caller set to be ignored (as nohup does with HUP)
// stays ignored while outputs are written, and after.
TEST_F(OutputFiles, ASignalTheCallerIgnoresStaysIgnored)
{
    for (const int signal : OutputSignalGuard::cleanupSignals()) {
        SCOPED_TRACE(signal);
        const int status = inChild([&] {
            std::signal(signal, SIG_IGN);
            {
                const OutputSignalGuard guard;
                StagedFile staged(path("out.ncn"), true);
                ::raise(signal);
            }
            struct sigaction after;
            sigaction(signal, nullptr, &after);
            return after.sa_handler == SIG_IGN ? 0 : 1;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

// While a placement runs, its journals are held: completing "an
// interrupted placement" of the same outputs meanwhile does nothing, and
// the running placement ends with every output new.
TEST_F(OutputFiles, ARunningPlacementsJournalIsNotCompletedByAnother)
{
    const QString ncn = path("out.ncn"), dxf = path("out.dxf");
    writeFile(ncn, "old ncn");
    writeFile(dxf, "old dxf");
    const OutputSignalGuard guard;
    StagedFile a(ncn, true), b(dxf, true);
    a.writeAll(QByteArray("new ncn"));
    b.writeAll(QByteArray("new dxf"));
    a.finish();
    b.finish();
    bool looked = false;
    InterruptedPlacement meanwhile;
    setOutputFault([&](OutputStep step) {
        if (step == OutputStep::Exchange && !looked) {
            looked = true;
            meanwhile = completeInterruptedPlacement({ncn, dxf});
        }
        return 0;
    });
    placeOutputs({&a, &b});
    setOutputFault({});
    ASSERT_TRUE(looked);
    EXPECT_EQ(meanwhile.placed, QStringList());
    EXPECT_EQ(meanwhile.notes, QStringList());
    EXPECT_EQ(readAll(ncn), "new ncn");
    EXPECT_EQ(readAll(dxf), "new dxf");
    EXPECT_EQ(hiddenNames(m_dir.path()), QByteArrayList());
}
