// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/MainWindow.h"

#include "gui/AboutBox.h"
#include "gui/Dialogs.h"
#include "gui/Help.h"
#include "core/app/OpenConversion.h"
#include "gui/InstanceMarker.h"
#include "gui/Resources.h"
#include "gui/ConversionWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

const QString CopyrightNotice =
    QStringLiteral("Kolmo - Copyright (C) Tasko. ZELMORİN TEKNİK CİHAZLAR LTD.ŞTİ. Tüm hakları saklıdır.");

namespace {

/// A window-menu command, as the window system would post it.
class SystemCommandEvent : public QEvent
{
public:
    // The numeric type comes from eventType(), so the constructor and the test in
    // filterApplicationEvent agree on one value.
    explicit SystemCommandEvent(int command) : QEvent(eventType()), m_command(command) {}
    static QEvent::Type eventType()
    {
        // The static local registers the type on the first call and keeps it. Registering on each
        // call would give each event a different type, and the hook would recognise none of them.
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    int command() const { return m_command; }

private:
    int m_command;
};

/// Hands every event of the application to the main window's hook first.
class MessageHook : public QObject
{
public:
    // A child of the window, but inactive until startSession installs it on the application
    // object.
    explicit MessageHook(MainWindow *form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Stays false unless the window claims the event. A true result stops delivery, so the
        // watched object doesn't see a claimed event.
        bool handled = false;
        m_form->filterApplicationEvent(event, handled);
        return handled || QObject::eventFilter(watched, event);
    }

private:
    MainWindow *m_form;
};

// Settings value holding the path of the last conversion file. Both menu commands and the command
// line write it, and its folder is where the next file dialog opens.
const QString FilenameValue = QStringLiteral("Filename");

} // namespace

// Builds the widgets, menus and connections first and runs startSession last, so the application
// hook goes in only when the window is complete. The marker is a child of the window and so keeps
// its socket until the window is destroyed.
MainWindow::MainWindow(OpenConversion &conversion, const QString &commandLineFile, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint),
      m_conversion(conversion),
      m_marker(new InstanceMarker(InstanceMarker::defaultPath(), this)),
      m_messageHook(new MessageHook(this)), m_commandLineFile(commandLineFile)
{
    // Comes before the icon and the photograph, whose pictures are looked up by resource name.
    registerResources();
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(AppTitle);
    setWindowIcon(scalableIcon(QStringLiteral("images/kolmo-icon")));
    QFont font(QStringLiteral("MS Sans Serif"));
    // Set in pixels, not points, so the text keeps its size beside the fixed pixel sizes below
    // whatever the screen's resolution.
    font.setPixelSize(11);
    setFont(font);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // The photograph stretched over the area above the status line.
    m_photo = new QLabel(this);
    m_photo->setObjectName(QStringLiteral("photo"));
    // This and the status line fix the window's height: 473 + 19 = 492 pixels, plus the menu bar.
    m_photo->setFixedSize(339, 473);
    m_photo->setScaledContents(true);
    m_photo->setPixmap(QPixmap(QStringLiteral(":/images/photo.jpg")));
    m_photo->setCursor(Qt::PointingHandCursor);
    setCentralWidget(m_photo);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setFixedHeight(19);
    m_statusBar->setSizeGripEnabled(false);
    // A label rather than a status message: menu hovering clears messages.
    m_statusText = new QLabel(m_statusBar);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusBar->addWidget(m_statusText, 1);
    setStatusBar(m_statusBar);

    m_fileMenu = menuBar()->addMenu(QStringLiteral("Dosya"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    m_convertRawAction = m_fileMenu->addAction(menuIcon(2), QStringLiteral("XYZ ye çevir"));
    m_convertRawAction->setObjectName(QStringLiteral("convertRawAction"));
    m_convertNcnAction = m_fileMenu->addAction(menuIcon(3), QStringLiteral("XYZ den çevir"));
    m_convertNcnAction->setObjectName(QStringLiteral("convertNcnAction"));
    m_exitSeparator = m_fileMenu->addSeparator();
    m_exitSeparator->setObjectName(QStringLiteral("exitSeparator"));
    m_exitAction = m_fileMenu->addAction(menuIcon(1), QStringLiteral("Çıkış"));
    m_exitAction->setObjectName(QStringLiteral("exitAction"));
    m_aboutAction = menuBar()->addAction(QStringLiteral("Hakkında"));
    m_aboutAction->setObjectName(QStringLiteral("aboutAction"));
    connect(m_convertRawAction, &QAction::triggered, this, &MainWindow::convertRawFile);
    connect(m_convertNcnAction, &QAction::triggered, this, &MainWindow::convertNcnFile);
    connect(m_exitAction, &QAction::triggered, this, &MainWindow::exitProgram);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::showAboutBox);
    addHelpKey(this, HelpContents);

    // Linux gives programs no window menu of their own: the context menu of
    // the photograph and the status line carries its "&Hakkında" item.
    m_windowMenu = new QMenu(this);
    m_windowMenu->setObjectName(QStringLiteral("windowMenu"));
    m_windowMenu->addSeparator();
    QAction *about = m_windowMenu->addAction(QStringLiteral("&Hakkında"));
    about->setObjectName(QStringLiteral("systemAboutAction"));
    // Posted rather than opened here, so the menu's handler returns before the about box comes up.
    // The event then comes back through the hook to filterApplicationEvent.
    connect(about, &QAction::triggered, this, [this] { postSystemCommand(AboutCommand); });
    for (QWidget *w : {static_cast<QWidget *>(m_photo), static_cast<QWidget *>(m_statusBar)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &pos) { showWindowMenu(w, pos); });
    }

    // Not resizable: the window keeps the size of its parts.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    runStep([this] { startSession(); }, this);
}

MainWindow::~MainWindow()
{
    // The hook calls into this window: it goes before the window is taken
    // apart, while the child widgets are still sending their events.
    delete m_messageHook;
}

// The settings section is set first because the write at the end, and later every read or write of
// the file name, goes to it.
void MainWindow::startSession()
{
    m_conversion.settingsSection = QStringLiteral("Tasko\\Kolmo");
    LoadCursors();
    m_statusText->setText(QStringLiteral("ZELMORİN TEKNİK CİHAZLAR LTD.ŞTİ."));
    qApp->installEventFilter(m_messageHook);
    setHelpFile(locateHelpFile());
    m_settings.WriteText(m_conversion.settingsSection, QStringLiteral("Copyright"), CopyrightNotice);
}

// Called by the hook for events of every object in the application, so it must return quickly for
// foreign ones. Setting Handled keeps the event from its receiver.
void MainWindow::filterApplicationEvent(QEvent *Msg, bool &Handled)
{
    if (Msg->type() != SystemCommandEvent::eventType())
        return;
    // The cast is valid only because the type was compared just above.
    if (static_cast<SystemCommandEvent *>(Msg)->command() != AboutCommand)
        return;
    // The command counts as handled even when no about box is set.
    Handled = true;
    if (m_aboutBox)
        execAbove(m_aboutBox, this);
}

void MainWindow::postSystemCommand(int command)
{
    // The event queue takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(this, new SystemCommandEvent(command));
}

void MainWindow::showWindowMenu(QWidget *source, const QPoint &pos)
{
    // The position arrives in the coordinates of the clicked widget, while the menu needs screen
    // coordinates.
    m_windowMenu->popup(source->mapToGlobal(pos));
}

void MainWindow::setVisible(bool visible)
{
    // The first showing converts the command-line file before the window
    // is put on the screen, so the conversion window comes first.
    if (visible && !m_shown) {
        // Set before the step runs, so another showing while the conversion window is open doesn't
        // start the conversion again.
        m_shown = true;
        runStep([this] { showFirstTime(); }, this);
    }
    QMainWindow::setVisible(visible);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // The base class decides first; a refused close leaves the window open and sends no signal.
    if (event->isAccepted())
        emit closed();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising. Those
    // and later showings leave the window where the user put it.
    if (event->spontaneous() || m_placed)
        return;
    m_placed = true;
    if (const QScreen *screen = this->screen()) {
        // Centres the frame, title bar included. In a free area of 1920 x 1040 at the origin, a
        // frame of 345 x 520 is centred on (959, 519) and its corner lands at (787, 260).
        QRect frame(QPoint(), frameGeometry().size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void MainWindow::showFirstTime()
{
    if (!m_commandLineFile.isEmpty())
        convertCommandLineFile();
}

// The file is taken as raw data whatever its ending, and no dialog is shown.
void MainWindow::convertCommandLineFile()
{
    m_conversion.file = m_commandLineFile;
    m_conversion.direction = OpenConversion::Direction::RawToNcn;
    m_settings.WriteText(m_conversion.settingsSection, FilenameValue, m_conversion.file);
    showConversionWindow();
}

void MainWindow::convertRawFile()
{
    runStep([this] {
        FileRequest dialog;
        // The instrument's own .MES lists come second, in either letter case.
        dialog.filter = QStringLiteral("Ham Data Dosyası|*.csv|MES Dosyası|*.MES *.mes");
        dialog.defaultSuffix = QStringLiteral("csv");
        dialog.title = QStringLiteral("Ham Data Dosyası");
        runConversionCommand(dialog, true);
    }, this);
}

void MainWindow::convertNcnFile()
{
    runStep([this] {
        FileRequest dialog;
        dialog.filter = QStringLiteral("NCN|*.ncn");
        dialog.defaultSuffix = QStringLiteral("ncn");
        dialog.title = QStringLiteral("Koordinat Dosyası");
        runConversionCommand(dialog, false);
    }, this);
}

// Common path of both menu commands: the caller gives filter, suffix and title, and `raw` picks
// the direction, the remembered name and the DXF offer.
void MainWindow::runConversionCommand(const FileRequest &dialog, bool raw)
{
    // Cleared before the dialog, so after a cancel no file of an earlier conversion is left
    // selected. Direction, remembered name and settings then stay as they were.
    m_conversion.file = NoFile;
    FileRequest request = dialog;
    request.kind = FileRequest::Open;
    request.directory = folderOf(m_settings.ReadText(m_conversion.settingsSection, FilenameValue, QString()));
    // A reference, so the assignment below updates the member. Each direction remembers its own
    // file, while the start folder is shared.
    QString &last = raw ? m_lastRawFile : m_lastNcnFile;
    request.fileName = last;
    const QString chosen = chooseFile(this, request);
    if (chosen.isEmpty())
        return;
    last = chosen;
    m_conversion.direction = raw ? OpenConversion::Direction::RawToNcn : OpenConversion::Direction::NcnToCsv;
    // A name that is no existing regular file leaves NoFile in place; that is then stored, and the
    // conversion window still opens.
    if (QFileInfo(chosen).isFile())
        m_conversion.file = chosen;
    m_settings.WriteText(m_conversion.settingsSection, FilenameValue, m_conversion.file);
    // The DXF export exists only for the raw-to-NCN direction.
    if (m_conversionWindow)
        m_conversionWindow->setDxfOffered(raw);
    showConversionWindow();
}

void MainWindow::showConversionWindow()
{
    if (m_conversionWindow)
        execAbove(m_conversionWindow, this);
}

void MainWindow::exitProgram()
{
    // Goes through closeEvent like the title bar's close button, so closed() is emitted here too.
    close();
}

void MainWindow::showAboutBox()
{
    if (m_aboutBox)
        execAbove(m_aboutBox, this);
}
