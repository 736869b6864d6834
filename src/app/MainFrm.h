#pragma once

#include "app/SettingsStore.h"

#include <QMainWindow>

class InstanceMarker;
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
struct FileRequest;

/// The main window: the photograph, the status line and the menu of the two
/// conversion commands. The only window that is not modal.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    /// `commandLineFile` is the file named on the command line (already
    /// checked), converted when the window is first shown; empty for none.
    explicit TMainForm(const QString &commandLineFile = QString(), QWidget *parent = nullptr);
    ~TMainForm() override;

    /// Command value of the "&Hakkında" item of the window menu.
    static constexpr int AboutCommand = 131;

    /// The application's message hook: sees every event before it is
    /// delivered. The window-menu command 131 shows the about box.
    void AppMessage(QEvent *Msg, bool &Handled);

    /// Posts a window-menu command through the message hook.
    void postSystemCommand(int command);

    void setVisible(bool visible) override;

signals:
    /// The main window was closed: the program ends, whatever else is open.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void drag();
    void GSIClick();
    void XYZClick();
    void cikClick();
    void AboutClick();
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);

    void runConversionCommand(const FileRequest &dialog, bool raw);
    void showConversionWindow();
    void showWindowMenu(QWidget *source, const QPoint &pos);

    QStatusBar *StatusBar;
    QLabel *StatusText;
    QLabel *Image1;
    QMenu *Menu_Cevir;
    QAction *XYZMES1;
    QAction *MESXYZ1;
    QAction *N2;
    QAction *k1;
    QAction *Hakknda1;
    QMenu *m_windowMenu;
    SettingsStore m_settings;
    InstanceMarker *m_marker;
    QObject *m_messageHook;
    QString m_commandLineFile;
    QString m_lastFileName;
    bool m_shown = false;
    bool m_placed = false;
};

extern TMainForm *MainForm;

/// The product's copyright notice, written as "Copyright" at every start.
extern const QString CopyrightNotice;
