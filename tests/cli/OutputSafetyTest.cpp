// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// kolmo-convert's outputs under faults: a failing file-system step at every
// point of a run, signals, a memory limit, huge words and links in the
// outputs' place. After any failure the folder holds what it held before.
#include "cli/BatchConvert.h"
#include "core/KolmoError.h"
#include "core/records/TextFile.h"
#include "../ChildProcess.h"
#include "../TestFiles.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QString fixture(const char *name) { return QStringLiteral(TEST_DATA_DIR "/conversion/") + QString::fromUtf8(name); }

int convert(const QStringList &args, QString *message = nullptr)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int code = runBatch(args, outStream, errStream);
    errStream.flush();
    if (message)
        *message = err;
    return code;
}

// Every entry of a folder, hidden ones included, with its content (a link
// as "-> target").
std::map<QString, QByteArray> folderState(const QString &folder)
{
    std::map<QString, QByteArray> state;
    const QDir dir(folder);
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QByteArray &entry = state[info.fileName()];
        if (info.isSymLink())
            entry = "-> " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            entry = "<folder>";
        else if (!info.isFile())   // a pipe or a device: never opened
            entry = "<node>";
        else if (info.size() > (1 << 20))   // a large input: its size and time stand for it
            entry = "<" + QByteArray::number(info.size()) + " bytes, "
                    + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ">";
        else
            entry = readAll(info.filePath());
    }
    return state;
}

std::string describe(const std::map<QString, QByteArray> &state)
{
    std::string text;
    for (const auto &[name, content] : state)
        text += name.toStdString() + " " + (content.startsWith('<') ? content.toStdString()
                                                   : "(" + std::to_string(content.size()) + " bytes)") + " ";
    return text;
}

// A raw file of `points` lines, about 43 bytes each.
QByteArray rawPoints(int points)
{
    QByteArray raw;
    raw.reserve(qsizetype(points) * 44);
    for (int i = 0; i < points; ++i) {
        raw += "P\t" + QByteArray::number(i) + ',' + QByteArray::number(i * 7 % 1000000) + '.'
               + QByteArray::number(i % 10000) + ',' + QByteArray::number(i * 13 % 5000000) + ".5,"
               + QByteArray::number(i % 2000 - 1000) + ".0625,K\r\n";
    }
    return raw;
}

// Starts kolmo-convert with the arguments, its standard error to `errFile`,
// its address space limited to `memoryLimit` bytes when that is not 0.
pid_t startConverter(const QStringList &args, const QString &errFile, rlim_t memoryLimit = 0)
{
    std::vector<QByteArray> bytes{QByteArrayLiteral(KOLMO_CONVERT_PATH)};
    for (const QString &arg : args)
        bytes.push_back(QFile::encodeName(arg));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray errPath = QFile::encodeName(errFile);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        if (memoryLimit) {
            const rlimit limit{memoryLimit, memoryLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Bytes a process has written so far, from /proc.
qint64 bytesWritten(pid_t pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

class OutputSafety : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid() && m_scratch.isValid()); }
    void TearDown() override { setOutputFault({}); }
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QString errFile() const { return m_scratch.filePath(QStringLiteral("err.txt")); }

    QTemporaryDir m_dir;       // the folder of the outputs
    QTemporaryDir m_scratch;   // what the test itself keeps
};

} // namespace

// A step that fails at any point of a run, in every way of placing the
// outputs: the run ends with status 1 and one line, and the folder is as it
// was; or the step was not needed and both outputs are new.
TEST_F(OutputSafety, EveryFailureOrderIsAllOrNothing)
{
    struct Way
    {
        const char *name;
        std::map<OutputStep, int> unsupported;   // steps that always fail, and how
    };
    const Way ways[] = {
        {"unnamed files, swap", {}},
        {"hidden named files, swap", {{OutputStep::CreateUnnamed, EOPNOTSUPP}}},
        {"unnamed files, hard-link backup", {{OutputStep::Exchange, EINVAL}}},
        {"hidden named files, hard-link backup", {{OutputStep::CreateUnnamed, EOPNOTSUPP}, {OutputStep::Exchange, EINVAL}}},
        // No hard links either: the backup is a copy.
        {"no unnamed files, no swap, no hard links",
         {{OutputStep::CreateUnnamed, EOPNOTSUPP}, {OutputStep::Exchange, EINVAL}, {OutputStep::Link, EMLINK}}},
    };
    struct Old
    {
        const char *name;
        bool ncn, dxf;
    };
    const Old olds[] = {{"no old outputs", false, false},
                        {"old NCN", true, false},
                        {"old DXF", false, true},
                        {"both old", true, true}};
    const QByteArray newNcn = readAll(fixture("sample.ncn"));
    const QByteArray newDxf = readAll(fixture("sample.dxf"));
    const QStringList args = {QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), path("out.ncn"),
                              QStringLiteral("--dxf"), path("out.dxf"), QStringLiteral("--force")};

    for (const Way &way : ways) {
        for (const Old &old : olds) {
            SCOPED_TRACE(std::string(way.name) + ", " + old.name);
            const auto prepare = [&] {
                for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
                    QFile::remove(m_dir.filePath(name));
                if (old.ncn)
                    writeFile(path("out.ncn"), "old ncn");
                if (old.dxf)
                    writeFile(path("out.dxf"), "old dxf");
                return folderState(m_dir.path());
            };
            // Count the steps of a run that goes through.
            int steps = 0;
            int failAt = 0;
            setOutputFault([&](OutputStep step) {
                const auto it = way.unsupported.find(step);
                if (it != way.unsupported.end())
                    return it->second;
                return ++steps == failAt ? EIO : 0;
            });
            prepare();
            ASSERT_EQ(convert(args), 0);
            const int stepsOfARun = steps;
            ASSERT_GT(stepsOfARun, 4);

            int failures = 0;
            for (failAt = 1; failAt <= stepsOfARun; ++failAt) {
                SCOPED_TRACE("step " + std::to_string(failAt) + " of " + std::to_string(stepsOfARun) + " fails");
                const auto before = prepare();
                steps = 0;
                QString message;
                const int code = convert(args, &message);
                const auto after = folderState(m_dir.path());
                if (code == 0) {
                    // Only a step that is not needed may fail unnoticed: the removal of an old file.
                    EXPECT_EQ(after.size(), 2u) << describe(after);
                    EXPECT_EQ(readAll(path("out.ncn")), newNcn);
                    EXPECT_EQ(readAll(path("out.dxf")), newDxf);
                    continue;
                }
                ++failures;
                EXPECT_EQ(code, 1);
                EXPECT_EQ(message.count(u'\n'), 1) << message.toStdString();
                EXPECT_EQ(after, before) << "before: " << describe(before) << "\nafter: " << describe(after);
            }
            EXPECT_GE(failures, stepsOfARun / 2);   // a failed step that has a fallback goes unnoticed
        }
    }
}

// A run stopped by a signal after it has written megabytes leaves the folder
// as it was: old outputs whole, no new or partial file, visible or hidden.
TEST_F(OutputSafety, SignalLeavesNothingBehind)
{
    writeFile(path("big.MES"), rawPoints(400000));
    const QStringList args = {QStringLiteral("ncn"), path("big.MES"), QStringLiteral("-o"), path("out.ncn"),
                              QStringLiteral("--dxf"), path("out.dxf"), QStringLiteral("--force")};
    writeFile(path("out.ncn"), "old ncn");
    writeFile(path("out.dxf"), "old dxf");
    const auto before = folderState(m_dir.path());
    constexpr qint64 WrittenBeforeSignal = 8 << 20;

    struct Case
    {
        const char *name;
        int signal;
    };
    const Case cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}, {"SIGKILL", SIGKILL}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = startConverter(args, errFile());
        ASSERT_GT(pid, 0);
        qint64 written = 0;
        while ((written = bytesWritten(pid)) >= 0 && written < WrittenBeforeSignal)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // While it runs, nothing of its outputs is visible in the folder.
        const auto during = folderState(m_dir.path());
        ASSERT_EQ(::kill(pid, c.signal), 0);
        const auto signalled = std::chrono::steady_clock::now();
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const auto ended = std::chrono::steady_clock::now();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
        EXPECT_GE(written, WrittenBeforeSignal);
        EXPECT_EQ(during, before) << describe(during);
        const auto after = folderState(m_dir.path());
        EXPECT_EQ(after, before) << describe(after);
        using ms = std::chrono::milliseconds;
        std::printf("[ figures  ] %s after %lld ms, %lld bytes written; ended %lld ms later; folder: %s\n", c.name,
                    qint64(std::chrono::duration_cast<ms>(signalled - start).count()), written,
                    qint64(std::chrono::duration_cast<ms>(ended - signalled).count()), describe(after).c_str());
    }
}

// Where the file system has no unnamed files, the outputs have hidden names
// while they are written; a catchable signal removes them.
TEST_F(OutputSafety, SignalRemovesHiddenFiles)
{
    writeFile(path("big.MES"), rawPoints(400000));
    const QStringList args = {QStringLiteral("ncn"), path("big.MES"), QStringLiteral("-o"), path("out.ncn"),
                              QStringLiteral("--dxf"), path("out.dxf")};
    const auto before = folderState(m_dir.path());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setOutputFault([](OutputStep step) { return step == OutputStep::CreateUnnamed ? EOPNOTSUPP : 0; });
            ::_exit(convert(args));
        }
        EXPECT_GE(waitForHiddenBytes(m_dir.path(), 1 << 20), 1 << 20);
        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        const auto after = folderState(m_dir.path());
        EXPECT_EQ(after, before) << describe(after);
    }
}

// Under a memory limit a line too long to hold, or a huge word that is not a
// number, ends the run with status 1 and a short line; nothing is left.
TEST_F(OutputSafety, MemoryLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
    struct Case
    {
        const char *name;
        QByteArray head;       // followed by `size` bytes of `fill`
        qint64 size;
        char fill;
        QString message;       // the end of the message line
    };
    const Case cases[] = {
        {"a 256 MB line with no end", "P\t1,", 256 << 20, '1', QStringLiteral(":1: Out of memory\n")},
        {"a 40 MB word that is not a number", "1 2 3 4\r\nP\t2,", 40 << 20, 'Y',
         QStringLiteral(":2: '") + QString(100, u'Y')
             + QStringLiteral("\u2026' (41943040 bytes) is not a valid floating point value\n")},
    };
    constexpr rlim_t Limit = 200 << 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile input(path("in.MES"));
            ASSERT_TRUE(input.open(QIODevice::WriteOnly));
            input.write(c.head);
            const QByteArray block(1 << 20, c.fill);
            for (qint64 left = c.size; left > 0; left -= block.size())
                input.write(block.constData(), std::min<qint64>(left, block.size()));
        }
        writeFile(path("out.ncn"), "old ncn");
        const auto before = folderState(m_dir.path());
        const pid_t pid = startConverter({QStringLiteral("ncn"), path("in.MES"), QStringLiteral("-o"), path("out.ncn"),
                                          QStringLiteral("--dxf"), path("out.dxf"), QStringLiteral("--force")},
                                         errFile(), Limit);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const QString message = QString::fromUtf8(readAll(errFile()));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
        EXPECT_EQ(message, path("in.MES") + c.message);
        EXPECT_EQ(folderState(m_dir.path()), before);
        QFile::remove(path("in.MES"));
    }
#endif
}

// An output name taken by a link: refused without --force; with it a link to
// a file has that file replaced (the link stays), and a link that leads to no
// file is refused, neither replaced nor written through.
TEST_F(OutputSafety, LinksInTheOutputsPlace)
{
    const QByteArray converted = readAll(fixture("sample.ncn"));
    struct Case
    {
        const char *name;
        const char *linkTo;   // relative to the folder
        bool force;
        const char *message;  // the end of the message; empty when the run goes through
    };
    const Case cases[] = {
        {"dangling link", "nowhere.ncn", false, "the file exists; use --force to replace it\n"},
        {"dangling link, forced", "nowhere.ncn", true, "Dangling symbolic link\n"},
        {"link loop", "out.ncn", false, "the file exists; use --force to replace it\n"},
        {"link loop, forced", "out.ncn", true, "Too many levels of symbolic links\n"},
        {"link to a file", "real.ncn", false, "the file exists; use --force to replace it\n"},
        {"link to a file, forced", "real.ncn", true, ""},
        {"link to a folder, forced", "sub", true, "Is a directory\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        writeFile(dir.filePath(QStringLiteral("real.ncn")), "old");
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString out = dir.filePath(QStringLiteral("out.ncn"));
        ASSERT_EQ(::symlink(c.linkTo, QFile::encodeName(out).constData()), 0);
        const auto before = folderState(dir.path());
        QStringList args = {QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), out};
        if (c.force)
            args.append(QStringLiteral("--force"));
        QString message;
        const int code = convert(args, &message);
        auto after = folderState(dir.path());
        if (*c.message) {
            EXPECT_EQ(code, 1);
            EXPECT_TRUE(message.startsWith(out + QStringLiteral(": "))) << message.toStdString();
            EXPECT_TRUE(message.endsWith(QString::fromUtf8(c.message))) << message.toStdString();
            EXPECT_EQ(after, before) << describe(after);
        } else {
            EXPECT_EQ(code, 0) << message.toStdString();
            EXPECT_TRUE(QFileInfo(out).isSymLink());
            EXPECT_EQ(readAll(dir.filePath(QStringLiteral("real.ncn"))), converted);
            after[QStringLiteral("real.ncn")] = "old";
            EXPECT_EQ(after, before) << describe(after);
        }
    }
}

namespace {

// Entries of the folder whose names start with a dot: staged files and journals.
QStringList hiddenEntries(const QString &folder)
{
    QStringList hidden;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name.startsWith(u'.'))
            hidden.append(name);
    return hidden;
}

} // namespace

// kill -9 at any step of a run with three outputs: a mixed set never stands
// without its journals; once the next run has looked beside one of the
// outputs (it completes a journal first), the set is all new or all old, and
// only a run killed before any output changed leaves hidden files.
TEST_F(OutputSafety, KillDuringPlacementIsCompletedByTheNextRun)
{
    struct Way
    {
        const char *name;
        std::map<OutputStep, int> unsupported;
    };
    const Way ways[] = {
        {"unnamed files, swap", {}},
        {"no unnamed files, no swap, no hard links",
         {{OutputStep::CreateUnnamed, EOPNOTSUPP}, {OutputStep::Exchange, EINVAL}, {OutputStep::Link, EMLINK}}},
    };
    const QStringList outputs = {path("out.ncn"), path("out.dxf"), path("cad.dxf")};
    const QStringList args = {QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), outputs[0],
                              QStringLiteral("--dxf"), outputs[1], QStringLiteral("--cad-dxf"), outputs[2],
                              QStringLiteral("--force")};
    const QByteArrayList olds = {"old ncn", "old dxf", "old cad"};
    const auto prepare = [&] {
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(name));
        for (int i = 0; i < 3; ++i)
            writeFile(outputs[i], olds[i]);
    };
    QByteArrayList news;
    // How many outputs hold their new bytes (-1 when one holds neither).
    const auto newCount = [&] {
        int count = 0;
        for (int i = 0; i < 3; ++i) {
            const QByteArray now = readAll(outputs[i]);
            if (now != olds[i] && now != news[i])
                return -1;
            count += now == news[i];
        }
        return count;
    };

    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        int steps = 0;
        int killAt = 0;
        setOutputFault([&](OutputStep step) {
            const auto it = way.unsupported.find(step);
            if (it != way.unsupported.end())
                return it->second;
            if (++steps == killAt)
                ::raise(SIGKILL);
            return 0;
        });
        prepare();
        ASSERT_EQ(convert(args), 0);
        news = {readAll(outputs[0]), readAll(outputs[1]), readAll(outputs[2])};
        ASSERT_EQ(news[0], readAll(fixture("sample.ncn")));
        const int stepsOfARun = steps;
        int mixed = 0, completed = 0;
        for (killAt = 1; killAt <= stepsOfARun; ++killAt) {
            SCOPED_TRACE("killed at step " + std::to_string(killAt) + " of " + std::to_string(stepsOfARun));
            prepare();
            const int status = inChild([&] {
                steps = 0;
                return convert(args);
            });
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            const QStringList left = hiddenEntries(m_dir.path());
            const bool journal = std::any_of(left.begin(), left.end(),
                                             [](const QString &name) { return name.endsWith(u"kolmo-journal"); });
            const int before = newCount();
            ASSERT_GE(before, 0);
            if (before != 0 && before != 3) {
                ++mixed;
                EXPECT_TRUE(journal) << "a mixed set without a journal: " << left.join(u' ').toStdString();
            }
            // What the next run over the same outputs does first.
            // (The parent's step count is past killAt: nothing kills it.)
            completed += completeInterruptedPlacement(outputs).placed.isEmpty() ? 0 : 1;
            const int after = newCount();
            EXPECT_TRUE(after == 0 || after == 3) << after << " of 3 outputs new";
            const QStringList stays = hiddenEntries(m_dir.path());
            if (after == 3) {
                EXPECT_TRUE(stays.isEmpty()) << stays.join(u' ').toStdString();
            }
        }
        EXPECT_GT(mixed, 0) << "no kill fell between two outputs' placing";
        EXPECT_GT(completed, 0);
        setOutputFault({});
    }

    // The next run itself completes the journal and says so.
    setOutputFault([&](OutputStep step) { return step == OutputStep::Exchange ? (::raise(SIGKILL), 0) : 0; });
    prepare();
    EXPECT_EQ(WTERMSIG(inChild([&] { return convert(args); })), SIGKILL);
    setOutputFault({});
    writeFile(path("other.MES"), "P\t1,1,2,3,K\r\n");
    QString message;
    // A run that names only some of its outputs leaves the journal alone and
    // says so; its own placement then meets the journal and changes nothing.
    const auto mixedState = folderState(m_dir.path());
    EXPECT_EQ(convert({QStringLiteral("ncn"), path("other.MES"), QStringLiteral("-o"), path("other.ncn"),
                       QStringLiteral("--dxf"), outputs[1], QStringLiteral("--force")},
                      &message),
              1);
    EXPECT_TRUE(message.startsWith(QStringLiteral("warning: ") + m_dir.path() + QStringLiteral("/.out.dxf.kolmo-journal: "
                                                                                              "left alone, it names a file "
                                                                                              "that is not an output of this run: ")))
        << message.toStdString();
    EXPECT_EQ(folderState(m_dir.path()), mixedState);
    // A run over the same outputs completes it first, even one that then
    // fails on its input.
    EXPECT_EQ(convert({QStringLiteral("ncn"), path("missing.MES"), QStringLiteral("-o"), outputs[0],
                       QStringLiteral("--dxf"), outputs[1], QStringLiteral("--cad-dxf"), outputs[2]},
                      &message),
              1);
    EXPECT_TRUE(message.contains(QStringLiteral("completed the placement of an interrupted run")))
        << message.toStdString();
    EXPECT_EQ(readAll(outputs[0]), readAll(fixture("sample.ncn")));
    EXPECT_EQ(readAll(outputs[2]), news[2]);
    EXPECT_TRUE(hiddenEntries(m_dir.path()).isEmpty());
}

// A catchable signal at any step of a run: the status tells what happened.
// Status 0 when it came while the outputs were placed (they are all new);
// the signal's own status when nothing changed (they are all old).
TEST_F(OutputSafety, SignalStatusTellsWhetherTheOutputsWerePlaced)
{
    const QStringList args = {QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), path("out.ncn"),
                              QStringLiteral("--dxf"), path("out.dxf"), QStringLiteral("--force")};
    const QByteArray newNcn = readAll(fixture("sample.ncn"));
    const QByteArray newDxf = readAll(fixture("sample.dxf"));
    int steps = 0, signalAt = 0;
    bool failToo = false;
    setOutputFault([&](OutputStep) {
        if (++steps != signalAt)
            return 0;
        ::kill(::getpid(), SIGTERM);
        return failToo ? EIO : 0;
    });
    ASSERT_EQ(convert(args), 0);
    const int stepsOfARun = steps;
    for (const bool fail : {false, true}) {
        failToo = fail;
        int placed = 0, unchanged = 0;
        for (signalAt = 1; signalAt <= stepsOfARun; ++signalAt) {
            SCOPED_TRACE(std::string(fail ? "SIGTERM and a failure" : "SIGTERM") + " at step "
                         + std::to_string(signalAt));
            writeFile(path("out.ncn"), "old ncn");
            writeFile(path("out.dxf"), "old dxf");
            const auto before = folderState(m_dir.path());
            const int status = inChild([&] {
                steps = 0;
                return convert(args);
            });
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                ++placed;
                EXPECT_FALSE(fail) << "a failed placement reported as done";
                EXPECT_EQ(readAll(path("out.ncn")), newNcn);
                EXPECT_EQ(readAll(path("out.dxf")), newDxf);
                EXPECT_TRUE(hiddenEntries(m_dir.path()).isEmpty());
            } else {
                ++unchanged;
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
                EXPECT_EQ(folderState(m_dir.path()), before);
            }
        }
        if (!fail) {
            EXPECT_GT(placed, 0);
        }
        EXPECT_GT(unchanged, 0);
    }
}

// Every output's data reaches the disk before it takes its name: one sync
// per output before the first step that places one, in the batch tool and
// in the window's save alike.
TEST_F(OutputSafety, EveryOutputIsSyncedBeforeItIsPlaced)
{
    std::vector<OutputStep> order;
    setOutputFault([&](OutputStep step) {
        order.push_back(step);
        return 0;
    });
    const auto syncsBeforePlacing = [&] {
        int syncs = 0;
        for (const OutputStep step : order) {
            if (step == OutputStep::Link || step == OutputStep::Rename || step == OutputStep::Exchange
                || step == OutputStep::Journal)
                break;
            syncs += step == OutputStep::Sync;
        }
        return syncs;
    };
    ASSERT_EQ(convert({QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), path("out.ncn"),
                       QStringLiteral("--dxf"), path("out.dxf"), QStringLiteral("--cad-dxf"), path("cad.dxf")}),
              0);
    EXPECT_EQ(syncsBeforePlacing(), 3);
    order.clear();
    saveLines(path("window.ncn"), {"a", "b"});
    EXPECT_EQ(syncsBeforePlacing(), 1);
}

// A pipe, a device, a folder or a link to nowhere in an output's place: the
// window's save and kolmo-convert --force refuse it with the same words, and
// it stays what it was.
TEST_F(OutputSafety, WindowAndBatchToolRefuseTheSameTargets)
{
    struct Case
    {
        const char *name;
        mode_t node;            // a pipe or device made there, or 0
        const char *linkTo;     // or a link to this
        bool folder;            // or a folder
        const char *reason;
    };
    const Case cases[] = {
        {"a pipe", S_IFIFO, nullptr, false, "Not a regular file"},
        {"a device", S_IFCHR, nullptr, false, "Not a regular file"},
        {"a folder", 0, nullptr, true, "Is a directory"},
        {"a dangling link", 0, "gone", false, "Dangling symbolic link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = path("out.ncn");
        const QByteArray name = QFile::encodeName(out);
        QFile::remove(out);
        QDir(m_dir.path()).rmdir(QStringLiteral("out.ncn"));
        if (c.node && ::mknod(name.constData(), c.node | 0666, c.node == S_IFCHR ? makedev(1, 3) : 0) != 0) {
            ASSERT_EQ(errno, EPERM);
            continue;   // mknod needs root
        }
        if (c.linkTo) {
            ASSERT_EQ(::symlink(c.linkTo, name.constData()), 0);
        }
        if (c.folder) {
            ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("out.ncn")));
        }
        const auto before = folderState(m_dir.path());
        const QString expected = QStringLiteral("Cannot create file \"%1\". %2").arg(out, QString::fromUtf8(c.reason));
        QString message;
        EXPECT_EQ(convert({QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), out,
                           QStringLiteral("--force")},
                          &message),
                  1);
        EXPECT_EQ(message, out + QStringLiteral(": ") + expected + u'\n');
        try {
            saveLines(out, {"x"});
            ADD_FAILURE() << "saved";
        } catch (const KolmoError &e) {
            EXPECT_EQ(e.message(), expected);
        }
        EXPECT_EQ(folderState(m_dir.path()), before) << describe(folderState(m_dir.path()));
        struct stat st;
        ASSERT_EQ(::lstat(name.constData(), &st), 0);
        if (c.node) {
            EXPECT_EQ(st.st_mode & S_IFMT, c.node);
        }
        QFile::remove(out);
    }
}

// The drawing for CAD reads the input twice: a second reading that differs
// from the first places nothing.
TEST_F(OutputSafety, InputChangedBetweenThePassesPlacesNothing)
{
    QByteArray raw = readAll(fixture("sample.MES"));
    writeFile(path("in.MES"), raw);
    writeFile(path("out.ncn"), "old ncn");
    const auto before = folderState(m_dir.path());
    // Between the passes: the first pass has read everything when it writes.
    raw.replace("456789.1234", "456789.1235");
    bool changed = false;
    setOutputFault([&](OutputStep step) {
        if (step == OutputStep::Write && !changed) {
            changed = true;
            QFile input(path("in.MES"));
            if (input.open(QIODevice::ReadWrite))
                input.write(raw);
        }
        return 0;
    });
    QString message;
    EXPECT_EQ(convert({QStringLiteral("ncn"), path("in.MES"), QStringLiteral("-o"), path("out.ncn"),
                       QStringLiteral("--cad-dxf"), path("cad.dxf"), QStringLiteral("--force")},
                      &message),
              1);
    EXPECT_TRUE(changed);
    EXPECT_EQ(message, path("in.MES") + QStringLiteral(": the file changed while it was read\n"));
    auto after = folderState(m_dir.path());
    after[QStringLiteral("in.MES")] = before.at(QStringLiteral("in.MES"));
    EXPECT_EQ(after, before) << describe(after);
}

// A pipe as input: read once it converts; the drawing for CAD, which reads
// its input twice, is refused at once with a clear message.
TEST_F(OutputSafety, PipeInputIsReadOnceOrRefused)
{
    const QString fifo = path("in.MES");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString message;
    EXPECT_EQ(convert({QStringLiteral("ncn"), fifo, QStringLiteral("-o"), path("out.ncn"), QStringLiteral("--cad-dxf"),
                       path("cad.dxf")},
                      &message),
              1);
    EXPECT_EQ(message, fifo + QStringLiteral(": --cad-dxf reads the input twice; it must be a regular file, not a pipe "
                                             "or a device\n"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    std::thread writer([&] {
        QFile pipe(fifo);
        if (pipe.open(QIODevice::WriteOnly))
            pipe.write(readAll(fixture("sample.MES")));
    });
    const int code = convert({QStringLiteral("ncn"), fifo, QStringLiteral("-o"), path("out.ncn"), QStringLiteral("--dxf"),
                              path("out.dxf")},
                             &message);
    writer.join();
    EXPECT_EQ(code, 0) << message.toStdString();
    EXPECT_EQ(readAll(path("out.ncn")), readAll(fixture("sample.ncn")));
    EXPECT_EQ(readAll(path("out.dxf")), readAll(fixture("sample.dxf")));
}

// Past the file-size limit (ulimit -f) the write fails instead of the
// program being killed: status 1, "File too large", nothing left, with and
// without unnamed files.
TEST_F(OutputSafety, FileSizeLimitIsReportedAndLeavesNothing)
{
    writeFile(path("big.MES"), rawPoints(20000));
    writeFile(path("out.ncn"), "old ncn");
    const auto before = folderState(m_dir.path());
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files" : "hidden named files");
        const int status = inChild([&] {
            if (!unnamed)
                setOutputFault([](OutputStep step) { return step == OutputStep::CreateUnnamed ? EOPNOTSUPP : 0; });
            const rlimit limit{200000, 200000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            QString message;
            const int code = convert({QStringLiteral("ncn"), path("big.MES"), QStringLiteral("-o"), path("out.ncn"),
                                      QStringLiteral("--dxf"), path("out.dxf"), QStringLiteral("--force")},
                                     &message);
            const bool said = message == path("out.ncn") + QStringLiteral(": Stream write error. File too large\n")
                              || message == path("out.dxf") + QStringLiteral(": Stream write error. File too large\n");
            return said ? code : 100 + code;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
        EXPECT_EQ(folderState(m_dir.path()), before) << describe(folderState(m_dir.path()));
    }
}

// Outputs whose names take up to the 255 bytes a name may have are replaced:
// the staged files' hidden names are cut to fit beside them.
TEST_F(OutputSafety, LongestNamesAreReplaced)
{
    const QString turkish = QStringLiteral("ŞİĞÜÖÇ");   // two bytes each, to be cut at a letter's start
    const std::map<OutputStep, int> named = {{OutputStep::CreateUnnamed, EOPNOTSUPP}, {OutputStep::Exchange, EINVAL}};
    for (const int size : {245, 250, 254, 255}) {
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(std::to_string(size) + (unnamed ? " bytes, unnamed files" : " bytes, hidden named files"));
            setOutputFault([&](OutputStep step) {
                const auto it = named.find(step);
                return !unnamed && it != named.end() ? it->second : 0;
            });
            QString name = QString(size - 4 - 12 - 1, u'n') + turkish + QStringLiteral("x.ncn");
            ASSERT_EQ(QFile::encodeName(name).size(), size);
            const QString ncn = m_dir.filePath(name);
            const QString dxf = m_dir.filePath(name.chopped(3) + QStringLiteral("dxf"));
            writeFile(ncn, "old");
            writeFile(dxf, "old");
            QString message;
            EXPECT_EQ(convert({QStringLiteral("ncn"), fixture("sample.MES"), QStringLiteral("-o"), ncn,
                               QStringLiteral("--dxf"), dxf, QStringLiteral("--force")},
                              &message),
                      0)
                << message.toStdString();
            EXPECT_EQ(readAll(ncn), readAll(fixture("sample.ncn")));
            EXPECT_EQ(readAll(dxf), readAll(fixture("sample.dxf")));
            EXPECT_NO_THROW(saveLines(ncn, {"window"}));
            EXPECT_EQ(readAll(ncn), "window\r\n");
            EXPECT_TRUE(hiddenEntries(m_dir.path()).isEmpty());
            QFile::remove(ncn);
            QFile::remove(dxf);
        }
    }
    setOutputFault({});
}

// Memory running out anywhere in a run, the message included: over a sweep
// of address-space limits the program either converts, or ends with status
// 1 and one line naming at most the file's last line; it never aborts.
TEST_F(OutputSafety, MemoryLimitSweepNeverAborts)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
    constexpr int Lines = 100000;
    writeFile(path("in.MES"), rawPoints(Lines));
    int converted = 0, refused = 0;
    for (rlim_t limit = 44000; limit <= 64000; limit += 1000) {
        SCOPED_TRACE("ulimit -v " + std::to_string(limit));
        const pid_t pid = startConverter({QStringLiteral("ncn"), path("in.MES"), QStringLiteral("-o"), path("out.ncn"),
                                          QStringLiteral("--dxf"), path("out.dxf"), QStringLiteral("--cad-dxf"),
                                          path("cad.dxf"), QStringLiteral("--force")},
                                         errFile(), limit * 1024);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const QString message = QString::fromUtf8(readAll(errFile()));
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status << ": " << message.toStdString();
        if (WEXITSTATUS(status) == 127 && message.contains(QStringLiteral("error while loading shared libraries")))
            continue;   // too little even to load the libraries
        if (WEXITSTATUS(status) == 0) {
            ++converted;
            continue;
        }
        ++refused;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(message.count(u'\n'), 1) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("Out of memory\n"))) << message.toStdString();
        const QStringList parts = message.split(u':');
        if (parts.size() == 3 && parts[0] == path("in.MES")) {
            EXPECT_LE(parts[1].toInt(), Lines) << message.toStdString();
        }
    }
    EXPECT_GT(converted, 0);
    EXPECT_GT(refused, 0);
#endif
}
