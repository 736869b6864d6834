// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/settings/SettingsStore.h"

#include <QMainWindow>

struct OpenConversion;
class AboutBox;
class ConversionWindow;
class InstanceMarker;
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
struct FileRequest;

/// The main window: the photograph, the status line and the menu of the two
/// conversion commands. The only window that is not modal.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    /// `commandLineFile` is the file named on the command line (already
    /// checked), converted when the window is first shown; empty for none.
    /// The conversion commands set `conversion` (not owned).
    explicit MainWindow(OpenConversion &conversion, const QString &commandLineFile = QString(),
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    /// Command value of the "&Hakkında" item of the window menu.
    static constexpr int AboutCommand = 131;

    /// The application's message hook: sees every event before it is
    /// delivered. The window-menu command 131 shows the about box.
    void filterApplicationEvent(QEvent *Msg, bool &Handled);

    /// Posts a window-menu command through the message hook.
    void postSystemCommand(int command);

    void setVisible(bool visible) override;

    /// The windows this one opens (not owned; nullptr for none).
    void setAboutBox(AboutBox *aboutBox) { m_aboutBox = aboutBox; }
    void setConversionWindow(ConversionWindow *window) { m_conversionWindow = window; }

signals:
    /// The main window was closed: the program ends, whatever else is open.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startSession();
    void showFirstTime();
    void convertCommandLineFile();
    void convertRawFile();
    void convertNcnFile();
    void exitProgram();
    void showAboutBox();

    void runConversionCommand(const FileRequest &dialog, bool raw);
    void showConversionWindow();
    void showWindowMenu(QWidget *source, const QPoint &pos);

    QStatusBar *m_statusBar;
    QLabel *m_statusText;
    QLabel *m_photo;
    QMenu *m_fileMenu;
    QAction *m_convertRawAction;
    QAction *m_convertNcnAction;
    QAction *m_exitSeparator;
    QAction *m_exitAction;
    QAction *m_aboutAction;
    QMenu *m_windowMenu;
    AboutBox *m_aboutBox = nullptr;
    ConversionWindow *m_conversionWindow = nullptr;
    OpenConversion &m_conversion;
    SettingsStore m_settings;
    InstanceMarker *m_marker;
    QObject *m_messageHook;
    QString m_commandLineFile;
    // The file chosen last in each command's dialog: each proposes only its own.
    QString m_lastRawFile;
    QString m_lastNcnFile;
    bool m_shown = false;
    bool m_placed = false;
};


/// The product's copyright notice, written as "Copyright" at every start.
extern const QString CopyrightNotice;
