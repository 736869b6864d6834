// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/Help.h"

#include "gui/Dialogs.h"
#include "core/app/Version.h"
#include "core/app/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

#include <optional>

namespace {

QString &helpFilePath()
{
    static QString path;
    return path;
}

/// The property that holds the topic of a window given one by addHelpKey.
constexpr char HelpTopicProperty[] = "kolmoHelpTopic";

constexpr Qt::WindowFlags HelpWindowFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

/// Size of the help window until the user gives it another.
constexpr QSize HelpSize(640, 560);
/// A window manager may shift a window a little from where it was asked to
/// open; a move further than this was the user's.
constexpr int UserMoveDistance = 24;

/// Where the user left the help window, for its next opening in this run.
struct HelpPlace
{
    QSize size = HelpSize;
    std::optional<QPoint> movedTo;  ///< frame position, when the user moved it
};

HelpPlace &lastPlace()
{
    static HelpPlace place;
    return place;
}

/// The help page: Esc closes it, and closing remembers its size and, when the
/// user moved it, its position.
class HelpWindow : public QTextBrowser
{
public:
    explicit HelpWindow(QWidget *parent) : QTextBrowser(parent) {}

    /// Opens beside `served` (a shown window), or where the user moved it last.
    void placeFor(QWidget *served)
    {
        HelpPlace &place = lastPlace();
        resize(place.size);
        const QScreen *screen = served ? served->screen() : this->screen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        m_placedSize = place.size;
        if (place.movedTo && area.intersects(QRect(*place.movedTo, place.size))) {
            m_placedAt = *place.movedTo;
        } else if (served && served->isVisible()) {
            // Decorations as thick as the served window's: the same window manager draws both.
            // A dialog just mapped may not know its frame yet (1 × 1): then
            // its decorations are taken as thick as the window's below it.
            QRect frame = served->frameGeometry();
            if (frame.width() < served->width() || frame.height() < served->height()) {
                const QWidget *below = served->parentWidget() ? served->parentWidget()->window() : nullptr;
                QMargins margins;
                if (below && below->isVisible()) {
                    const QRect outer = below->frameGeometry(), inner = below->geometry();
                    margins = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
                }
                frame = served->geometry().marginsAdded(margins);
            }
            const QSize decoration = frame.size() - served->geometry().size();
            // On a small screen the served window may move aside to make room.
            const BesidePlacement placed = placeBesideMakingRoom(frame, place.size + decoration, area);
            if (placed.servedAt != frame.topLeft() && !(served->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                served->move(placed.servedAt);  // a window's position is its frame's
            const QRect beside = placed.window;
            resize(beside.size() - decoration);
            m_placedAt = beside.topLeft();
            m_placedSize = size();
        } else {
            return;
        }
        move(*m_placedAt);  // a window's position is its frame's
    }

    /// The help belongs to `owner`'s window. When that window is a passing
    /// one (a message box, a file dialog) it goes on with the window below
    /// once that one closes, instead of closing with it.
    void belongTo(QWidget *owner)
    {
        if (m_owner)
            m_owner->removeEventFilter(this);
        m_owner = owner;
        if (owner)
            owner->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_owner && event->type() == QEvent::Hide && m_owner->parentWidget() && isVisible()) {
            QWidget *next = m_owner->parentWidget()->window();
            const QPoint at = pos();
            const QSize now = size();
            belongTo(next);
            setParent(next, HelpWindowFlags);  // hides it
            move(at);
            resize(now);
            show();
        }
        return QTextBrowser::eventFilter(watched, event);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        HelpPlace &place = lastPlace();
        if (size() != m_placedSize)  // resized by the user, not shrunk to fit beside a window
            place.size = size();
        if (m_placedAt && (pos() - *m_placedAt).manhattanLength() > UserMoveDistance)
            place.movedTo = pos();
        QTextBrowser::closeEvent(event);
    }

private:
    std::optional<QPoint> m_placedAt;
    QSize m_placedSize;
    QPointer<QWidget> m_owner;
};

QPointer<HelpWindow> &helpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

/// F1 on a window, or on any of its controls that leaves the key alone.
class HelpKey : public QObject
{
public:
    HelpKey(QWidget *window, int topic) : QObject(window), m_topic(topic)
    {
        window->installEventFilter(this);
        // Controls that take every key (the file name entry of a file
        // dialog) would keep F1 from the window: it is caught on them too.
        for (QWidget *control : window->findChildren<QLineEdit *>())
            control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
                showHelp(m_topic, static_cast<QWidget *>(watched));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_topic;
};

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
    QPointer<HelpWindow> &window = helpWindow();
    const bool wasVisible = window && window->isVisible();
    if (!window) {
        window = new HelpWindow(owner);
        window->setObjectName(QStringLiteral("HelpWindow"));
        // A dialog-type window: the window manager keeps it above the window
        // it belongs to (a plain window is not marked as belonging to one).
        window->setWindowFlags(HelpWindowFlags);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setOpenExternalLinks(true);
        window->setWindowTitle(QStringLiteral("Kolmo Yardım"));
        window->belongTo(owner);
    } else if (window->parentWidget() != owner) {
        const QPoint at = window->pos();
        window->belongTo(owner);
        window->setParent(owner, HelpWindowFlags);  // hides it
        if (wasVisible)
            window->move(at);  // stays where the user sees it
    }
    if (!wasVisible)
        window->placeFor(owner);
    window->setFocus();  // Esc and the arrows work at once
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

void addHelpKey(QWidget *window, int topic)
{
    window->setProperty(HelpTopicProperty, topic);
    new HelpKey(window, topic);
}

int helpTopicNear(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant topic = w->property(HelpTopicProperty);
        if (topic.isValid())
            return topic.toInt();
    }
    return HelpContents;
}
