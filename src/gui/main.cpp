// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/app/CommandLine.h"
#include "gui/Dialogs.h"
#include "gui/InstanceMarker.h"
#include "gui/MainWindow.h"
#include "gui/QtTranslation.h"
#include "gui/Resources.h"
#include "gui/Startup.h"
#include "core/app/Version.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>

int main(int argc, char **argv)
{
    // The command line belongs to the program: Qt is handed the program name
    // only, so an argument such as "-platform" or "-reverse" reaches the
    // argument check instead of Qt. Qt's own settings still come from its
    // environment variables (QT_QPA_PLATFORM, QT_STYLE_OVERRIDE, ...).
    const QStringList arguments = programArguments(argc, argv);
    char programName[] = "kolmo";
    char *qtArgv[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
    int qtArgc = 1;
    // --version and --help print their text and end, with or without a display.
    if (const CommandLineRequest request = commandLineRequest(arguments); request != CommandLineRequest::Windows) {
        std::fputs(commandLineText(request).toLocal8Bit().constData(), stdout);
        return 0;
    }
    // Without a display Qt would abort with a core dump: say so in one line.
    if (!displayNamed()) {
        reportNoDisplay();
        return 1;
    }
    watchForNoDisplay();
    QApplication app(qtArgc, qtArgv);
    endNoDisplayWatch();
    // The program speaks Turkish, and so do Qt's standard dialogs and buttons.
    installQtTranslation(QLocale(QLocale::Turkish, QLocale::Turkey));

    // Every window of the program carries its name (the window class the
    // window manager groups by), its desktop entry and its icon: the refusal
    // boxes of the start-up checks as well as the five windows.
    QCoreApplication::setApplicationName(AppTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral(KOLMO_APP_ID));
    registerResources();
    QApplication::setWindowIcon(scalableIcon(QStringLiteral("images/kolmo-icon")));

    // The instance test, the number format and the argument check come
    // before any of the five windows; a refusal ends the program with status 0.
    if (checkStartup(arguments, InstanceMarker::defaultPath()) != StartupRefusal::None)
        return 0;

    ProgramWindows windows(commandLineFile(arguments));
    if (MainWindow *mainWindow = windows.mainWindow()) {
        // Closing the main window ends the program, even with the help
        // window or another window still open.
        QObject::connect(mainWindow, &MainWindow::closed, &app, &QCoreApplication::quit);
        mainWindow->show();
        app.exec();
    }
    return 0;
}
