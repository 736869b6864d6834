/*
 * Builds the main window and leads the user from a menu command or a command-line file to the
 * conversion window. Either way the file and the direction go into the shared variables and the
 * file name into the settings, and only then does the conversion window open. The context menu's
 * about command takes a longer path: it is posted as an event, caught by an application-wide
 * filter and answered in AppMessage(). The constructor builds the widgets before FormCreate() uses
 * them, and the first setVisible(true) starts the command-line conversion.
 */
#include "app/MainFrm.h"

#include "app/About.h"
#include "app/Dialogs.h"
#include "app/Help.h"
#include "app/Hesap.h"
#include "app/InstanceMarker.h"
#include "app/Resources.h"
#include "conversion/Rasat.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

TMainForm *MainForm = nullptr;

const QString CopyrightNotice =
    QStringLiteral("Kolmo - Copyright (C) Tasko. ZELMORİN TEKNİK CİHAZLAR LTD.ŞTİ. Tüm hakları saklıdır.");

namespace {

/// A window-menu command, as the window system would post it.
class SystemCommandEvent : public QEvent
{
public:
    explicit SystemCommandEvent(int command) : QEvent(eventType()), m_command(command) {}
    static QEvent::Type eventType()
    {
        // registerEventType() hands out a new number on each call, so the number is kept: events
        // made by the constructor and the test in AppMessage() must agree on it.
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
    explicit MessageHook(TMainForm *form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Setting this to true ends the event here: the object it was meant for never receives it.
        // Every other event passes on unchanged.
        bool handled = false;
        m_form->AppMessage(event, handled);
        return handled || QObject::eventFilter(watched, event);
    }

private:
    TMainForm *m_form;
};

const QString FilenameValue = QStringLiteral("Filename");

} // namespace

// CustomizeWindowHint replaces the default title bar with just the parts listed, and a maximize
// button is not among them. The message hook is created here but sees no events until FormCreate()
// installs it.
TMainForm::TMainForm(const QString &commandLineFile, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint),
      m_marker(new InstanceMarker(InstanceMarker::defaultPath(), this)),
      m_messageHook(new MessageHook(this)), m_commandLineFile(commandLineFile)
{
    registerResources();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(AppTitle);
    setWindowIcon(scalableIcon(QStringLiteral("images/kolmo-icon")));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // The photograph stretched over the area above the status line.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(339, 473);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/photo.jpg")));
    Image1->setCursor(Qt::PointingHandCursor);
    setCentralWidget(Image1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(19);
    StatusBar->setSizeGripEnabled(false);
    // A label rather than a status message: menu hovering clears messages.
    StatusText = new QLabel(StatusBar);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusBar->addWidget(StatusText, 1);
    setStatusBar(StatusBar);

    Menu_Cevir = menuBar()->addMenu(QStringLiteral("Dosya"));
    Menu_Cevir->setObjectName(QStringLiteral("Menu_Cevir"));
    XYZMES1 = Menu_Cevir->addAction(ImageList1Icon(2), QStringLiteral("XYZ ye çevir"));
    XYZMES1->setObjectName(QStringLiteral("XYZMES1"));
    MESXYZ1 = Menu_Cevir->addAction(ImageList1Icon(3), QStringLiteral("XYZ den çevir"));
    MESXYZ1->setObjectName(QStringLiteral("MESXYZ1"));
    N2 = Menu_Cevir->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    k1 = Menu_Cevir->addAction(ImageList1Icon(1), QStringLiteral("Çıkış"));
    k1->setObjectName(QStringLiteral("k1"));
    Hakknda1 = menuBar()->addAction(QStringLiteral("Hakkında"));
    Hakknda1->setObjectName(QStringLiteral("Hakknda1"));
    connect(XYZMES1, &QAction::triggered, this, &TMainForm::GSIClick);
    connect(MESXYZ1, &QAction::triggered, this, &TMainForm::XYZClick);
    connect(k1, &QAction::triggered, this, &TMainForm::cikClick);
    connect(Hakknda1, &QAction::triggered, this, &TMainForm::AboutClick);

    // Linux gives programs no window menu of their own: the context menu of
    // the photograph and the status line carries its "&Hakkında" item.
    m_windowMenu = new QMenu(this);
    m_windowMenu->setObjectName(QStringLiteral("WindowMenu"));
    m_windowMenu->addSeparator();
    QAction *about = m_windowMenu->addAction(QStringLiteral("&Hakkında"));
    about->setObjectName(QStringLiteral("SystemAbout"));
    connect(about, &QAction::triggered, this, [this] { postSystemCommand(AboutCommand); });
    // The casts give both list items one type, which a braced list in a range-based for needs.
    for (QWidget *w : {static_cast<QWidget *>(Image1), static_cast<QWidget *>(StatusBar)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the coordinates of the widget that was clicked, so that widget
        // is captured along with it for the mapping to the screen.
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &pos) { showWindowMenu(w, pos); });
    }

    // Not resizable: the window keeps the size of its parts.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Comes last because FormCreate() fills the status label and installs the hook, which must
    // both exist by then.
    runStep([this] { FormCreate(); }, this);
}

TMainForm::~TMainForm()
{
    // The hook calls into this window: it goes before the window is taken
    // apart, while the child widgets are still sending their events.
    delete m_messageHook;
    // Clears the global pointer only if it names this window, so that destroying another instance
    // leaves it alone.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::FormCreate()
{
    SettingsKey = QStringLiteral("Tasko\\Kolmo");
    LoadCursors();
    StatusText->setText(QStringLiteral("ZELMORİN TEKNİK CİHAZLAR LTD.ŞTİ."));
    qApp->installEventFilter(m_messageHook);
    setHelpFile(locateHelpFile());
    m_settings.WriteText(SettingsKey, QStringLiteral("Copyright"), CopyrightNotice);
}

void TMainForm::AppMessage(QEvent *Msg, bool &Handled)
{
    // The type must be tested before the cast below, since the filter passes in events of all
    // classes.
    if (Msg->type() != SystemCommandEvent::eventType())
        return;
    if (static_cast<SystemCommandEvent *>(Msg)->command() != AboutCommand)
        return;
    // Marked as handled even when there is no about box, so the command ends at the filter in
    // either case.
    Handled = true;
    if (FormAbout)
        execAbove(FormAbout, this);
}

void TMainForm::postSystemCommand(int command)
{
    // The event queue takes ownership of the event, so it has to be allocated with new. It is
    // delivered from the event loop, after the menu's own handler has returned.
    QCoreApplication::postEvent(this, new SystemCommandEvent(command));
}

void TMainForm::showWindowMenu(QWidget *source, const QPoint &pos)
{
    m_windowMenu->popup(source->mapToGlobal(pos));
}

void TMainForm::setVisible(bool visible)
{
    // The first showing converts the command-line file before the window
    // is put on the screen, so the conversion window comes first.
    if (visible && !m_shown) {
        // Set before the step runs, so that another request to show the window during the
        // conversion does not start it a second time.
        m_shown = true;
        runStep([this] { FormShow(); }, this);
    }
    QMainWindow::setVisible(visible);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The base class runs first because closed() may be emitted only for a close that was
    // accepted.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous() || m_placed)
        return;
    m_placed = true;
    if (const QScreen *screen = this->screen()) {
        // frameGeometry() includes the title bar and borders where they are known, and move()
        // places the frame's corner, so the whole window is centred and not just its contents.
        QRect frame(QPoint(), frameGeometry().size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TMainForm::FormShow()
{
    if (!m_commandLineFile.isEmpty())
        drag();
}

void TMainForm::drag()
{
    // A file from the command line is taken as a raw list, whatever its suffix.
    CurrentFile = m_commandLineFile;
    RawMode = true;
    CoordMode = false;
    m_settings.WriteText(SettingsKey, FilenameValue, CurrentFile);
    showConversionWindow();
}

void TMainForm::GSIClick()
{
    runStep([this] {
        FileRequest dialog;
        dialog.filter = QStringLiteral("Ham Data Dosyası|*.csv");
        dialog.defaultSuffix = QStringLiteral("csv");
        dialog.title = QStringLiteral("Ham Data Dosyası");
        runConversionCommand(dialog, true);
    }, this);
}

void TMainForm::XYZClick()
{
    runStep([this] {
        FileRequest dialog;
        dialog.filter = QStringLiteral("NCN|*.ncn");
        dialog.defaultSuffix = QStringLiteral("ncn");
        dialog.title = QStringLiteral("Koordinat Dosyası");
        runConversionCommand(dialog, false);
    }, this);
}

void TMainForm::runConversionCommand(const FileRequest &dialog, bool raw)
{
    // Cleared before the dialog opens: cancelling leaves "yok" as the current file, while the
    // direction and the stored name stay as they were.
    CurrentFile = NoFile;
    FileRequest request = dialog;
    request.kind = FileRequest::Open;
    request.directory = folderOf(m_settings.ReadText(SettingsKey, FilenameValue, QString()));
    // Offers the name chosen last in this run, for either direction; it is empty until a first
    // choice.
    request.fileName = m_lastFileName;
    const QString chosen = chooseFile(this, request);
    if (chosen.isEmpty())
        return;
    m_lastFileName = chosen;
    // Exactly one of the two flags is true after a choice.
    RawMode = raw;
    CoordMode = !raw;
    // A chosen name that is not an existing file leaves "yok" in place. That is then what gets
    // stored, and the conversion window opens all the same.
    if (QFileInfo(chosen).isFile())
        CurrentFile = chosen;
    m_settings.WriteText(SettingsKey, FilenameValue, CurrentFile);
    // The DXF export exists only for the raw-to-NCN direction.
    if (FormRasat)
        FormRasat->setDxfOffered(raw);
    showConversionWindow();
}

void TMainForm::showConversionWindow()
{
    if (FormRasat)
        execAbove(FormRasat, this);
}

void TMainForm::cikClick()
{
    // Goes through closeEvent(), so leaving by the menu emits closed() just as the title bar's
    // button does.
    close();
}

void TMainForm::AboutClick()
{
    // Opens the box directly; only the context menu's item takes the way through the event filter.
    if (FormAbout)
        execAbove(FormAbout, this);
}

void TMainForm::keyPressEvent(QKeyEvent *event)
{
    FormKeyDown(event->key(), event->modifiers());
    QMainWindow::keyPressEvent(event);
}

void TMainForm::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift);
    if (Key == Qt::Key_F1)
        showHelp(0, this);
}
