// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/KolmoError.h"
#include "../TestFiles.h"
#include "core/records/TextFile.h"
#include "core/files/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArrayList readWithReader(const QString &path, qsizetype blockSize)
{
    LineReader reader(path, blockSize);
    QByteArrayList lines;
    std::string_view line;
    while (reader.next(line)) {
        lines.append(QByteArray(line.data(), qsizetype(line.size())));
        EXPECT_EQ(reader.lineNumber(), lines.size());
    }
    return lines;
}

struct SplitCase
{
    const char *name;
    QByteArray text;
    QByteArrayList lines;
};

const SplitCase SplitCases[] = {
    {"empty", "", {}},
    {"last line without a line end", "a", {"a"}},
    {"line end at the very end adds no line", "a\r\n", {"a"}},
    {"one empty line", "\n", {""}},
    {"empty lines", "\r\n\r\n", {"", ""}},
    {"mixed line ends", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
    {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
    {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
    {"NUL ends the text", QByteArray("a\nb\0c\nd", 7), {"a", "b"}},
    {"NUL after a line end", QByteArray("a\r\n\0b", 5), {"a"}},
    {"NUL between CR and LF", QByteArray("a\r\0\nb", 5), {"a"}},
    {"NUL first", QByteArray("\0a", 2), {}},
    {"bytes pass through", "\xC7\xDD\t\x01\xFF", {"\xC7\xDD\t\x01\xFF"}},
};

/// What saving one line over a file gave: the error message, if any.
struct SaveOutcome
{
    bool skipped = false;
    QString message;
};

SaveOutcome saveHere(const QString &path)
{
    SaveOutcome outcome;
    try {
        saveLines(path, {"new"});
        outcome.message = QStringLiteral("<no error>");
    } catch (const KolmoError &e) {
        outcome.message = e.message();
    }
    return outcome;
}

/// The same save in a child process running as the unprivileged user
/// "nobody"; skipped when that user cannot be taken on.
SaveOutcome saveAsNobody(const QString &path)
{
    const passwd *nobody = getpwnam("nobody");
    int channel[2];
    if (!nobody || pipe(channel) != 0)
        return {true, {}};
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0)
            _exit(3);
        const QByteArray message = saveHere(path).message.toUtf8();
        const bool written = write(channel[1], message.constData(), size_t(message.size())) == message.size();
        _exit(written ? 0 : 2);
    }
    close(channel[1]);
    QByteArray message;
    char buffer[512];
    for (ssize_t n; child > 0 && (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, qsizetype(n));
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 3)
        return {true, {}};
    return {false, QString::fromUtf8(message)};
}

} // namespace

TEST(TextFile, SplitsLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    for (const SplitCase &c : SplitCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitLines(c.text), c.lines);
        writeFile(path, c.text);
        EXPECT_EQ(readLines(path), c.lines);
        for (const qsizetype block : {1, 2, 3, 1 << 20})
            EXPECT_EQ(readWithReader(path, block), c.lines) << "block " << block;
    }
}

// The line reader cuts exactly as splitLines, wherever its blocks end.
TEST(TextFile, LineReaderMatchesSplitLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("random.txt"));
    std::mt19937 random(5);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', '\0'};
    for (int i = 0; i < 300; ++i) {
        QByteArray text(int(random() % 60), 'x');
        for (char &c : text)
            c = alphabet[random() % (i % 3 == 0 ? 7 : 6)];
        writeFile(path, text);
        const QByteArrayList expected = splitLines(text);
        for (const qsizetype block : {1, 2, 3, 7, 64})
            ASSERT_EQ(readWithReader(path, block), expected) << i << " block " << block;
    }

    // A line far longer than a block.
    const QByteArray longLine(3 << 20, 'L');
    writeFile(path, "a\r" + longLine + "\r\nb");
    EXPECT_EQ(readWithReader(path, 4096), QByteArrayList({"a", longLine, "b"}));
}

TEST(TextFile, MissingFileCannotBeOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("none.MES"));
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    struct Case
    {
        const char *name;
        std::function<void()> open;
        QString named;  // the path the message names
    };
    const Case cases[] = {
        {"whole file", [&] { readLines(path); }, path},
        {"line by line", [&] { LineReader reader(path); }, path},
        // A relative path is named in full.
        {"relative path", [] { readLines(QStringLiteral("yok")); }, dir.filePath(QStringLiteral("yok"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.open();
            ADD_FAILURE() << "no error";
        } catch (const KolmoError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(c.named));
        }
    }
    QDir::setCurrent(saved);
}

TEST(TextFile, SavesLinesWithCrLf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.ncn"));
    saveLines(path, {"a", "", "\xC7\xDD b"});
    EXPECT_EQ(readAll(path), "a\r\n\r\n\xC7\xDD b\r\n");
    saveLines(path, {});
    EXPECT_EQ(readAll(path), "");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.ncn")});
}

TEST(TextFile, SaveThatCannotCreateTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder that is a file cannot hold one, whoever runs the test.
    writeFile(dir.filePath(QStringLiteral("plain")), "x");
    const QString path = dir.filePath(QStringLiteral("plain/out.ncn"));
    try {
        saveLines(path, {"a"});
        FAIL() << "no error";
    } catch (const KolmoError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)))
            << e.what();
    }
}

// A read-only folder keeps its file as it was. Root may write anywhere, so
// under root the save runs in a child process that has become "nobody".
TEST(TextFile, SaveIntoAReadOnlyFolderKeepsTheFile)
{
    // A fresh folder that an unprivileged user can reach (TMPDIR may lie in a closed home).
    QTemporaryDir dir((geteuid() == 0 ? QStringLiteral("/tmp") : QDir::tempPath())
                      + QStringLiteral("/kolmo-readonly-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString kept = dir.filePath(QStringLiteral("kept.ncn"));
    writeFile(kept, "old\r\n");
    // The file itself stays writable for everyone: only the folder refuses.
    ASSERT_TRUE(QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther));
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly));
    const SaveOutcome outcome = geteuid() == 0 ? saveAsNobody(kept) : saveHere(kept);
    QFile::setPermissions(dir.path(), readOnly | QFileDevice::WriteOwner);
    if (outcome.skipped)
        GTEST_SKIP() << "cannot become an unprivileged user here";

    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(kept)))
        << outcome.message.toStdString();
    EXPECT_EQ(readAll(kept), "old\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.ncn")});
}

// A device that fails part way through (here: a file size limit) leaves the
// file that was there before whole, and no temporary file behind.
TEST(TextFile, SaveFailingPartWayKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.ncn"));
    const QByteArray old = "old content\r\n";
    writeFile(path, old);

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    QByteArrayList lines;
    for (int i = 0; i < 50000; ++i)
        lines.append("line of a list that does not fit");
    try {
        saveLines(path, lines);
        ADD_FAILURE() << "no error";
    } catch (const KolmoError &e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.ncn")});
}

TEST(TextFile, DecodesTheAnsiCodePage)
{
    EXPECT_EQ(decodeAnsi("\xDE\xDD\xD0\xFE\xFD\xF0"), QStringLiteral("ŞİĞşığ"));
}

// Whatever stands in the file's place, a save either writes the file or
// fails with the old state kept: a folder stays a folder, a link stays a link.
TEST(TextFile, SaveOverWhatStandsInThePlace)
{
    struct Case
    {
        const char *name;
        const char *folder;     // a folder made at this name, or null
        const char *linkTo;     // the target's place holds a link to this, or null
        bool saved;             // the save goes through
        const char *written;    // the file that then holds the lines
    };
    const Case cases[] = {
        {"a folder", "out.ncn", nullptr, false, nullptr},
        {"a link to a file", nullptr, "real.ncn", true, "real.ncn"},
        {"a dangling link", nullptr, "gone.ncn", false, nullptr},
        {"a link loop", nullptr, "out.ncn", false, nullptr},
        {"a link to a folder", "sub", "sub", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("out.ncn"));
        writeFile(dir.filePath(QStringLiteral("real.ncn")), "old\r\n");
        if (c.folder) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8(c.folder)));
        }
        if (c.linkTo) {
            ASSERT_EQ(::symlink(c.linkTo, QFile::encodeName(path).constData()), 0);
        }
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        bool saved = true;
        try {
            saveLines(path, {"new"});
        } catch (const KolmoError &e) {
            saved = false;
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path))) << e.what();
        }
        EXPECT_EQ(saved, c.saved);
        QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (c.written && !before.contains(QString::fromUtf8(c.written)))
            after.removeOne(QString::fromUtf8(c.written));
        EXPECT_EQ(after, before);
        EXPECT_EQ(QFileInfo(path).isSymLink(), c.linkTo != nullptr);
        if (c.written)
            EXPECT_EQ(readAll(dir.filePath(QString::fromUtf8(c.written))), "new\r\n");
        else
            EXPECT_EQ(readAll(dir.filePath(QStringLiteral("real.ncn"))), "old\r\n");
    }
}

namespace {

// Starts a process that saves `path` until it is killed, with or without
// unnamed files; returns its id.
pid_t startEndlessSave(const QString &path, bool unnamedFiles)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!unnamedFiles)
            setOutputFault([](OutputStep step) { return step == OutputStep::CreateUnnamed ? EOPNOTSUPP : 0; });
        saveAtomically(path, [](QIODevice &out) {
            const QByteArray block(1 << 16, 'x');
            for (;;)
                writeBytes(out, block);
        });
        ::_exit(0);
    }
    return pid;
}

} // namespace

// A save killed part way (kill -9) leaves the old file whole and nothing
// partial in the folder: the lines go to an unnamed file until complete.
TEST(TextFile, SaveKilledPartWayLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.dxf"));
    writeFile(path, "old\r\n");
    const pid_t pid = startEndlessSave(path, true);
    ASSERT_GE(pid, 0);
    // Wait until the process has written a few megabytes.
    for (int i = 0; i < 5000; ++i) {
        QFile io(QStringLiteral("/proc/%1/io").arg(pid));
        if (io.open(QIODevice::ReadOnly)) {
            const QByteArray text = io.readAll();
            const qsizetype at = text.indexOf("wchar:");
            if (at >= 0 && text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().toLongLong() > (4 << 20))
                break;
        }
        usleep(2000);
    }
    const QStringList during = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(during, QStringList{QStringLiteral("out.dxf")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.dxf")});
    EXPECT_EQ(readAll(path), "old\r\n");
}

// Where the file system has no unnamed files, the window's save writes a
// hidden file beside the target; a signal that ends the program removes it.
TEST(TextFile, SaveStoppedBySignalLeavesNoHiddenFile)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("out.dxf"));
        writeFile(path, "old\r\n");
        const pid_t pid = startEndlessSave(path, false);
        ASSERT_GE(pid, 0);
        EXPECT_GE(waitForHiddenBytes(dir.path(), 1 << 20), 1 << 20);
        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.dxf")});
        EXPECT_EQ(readAll(path), "old\r\n");
    }
}

// The line an error belongs to: the one being read, the one last handed
// out, and none once the file has ended.
TEST(TextFile, LineInProgressNeverPassesTheEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    writeFile(path, "a\r\nb\r\n");
    LineReader reader(path);
    std::string_view line;
    EXPECT_EQ(reader.lineInProgress(), 0);
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(reader.lineInProgress(), 1);
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(reader.lineInProgress(), 2);
    EXPECT_FALSE(reader.next(line));
    EXPECT_EQ(reader.lineInProgress(), 0);
}

// A window reads only regular files: a pipe (nobody writing) and a device
// are refused at once; the batch converter may read a pipe.
TEST(TextFile, ReaderRefusesPipesAndDevicesUnlessAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.MES"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, QStringLiteral("/dev/zero")}) {
        try {
            LineReader reader(path);
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const KolmoError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(path));
        }
    }
}
