#include "app/SettingsStore.h"

#include "app/KolmoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>


namespace {

const QString Section = QStringLiteral("Tasko\\Kolmo");
const QString Config = QStringLiteral("Tasko\\Kolmo\\Config");

class SettingsStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("sub/Kolmo.reg"));

    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("sub")));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray fileContent(const QString &name) const
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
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
    writer.WriteText(Section, QStringLiteral("Filename"), QStringLiteral("C:\\data\\\"a b\".csv"));
    writer.WriteText(QStringLiteral("TASKO\\kolmo"), QStringLiteral("FILENAME"), QStringLiteral("İş\\ğ.MES"));

    SettingsStore reader(path);
    EXPECT_EQ(reader.ReadText(QStringLiteral("tasko\\KOLMO"), QStringLiteral("filename"), QString()),
              QStringLiteral("İş\\ğ.MES"));
    const QByteArray file = fileContent(path);
    EXPECT_EQ(file.count("Filename"), 1) << "the value was replaced, keeping its first spelling";
    EXPECT_EQ(file.count("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]"), 1);
}

TEST_F(SettingsStoreTest, WritingConfigCreatesEveryMissingLevel)
{
    SettingsStore store(path);
    store.WriteNumber(Config, QStringLiteral("alay"), 1);
    const QByteArray file = fileContent(path);
    EXPECT_TRUE(file.contains("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko]\n"));
    EXPECT_TRUE(file.contains("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]\n"));
    EXPECT_TRUE(file.contains("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config]\n\"alay\"=\"1\"\n"));
}

TEST_F(SettingsStoreTest, NumbersAreStoredAsDecimalText)
{
    SettingsStore store(path);
    store.WriteNumber(Config, QStringLiteral("a"), -3);
    store.WriteNumber(Config, QStringLiteral("b"), 0);
    store.WriteNumber(Config, QStringLiteral("c"), INT_MIN);
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("a"), QString()), QStringLiteral("-3"));
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("b"), QString()), QStringLiteral("0"));
    EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("c"), 0), INT_MIN);
}

TEST_F(SettingsStoreTest, ReadNumberSyntax)
{
    struct Case
    {
        const char *name;
        const char *text;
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
    for (const Case &c : cases)
        file += QByteArray("\"") + c.name + "\"=\"" + c.text + "\"\n";
    writeFile(file);
    SettingsStore store(path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store.ReadNumber(Config, QString::fromUtf8(c.name), 99), c.expected);
    }
    store.WriteText(Config, QStringLiteral("alay"), QStringLiteral("  $1F"));
    EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("ALAY"), 99), 31);
}

TEST_F(SettingsStoreTest, StoredValueTypes)
{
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
    EXPECT_EQ(errorOf([&] { store.ReadNumber(Config, QStringLiteral("ALAY"), 0); }),
              QStringLiteral("Invalid data type for 'ALAY'"));
    EXPECT_EQ(errorOf([&] { store.ReadText(Config, QStringLiteral("bin"), QString()); }),
              QStringLiteral("Invalid data type for 'bin'"));
    EXPECT_EQ(errorOf([&] { store.ReadText(Config, QStringLiteral("odd"), QString()); }),
              QStringLiteral("Failed to get data for 'odd'"));
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("expand"), QString()), QStringLiteral("%A%"));
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("cut"), QString()), QStringLiteral("A"));
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("long"), 0), 12);
    EXPECT_EQ(store.ReadText(Config, QString(), QString()), QStringLiteral("default value"));

    // A write replaces a value of another type and keeps the rest as it was.
    store.WriteNumber(Config, QStringLiteral("alay"), 3);
    EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("alay"), 0), 3);
    EXPECT_EQ(store.ReadText(Config, QStringLiteral("expand"), QString()), QStringLiteral("%A%"));
    EXPECT_TRUE(fileContent(path).contains("\"bin\"=hex:01,02\n"));
}

TEST_F(SettingsStoreTest, ControlCharactersSurviveARoundTrip)
{
    SettingsStore store(path);
    const QString text = QStringLiteral("a\nb\r\"c\"\t");
    store.WriteText(Section, QStringLiteral("Filename"), text);
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QString()), text);
    store.WriteText(Section, QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QString()), text);
}

TEST_F(SettingsStoreTest, DamagedFileReadsEmptyAndIsReplacedKeepingACopy)
{
    struct Case
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"garbage", QByteArray("\x00\x01garbage\xff", 11)},
        {"value before any section", "\"a\"=\"1\"\n"},
        {"unterminated quote", "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko]\n\"a\"=\"1\n"},
        {"foreign root", "[HKEY_LOCAL_MACHINE\\X]\n"},
        {"bad dword", "[HKEY_CURRENT_USER\\SOFTWARE]\n\"a\"=dword:12\n"},
        {"half-written", "[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]\n\"Filename\"=\"C:\\\\da"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.content);
        SettingsStore store(path);
        EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QStringLiteral("d")), QStringLiteral("d"));
        EXPECT_EQ(store.ReadNumber(Section, QStringLiteral("a"), 5), 5);
        store.WriteText(Section, QStringLiteral("Copyright"), QStringLiteral("c"));
        EXPECT_EQ(store.ReadText(Section, QStringLiteral("Copyright"), QString()), QStringLiteral("c"));
        EXPECT_EQ(fileContent(path + QStringLiteral(".damaged")), c.content);
    }
}

TEST_F(SettingsStoreTest, UnreadableFileIsMovedAsideOnWrite)
{
    // A folder in the file's place cannot be read as a file, by root neither.
    ASSERT_TRUE(QDir().mkpath(path));
    SettingsStore store(path);
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QStringLiteral("d")), QStringLiteral("d"));
    store.WriteText(Section, QStringLiteral("Copyright"), QStringLiteral("c"));
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Copyright"), QString()), QStringLiteral("c"));
    EXPECT_TRUE(QFileInfo(path + QStringLiteral(".damaged")).isDir());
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
    EXPECT_EQ(fileContent(path), before);
    EXPECT_EQ(store.ReadText(Section, QStringLiteral("Filename"), QString()), QStringLiteral("old"));

    // Neither can a folder be made where a file stands.
    SettingsStore blocked(dir.filePath(QStringLiteral("sub/Kolmo.reg/x/Kolmo.reg")));
    QDir().rmdir(path + QStringLiteral(".lock"));
    EXPECT_EQ(errorOf([&] { blocked.WriteNumber(Config, QStringLiteral("alay"), 1); }),
              QStringLiteral("Failed to create key Tasko\\Kolmo\\Config"));
}

TEST_F(SettingsStoreTest, ConcurrentWritersLoseNoValue)
{
    // Every write reads and rewrites the whole file; the lock keeps two
    // writers from overwriting each other's values.
    constexpr int PerWriter = 10;
    const auto writer = [this](const QString &prefix) {
        SettingsStore store(path);
        for (int i = 0; i < PerWriter; ++i)
            store.WriteNumber(Config, prefix + QString::number(i), i);
    };
    std::thread a(writer, QStringLiteral("a"));
    std::thread b(writer, QStringLiteral("b"));
    a.join();
    b.join();
    SettingsStore store(path);
    for (int i = 0; i < PerWriter; ++i) {
        EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("a%1").arg(i), -1), i);
        EXPECT_EQ(store.ReadNumber(Config, QStringLiteral("b%1").arg(i), -1), i);
    }
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".lock"))) << "the lock is released";
}

TEST_F(SettingsStoreTest, DefaultPathHonoursTheEnvironment)
{
    const QByteArray savedSettings = qgetenv("KOLMO_SETTINGS");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("KOLMO_SETTINGS", "/tmp/x/k.reg");
    EXPECT_EQ(SettingsStore::defaultPath(), QStringLiteral("/tmp/x/k.reg"));
    qunsetenv("KOLMO_SETTINGS");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(SettingsStore::defaultPath(), QStringLiteral("/tmp/cfg/Tasko/Kolmo.reg"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::defaultPath(), QDir::homePath() + QStringLiteral("/.config/Tasko/Kolmo.reg"));
    if (!savedSettings.isNull())
        qputenv("KOLMO_SETTINGS", savedSettings);
    if (!savedXdg.isNull())
        qputenv("XDG_CONFIG_HOME", savedXdg);
}

} // namespace
