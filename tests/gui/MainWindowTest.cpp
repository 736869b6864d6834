// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/layers/LayerTable.h"
#include "core/printing/PrintSettings.h"
#include "gui/AboutBox.h"
#include "gui/Dialogs.h"
#include "gui/Help.h"
#include "core/app/OpenConversion.h"
#include "gui/InstanceMarker.h"
#include "gui/MainWindow.h"
#include "gui/Resources.h"
#include "core/settings/SettingsStore.h"
#include "core/app/Version.h"
#include "gui/Startup.h"
#include "gui/ConversionWindow.h"
#include "gui/LayersDialog.h"
#include "gui/PaintBox.h"
#include "gui/PlanView.h"

#include "../CommaLocale.h"
#include "MenuItems.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <clocale>
#include <functional>
#include <cstdio>
#include <cstring>

namespace {

// Covers the program from its start checks to its windows: checkStartup() and the instance marker
// come first, then the main window with its menus, open dialogs and command-line file, then the
// about box, help, and the creation of all windows together. The fixture redirects the settings
// file and the marker into a temporary folder and answers message boxes and file dialogs itself.
// Commands that open a modal window block until it closes, so a ModalWatcher must exist before
// such a command is triggered; it records the shared conversion state while the window is open and
// then ends it.
const QString Section = QStringLiteral("Tasko\\Kolmo");

/// One modal window as it was found open.
struct ModalSeen
{
    QString className;
    // This and the two flags are copied while the window is open, since the next command changes
    // the conversion they come from.
    QString currentFile;
    bool rawMode = false;
    bool coordMode = false;
    // Tells whether the main window was already on the screen, for the command-line file that must
    // open before it.
    bool mainWindowOnScreen = false;
};

/// Watches for modal windows while a step runs; records each one and ends it
/// with `action` (default: close it with Cancel).
class ModalWatcher : public QObject
{
public:
    std::vector<ModalSeen> seen;
    // Must end the dialog: if it stays open, the next tick records it again and the command that
    // opened it stays blocked.
    std::function<void(QDialog *)> action = [](QDialog *d) { d->done(mrCancel); };

    explicit ModalWatcher(const OpenConversion &conversion) : m_conversion(conversion)
    {
        // exec() runs an event loop of its own, in which this timer still fires; that is how the
        // watcher acts while the test itself is held up inside trigger().
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(1);
    }

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // m_current is set while action runs, so a dialog being handled is not recorded twice if
        // action itself lets events run.
        if (!dialog || dialog == m_current)
            return;
        m_current = dialog;
        QWidget *mainWindow = nullptr;  // the test's main window, if it has one
        // Looked up whenever a dialog is found, and not kept, as tests delete and recreate the
        // main window.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<MainWindow *>(w))
                mainWindow = w;
        // The native window is asked and not the widget, which already counts as visible during
        // its show event, before anything is on the screen.
        seen.push_back({QString::fromLatin1(dialog->metaObject()->className()), m_conversion.file, m_conversion.rawToNcn(),
                        m_conversion.ncnToCsv(),
                        mainWindow && mainWindow->windowHandle() && mainWindow->windowHandle()->isVisible()});
        action(dialog);
        // Reset so that the same window object counts again at its next showing; the conversion
        // window is reused from command to command.
        m_current = nullptr;
    }
    const OpenConversion &m_conversion;
    QTimer m_timer;
    QDialog *m_current = nullptr;
};

// Gives an environment variable a value for the object's lifetime and then restores it, or unsets
// it if it was not set before.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char *name, const QString &value) : m_name(name), m_saved(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvironmentOverride()
    {
        // qgetenv() gives a null array for an unset variable and an empty one for an empty value,
        // so the two are told apart.
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the object, as a string literal
    // does.
    const char *m_name;
    QByteArray m_saved;
};

class ShellTest : public ::testing::Test
{
protected:
    // The order of members matters: the paths are made from dir and the overrides from the paths.
    // Destruction runs backwards after TearDown(), so the windows are gone before the variables
    // are restored and the folder is removed.
    QTemporaryDir dir;
    QString settingsPath = dir.filePath(QStringLiteral("Kolmo.reg"));
    QString markerPath = dir.filePath(QStringLiteral("Kolmo"));
    EnvironmentOverride settingsEnv{"KOLMO_SETTINGS", settingsPath};
    EnvironmentOverride markerEnv{"KOLMO_INSTANCE_MARKER", markerPath};
    std::vector<MessageRequest> messages;
    std::vector<FileRequest> fileRequests;
    // The answer to the next file dialogs; empty stands for a cancelled one.
    QString nextFile;
    LayerTable layerTable;
    OpenConversion conversion;
    PrintSettings printSettings;
    // Plain pointers, null until a test creates the window, so a test can delete or replace one
    // and TearDown() can delete what is left.
    MainWindow *mainWindow = nullptr;
    AboutBox *aboutBox = nullptr;
    ConversionWindow *conversionWindow = nullptr;

    void SetUp() override
    {
        setMessagePresenter([this](const MessageRequest &m) {
            messages.push_back(m);
            return int(mrOk);
        });
        setFileChooser([this](const FileRequest &r) {
            fileRequests.push_back(r);
            return nextFile;
        });
    }

    void TearDown() override
    {
        // Help windows belong to no window of the fixture and would be found by a later test.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("HelpWindow"))
                delete w;
        delete conversionWindow;
        conversionWindow = nullptr;
        delete aboutBox;
        aboutBox = nullptr;
        delete mainWindow;
        mainWindow = nullptr;
        // Both functions hold this fixture and have to go before it does.
        setMessagePresenter({});
        setFileChooser({});
    }

    /// The main window with the two windows it opens.
    void createWindows(const QString &commandLineFile = QString())
    {
        // The main window and the conversion window get the same conversion object, through which
        // a command's file and direction pass. The main window does not create the other two, so
        // they are handed over before any command.
        mainWindow = new MainWindow(conversion, commandLineFile);
        aboutBox = new AboutBox;
        conversionWindow = new ConversionWindow(conversion, printSettings);
        mainWindow->setAboutBox(aboutBox);
        mainWindow->setConversionWindow(conversionWindow);
        ASSERT_TRUE(dxfItem());
    }
    // The item sits in the conversion window, though the main window's commands show or hide it.
    QAction *dxfItem() const { return conversionWindow->findChild<QAction *>(QStringLiteral("dxfAction")); }
    QAction *action(const char *name) const { return mainWindow->findChild<QAction *>(QLatin1String(name)); }

    QString setting(const QString &name) const
    {
        return SettingsStore(settingsPath).ReadText(Section, name, QStringLiteral("<none>"));
    }
    QString makeFile(const QString &name)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("1 100.000 200.000 5.000\r\n");
        return file.fileName();
    }
};

// ---- start-up checks ----

TEST_F(ShellTest, ArgumentCheckRefusesWithBeepMessageAndNoSettings)
{
    // The first argument alone decides, and by its end: a.MES.txt is refused though it contains
    // .MES, and so is a bare MES. No argument and an empty one both pass.
    struct Case
    {
        const char *name;
        QStringList arguments;
        StartupRefusal expected;
    } cases[] = {
        {"no argument", {}, StartupRefusal::None},
        {"empty first argument", {QString(), QStringLiteral("x.txt")}, StartupRefusal::None},
        {"raw file", {QStringLiteral("C:\\data\\A.MES")}, StartupRefusal::None},
        {"path with blanks", {QStringLiteral("/home/a b/c d.mes")}, StartupRefusal::None},
        {"only the first counts", {QStringLiteral("a.MES"), QStringLiteral("b.txt")}, StartupRefusal::None},
        {"other extension", {QStringLiteral("a.MES.txt")}, StartupRefusal::InvalidFile},
        {"short", {QStringLiteral("MES")}, StartupRefusal::InvalidFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so an earlier message must not count for this one.
        messages.clear();
        EXPECT_EQ(checkStartup(c.arguments, markerPath), c.expected);
        if (c.expected == StartupRefusal::InvalidFile) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, QStringLiteral("MES Uzantılı dosyaları taşıyınız."));
            EXPECT_EQ(messages[0].caption, QStringLiteral("Geçersiz Dosya!"));
            EXPECT_EQ(messages[0].style, unsigned(MB_OK | MB_ICONERROR));
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
    EXPECT_FALSE(QFile::exists(settingsPath)) << "nothing is written before the windows exist";
}

TEST_F(ShellTest, InstanceTestComesBeforeTheArgumentTest)
{
    InstanceMarker running(markerPath);
    ASSERT_TRUE(running.isListening());
    // wrong.txt alone would give InvalidFile; AlreadyRunning with a single message shows which
    // test comes first.
    EXPECT_EQ(checkStartup({QStringLiteral("wrong.txt")}, markerPath), StartupRefusal::AlreadyRunning);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Program zaten çalışıyor"));
    EXPECT_EQ(messages[0].caption, QStringLiteral("Uyarı"));
    // Above the running instance's windows that stay on top.
    EXPECT_EQ(messages[0].style, unsigned(MB_OK | MB_ICONWARNING | MB_TOPMOST));
}

TEST_F(ShellTest, StaleMarkerNeverBlocksAStart)
{
    // A socket file that nobody listens on, as a killed instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(markerPath);
    // sun_path is a short fixed array, so a long temporary path would not fit; the check comes
    // before the memcpy.
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind() creates the file and close() leaves it there; without listen() no one can connect to
    // it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(markerPath));

    EXPECT_EQ(checkStartup({}, markerPath), StartupRefusal::None);
    EXPECT_TRUE(messages.empty());
    {
        InstanceMarker marker(markerPath);
        EXPECT_TRUE(marker.isListening()) << "the stale file is replaced";
        EXPECT_TRUE(InstanceMarker::isRunning(markerPath));
    }
    EXPECT_FALSE(InstanceMarker::isRunning(markerPath));

    // A plain file in the marker's place does not block either; it is kept
    // (see OnlyASocketOfTheUsersOwnIsEverRemoved).
    QFile plain(markerPath);
    // Succeeds only if the marker removed its socket on destruction, since a socket file cannot be
    // opened like this.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(checkStartup({}, markerPath), StartupRefusal::None);
    InstanceMarker marker(markerPath);
    // The second marker object is alive here, and the plain file has neither been replaced nor
    // removed.
    EXPECT_TRUE(QFileInfo(markerPath).isFile());
}

namespace {

// Binds a socket file at `path` that nobody listens on.
bool makeSocketFile(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

// Another user than the one running the tests, or nullptr.
const passwd *anotherUser()
{
    const passwd *other = getpwnam("nobody");
    // If the tests themselves run as this user, its files would be the user's own and the cases
    // pointless, hence nullptr.
    return other && other->pw_uid != ::geteuid() ? other : nullptr;
}

bool giveTo(const QString &path, const passwd *user)
{
    // lchown() changes the entry itself and not the target of a link. On Linux giving a file to
    // another user needs privileges, so this is false in an ordinary account.
    return ::lchown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

// Sets or (with a null value) unsets an environment variable for its lifetime.
class EnvironmentSetting
{
public:
    // Takes raw bytes, so a path goes in as the file system has it, and a null value unsets the
    // variable, which EnvironmentOverride does not offer.
    EnvironmentSetting(const char *name, const QByteArray &value) : m_name(name), m_saved(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentSetting()
    {
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }

private:
    const char *m_name;
    QByteArray m_saved;
};

} // namespace

// Whatever stands in the marker's place that is not a socket of the user's
// own — a file with the user's data, a folder, another user's socket — is
// never removed nor taken for a running instance: the start goes on.
TEST_F(ShellTest, OnlyASocketOfTheUsersOwnIsEverRemoved)
{
    struct Case
    {
        const char *name;
        // plant puts the foreign thing in place and says whether that succeeded; unchanged checks
        // after the start that it is still what it was.
        std::function<bool()> plant;
        std::function<bool()> unchanged;
    };
    const Case cases[] = {
        {"a file of the user's",
         [&] {
             QFile file(markerPath);
             return file.open(QIODevice::WriteOnly) && file.write("notlar") == 6;
         },
         [&] {
             QFile file(markerPath);
             return file.open(QIODevice::ReadOnly) && file.readAll() == "notlar";
         }},
        {"a folder", [&] { return QDir().mkdir(markerPath); }, [&] { return QFileInfo(markerPath).isDir(); }},
        {"another user's socket",
         [&] { return anotherUser() && makeSocketFile(markerPath) && giveTo(markerPath, anotherUser()); },
         [&] {
             // lstat() looks at the entry itself; type and owner together show that it is the
             // planted socket and not one the marker made.
             struct stat st;
             return ::lstat(QFile::encodeName(markerPath).constData(), &st) == 0 && S_ISSOCK(st.st_mode)
                    && st.st_uid == anotherUser()->pw_uid;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, whether file or folder, as each plant expects the
        // place to be free.
        QFile::remove(markerPath);
        QDir(markerPath).removeRecursively();
        if (!c.plant()) {
            ADD_FAILURE() << "could not plant";
            // A failed preparation fails the test but lets the other cases run.
            continue;
        }
        EXPECT_EQ(checkStartup({}, markerPath), StartupRefusal::None);
        EXPECT_TRUE(messages.empty());
        {
            InstanceMarker marker(markerPath);
            // The marker gives way to what is there and simply does not listen.
            EXPECT_FALSE(marker.isListening());
        }
        EXPECT_TRUE(c.unchanged());
    }
    QDir(markerPath).removeRecursively();
}

// The marker's folder is one only the user can write: the runtime folder
// when it is that, else a folder of the user's own in the temporary folder,
// checked. What another user made there never stops a start.
TEST_F(ShellTest, TheMarkerLivesInAFolderOnlyTheUserCanWrite)
{
    const passwd *other = anotherUser();
    if (!other)
        GTEST_SKIP() << "needs the tests to run as another user than nobody";
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(tmp));
    ASSERT_EQ(::chmod(QFile::encodeName(tmp).constData(), 01777), 0);   // shared, as /tmp
    // The folder name carries the user's number, so two users sharing the temporary folder do not
    // meet in one.
    const QString own = tmp + QStringLiteral("/kolmo-%1").arg(::geteuid());
    // The fixture points this variable to a fixed path; it has to be unset for defaultPath() to
    // search the folders.
    const EnvironmentSetting noOverride("KOLMO_INSTANCE_MARKER", QByteArray());
    // TMPDIR moves the fallback into the test's own folder and away from the real temporary one.
    const EnvironmentSetting tmpdir("TMPDIR", QFile::encodeName(tmp));

    // A runtime folder of the user's own, closed to others: there.
    const QString runtime = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkdir(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    {
        const EnvironmentSetting xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        EXPECT_EQ(InstanceMarker::defaultPath(), runtime + QStringLiteral("/Kolmo"));
        // Open to others, or another user's: not used.
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0777), 0);
        // The runtime folder exists, but with 0777 others could write to it, so the fallback is
        // used.
        EXPECT_EQ(InstanceMarker::defaultPath(), own + QStringLiteral("/Kolmo"));
        // Closed again first, so that the foreign owner alone is the reason for the next refusal.
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        ASSERT_TRUE(giveTo(runtime, other));
        EXPECT_EQ(InstanceMarker::defaultPath(), own + QStringLiteral("/Kolmo"));
    }
    // With no runtime folder from here on, the fallback is the one candidate.
    const EnvironmentSetting noXdg("XDG_RUNTIME_DIR", QByteArray());
    // Made by the program, the user's own and closed to others.
    struct stat st;
    // The folder exists because defaultPath() made it during the calls above.
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    // Another user made the folder first, with a socket in it, and one in
    // the temporary folder itself: no marker, and the start goes on.
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(own));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    ASSERT_TRUE(makeSocketFile(own + QStringLiteral("/Kolmo")) && makeSocketFile(tmp + QStringLiteral("/Kolmo")));
    ASSERT_TRUE(giveTo(own + QStringLiteral("/Kolmo"), other) && giveTo(tmp + QStringLiteral("/Kolmo"), other)
                && giveTo(own, other));
    // An empty path says that there is no place for a marker: the foreign folder is not used, and
    // the shared temporary folder itself is not taken instead.
    EXPECT_EQ(InstanceMarker::defaultPath(), QString());
    EXPECT_EQ(checkStartup({}, InstanceMarker::defaultPath()), StartupRefusal::None);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("/Kolmo")));
}

TEST_F(ShellTest, MarkerExistsExactlyWhileTheMainWindowExists)
{
    EXPECT_FALSE(InstanceMarker::isRunning(markerPath));
    // No other window is needed: creating the main window is what puts the marker up, and deleting
    // it takes it down.
    mainWindow = new MainWindow(conversion);
    EXPECT_TRUE(InstanceMarker::isRunning(markerPath));
    delete mainWindow;
    mainWindow = nullptr;
    EXPECT_FALSE(InstanceMarker::isRunning(markerPath));
}

// Start-up forces "." for Qt's numbers and for the C library's, whatever the
// process locale: the plan view's readouts and scale text show it.
TEST_F(ShellTest, NumberFormatIsForcedToPoint)
{
    const QLocale savedQt;
    // setlocale() returns a pointer to text that the next call may overwrite, so the name is
    // copied into a string.
    const std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
    QTemporaryDir localeDir;
    // The return value tells whether a C locale with a comma could be set; if not, the C part of
    // the test shows nothing and the skip at the end says so.
    const bool comma = useCommaNumericLocale(localeDir.path());
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Makes sure that the starting point is a comma, or the checks after it would pass by
    // themselves.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));

    EXPECT_EQ(checkStartup({}, markerPath), StartupRefusal::None);
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
    EXPECT_EQ(QLocale().groupSeparator(), QStringLiteral(","));
    // The group separator is a comma, yet 1234.5 comes out as 1234.500: no separator is written
    // between the 1 and the 234.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 3), QStringLiteral("1234.500"));
    EXPECT_EQ(QLocale().toDouble(QStringLiteral("12.5")), 12.5);
    char text[32];
    // snprintf() follows the C library's locale and not Qt's, so this covers the other half of the
    // setting.
    std::snprintf(text, sizeof text, "%.3f", 2.5);
    EXPECT_STREQ(text, "2.500");

    {
        PlanView view(printSettings, conversion, layerTable);
        view.records = {"1 1000.4 2000.0 1.000", "2 1050.0 2020.0 2.000", "3 1100.6 2050.5 3.000"};
        view.show();
        QCoreApplication::processEvents();
        PaintBox *box = view.paintBox();
        // Scale and readouts depend on the size of the drawing area, so it is fixed before the
        // texts are compared.
        box->resize(628, 411);
        // grab() paints at once, so the drawing at this size is done before the scale text is
        // read.
        box->grab();
        const auto panel = [&view](int i) {
            return view.findChild<QLabel *>(QStringLiteral("statusPanel%1").arg(i))->text();
        };
        EXPECT_EQ(panel(3).toStdString(), "1 pixel = 0.192675159235669metre");
        QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), box->mapToGlobal(QPointF(1, 1)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // The readouts follow the pointer, so a move to pixel (1, 1) gives fixed coordinates.
        QApplication::sendEvent(box, &move);
        EXPECT_EQ(panel(0).toStdString(), "2055.85");
        EXPECT_EQ(panel(1).toStdString(), "990.19");
    }

    // Both locales belong to the whole process; they are restored before the skip, which leaves
    // the function.
    std::setlocale(LC_NUMERIC, savedC.c_str());
    QLocale::setDefault(savedQt);
    if (!comma)
        GTEST_SKIP() << "no comma C locale could be made here; only Qt's default locale was Turkish";
}

// ---- main window ----

TEST_F(ShellTest, CreationPreparesSharedStateCopyrightAndLayout)
{
    // Stored before the window exists, so the check below shows a rewrite and not a first write.
    SettingsStore(settingsPath).WriteText(Section, QStringLiteral("Copyright"), QStringLiteral("changed"));
    createWindows();
    EXPECT_EQ(conversion.settingsSection, QStringLiteral("Tasko\\Kolmo"));
    EXPECT_EQ(setting(QStringLiteral("Copyright")), CopyrightNotice) << "written again at every start";
    EXPECT_FALSE(CopyrightNotice.contains(QLatin1Char('\n')));
    EXPECT_FALSE(conversion.rawToNcn());
    EXPECT_FALSE(conversion.ncnToCsv());
    EXPECT_TRUE(messages.empty());

    EXPECT_EQ(mainWindow->windowTitle(), QStringLiteral("TREVOS Tasko"));
    auto *status = mainWindow->findChild<QLabel *>(QStringLiteral("statusText"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), QStringLiteral("ZELMORİN TEKNİK CİHAZLAR LTD.ŞTİ."));

    mainWindow->show();
    QCoreApplication::processEvents();
    auto *image = mainWindow->findChild<QLabel *>(QStringLiteral("photo"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(339, 473));
    EXPECT_EQ(mainWindow->statusBar()->height(), 19);
    // 473 for the photograph and 19 for the status bar make up the height of 492.
    EXPECT_EQ(image->height() + mainWindow->statusBar()->height(), 492);
    EXPECT_EQ(mainWindow->minimumSize(), mainWindow->maximumSize()) << "not resizable";
    EXPECT_FALSE(mainWindow->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(mainWindow->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(image->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(image->pixmap().isNull());
    EXPECT_EQ(image->pixmap().size(), QSize(399, 600)) << "the photograph is stretched, not resampled";
}

TEST_F(ShellTest, MenuBarItemsAndPictures)
{
    createWindows();
    const QList<QAction *> bar = mainWindow->menuBar()->actions();
    ASSERT_EQ(menuItems(bar), (QStringList{QStringLiteral("Dosya"), QStringLiteral("Hakkında")}));
    EXPECT_EQ(bar[1]->objectName(), QStringLiteral("aboutAction"));
    EXPECT_FALSE(bar[1]->menu()) << "an item of the bar itself";
    const QList<QAction *> file = bar[0]->menu()->actions();
    ASSERT_EQ(menuItems(file), (QStringList{QStringLiteral("XYZ ye çevir"), QStringLiteral("XYZ den çevir"),
                                            QStringLiteral("-"), QStringLiteral("Çıkış")}));
    // The separator counts as an item, so "Çıkış" is item 3.
    const std::pair<int, int> icons[] = {{0, 2}, {1, 3}, {3, 1}};  // item, picture
    for (const auto &[item, picture] : icons)
        EXPECT_EQ(file[item]->icon().pixmap(16).toImage(), menuIcon(picture).pixmap(16).toImage()) << item;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(menuIcon(i).pixmap(16).size(), QSize(16, 16)) << i;
    // 8 is the first number past the end and gives an empty icon, not a failure.
    EXPECT_TRUE(menuIcon(8).isNull());

    // At scale 1 the pictures are the PNGs as they are; on a screen scaled by
    // 2 they are drawn anew from their SVGs, not the small picture enlarged.
    const auto argb = [](const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QString png = QStringLiteral(":/icons/imagelist-%1.png").arg(i);
        const QIcon icon = menuIcon(i);
        EXPECT_EQ(argb(icon.pixmap(16).toImage()), argb(QIcon(png).pixmap(16).toImage()));
        // 16 by 16 logical units at a ratio of 2 make a pixmap of 32 by 32 device pixels.
        const QPixmap twice = icon.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(twice.size(), QSize(32, 32));
        EXPECT_EQ(twice.devicePixelRatio(), 2.0);
        EXPECT_NE(argb(twice.toImage()), argb(QImage(png).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
}

TEST_F(ShellTest, CursorsAreRegisteredWithTheirHotSpots)
{
    createWindows();
    struct Case
    {
        int number;
        QPoint hotSpot;
    } cases[] = {{111, {15, 13}}, {113, {5, 12}}, {115, {12, 1}}, {117, {15, 15}}, {119, {6, 6}}, {121, {6, 6}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        const QCursor cursor = screenCursor(c.number);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot);
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    }
    // A number between two registered ones falls back to the arrow.
    EXPECT_EQ(screenCursor(112).shape(), Qt::ArrowCursor);
    // The pen tip of cur2 carries the red cross at the hot spot.
    const QImage pen = screenCursor(113).pixmap().toImage();
    const QColor tip = pen.pixelColor(5, 12);
    EXPECT_GT(tip.red(), 200);
    EXPECT_LT(tip.green(), 60);
}

TEST_F(ShellTest, ConversionCommandsSetDirectionFileAndDxfItem)
{
    createWindows();
    const QString raw = makeFile(QStringLiteral("olcu 1.csv"));
    const QString ncn = makeFile(QStringLiteral("koord.ncn"));
    ModalWatcher watcher(conversion);

    nextFile = raw;
    action("convertRawAction")->trigger();
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].kind, FileRequest::Open);
    EXPECT_EQ(fileRequests[0].filter, QStringLiteral("Ham Data Dosyası|*.csv|MES Dosyası|*.MES *.mes"));
    EXPECT_EQ(fileRequests[0].defaultSuffix, QStringLiteral("csv"));
    EXPECT_EQ(fileRequests[0].title, QStringLiteral("Ham Data Dosyası"));
    EXPECT_EQ(fileRequests[0].directory, QString()) << "no Filename stored yet";
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].className, QStringLiteral("ConversionWindow"));
    EXPECT_EQ(watcher.seen[0].currentFile, raw);
    EXPECT_TRUE(watcher.seen[0].rawMode);
    EXPECT_FALSE(watcher.seen[0].coordMode);
    EXPECT_TRUE(dxfItem()->isVisible());
    EXPECT_EQ(setting(QStringLiteral("Filename")), raw);

    nextFile = ncn;
    action("convertNcnAction")->trigger();
    ASSERT_EQ(fileRequests.size(), 2u);
    EXPECT_EQ(fileRequests[1].filter, QStringLiteral("NCN|*.ncn"));
    EXPECT_EQ(fileRequests[1].defaultSuffix, QStringLiteral("ncn"));
    EXPECT_EQ(fileRequests[1].title, QStringLiteral("Koordinat Dosyası"));
    EXPECT_EQ(fileRequests[1].directory, dir.path() + QLatin1Char('/')) << "folder of the last file";
    EXPECT_TRUE(fileRequests[1].fileName.isEmpty()) << "the raw file is not of the NCN dialog's kind";
    ASSERT_EQ(watcher.seen.size(), 2u);
    EXPECT_EQ(watcher.seen[1].currentFile, ncn);
    EXPECT_FALSE(watcher.seen[1].rawMode);
    EXPECT_TRUE(watcher.seen[1].coordMode);
    EXPECT_FALSE(dxfItem()->isVisible());

    // Goes back to the first direction to show that the item is made visible again and not just
    // hidden once.
    nextFile = raw;
    action("convertRawAction")->trigger();
    EXPECT_TRUE(dxfItem()->isVisible());
    EXPECT_TRUE(messages.empty());
}

// What each open dialog proposes (folder, name, filter) after the commands
// before it: the file chosen last in the same dialog, never one of another kind.
TEST_F(ShellTest, OpenDialogsProposeOnlyFilesOfTheirOwnKind)
{
    createWindows();
    const QString raw = makeFile(QStringLiteral("olcu.csv"));
    const QString mes = makeFile(QStringLiteral("ARAZI.MES"));
    const QString ncn = makeFile(QStringLiteral("koord.ncn"));
    const QString typed = makeFile(QStringLiteral("notlar.txt"));
    const QString folder = dir.path() + QLatin1Char('/');
    const QString rawFilter = QStringLiteral("Ham Data Dosyası|*.csv|MES Dosyası|*.MES *.mes");
    const QString ncnFilter = QStringLiteral("NCN|*.ncn");
    struct Step
    {
        const char *command;
        QString chosen;
    };
    struct Case
    {
        const char *name;
        // Commands run first, with the file chosen in each; they build up what the dialogs
        // remember.
        std::vector<Step> before;
        const char *command;
        QString folder, fileName, filter;
    };
    // The case with both kinds chosen is the telling one: Filename then holds the raw file, yet
    // the NCN dialog proposes the NCN file, so each dialog's last file must be kept apart.
    const Case cases[] = {
        {"XYZ ye çevir first", {}, "convertRawAction", QString(), QString(), rawFilter},
        {"XYZ den çevir first", {}, "convertNcnAction", QString(), QString(), ncnFilter},
        {"XYZ ye çevir after XYZ ye çevir", {{"convertRawAction", raw}}, "convertRawAction", folder, raw, rawFilter},
        {"XYZ den çevir after XYZ ye çevir", {{"convertRawAction", raw}}, "convertNcnAction", folder, QString(),
         ncnFilter},
        {"XYZ den çevir after XYZ den çevir and XYZ ye çevir", {{"convertNcnAction", ncn}, {"convertRawAction", raw}},
         "convertNcnAction", folder, ncn, ncnFilter},
        {"XYZ ye çevir after XYZ den çevir", {{"convertRawAction", raw}, {"convertNcnAction", ncn}},
         "convertRawAction", folder, raw, rawFilter},
        {"XYZ ye çevir after a .MES file", {{"convertRawAction", mes}}, "convertRawAction", folder, mes, rawFilter},
        {"XYZ ye çevir after a file typed of no kind", {{"convertRawAction", typed}}, "convertRawAction", folder,
         QString(), rawFilter},
    };
    ModalWatcher watcher(conversion);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new main window and a removed settings file leave nothing over from the case before.
        // The old window goes first, since each one puts up a marker at the same path.
        delete mainWindow;
        mainWindow = new MainWindow(conversion, QString());
        mainWindow->setConversionWindow(conversionWindow);
        // After the constructor, which writes settings itself.
        QFile::remove(settingsPath);
        for (const Step &step : c.before) {
            nextFile = step.chosen;
            action(step.command)->trigger();
        }
        // Forgets the dialogs of the preparing steps, so index 0 is the one under test.
        fileRequests.clear();
        // The dialog under test is cancelled: what it proposes is all that counts.
        nextFile.clear();
        action(c.command)->trigger();
        ASSERT_EQ(fileRequests.size(), 1u);
        EXPECT_EQ(fileRequests[0].kind, FileRequest::Open);
        EXPECT_EQ(fileRequests[0].directory, c.folder);
        EXPECT_EQ(fileRequests[0].fileName, c.fileName);
        EXPECT_EQ(fileRequests[0].filter, c.filter);
    }
}

TEST_F(ShellTest, CancelledDialogChangesNothing)
{
    createWindows();
    const QString ncn = makeFile(QStringLiteral("k.ncn"));
    ModalWatcher watcher(conversion);
    nextFile = ncn;
    action("convertNcnAction")->trigger();
    ASSERT_EQ(watcher.seen.size(), 1u);
    // A made-up value, to see whether the command touches it: the file is reset before the dialog
    // opens, so even a cancel leaves NoFile.
    conversion.file = QStringLiteral("something");

    nextFile.clear();
    action("convertRawAction")->trigger();
    EXPECT_EQ(fileRequests.size(), 2u);
    EXPECT_EQ(watcher.seen.size(), 1u) << "the conversion window is not shown";
    // The direction is set after a file is chosen, so the earlier NCN direction survives the
    // cancel.
    EXPECT_FALSE(conversion.rawToNcn());
    EXPECT_TRUE(conversion.ncnToCsv());
    EXPECT_EQ(conversion.file, NoFile);
    EXPECT_EQ(setting(QStringLiteral("Filename")), ncn);
    EXPECT_FALSE(dxfItem()->isVisible());
}

TEST_F(ShellTest, MissingOrFolderChoiceStoresYok)
{
    createWindows();
    ModalWatcher watcher(conversion);
    struct Case
    {
        const char *name;
        QString chosen;
    } cases[] = {
        {"missing file", dir.filePath(QStringLiteral("yok-boyle.csv"))},
        {"folder", dir.path()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        watcher.seen.clear();
        nextFile = c.chosen;
        action("convertRawAction")->trigger();
        ASSERT_EQ(watcher.seen.size(), 1u) << "shown all the same";
        // A path that is no existing file is replaced by NoFile, in the shared state and in the
        // settings, but the command goes on.
        EXPECT_EQ(watcher.seen[0].currentFile, NoFile);
        EXPECT_TRUE(watcher.seen[0].rawMode);
        EXPECT_EQ(setting(QStringLiteral("Filename")), NoFile);
    }
    // The next dialog opens in its own default folder.
    nextFile.clear();
    action("convertNcnAction")->trigger();
    // NoFile is not a path, so no folder can be taken from it.
    EXPECT_EQ(fileRequests.back().directory, QString());
}

TEST_F(ShellTest, SettingsFailureEndsTheCommandInTheErrorBox)
{
    createWindows();
    // A number-typed "Filename" cannot be read as text.
    QFile file(settingsPath);
    // Written after createWindows(), since creating the main window stores values in this file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo]\n\"Filename\"=dword:00000001\n");
    file.close();
    ModalWatcher watcher(conversion);
    nextFile = makeFile(QStringLiteral("a.csv"));
    action("convertRawAction")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Invalid data type for 'Filename'"));
    EXPECT_EQ(messages[0].caption, QStringLiteral("TREVOS Tasko"));
    // The settings are read before the file dialog to find its folder, so the error ends the
    // command before anything is asked.
    EXPECT_TRUE(fileRequests.empty());
    EXPECT_TRUE(watcher.seen.empty());
    EXPECT_EQ(conversion.file, NoFile) << "what the step had already done stays done";
}

TEST_F(ShellTest, CommandLineFileOpensBeforeTheMainWindowAppears)
{
    const QString argument = dir.filePath(QStringLiteral("saha 1.MES"));
    createWindows(argument);
    ModalWatcher watcher(conversion);
    // Returns after the conversion window has come and gone, as that runs inside the showing.
    mainWindow->show();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].className, QStringLiteral("ConversionWindow"));
    EXPECT_FALSE(watcher.seen[0].mainWindowOnScreen);
    EXPECT_EQ(watcher.seen[0].currentFile, argument) << "handed on unchecked";
    EXPECT_TRUE(watcher.seen[0].rawMode);
    EXPECT_FALSE(watcher.seen[0].coordMode);
    EXPECT_FALSE(dxfItem()->isVisible()) << "the DXF item is not touched";
    EXPECT_EQ(setting(QStringLiteral("Filename")), argument);
    EXPECT_TRUE(mainWindow->windowHandle()->isVisible());
    EXPECT_EQ(mainWindow->size(), mainWindow->minimumSize()) << "keeps its fixed size";
    // The native window must have the widget's size as well, since the modal window ran before it
    // was on the screen.
    EXPECT_EQ(mainWindow->windowHandle()->geometry().size(), mainWindow->size());

    // Only the first showing converts the file.
    mainWindow->hide();
    mainWindow->show();
    EXPECT_EQ(watcher.seen.size(), 1u);
}

TEST_F(ShellTest, WithoutArgumentShowingOpensNothing)
{
    createWindows();
    ModalWatcher watcher(conversion);
    mainWindow->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(watcher.seen.empty());
    EXPECT_EQ(setting(QStringLiteral("Filename")), QStringLiteral("<none>"));
}

TEST_F(ShellTest, AboutBoxFromMenuBarAndWindowMenu)
{
    createWindows();
    ModalWatcher watcher(conversion);
    action("aboutAction")->trigger();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].className, QStringLiteral("AboutBox"));

    auto *windowMenu = mainWindow->findChild<QMenu *>(QStringLiteral("windowMenu"));
    ASSERT_TRUE(windowMenu);
    const QList<QAction *> items = windowMenu->actions();
    ASSERT_EQ(menuItems(items), (QStringList{QStringLiteral("-"), QStringLiteral("&Hakkında")}));
    items[1]->trigger();
    // The menu item posts its command, so it takes effect when events are processed.
    QCoreApplication::processEvents();
    ASSERT_EQ(watcher.seen.size(), 2u) << "command 131 reaches the hook";
    EXPECT_EQ(watcher.seen[1].className, QStringLiteral("AboutBox"));

    mainWindow->postSystemCommand(132);
    QCoreApplication::processEvents();
    EXPECT_EQ(watcher.seen.size(), 2u) << "other commands pass unchanged";

    // The context menu of the photograph and of the status line offers it.
    for (const char *name : {"photo", "statusBar"}) {
        SCOPED_TRACE(name);
        auto *widget = mainWindow->findChild<QWidget *>(QLatin1String(name));
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->contextMenuPolicy(), Qt::CustomContextMenu);
    }
}

TEST_F(ShellTest, AboutBoxLayoutAndKeys)
{
    createWindows();
    // The picture and the button keep their places; the notice lies beneath.
    EXPECT_EQ(aboutBox->width(), 303);
    EXPECT_GT(aboutBox->height(), 85);
    EXPECT_TRUE(aboutBox->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(aboutBox->windowFlags() & Qt::WindowStaysOnTopHint);
    auto *button = aboutBox->findChild<QPushButton *>(QStringLiteral("okButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Tamam"));
    EXPECT_EQ(button->geometry(), QRect(120, 56, 75, 25));
    EXPECT_TRUE(button->isDefault());
    EXPECT_FALSE(button->icon().isNull());
    auto *image = aboutBox->findChild<QLabel *>(QStringLiteral("picture"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixmap().size(), QSize(302, 49));
    EXPECT_EQ(aboutBox->toolTip(), QStringLiteral("Kolmo " KOLMO_VERSION));

    ModalWatcher watcher(conversion);
    bool stayedOpenOnEscape = false;
    // Replaces the default action, which would close the box itself; here the keys have to do it.
    watcher.action = [&](QDialog *d) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d, &escape);
        stayedOpenOnEscape = d->isVisible();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(d, &enter);
    };
    // Return reaches the default button; mrOk shows that the box was closed by it and not by the
    // earlier Escape.
    EXPECT_EQ(aboutBox->exec(), int(mrOk));
    EXPECT_TRUE(stayedOpenOnEscape);
}

// The legal notices: the version, the licence with its missing warranty, and
// the source's address, each whole on the box.
TEST_F(ShellTest, AboutBoxShowsVersionLicenceAndSource)
{
    createWindows();
    auto *notice = aboutBox->findChild<QLabel *>(QStringLiteral("notice"));
    ASSERT_TRUE(notice);
    const QStringList lines = notice->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Kolmo " KOLMO_VERSION));
    EXPECT_EQ(lines[1], QStringLiteral("Özgür yazılımdır: GNU Genel Kamu Lisansı sürüm 3 ya da sonrası "
                                       "(GPL-3.0-or-later) altında dağıtılır. HİÇBİR GARANTİSİ YOKTUR."));
    EXPECT_EQ(lines[2], QStringLiteral("Kaynak kodu: https://kolmo.org/source/"));
    EXPECT_EQ(notice->text(), AboutBox::noticeText());
    // Beneath the button, inside the box, and tall enough for its wrapped text.
    auto *button = aboutBox->findChild<QPushButton *>(QStringLiteral("okButton"));
    ASSERT_TRUE(button);
    // The button ends at 56 + 25 - 1 = 80, so the notice may start at 80 or below.
    EXPECT_GE(notice->geometry().top(), button->geometry().bottom());
    EXPECT_TRUE(QRect(QPoint(), aboutBox->size()).contains(notice->geometry()));
    // With word wrap a label's height depends on its width; with less than this the last line
    // would be cut.
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
}

TEST_F(ShellTest, ExitClosesTheMainWindow)
{
    createWindows();
    mainWindow->show();
    action("exitAction")->trigger();
    EXPECT_FALSE(mainWindow->isVisible());
}

// ---- help ----

TEST_F(ShellTest, F1OpensHelpContentsOtherKeysNothing)
{
    createWindows();
    // The help file from the sources is used, so the texts looked for below are those of the real
    // help.
    setHelpFile(QStringLiteral(TEST_DATA_DIR "/../../src/resources/Kolmo.html"));
    const auto helpWindow = [] {
        // Looks for the window by name among the top-level ones; it must also be visible, so a
        // hidden one counts as not open.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
                return qobject_cast<QTextBrowser *>(w);
        return static_cast<QTextBrowser *>(nullptr);
    };
    for (int key : {int(Qt::Key_Home), int(Qt::Key_F2), int(Qt::Key_Return)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(mainWindow, &press);
    }
    EXPECT_FALSE(helpWindow());

    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(mainWindow, &f1);
    QTextBrowser *browser = helpWindow();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->source().fileName(), QStringLiteral("Kolmo.html"));
    EXPECT_TRUE(browser->source().fragment().isEmpty());
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("İçindekiler")));
    EXPECT_TRUE(messages.empty());

    // browser is still valid here: the open window is reused and moves to the topic.
    showHelp(9);
    EXPECT_EQ(browser->source().fragment(), QStringLiteral("konu9"));
    EXPECT_TRUE(browser->toHtml().contains(QStringLiteral("konu9")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Tabakalar penceresi")));
}

TEST_F(ShellTest, MissingHelpFileIsNamedInAMessage)
{
    // The temporary folder has no such file, and the message has to give its full path.
    setHelpFile(dir.filePath(QStringLiteral("Kolmo.html")));
    showHelp();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(dir.filePath(QStringLiteral("Kolmo.html"))));
}

TEST_F(ShellTest, CreateWindowsInOrderAndDestroyThem)
{
    auto windows = std::make_unique<ProgramWindows>(QString());
    // QPointer turns null when its object is destroyed, so the same list proves both creation and
    // destruction.
    const QList<QPointer<QWidget>> created = {windows->mainWindow(), windows->aboutBox(), windows->conversionWindow(),
                                              windows->layersDialog(), windows->planView()};
    for (const QPointer<QWidget> &window : created)
        EXPECT_TRUE(window);
    EXPECT_EQ(windows->openConversion().settingsSection, QStringLiteral("Tasko\\Kolmo"));
    EXPECT_EQ(setting(QStringLiteral("Copyright")), CopyrightNotice);
    // Destroying ProgramWindows has to delete all five windows.
    windows.reset();
    for (const QPointer<QWidget> &window : created)
        EXPECT_FALSE(window);
}

} // namespace
