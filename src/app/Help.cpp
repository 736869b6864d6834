/*
 * Finds the help page and shows it in one browser window that is reused while it stays open. A
 * path set by setHelpFile() wins; without one, each request searches the disk again.
 */
#include "app/Help.h"

#include "app/Dialogs.h"
#include "app/Version.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

namespace {

QString &helpFilePath()
{
    static QString path;
    return path;
}

QPointer<QTextBrowser> &helpWindow()
{
    // The pointer turns null by itself when the window is destroyed, whether by closing
    // (WA_DeleteOnClose) or together with its owner, so showHelp() then builds a new one.
    static QPointer<QTextBrowser> window;
    return window;
}

} // namespace

QString helpFile()
{
    if (helpFilePath().isEmpty())
        return locateHelpFile();
    return helpFilePath();
}

QString locateHelpFile()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString beside = programDir + QStringLiteral("/Kolmo.html");
    if (QFileInfo(beside).isFile())
        return beside;
    // Relative, so that a package unpacked under any prefix finds its page.
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/" KOLMO_HELP_DIR_FROM_BIN "/Kolmo.html"));
    if (QFileInfo(installed).isFile())
        return installed;
    // With no page in either place the path beside the program is still returned, which gives
    // showHelp() a name for its error message.
    return beside;
}

void setHelpFile(const QString &path)
{
    // An empty path brings back the search in helpFile().
    helpFilePath() = path;
}

void showHelp(int topic)
{
    const QString path = helpFile();
    if (!QFileInfo(path).isFile()) {
        showMessage({QStringLiteral("Yardım dosyası bulunamadı:\n%1").arg(path),
                     AppTitle, MB_OK | MB_ICONERROR});
        return;
    }
    // A window opened beside a modal dialog takes input only as the dialog's
    // own child window.
    QWidget *owner = QApplication::activeModalWidget();
    QPointer<QTextBrowser> &window = helpWindow();
    if (!window) {
        window = new QTextBrowser(owner);
        window->setObjectName(QStringLiteral("HelpWindow"));
        // Without this flag a browser with an owner would be embedded in it instead of being a
        // window of its own.
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setOpenExternalLinks(true);
        window->setWindowTitle(QStringLiteral("Kolmo Yardım"));
        window->resize(640, 560);
    } else if (window->parentWidget() != owner) {
        // setParent() hides the widget, so its visibility is noted first and restored afterwards.
        const bool wasVisible = window->isVisible();
        window->setParent(owner, Qt::Window);
        if (wasVisible)
            window->show();
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // Topic 3 gives the fragment "konu3", the anchor to jump to in the page; topic 0 means the
    // page's top.
    if (topic != 0)
        url.setFragment(QStringLiteral("konu%1").arg(topic));
    window->setSource(url);
    if (topic == 0)
        window->verticalScrollBar()->setValue(0);
    window->show();
    window->raise();
    window->activateWindow();
}
