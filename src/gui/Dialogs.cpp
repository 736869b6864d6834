// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/Dialogs.h"

#include "core/KolmoError.h"
#include "core/app/FileTypeNames.h"
#include "gui/Help.h"
#include "gui/QtTranslation.h"

#include <QAbstractButton>
#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QWindow>

namespace {

std::function<int(const MessageRequest &)> &presenterHook()
{
    static std::function<int(const MessageRequest &)> hook;
    return hook;
}

std::function<QString(const FileRequest &)> &chooserHook()
{
    static std::function<QString(const FileRequest &)> hook;
    return hook;
}

/// Longer texts are cut, with "…": laying out a message of a million
/// characters takes seconds, and no message of the program comes near this.
constexpr qsizetype LongestShownMessage = 1000;

QMessageBox::Icon iconOf(unsigned style)
{
    switch (style & 0x00F0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

QWidget *askingWindow(QWidget *owner)
{
    if (owner)
        return owner->window();
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

int showMessage(const MessageRequest &given)
{
    MessageRequest request = given;
    request.owner = askingWindow(given.owner);
    if (presenterHook())
        return presenterHook()(request);
    const bool okCancel = (request.style & 0x000F) == MB_OKCANCEL;
    // A child of the asking window: the window manager keeps it above that
    // window, also when the window stays on top of others.
    QString text = request.text;
    if (text.size() > LongestShownMessage) {
        text.truncate(LongestShownMessage);
        text += QChar(0x2026);
    }
    QMessageBox box(iconOf(request.style), request.caption, text,
                    okCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, request.owner);
    box.setDefaultButton(QMessageBox::Ok);
    if (request.style & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    addHelpKey(&box, helpTopicNear(request.owner));
    // The buttons speak the program's language, as on a Turkish desktop.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
    if (okCancel)
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("İptal"));
    return box.exec() == QMessageBox::Ok ? mrOk : mrCancel;
}

void setMessagePresenter(std::function<int(const MessageRequest &)> presenter)
{
    presenterHook() = std::move(presenter);
}

int AskUser(const QString &text, const QString &caption, unsigned style, QWidget *owner)
{
    QApplication::beep();
    return showMessage({text, caption, style, owner});
}

void showErrorBox(const QString &message, QWidget *owner)
{
    showMessage({message, AppTitle, MB_OK | MB_ICONERROR, owner});
}

bool runStep(const std::function<void()> &step, QWidget *owner)
{
    // The step may close or delete its window; the box then finds its own.
    const QPointer<QWidget> asking(owner);
    try {
        step();
        return true;
    } catch (const KolmoError &e) {
        showErrorBox(e.message(), asking);
    } catch (const std::exception &e) {
        showErrorBox(QString::fromLocal8Bit(e.what()), asking);
    }
    return false;
}

int execAbove(QDialog *dialog, QWidget *owner)
{
    // A window not yet on the screen (the main window while the command-line
    // file is converted) is no parent: the window manager would place the
    // dialog over where that window will be, not centred.
    QWidget *window = askingWindow(owner);
    if (window == dialog || (window && !window->isVisible()))
        window = nullptr;
    // The native window exists before the dialog is shown, so the window
    // manager learns the parent with the first mapping.
    dialog->winId();
    if (QWindow *handle = dialog->windowHandle())
        handle->setTransientParent(window ? window->windowHandle() : nullptr);
    return dialog->exec();
}

void fitTitle(QWidget *window)
{
    // The title bar's font is the window manager's: a bold one of the
    // application's size is close. Its icon and buttons take about as much as
    // eight lines of text are high.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int needed = metrics.horizontalAdvance(window->windowTitle()) + 8 * metrics.height();
    window->setMinimumWidth(std::max(window->minimumWidth(), needed));
}

namespace {

/// The file dialog at a size where the columns of its detailed list (name,
/// size, type, date) are whole, within the screen.
void fitFileDialog(QFileDialog &dialog, QWidget *parent)
{
    const QFontMetrics metrics(dialog.font());
    QSize size(metrics.averageCharWidth() * 110, metrics.height() * 30);
    if (const QScreen *screen = parent ? parent->screen() : dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(size.expandedTo(dialog.sizeHint()));
    // The name takes what the other columns leave.
    if (auto *list = dialog.findChild<QTreeView *>()) {
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < list->header()->count(); ++column)
            list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

/// The file dialog's icons, with the type column in the language of the
/// dialog: Qt takes a type's description from the MIME database in the
/// language of the default locale, which the program keeps at "C" for its
/// number formats, so it would read "CSV document" in a Turkish dialog.
class FileTypeNamesInLanguage : public QFileIconProvider
{
public:
    explicit FileTypeNamesInLanguage(QString language) : m_language(std::move(language)) {}

    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile() && !info.isDir())
            return QFileIconProvider::type(info);  // a drive
        const QMimeType mime = info.isDir() ? m_types.mimeTypeForName(QStringLiteral("inode/directory"))
                                            : m_types.mimeTypeForFile(info);
        return fileTypeName(mime, m_language);
    }

private:
    QString m_language;
    QMimeDatabase m_types;
};

} // namespace

bool isFileOfFilter(const QString &fileName, const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList patterns;
    for (int i = 1; i < parts.size(); i += 2)
        patterns += parts[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QDir::match(patterns, QFileInfo(fileName).fileName());
}

QString chooseFile(QWidget *parent, const FileRequest &given)
{
    FileRequest request = given;
    if (!request.fileName.isEmpty() && !isFileOfFilter(request.fileName, request.filter))
        request.fileName.clear();
    if (chooserHook())
        return chooserHook()(request);
    // Declared first: the dialog's worker thread uses it until the dialog is gone.
    FileTypeNamesInLanguage typeNames(qtTranslationLanguage());
    QFileDialog dialog(parent, request.title, request.directory);
    dialog.setIconProvider(&typeNames);
    addHelpKey(&dialog, helpTopicNear(parent));
    // "Name|*.ext" becomes "Name (*.ext)".
    const QStringList parts = request.filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (request.kind == FileRequest::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    fitFileDialog(dialog, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void setFileChooser(std::function<QString(const FileRequest &)> chooser)
{
    chooserHook() = std::move(chooser);
}

QString folderOf(const QString &path)
{
    qsizetype cut = -1;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) {
            cut = i;
            break;
        }
    }
    return path.left(cut + 1);
}
