// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// What kolmo-convert trusts beside its outputs: a journal is acted on only
// when it is the run's own (run here as the unprivileged user "nobody",
// with files another user planted in a shared folder); a placement that a
// killed run left is completed from any working folder; every hidden file
// a killed run leaves is removed by the next run over that output; two runs
// over the same outputs never place them at once.
#include "cli/BatchConvert.h"
#include "core/files/OutputFiles.h"
#include "../ChildProcess.h"
#include "../TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString fixture(const char *name) { return QStringLiteral(TEST_DATA_DIR "/conversion/") + QString::fromUtf8(name); }

struct RunResult
{
    bool skipped = false;
    int code = -1;
    QString err;
};

RunResult convert(const QStringList &args)
{
    RunResult run;
    QString out;
    QTextStream outStream(&out), errStream(&run.err);
    run.code = runBatch(args, outStream, errStream);
    errStream.flush();
    return run;
}

const passwd *nobody()
{
    const passwd *user = getpwnam("nobody");
    return user && ::geteuid() == 0 && user->pw_uid != 0 ? user : nullptr;
}

// kolmo-convert run by "nobody" in a child process; skipped unless the
// tests run as root (who can become nobody and plant other users' files).
RunResult convertAsNobody(const QStringList &args)
{
    const passwd *user = nobody();
    int channel[2];
    if (!user || pipe(channel) != 0)
        return {true, -1, {}};
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0)
            _exit(99);
        const RunResult run = convert(args);
        const QByteArray err = run.err.toUtf8();
        const bool written = write(channel[1], err.constData(), size_t(err.size())) == err.size();
        _exit(written ? run.code : 98);
    }
    close(channel[1]);
    RunResult run;
    QByteArray err;
    char buffer[4096];
    for (ssize_t n; child > 0 && (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, qsizetype(n));
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) >= 98)
        return {true, -1, {}};
    run.code = WEXITSTATUS(status);
    run.err = QString::fromUtf8(err);
    return run;
}

// Every entry of a folder, hidden ones included: owner, kind and content.
std::map<QString, QByteArray> folderState(const QString &folder)
{
    std::map<QString, QByteArray> state;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot)) {
        struct stat st;
        ::lstat(QFile::encodeName(info.filePath()).constData(), &st);
        QByteArray entry = QByteArray::number(st.st_uid) + ' ' + QByteArray::number(st.st_mode, 8) + ' ';
        if (S_ISLNK(st.st_mode))
            entry += "-> " + QFile::encodeName(info.symLinkTarget());
        else if (S_ISREG(st.st_mode))
            entry += readAll(info.filePath());
        state[info.fileName()] = entry;
    }
    return state;
}

QStringList hiddenEntries(const QString &folder)
{
    QStringList hidden;
    for (const QString &name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name.startsWith(u'.'))
            hidden.append(name);
    return hidden;
}

QByteArray identityOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "-";
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}

bool own(const QString &path, uid_t uid, gid_t gid, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), uid, gid) == 0 && ::chmod(name.constData(), mode) == 0;
}

// One journal line, as a placement writes it.
QByteArray journalLine(const QString &target, const QString &staged, const QString &backup, const QByteArray &newFile,
                       const QByteArray &replaced)
{
    return QFile::encodeName(target).toPercentEncoding() + '\t' + QFile::encodeName(staged).toPercentEncoding() + '\t'
           + QFile::encodeName(backup).toPercentEncoding() + '\t' + newFile + '\t' + replaced + '\n';
}

QByteArray journalOf(const QByteArray &lines) { return "kolmo placement 1\n" + lines + "end\n"; }

} // namespace

// A journal beside the output that is not the run's own kind of file: the
// run leaves it and every file it names alone, says why, and goes on. The
// victim is "nobody" writing into a shared, sticky folder; root plays the
// other user.
TEST(JournalTrust, PlantedJournalsAreLeftAloneAndReported)
{
    const passwd *victim = nobody();
    if (!victim)
        GTEST_SKIP() << "needs root, to plant another user's files and run as nobody";
    const uid_t uid = victim->pw_uid;
    const gid_t gid = victim->pw_gid;

    struct Case
    {
        const char *name;
        QString reason;   // after "left alone, "; %1 the shared folder, %2 the victim's home
        // Plants the journal (and what it names) at `journal`; `shared` and `home` canonical.
        std::function<void(const QString &journal, const QString &shared, const QString &home)> plant;
    };
    // The victim's output, its hidden files, and a file of the victim's in a private folder.
    const auto out = [](const QString &shared) { return shared + QStringLiteral("/out.ncn"); };
    const auto hidden = [](const QString &shared, const char *digits) {
        return shared + QStringLiteral("/.out.ncn.kolmo-") + QLatin1String(digits);
    };
    const auto plantFile = [](const QString &path, const QByteArray &bytes, uid_t owner, gid_t group, mode_t mode) {
        writeFile(path, bytes);
        ASSERT_TRUE(own(path, owner, group, mode));
    };
    // A journal that would pass but for one thing: it names the output, a
    // file of the other user's to move into it, and a hidden file of the
    // victim's (a backup left behind, say) to remove.
    const auto wellFormed = [&](const QString &shared) {
        plantFile(hidden(shared, "evil"), "evil", 0, 0, 0644);
        plantFile(hidden(shared, "1ab"), "the victim's old copy", uid, gid, 0600);
        return journalOf(journalLine(out(shared), hidden(shared, "evil"), hidden(shared, "1ab"),
                                     identityOf(hidden(shared, "evil")), "-"));
    };
    const Case cases[] = {
        {"another user's", QStringLiteral("it belongs to another user"),
         [&](const QString &journal, const QString &shared, const QString &) {
             plantFile(journal, wellFormed(shared), 0, 0, 0644);
         }},
        {"a link to a journal of the victim's", QStringLiteral("it is a symbolic link"),
         [&](const QString &journal, const QString &shared, const QString &home) {
             plantFile(home + QStringLiteral("/j"), wellFormed(shared), uid, gid, 0600);
             ASSERT_TRUE(QFile::link(home + QStringLiteral("/j"), journal));
         }},
        {"writable by others", QStringLiteral("others may write it"),
         [&](const QString &journal, const QString &shared, const QString &) {
             plantFile(journal, wellFormed(shared), uid, gid, 0666);
         }},
        {"a hard link of the victim's journal", QStringLiteral("it has other names"),
         [&](const QString &journal, const QString &shared, const QString &home) {
             plantFile(home + QStringLiteral("/j"), wellFormed(shared), uid, gid, 0600);
             ASSERT_EQ(::link(QFile::encodeName(home + QStringLiteral("/j")).constData(),
                              QFile::encodeName(journal).constData()), 0);
         }},
        {"naming a foreign file to move in", QStringLiteral("it names a file that no placement of %1/out.ncn makes: %2/precious"),
         [&](const QString &journal, const QString &shared, const QString &home) {
             plantFile(journal, journalOf(journalLine(out(shared), home + QStringLiteral("/precious"), hidden(shared, "1ab"),
                                                      identityOf(home + QStringLiteral("/precious")), "-")),
                       uid, gid, 0600);
         }},
        {"a path with ..", QStringLiteral("it names a path that is not absolute and canonical: %1/../shared/out.ncn"),
         [&](const QString &journal, const QString &shared, const QString &) {
             const QString dotted = shared + QStringLiteral("/../shared/out.ncn");
             plantFile(hidden(shared, "2cd"), "new", uid, gid, 0600);
             plantFile(journal, journalOf(journalLine(dotted, hidden(shared, "2cd"), hidden(shared, "1ab"),
                                                      identityOf(hidden(shared, "2cd")), "-")),
                       uid, gid, 0600);
         }},
        {"a relative path", QStringLiteral("it names a path that is not absolute and canonical: shared/out.ncn"),
         [&](const QString &journal, const QString &shared, const QString &) {
             plantFile(hidden(shared, "2cd"), "new", uid, gid, 0600);
             plantFile(journal, journalOf(journalLine(QStringLiteral("shared/out.ncn"), hidden(shared, "2cd"),
                                                      hidden(shared, "1ab"), identityOf(hidden(shared, "2cd")), "-")),
                       uid, gid, 0600);
         }},
        // The victim's own journal of an earlier run over two outputs, one
        // of which this run does not name: the other output stays as it is.
        {"naming an output that is not this run's",
         QStringLiteral("it names a file that is not an output of this run: %2/other.ncn"),
         [&](const QString &journal, const QString &shared, const QString &home) {
             const QString other = home + QStringLiteral("/other.ncn");
             const QString otherStaged = home + QStringLiteral("/.other.ncn.kolmo-3ef");
             plantFile(other, "the victim's other output", uid, gid, 0644);
             plantFile(otherStaged, "a stale new file", uid, gid, 0644);
             plantFile(hidden(shared, "2cd"), "new", uid, gid, 0600);
             plantFile(journal,
                       journalOf(journalLine(out(shared), hidden(shared, "2cd"), hidden(shared, "1ab"),
                                             identityOf(hidden(shared, "2cd")), "-")
                                 + journalLine(other, otherStaged, home + QStringLiteral("/.other.ncn.kolmo-4gh"),
                                               identityOf(otherStaged), identityOf(other))),
                       uid, gid, 0600);
         }},
        {"malformed", QStringLiteral("it is malformed"),
         [&](const QString &journal, const QString &, const QString &) {
             plantFile(journal, "kolmo placement 1\n../../x\tgarbage\nend\n", uid, gid, 0600);
         }},
        {"malformed, another user's", QStringLiteral("it belongs to another user"),
         [&](const QString &journal, const QString &, const QString &) {
             plantFile(journal, "kolmo placement 1\n../../x\tgarbage\nend\n", 0, 0, 0644);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const QString root = QDir(base.path()).canonicalPath();
        ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
        const QString shared = root + QStringLiteral("/shared");
        const QString home = root + QStringLiteral("/home");
        ASSERT_TRUE(QDir().mkdir(shared) && QDir().mkdir(home));
        ASSERT_TRUE(own(shared, 0, 0, 01777));   // as /tmp
        ASSERT_TRUE(own(home, uid, gid, 0700));
        plantFile(home + QStringLiteral("/precious"), "the victim's notes", uid, gid, 0644);
        const QString input = root + QStringLiteral("/A.MES");
        plantFile(input, readAll(fixture("sample.MES")), 0, 0, 0644);
        const QString journal = shared + QStringLiteral("/.out.ncn.kolmo-journal");
        c.plant(journal, shared, home);
        const auto sharedBefore = folderState(shared);
        const auto homeBefore = folderState(home);

        QDir::setCurrent(root);   // for the relative case's sake
        const RunResult run = convertAsNobody({QStringLiteral("ncn"), input, QStringLiteral("-o"), out(shared)});
        ASSERT_FALSE(run.skipped);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        QString reason = c.reason;
        reason.replace(QStringLiteral("%1"), shared).replace(QStringLiteral("%2"), home);
        EXPECT_EQ(run.err.toStdString(), (QStringLiteral("warning: ") + journal + QStringLiteral(": left alone, ") + reason
                                          + u'\n').toStdString());
        // Nothing but the new output has changed.
        auto sharedAfter = folderState(shared);
        EXPECT_EQ(readAll(out(shared)), readAll(fixture("sample.ncn")));
        sharedAfter.erase(QStringLiteral("out.ncn"));
        EXPECT_EQ(sharedAfter, sharedBefore);
        EXPECT_EQ(folderState(home), homeBefore);
    }
}

// A placement killed part way, its outputs named relative to one working
// folder, is completed by a run from another folder naming them otherwise:
// the journal holds absolute, canonical names.
TEST(JournalTrust, RelativeNamesAreCompletedFromAnotherFolder)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString root = QDir(base.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/A/o")) && QDir().mkpath(root + QStringLiteral("/B")));
    const QString ncn = root + QStringLiteral("/A/o/X.ncn"), dxf = root + QStringLiteral("/A/o/X.dxf");
    writeFile(ncn, "old ncn");
    writeFile(dxf, "old dxf");
    const QString saved = QDir::currentPath();

    // Killed at the second output's swap: the NCN is new, the DXF old.
    const int status = inChild([&] {
        QDir::setCurrent(root + QStringLiteral("/A"));
        int exchanges = 0;
        setOutputFault([&](OutputStep step) {
            if (step == OutputStep::Exchange && ++exchanges == 2)
                ::raise(SIGKILL);
            return 0;
        });
        return convert({QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), QStringLiteral("o/X.ncn"),
                        QStringLiteral("--dxf"), QStringLiteral("o/X.dxf"), QStringLiteral("--force")})
            .code;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(readAll(ncn), readAll(fixture("sample.ncn")));
    ASSERT_EQ(readAll(dxf), "old dxf");

    // From another folder, by other names; the run then fails on its
    // missing input, having completed the placement first.
    ASSERT_TRUE(QDir::setCurrent(root + QStringLiteral("/B")));
    const RunResult run = convert({QStringLiteral("ncn"), QStringLiteral("missing.MES"), QStringLiteral("-o"),
                             QStringLiteral("../A/o/X.ncn"), QStringLiteral("--dxf"), QStringLiteral("../A/./o/X.dxf")});
    QDir::setCurrent(saved);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.startsWith(dxf + QStringLiteral(": completed the placement of an interrupted run\n")))
        << run.err.toStdString();
    EXPECT_EQ(readAll(ncn), readAll(fixture("sample.ncn")));
    EXPECT_EQ(readAll(dxf), readAll(fixture("sample.dxf")));
    EXPECT_EQ(hiddenEntries(root + QStringLiteral("/A/o")), QStringList());
}

// Every hidden file a run can leave — killed at any point, or when a final
// removal failed — is removed by the next run over that output.
TEST(JournalTrust, HiddenFilesAKilledRunLeavesAreRemovedByTheNextRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ncn = dir.filePath(QStringLiteral("out.ncn")), dxf = dir.filePath(QStringLiteral("out.dxf"));
    const QStringList args = {QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), ncn,
                              QStringLiteral("--dxf"), dxf, QStringLiteral("--force")};
    // Kills the run at the `nth` step `at`; `unsupported` steps always fail.
    const auto killedAt = [&](OutputStep at, int nth, std::map<OutputStep, int> unsupported) {
        return [=] {
            int seen = 0;
            return inChild([&] {
                setOutputFault([&](OutputStep step) {
                    if (step == at && ++seen == nth)
                        ::raise(SIGKILL);
                    const auto it = unsupported.find(step);
                    return it == unsupported.end() ? 0 : it->second;
                });
                return convert(args).code;
            });
        };
    };
    struct Case
    {
        const char *name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"killed after the staged files were named, before the journals", [&] {
             killedAt(OutputStep::Journal, 1, {})();
         }},
        {"killed while the second journal was written", [&] { killedAt(OutputStep::Journal, 2, {})(); }},
        {"killed while writing, without unnamed files",
         [&] { killedAt(OutputStep::Write, 2, {{OutputStep::CreateUnnamed, EOPNOTSUPP}})(); }},
        {"killed between the two swaps", [&] { killedAt(OutputStep::Exchange, 2, {})(); }},
        {"killed while the backup was linked, without swaps",
         [&] { killedAt(OutputStep::Rename, 2, {{OutputStep::Exchange, EINVAL}})(); }},
        {"killed while the journals were removed", [&] {
             // The journals as they stood while placing, put back once the
             // run has ended: the state of a run killed just before it
             // removed them.
             std::map<QString, QByteArray> journals;
             setOutputFault([&](OutputStep step) {
                 if (step == OutputStep::Exchange)
                     for (const QString &name : hiddenEntries(dir.path()))
                         if (name.endsWith(u"kolmo-journal"))
                             journals[dir.filePath(name)] = readAll(dir.filePath(name));
                 return 0;
             });
             ASSERT_EQ(convert(args).code, 0);
             setOutputFault({});
             ASSERT_EQ(journals.size(), 2u);
             for (const auto &[path, bytes] : journals) {
                 writeFile(path, bytes);
                 ::chmod(QFile::encodeName(path).constData(), 0600);
             }
         }},
        {"an old copy whose removal failed", [&] { writeFile(dir.filePath(QStringLiteral(".out.ncn.kolmo-1x2y3z")), "old"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
        writeFile(ncn, "old ncn");
        writeFile(dxf, "old dxf");
        c.leave();
        ASSERT_FALSE(hiddenEntries(dir.path()).isEmpty()) << "the case left nothing to remove";
        const RunResult run = convert(args);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(readAll(ncn), readAll(fixture("sample.ncn")));
        EXPECT_EQ(readAll(dxf), readAll(fixture("sample.dxf")));
        EXPECT_EQ(hiddenEntries(dir.path()), QStringList());
    }
}

// A hidden file of a run that is still writing or placing is never taken
// for one a killed run left.
TEST(JournalTrust, AHiddenFileOfARunningPlacementStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ncn = dir.filePath(QStringLiteral("out.ncn"));
    setOutputFault([](OutputStep step) { return step == OutputStep::CreateUnnamed ? EOPNOTSUPP : 0; });
    {
        const OutputSignalGuard guard;
        StagedFile running(ncn, true);
        running.writeAll(QByteArray("being written"));
        const QStringList before = hiddenEntries(dir.path());
        ASSERT_EQ(before.size(), 1);
        const RunResult run = convert({QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), ncn,
                                 QStringLiteral("--force")});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(hiddenEntries(dir.path()), before);
        EXPECT_EQ(readAll(dir.filePath(before.first())), "being written");
    }
    setOutputFault({});
    EXPECT_EQ(hiddenEntries(dir.path()), QStringList());
}

// A second run over the same outputs while the first places them: it says
// that another run is placing them and changes nothing; the first ends well.
TEST(JournalTrust, ConcurrentRunSaysAnotherRunIsPlacingTheOutputs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ncn = dir.filePath(QStringLiteral("out.ncn")), dxf = dir.filePath(QStringLiteral("out.dxf"));
    writeFile(ncn, "old ncn");
    writeFile(dxf, "old dxf");
    const QStringList args = {QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), ncn,
                              QStringLiteral("--dxf"), dxf, QStringLiteral("--force")};
    RunResult second;
    bool inSecond = false;
    setOutputFault([&](OutputStep step) {
        if (step == OutputStep::Exchange && !inSecond && second.code < 0) {
            inSecond = true;
            second = convert(args);
            inSecond = false;
        }
        return 0;
    });
    const RunResult first = convert(args);
    setOutputFault({});
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(second.err, QStringLiteral("%1: Cannot create file \"%1\". Another run is placing these outputs\n").arg(ncn));
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.err, QString());
    EXPECT_EQ(readAll(ncn), readAll(fixture("sample.ncn")));
    EXPECT_EQ(readAll(dxf), readAll(fixture("sample.dxf")));
    EXPECT_EQ(hiddenEntries(dir.path()), QStringList());
}

// The drawing for CAD that cannot be written (here past the file-size
// limit, while its points are written) is named with the system's reason,
// never taken for an input that changed.
TEST(JournalTrust, AFailedWriteOfTheDrawingForCadSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 8,000 points: the NCN about 460 kB, the drawing about 4 MB, written in
    // blocks of 1 MB: the second block, while the points are written, fails.
    QByteArray raw;
    for (int i = 0; i < 8000; ++i)
        raw += "P\t" + QByteArray::number(i) + ',' + QByteArray::number(i * 7 % 1000000) + ".25,"
               + QByteArray::number(i * 13 % 5000000) + ".5," + QByteArray::number(i % 2000) + ".0625,K\r\n";
    const QString input = dir.filePath(QStringLiteral("A.MES"));
    writeFile(input, raw);
    const QString ncn = dir.filePath(QStringLiteral("out.ncn")), cad = dir.filePath(QStringLiteral("cad.dxf"));
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = 1536 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const RunResult run = convert({QStringLiteral("ncn"), input, QStringLiteral("-o"), ncn, QStringLiteral("--cad-dxf"), cad});
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, cad + QStringLiteral(": Stream write error. File too large\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("A.MES")});
}
