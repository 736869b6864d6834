#include "app/CommandLine.h"
#include "app/Dialogs.h"
#include "app/InstanceMarker.h"
#include "app/MainFrm.h"
#include "app/Startup.h"
#include "app/Version.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The instance test, the number format and the argument check come
    // before anything else; a refusal ends the program with status 0.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (checkStartup(arguments, InstanceMarker::defaultPath()) != StartupRefusal::None)
        return 0;

    QCoreApplication::setApplicationName(AppTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral(KOLMO_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/kolmo-icon.png")));

    createWindows(commandLineFile(arguments));
    if (MainForm) {
        MainForm->show();
        app.exec();
    }
    destroyWindows();
    return 0;
}
