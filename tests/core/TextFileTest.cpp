#include "app/KolmoError.h"
#include "../TestFiles.h"
#include "conversion/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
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
    const std::string expected = "Cannot open file \"" + path.toStdString() + "\". No such file or directory";
    try {
        readLines(path);
        FAIL() << "no error";
    } catch (const KolmoError &e) {
        EXPECT_EQ(e.what(), expected);
    }
    try {
        LineReader reader(path);
        FAIL() << "no error";
    } catch (const KolmoError &e) {
        EXPECT_EQ(e.what(), expected);
    }
    // A relative path is named in full.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    try {
        readLines(QStringLiteral("yok"));
        ADD_FAILURE() << "no error";
    } catch (const KolmoError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file \"%1\". No such file or directory")
                                   .arg(dir.filePath(QStringLiteral("yok"))));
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

    // A read-only folder keeps its file as it was (root may write anywhere).
    if (geteuid() != 0) {
        const QString kept = dir.filePath(QStringLiteral("kept.ncn"));
        writeFile(kept, "old\r\n");
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_THROW(saveLines(kept, {"new"}), KolmoError);
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(readAll(kept), "old\r\n");
    }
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

// A save killed part way (kill -9) leaves the old file whole and nothing
// partial in the folder: the lines go to an unnamed file until complete.
TEST(TextFile, SaveKilledPartWayLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.dxf"));
    writeFile(path, "old\r\n");
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Writes until killed.
        saveAtomically(path, [](QIODevice &out) {
            const QByteArray block(1 << 16, 'x');
            for (;;)
                writeBytes(out, block);
        });
        ::_exit(0);
    }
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
