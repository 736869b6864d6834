// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// kolmo-convert's outputs under faults: a failing file-system step at every
// point of a run, signals, a memory limit, huge words and links in the
// outputs' place. After any failure the folder holds what it held before.
#include "cli/BatchConvert.h"
#include "../TestFiles.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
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
    const Case cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGKILL", SIGKILL}};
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
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setOutputFault([](OutputStep step) { return step == OutputStep::CreateUnnamed ? EOPNOTSUPP : 0; });
            ::_exit(convert(args));
        }
        // Wait until the hidden files hold a megabyte.
        qint64 hidden = 0;
        for (int i = 0; i < 5000 && hidden < (1 << 20); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            hidden = 0;
            for (const QFileInfo &info : QDir(m_dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
                if (info.fileName().startsWith(u'.'))
                    hidden += info.size();
        }
        EXPECT_GE(hidden, 1 << 20);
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
