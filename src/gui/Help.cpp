// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/Help.h"

#include "gui/Dialogs.h"
#include "core/app/Version.h"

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

constexpr Qt::WindowFlags HelpWindowFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

QPointer<QTextBrowser> &helpWindow()
{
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
    return beside;
}

void setHelpFile(const QString &path)
{
    helpFilePath() = path;
}

void showHelp(int topic, QWidget *asking)
{
    const QString path = helpFile();
    if (!QFileInfo(path).isFile()) {
        showMessage({QStringLiteral("Yardım dosyası bulunamadı:\n%1").arg(path),
                     AppTitle, MB_OK | MB_ICONERROR, asking});
        return;
    }
    // The help window is a child window of the window that asked: it stays
    // above it (also when that window stays on top of others), it takes input
    // beside a modal dialog, and it goes with the main window.
    QWidget *owner = askingWindow(asking);
    QPointer<QTextBrowser> &window = helpWindow();
    if (!window) {
        window = new QTextBrowser(owner);
        window->setObjectName(QStringLiteral("HelpWindow"));
        // A dialog-type window: the window manager keeps it above the window
        // it belongs to (a plain window is not marked as belonging to one).
        window->setWindowFlags(HelpWindowFlags);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setOpenExternalLinks(true);
        window->setWindowTitle(QStringLiteral("Kolmo Yardım"));
        window->resize(640, 560);
    } else if (window->parentWidget() != owner) {
        const bool wasVisible = window->isVisible();
        window->setParent(owner, HelpWindowFlags);
        if (wasVisible)
            window->show();
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (topic != 0)
        url.setFragment(QStringLiteral("konu%1").arg(topic));
    window->setSource(url);
    if (topic == 0)
        window->verticalScrollBar()->setValue(0);
    window->show();
    window->raise();
    window->activateWindow();
}
