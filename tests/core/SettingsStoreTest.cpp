// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/settings/SettingsStore.h"

#include "core/KolmoError.h"
#include "core/files/OutputFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>


namespace {

const QString Section = QStringLiteral("Tasko\\Kolmo");
const QString Config = QStringLiteral("Tasko\\Kolmo\\Config");

// Each test gets a new fixture and with it an empty temporary folder, which is removed when the
// test ends. The helpers work on the file directly, past the store, so tests can prepare content
// the store would not write and check the exact bytes it leaves.
class SettingsStoreTest : public ::testing::Test
{
protected:
    // Must stay above path, whose initialiser calls it: members are initialised in the order they
    // are declared.
    QTemporaryDir dir;
    // The folder "sub" does not exist at first, so a store that writes here has to create it.
    QString path = dir.filePath(QStringLiteral("sub/Kolmo.reg"));

    // Replaces the whole file, creating its folder when needed. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("sub")));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void writeFileAt(const QString &name, const QByteArray &content)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A file that cannot be opened gives an empty array, the same as an empty file. Tests that
    // need to tell the two apart check for existence as well.
    QByteArray fileContent(const QString &name) const
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Returns the message of the KolmoError that op throws, or an empty string when it throws
    // nothing. A comparison with an expected message therefore also fails when the error does not
    // come. Other exceptions pass through.
    QString errorOf(const std::function<void()> &op)
    {
        try {
            op();
        } catch (const KolmoError &e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(SettingsStoreTest, MissingFileSectionOrValueGivesDefault)
{
    // Nothing exists at the path yet; opening a store on a missing file is not an error.
    SettingsStore store(path);
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QString()), QString());
    EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("alay"), 7), 7);
    EXPECT_FALSE(QFile::exists(path)) << "reading never creates the file";

    store.WriteText(Section, QStringLiteral("Copyright"), QStringLiteral("x"));
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("Copyright"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(SettingsStoreTest, WritesAreSeenByOtherStoresAndLookUpIgnoresCase)
{
    SettingsStore writer(path);
    // Backslashes and quotes have a meaning in the file's syntax, so the store must escape them
    // when writing and undo that when reading.
    writer.WriteText(Section, QStringLiteral("Filename"), QStringLiteral("C:\\data\\\"a b\".csv"));
    // Differs from the first write only in case, so it must replace that value and not add a
    // second one.
    writer.WriteText(QStringLiteral("TASKO\\kolmo"), QStringLiteral("FILENAME"), QStringLiteral("İş\\ğ.MES"));

    // A second store on the same path has only the file to learn from, so this shows that the
    // write has reached it.
    SettingsStore reader(path);
    EXPECT_EQ(reader.ReadText(QStringLiteral("tasko\\KOLMO"), QStringLiteral("filename"), QString()),
              QStringLiteral("İş\\ğ.MES"));
    const QByteArray file = fileContent(path);
    // The count is case-sensitive: it would be 0 if the name had been rewritten as FILENAME.
    EXPECT_EQ(file.count("Filename"), 1) << "the value was replaced, keeping its first spelling";
    EXPECT_EQ(file.count("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]"), 1);
}

TEST_F(SettingsStoreTest, WritingConfigCreatesEveryMissingLevel)
{
    SettingsStore store(path);
    // Neither the file nor its folder nor any section exists yet. One write has to create them
    // all, with a header for Tasko and for Kolmo above the one for Config.
    store.WriteNumber(Config, QStringLiteral("alay"), 1);
    const QByteArray file = fileContent(path);
    EXPECT_TRUE(file.contains("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko]\n"));
    EXPECT_TRUE(file.contains("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]\n"));
    // The number is stored as quoted text, not as a dword.
    EXPECT_TRUE(file.contains("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config]\n\"alay\"=\"1\"\n"));
}

TEST_F(SettingsStoreTest, NumbersAreStoredAsDecimalText)
{
    SettingsStore store(path);
    store.WriteNumber(Config, QStringLiteral("a"), -3);
    store.WriteNumber(Config, QStringLiteral("b"), 0);
    // INT_MIN has a magnitude one larger than INT_MAX, so a reader that parses the digits as an
    // int and then negates them would fail on it.
    store.WriteNumber(Config, QStringLiteral("c"), INT_MIN);
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("a"), QString()), QStringLiteral("-3"));
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("b"), QString()), QStringLiteral("0"));
    EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("c"), 0), INT_MIN);
}

TEST_F(SettingsStoreTest, ReadNumberSyntax)
{
    // The table fixes the accepted syntax: blanks only in front, then an optional sign, then
    // decimal digits or hex digits after $, x, X, 0x or 0X. Leading zeros do not mean octal, so
    // "007" is 7. A value outside the int range gives the default and does not wrap: "$FFFFFFFF"
    // is 99, not -1, while "-$80000000" is exactly INT_MIN.
    struct Case
    {
        const char *name;
        const char *text;
        // No valid text in the table stands for 99, so reading 99 means the text was refused.
        int expected; // 99 is the default
    } cases[] = {
        {"plain", "12", 12},
        {"leading blanks", "  2", 2},
        {"trailing blank", "2 ", 99},
        {"letters", "abc", 99},
        {"empty", "", 99},
        {"plus", "+5", 5},
        {"minus", "-3", -3},
        {"leading zeros", "007", 7},
        {"dollar hex", "$A", 10},
        {"x hex", "x1f", 31},
        {"X hex", "X1F", 31},
        {"0x hex", "0xFF", 255},
        {"0X hex", "0Xff", 255},
        {"signed hex", "-$10", -16},
        {"prefix only", "$", 99},
        {"0x only", "0x", 99},
        {"sign only", "-", 99},
        {"blank after sign", "- 3", 99},
        {"tab before", "\t3", 99},
        {"decimal point", "1.5", 99},
        {"hex digit in decimal", "1A", 99},
        {"max", "2147483647", INT_MAX},
        {"min", "-2147483648", INT_MIN},
        {"too large", "2147483648", 99},
        {"too small", "-2147483649", 99},
        {"far too large", "99999999999999999999999", 99},
        {"hex max", "$7FFFFFFF", INT_MAX},
        {"hex too large", "$FFFFFFFF", 99},
        {"hex min", "-$80000000", INT_MIN},
    };
    // One file holds every case (one whole-file write instead of one per case).
    QByteArray file = "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config]\n";
    // The name of a case is also its value name in the file. Names and texts are pasted in without
    // escaping, so they must contain no quote or backslash.
    for (const Case &c : cases)
        file += QByteArray("\"") + c.name + "\"=\"" + c.text + "\"\n";
    writeFile(file);
    SettingsStore store(path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store.ReadNumber(Config, QString::fromUtf8(c.name), 99), c.expected);
    }
    // The same syntax must hold for text that the store wrote itself: blanks, then hex 1F, which
    // is 31.
    store.WriteText(Config, QStringLiteral("alay"), QStringLiteral("  $1F"));
    EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("ALAY"), 99), 31);
}

TEST_F(SettingsStoreTest, StoredValueTypes)
{
    // The hex(1) and hex(2) values hold text as UTF-16, two bytes per character with the low byte
    // first. "long" runs on over a second line, joined by the backslash, and "odd" has three
    // bytes, which is not a whole number of characters.
    writeFile("; hand-made\r\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config]\r\n"
              "\"alay\"=dword:00000002\r\n"
              "\"bin\"=hex:01,02\r\n"
              "\"expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
              "\"cut\"=hex(1):41,00,00,00,42,00,00,00\r\n"
              "\"empty\"=hex(1):\r\n"
              "\"long\"=hex(1):31,00,\\\r\n"
              "  32,00,00,00\r\n"
              "\"odd\"=hex(1):31,00,32\r\n"
              "@=\"default value\"\r\n");
    SettingsStore store(path);
    // A dword is refused even by ReadNumber, since numbers are expected as text. The message
    // repeats the name as the caller spelled it, not as the file has it.
    EXPECT_EQ(errorOf([&] { store.ReadNumber(Config, QStringLiteral("ALAY"), 0); }),
              QStringLiteral("Invalid data type for 'ALAY'"));
    EXPECT_EQ(errorOf([&] { store.ReadText(Config, QStringLiteral("bin"), QString()); }),
              QStringLiteral("Invalid data type for 'bin'"));
    // The type is right here but the data cannot be decoded, hence a different message from the
    // two above.
    EXPECT_EQ(errorOf([&] { store.ReadText(Config, QStringLiteral("odd"), QString()); }),
              QStringLiteral("Failed to get data for 'odd'"));
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("expand"), QString()), QStringLiteral("%A%"));
    // The text ends at the first zero character; the bytes after it are ignored.
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("cut"), QString()), QStringLiteral("A"));
    // The value exists and is empty, so the empty text comes back and not the default.
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("long"), 0), 12);
    // An empty name addresses the section's default value, written as @ in the file.
    EXPECT_EQ(store.ReadText(Config, QString(), QString()), QStringLiteral("default value"));

    // A write replaces a value of another type and keeps the rest as it was.
    store.WriteNumber(Config, QStringLiteral("alay"), 3);
    // This value was a dword that ReadNumber refused above; the write has turned it into text.
    EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("alay"), 0), 3);
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("expand"), QString()), QStringLiteral("%A%"));
    EXPECT_TRUE(fileContent(path).contains("\"bin\"=hex:01,02\r\n")) << "kept with its own line end";
}

TEST_F(SettingsStoreTest, ControlCharactersSurviveARoundTrip)
{
    SettingsStore store(path);
    // Line ends inside a value would split its line in the file if they were written as they are,
    // so the store has to encode them.
    const QString text = QStringLiteral("a\nb\r\"c\"\t");
    store.WriteText(Section, QStringLiteral("Filename"), text);
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QString()), text);
    // Writing another value makes the store read and rewrite the file, so the encoded text has to
    // survive that pass too.
    store.WriteText(Section, QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QString()), text);
}

// A settings file as the program leaves it, one value per line.
const char *const GoodLines[] = {
    "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]",
    "\"Filename\"=\"C:\\\\data\\\\a.ncn\"",
    "\"Width\"=\"800\"",
    "\"Height\"=\"600\"",
    "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config]",
    "\"alay\"=\"2\"",
    "\"renk1\"=\"3\"",
    "\"renk2\"=\"4\"",
};
// A value that GoodLines contains, with the text a read should give. Here a path has single
// backslashes, where the file line has them doubled.
struct StoredValue
{
    const QString section;
    const char *name;
    const char *text;
};
// Copies Section and Config, which are defined further up in the same file and so are already
// initialised.
const StoredValue GoodValues[] = {
    {Section, "Filename", "C:\\data\\a.ncn"}, {Section, "Width", "800"}, {Section, "Height", "600"},
    {Config, "alay", "2"}, {Config, "renk1", "3"}, {Config, "renk2", "4"},
};

// Puts one kind of damage at a time into a good file, then checks every value as found, after one
// write and after more writes. A damaged value line costs only that value. A damaged header costs
// all values below it, and these must not slip into the section before.
TEST_F(SettingsStoreTest, DamagedLinesLoseOnlyTheirOwnValues)
{
    struct Case
    {
        const char *name;
        int line;              ///< index in GoodLines replaced by `damage`; -1 puts it first
        QByteArray damage;     ///< the damaged line(s), kept as they stand
        QStringList missing;   ///< values that read as missing
        // False drops the line end after the last line, as when writing stopped halfway.
        bool finalLineEnd = true;
    };
    const Case cases[] = {
        {"missing closing quote", 3, "\"Height\"=\"900", {"Height"}},
        {"stray byte in a text value", 1, "\"Filename\"=\"C:\\\\d\xFD.ncn\"", {"Filename"}},
        {"malformed number type", 2, "\"Width\"=dword:12", {"Width"}},
        {"blank before the equals sign", 5, "\"alay\" =\"2\"", {"alay"}},
        {"broken hex continuation", 7, "\"renk2\"=hex(1):34,00,\\\n  zz", {"renk2"}},
        {"half-written last line", 7, "\"renk2\"=\"4", {"renk2"}, false},
        {"value before any section", -1, "\"stray\"=\"1\"", {}},
        {"header without its bracket", 4, "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config",
         {"alay", "renk1", "renk2"}},
        {"stray byte in a header", 0, "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kol\xFDmo]",
         {"Filename", "Width", "Height"}},
        {"section outside the root", 4, "[HKEY_LOCAL_MACHINE\\Tasko\\Kolmo\\Config]",
         {"alay", "renk1", "renk2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file;
        if (c.line < 0)
            file += c.damage + "\n";
        for (int i = 0; i < int(std::size(GoodLines)); ++i)
            file += (i == c.line ? c.damage : QByteArray(GoodLines[i])) + "\n";
        if (!c.finalLineEnd)
            file.chop(1);
        writeFile(file);
        // All cases share one folder, so a copy left by an earlier case would spoil the check at
        // the end.
        QFile::remove(path + QStringLiteral(".damaged"));

        SettingsStore store(path);
        // Reads all good values with "?" as the default. None of them has that text, so "?" means
        // missing.
        const auto expectValues = [&](const char *when) {
            SCOPED_TRACE(when);
            for (const StoredValue &v : GoodValues) {
                const bool missing = c.missing.contains(QString::fromUtf8(v.name));
                EXPECT_EQ(store.ReadText(v.section, QString::fromUtf8(v.name), QStringLiteral("?")),
                          missing ? QStringLiteral("?") : QString::fromUtf8(v.text))
                    << v.name;
            }
        };
        expectValues("as found");
        // Every start writes the copyright notice; later writes touch other values.
        store.WriteText(Section, QStringLiteral("Copyright"), QStringLiteral("c"));
        expectValues("after one write");
        // Where the header of Config is damaged, this write needs a readable Config section of its
        // own, and the old values must not come back through it.
        store.WriteNumber(Config, QStringLiteral("renk3"), 5);
        store.WriteNumber(QStringLiteral("Tasko\\Other"), QStringLiteral("x"), 1);
        expectValues("after more writes");
        EXPECT_EQ(store.ReadText(Section, QStringLiteral("Copyright"), QString()), QStringLiteral("c"));
        EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("renk3"), 0), 5);
        // The store cannot read this line but has to carry it through all three writes unchanged.
        EXPECT_TRUE(fileContent(path).contains(c.damage)) << "the damaged line is kept as it stood";
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged"))) << "a text file is never set aside";
    }
}

TEST_F(SettingsStoreTest, KeptLinesAndRewrittenValuesReadTheSameAfterEveryWrite)
{
    // Writing a value that has a damaged line of its own gives it a readable
    // one; the damaged line stays, and reading the file again changes nothing.
    writeFile("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]\n\"Width\"=\"800\"\n\"Height\"=\"900\n");
    SettingsStore store(path);
    // The file already has a line for Height, but without its closing quote, so the store has no
    // readable value to replace and must add one.
    store.WriteNumber(Section, QStringLiteral("Height"), 700);
    const QByteArray once = fileContent(path);
    EXPECT_EQ(store.ReadNumber(Section, QStringLiteral("Height"), 0), 700);
    EXPECT_EQ(store.ReadNumber(Section, QStringLiteral("Width"), 0), 800);
    // The damaged line is found by its missing quote: the line end follows the 900 directly.
    EXPECT_TRUE(once.contains("\"Height\"=\"900\n"));
    store.WriteNumber(Section, QStringLiteral("Height"), 700);
    EXPECT_EQ(fileContent(path), once) << "a write of the same value gives the same file";
}

TEST_F(SettingsStoreTest, BinaryFileIsSetAsideOnceWithoutOverwritingAnEarlierCopy)
{
    // The length is passed because the content starts with a zero byte, at which a plain C string
    // would end.
    const QByteArray first("\x00\x01garbage\xff\n", 11);
    // The literal is split after \x7f because E would otherwise be read as another hex digit.
    const QByteArray second("\x7f" "ELF\x02\x01\x00\x00", 8);
    writeFile(first);
    SettingsStore store(path);
    // Reading a binary file gives defaults and leaves the file alone; it is the first write that
    // sets it aside.
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QStringLiteral("d")), QStringLiteral("d"));
    store.WriteText(Section, QStringLiteral("Copyright"), QStringLiteral("c"));
    // By now the file is text again, so this second write must not make another copy.
    store.WriteText(Section, QStringLiteral("Filename"), QStringLiteral("f"));
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Copyright"), QString()), QStringLiteral("c"));
    EXPECT_EQ(fileContent(path + QStringLiteral(".damaged")), first);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged.2"))) << "set aside once, not at every write";

    // Damages the file a second time while the first copy still exists. The new copy has to take
    // the next free name, .damaged.2, and leave the first as it was.
    writeFile(second);
    store.WriteText(Section, QStringLiteral("Copyright"), QStringLiteral("c"));
    EXPECT_EQ(fileContent(path + QStringLiteral(".damaged")), first);
    EXPECT_EQ(fileContent(path + QStringLiteral(".damaged.2")), second);
}

TEST_F(SettingsStoreTest, FolderAtTheSettingsPathIsNeverMoved)
{
    // A folder in the file's place cannot be read as a file, by root neither.
    ASSERT_TRUE(QDir().mkpath(path));
    // The file inside shows later that the folder was neither moved nor emptied.
    writeFileAt(path + QStringLiteral("/inside.txt"), "keep me");
    SettingsStore store(path);
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("alay"), 4), 4);
    // Reading gives defaults, but writing has to report the failure, because the caller would
    // otherwise believe the value was stored.
    EXPECT_EQ(errorOf([&] { store.WriteText(Section, QStringLiteral("Copyright"), QStringLiteral("c")); }),
              QStringLiteral("Failed to create key Tasko\\Kolmo"));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(fileContent(path + QStringLiteral("/inside.txt")), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".damaged")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock"))) << "the lock is released after the failure";
}

TEST_F(SettingsStoreTest, FailedWriteKeepsThePreviousFile)
{
    SettingsStore store(path);
    store.WriteText(Section, QStringLiteral("Filename"), QStringLiteral("old"));
    const QByteArray before = fileContent(path);
    // A folder where the lock file goes makes locking, hence the write, fail.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".lock")));
    EXPECT_EQ(errorOf([&] { store.WriteText(Section, QStringLiteral("Filename"), QStringLiteral("new")); }),
              QStringLiteral("Failed to create key Tasko\\Kolmo"));
    // The comparison covers the whole content, so a partly written file would be noticed too.
    EXPECT_EQ(fileContent(path), before);
    // Reading still works although the lock cannot be taken.
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QString()), QStringLiteral("old"));

    // Neither can a folder be made where a file stands.
    SettingsStore blocked(dir.filePath(QStringLiteral("sub/Kolmo.reg/x/Kolmo.reg")));
    // With this folder gone, the only obstacle left is Kolmo.reg itself: the path of blocked needs
    // a folder there, and it is a file.
    QDir().rmdir(path + QStringLiteral(".lock"));
    EXPECT_EQ(errorOf([&] { blocked.WriteNumber(Config, QStringLiteral("alay"), 1); }),
              QStringLiteral("Failed to create key Tasko\\Kolmo\\Config"));
}

TEST_F(SettingsStoreTest, ConcurrentWritersLoseNoValue)
{
    // Every write reads and rewrites the whole file; the lock keeps two
    // writers from overwriting each other's values.
    constexpr int PerWriter = 10;
    // Each thread builds its own store, so the two share nothing but the file and its lock. The
    // prefix keeps their value names apart, a0 to a9 and b0 to b9.
    const auto writer = [this](const QString &prefix) {
        SettingsStore store(path);
        for (int i = 0; i < PerWriter; ++i)
            store.WriteNumber(Config, prefix + QString::number(i), i);
    };
    std::thread a(writer, QStringLiteral("a"));
    std::thread b(writer, QStringLiteral("b"));
    // Both writers must have finished before the file is checked.
    a.join();
    b.join();
    SettingsStore store(path);
    for (int i = 0; i < PerWriter; ++i) {
        // -1 is never written, so it can only mean a lost value.
        EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("a%1").arg(i), -1), i);
        EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("b%1").arg(i), -1), i);
    }
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".lock"))) << "the lock is released";
}

TEST_F(SettingsStoreTest, ConcurrentProcessesLoseNoWrite)
{
    // A crowd of processes writing at once: every write waits its turn.
    // (bench_settings_store runs 12 processes × 60 writes.)
    constexpr int Processes = 12;
    constexpr int PerProcess = 15;
    // The folder is made before the fork, so the children compete only for the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::vector<pid_t> children;
    for (int p = 0; p < Processes; ++p) {
        // The child gets its own copy of memory, including the p of this round, which keeps its
        // value names distinct.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            SettingsStore store(path);
            for (int i = 0; i < PerProcess; ++i) {
                // Errors are counted because the exit status is all that the child reports to the
                // parent.
                try {
                    store.WriteNumber(Config, QStringLiteral("p%1_%2").arg(p).arg(i), i);
                } catch (const KolmoError &) {
                    ++failures;
                }
            }
            // The child must end here. If it went on, it would fork children of its own and run
            // the rest of the test. _exit also skips the exit handlers and the output buffers
            // inherited from the parent.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // Waiting for every child ensures that all writes are over before the values are counted,
        // and leaves no zombie behind.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // WIFEXITED rules out a child killed by a signal, for which the exit status would mean
        // nothing.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    SettingsStore store(path);
    // Counts the losses over all 12 × 15 = 180 values, so a failure gives one number and not up to
    // 180 messages.
    int lost = 0;
    for (int p = 0; p < Processes; ++p)
        for (int i = 0; i < PerProcess; ++i)
            lost += store.ReadNumber(Config, QStringLiteral("p%1_%2").arg(p).arg(i), -1) == i ? 0 : 1;
    EXPECT_EQ(lost, 0);
}

// A file as an old editor may save it: every line end CR only, or CR LF,
// or LF. Each is read line by line; no value is lost, another program's
// section included, and a write changes only the line it writes.
TEST_F(SettingsStoreTest, EveryLineEndReadsLineByLine)
{
    // "Size" is a dword in another program's section. It is not read below, since ReadText refuses
    // that type, but it must come through the write unchanged.
    const QByteArrayList lines = {
        "; hand-edited",
        "[HKEY_CURRENT_USER\\SOFTWARE]",
        "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko]",
        "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]",
        "\"Filename\"=\"C:\\\\data\\\\a.ncn\"", "\"Width\"=\"800\"", "\"Height\"=\"600\"", "\"Left\"=\"10\"",
        "\"Top\"=\"20\"",
        "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config]",
        "\"alay\"=\"2\"", "\"renk1\"=\"3\"", "\"renk2\"=\"4\"", "\"renk3\"=\"5\"", "\"renk4\"=\"6\"",
        "[HKEY_CURRENT_USER\\SOFTWARE\\Another\\Program]",
        "\"Mode\"=\"fast\"", "\"Size\"=dword:00000010",
    };
    const QString another = QStringLiteral("Another\\Program");
    const std::pair<QString, const char *> values[] = {
        {Section, "Filename"}, {Section, "Width"}, {Section, "Height"}, {Section, "Left"}, {Section, "Top"},
        {Config, "alay"}, {Config, "renk1"}, {Config, "renk2"}, {Config, "renk3"}, {Config, "renk4"},
        {another, "Mode"},
    };
    // Runs parallel to values: entry i is the text expected for values[i], so both need the same
    // length and order.
    const char *const texts[] = {"C:\\data\\a.ncn", "800", "600", "10", "20", "2", "3", "4", "5", "6", "fast"};
    for (const char *end : {"\r", "\r\n", "\n"}) {
        // Percent encoding makes the line end visible in a failure message, for example %0D%0A for
        // CR LF.
        SCOPED_TRACE(QByteArray(end).toPercentEncoding().toStdString());
        // join puts the line end only between lines, so one more is added after the last.
        const QByteArray file = lines.join(end) + end;
        writeFile(file);
        SettingsStore store(path);
        for (size_t i = 0; i < std::size(values); ++i)
            EXPECT_EQ(store.ReadText(values[i].first, QString::fromUtf8(values[i].second), QStringLiteral("?")),
                      QString::fromUtf8(texts[i]))
                << texts[i];
        store.WriteNumber(Config, QStringLiteral("renk2"), 7);
        QByteArray expected = file;
        // The expected file is the original with one line exchanged, its line end included. Any
        // other changed byte, such as a converted line end, fails the comparison.
        expected.replace(QByteArray("\"renk2\"=\"4\"") + end, QByteArray("\"renk2\"=\"7\"") + end);
        EXPECT_EQ(fileContent(path), expected);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));
    }
}

// Comments, blank lines, a section named twice and the lines kept under it
// stay where they stood, byte for byte: a write changes its own line, and a
// new value goes at the end of its section, before the blank line.
TEST_F(SettingsStoreTest, CommentsAndKeptLinesStayWhereTheyStood)
{
    const QByteArray file = "; Kolmo settings, edited by hand\n"
                            "\n"
                            "[HKEY_CURRENT_USER\\SOFTWARE]\n"
                            "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko]\n"
                            "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]\n"
                            "; the last file\n"
                            "\"Filename\"=\"a.ncn\"\n"
                            "  \"Width\"=\"800\"\n"
                            "\n"
                            "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config]\n"
                            "\"alay\"=\"2\"\n"
                            "\n"
                            "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]\n"
                            "\"Height\"=\"900\n"
                            "; below the broken line\n"
                            "\"Top\"=\"5\"\n";
    writeFile(file);
    SettingsStore store(path);
    // The three writes cover three places: a value in the first Kolmo block, a new value in
    // Config, and a value in the second Kolmo block, below a damaged line.
    store.WriteText(Section, QStringLiteral("Filename"), QStringLiteral("b.ncn"));
    store.WriteNumber(Config, QStringLiteral("renk1"), 3);
    // Top stands only in the second block of that name, so the store must find and replace it
    // there and not add it to the first.
    store.WriteNumber(Section, QStringLiteral("Top"), 6);
    EXPECT_EQ(fileContent(path), QByteArray("; Kolmo settings, edited by hand\n"
                                            "\n"
                                            "[HKEY_CURRENT_USER\\SOFTWARE]\n"
                                            "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko]\n"
                                            "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]\n"
                                            "; the last file\n"
                                            "\"Filename\"=\"b.ncn\"\n"
                                            "  \"Width\"=\"800\"\n"
                                            "\n"
                                            "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config]\n"
                                            "\"alay\"=\"2\"\n"
                                            "\"renk1\"=\"3\"\n"
                                            "\n"
                                            "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]\n"
                                            "\"Height\"=\"900\n"
                                            "; below the broken line\n"
                                            "\"Top\"=\"6\"\n"));
    // The blanks in front of this line do not stop it from being read, and they are kept in the
    // file.
    EXPECT_EQ(store.ReadNumber(Section, QStringLiteral("Width"), 0), 800);
    // Height lacks its closing quote, so it reads as missing and the default comes back.
    EXPECT_EQ(store.ReadNumber(Section, QStringLiteral("Height"), -1), -1);
}

// The copy of a damaged file must be whole before the file is replaced: a
// copy that cannot be written or synced (a full disk) leaves the file as it
// was, no copy and no staged file, and the write says why.
TEST_F(SettingsStoreTest, DamagedFileStaysWhenItsCopyCannotBeMade)
{
    // The leading zero byte makes this a file to be set aside, and it is why the length is given.
    const QByteArray damaged("\x00\x01 settings\n", 12);
    struct Case
    {
        const char *name;
        OutputStep step;
    };
    for (const Case &c : {Case{"the copy's write fails", OutputStep::Write}, Case{"its sync fails", OutputStep::Sync}}) {
        SCOPED_TRACE(c.name);
        writeFile(damaged);
        // Lets the fault strike only once, at the first step of the chosen kind, which is the one
        // made for the copy. Later steps would succeed, so replacing the file after the failed
        // copy would show up below.
        bool first = true;
        // The callback is asked at each output step: 0 lets the step go on, and an errno value
        // makes it fail with that error.
        setOutputFault([&](OutputStep step) {
            if (step != c.step || !first)
                return 0;
            first = false;
            return ENOSPC;
        });
        SettingsStore store(path);
        const QString error = errorOf([&] { store.WriteText(Section, QStringLiteral("Copyright"), QStringLiteral("c")); });
        // The callback refers to c and first, which are local to this loop, so it must be removed
        // before they go out of scope. errorOf has caught the error, so this line is reached.
        setOutputFault({});
        // The message names the copy and not the settings file, because the copy is what could not
        // be made.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create file \"%1.damaged\". ").arg(path)))
            << error.toStdString();
        EXPECT_EQ(fileContent(path), damaged);
        // Hidden entries are listed as well, so a staged file with a leading dot would not go
        // unnoticed.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Kolmo.reg")});
    }
}

// A write waits while another process holds the lock for a moment.
TEST_F(SettingsStoreTest, WriteWaitsForAnotherProcesssLock)
{
    // The holder creates its lock file in this folder, so the folder must exist before the fork.
    QDir().mkpath(QFileInfo(path).absolutePath());
    int ready[2];
    // The pipe lets the holder tell the parent when it has the lock; without it the write might
    // come first and not have to wait.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        QLockFile lock(path + QStringLiteral(".lock"));
        // A timeout of 0 means one attempt without waiting. The result becomes the exit status, so
        // a holder that never had the lock fails the test.
        const bool locked = lock.tryLock(0);
        (void)!::write(ready[1], "x", 1);
        QThread::msleep(400);
        // _exit skips the destructor of lock, which would have unlocked it. The lock is left by a
        // process that has ended, and the waiting write has to get past it.
        _exit(locked ? 0 : 1);
    }
    char byte;
    // Blocks until the holder has made its attempt and sent its byte.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    QElapsedTimer timer;
    timer.start();
    SettingsStore store(path);
    EXPECT_NO_THROW(store.WriteNumber(Config, QStringLiteral("alay"), 9));
    // Less than the 400 ms the holder sleeps, because part of that time may have passed before the
    // timer starts.
    EXPECT_GE(timer.elapsed(), 300);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder had the lock";
    EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("alay"), 0), 9);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(SettingsStoreTest, DefaultPathHonoursTheEnvironment)
{
    // Both variables are saved because the test changes them for the whole process, and later
    // tests may depend on them.
    const QByteArray savedSettings = qgetenv("KOLMO_SETTINGS");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    // This variable gives the complete file path and is taken as it stands.
    qputenv("KOLMO_SETTINGS", "/tmp/x/k.reg");
    EXPECT_EQ(SettingsStore::defaultPath(), QStringLiteral("/tmp/x/k.reg"));
    qunsetenv("KOLMO_SETTINGS");
    // This one gives only the configuration folder, to which Tasko/Kolmo.reg is added.
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(SettingsStore::defaultPath(), QStringLiteral("/tmp/cfg/Tasko/Kolmo.reg"));
    qunsetenv("XDG_CONFIG_HOME");
    // With neither variable set, the path falls back to .config in the home folder.
    EXPECT_EQ(SettingsStore::defaultPath(), QDir::homePath() + QStringLiteral("/.config/Tasko/Kolmo.reg"));
    // A null array means the variable was not set before. It has been unset above, so there is
    // nothing to restore then.
    if (!savedSettings.isNull())
        qputenv("KOLMO_SETTINGS", savedSettings);
    if (!savedXdg.isNull())
        qputenv("XDG_CONFIG_HOME", savedXdg);
}

} // namespace
