// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "../TestFiles.h"
#include "gui/Dialogs.h"
#include "gui/Help.h"
#include "core/app/OpenConversion.h"
#include "gui/MainWindow.h"
#include "gui/Startup.h"
#include "gui/ConversionWindow.h"
#include "gui/LayersDialog.h"
#include "gui/PrintJob.h"
#include "gui/PlanView.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

// Every box and dialog belongs to the window that asks for it and is kept
// above it by the window manager, whatever window was active a moment before.

namespace {

// Drives the program's real windows and checks which window each box, dialog or help window
// belongs to. The fixture builds ProgramWindows, puts its own callbacks in place of the message
// box and the file chooser, and has helpers that write files, trigger actions and press F1. One
// test compares the owner in the recorded message requests; others let ModalSpy look at real modal
// windows and close them. Where a call blocks in a modal loop, timers queued or started beforehand
// do the inspecting and closing.
const QByteArray RawPoints = "A1\t10,456789.1234,4512345.6789,1023.45,KOSE\r\n9,100.5,200.25,5\r\n";

/// Runs `onModal` on each new modal window while a step runs.
class ModalSpy : public QObject
{
public:
    explicit ModalSpy(std::function<void(QWidget *)> onModal) : m_onModal(std::move(onModal))
    {
        // Timers also fire in the nested event loop of a modal window, so a spy made before a
        // blocking call sees the windows which that call opens.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // Just the latest window is remembered: it is reported once however often the timer
            // fires, but a window that becomes active again after a different one is reported
            // anew.
            if (!modal || modal == m_current)
                return;
            m_current = modal;
            m_onModal(modal);
        });
        m_timer.start(1);
    }

private:
    std::function<void(QWidget *)> m_onModal;
    // Turns null when the window is destroyed, so a later window at the same address still counts
    // as new.
    QPointer<QWidget> m_current;
    QTimer m_timer;
};

// Gives the link the window manager stacks by, which is separate from parentWidget(). The result
// is null for a null widget, for one without a native window yet and for a window with no
// transient parent.
QWindow *transientParentOf(QWidget *window)
{
    return window && window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
}

// Gives each test its own set of program windows, temporary folder and message list. The four
// plain window pointers are taken from `windows` and must not be used after it is reset.
class WindowStackingTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Read while the fixture is constructed, before SetUp() changes the variable, so TearDown()
    // has the earlier value to put back.
    QByteArray savedMarker = qgetenv("KOLMO_INSTANCE_MARKER");
    std::vector<MessageRequest> messages;
    // Answers for the file chooser, used up from the front. A test adds its paths before it
    // triggers the action that asks.
    QStringList chosenFiles;
    std::unique_ptr<ProgramWindows> windows;
    MainWindow *mainWindow = nullptr;
    ConversionWindow *conversionWindow = nullptr;
    PlanView *planView = nullptr;
    LayersDialog *layersDialog = nullptr;

    void SetUp() override
    {
        // Set before ProgramWindows is created, so code that reads the variable during start-up
        // already finds the path in the temporary folder.
        qputenv("KOLMO_INSTANCE_MARKER", dir.filePath(QStringLiteral("marker")).toLocal8Bit());
        // Records the request and answers OK at once, so no real box opens and no step waits for a
        // user.
        setMessagePresenter([this](const MessageRequest &request) {
            messages.push_back(request);
            return int(mrOk);
        });
        // A real file dialog opens and closes first: right after it, no window
        // of the program is active.
        setFileChooser([this](const FileRequest &) {
            QFileDialog dialog(QApplication::activeModalWidget());
            // The zero timer fires inside exec() and ends the dialog. done() is protected in
            // QFileDialog but public in QDialog, hence the cast; the call is virtual and still
            // reaches the file dialog's version.
            QTimer::singleShot(0, &dialog, [&dialog] { static_cast<QDialog &>(dialog).done(QDialog::Accepted); });
            dialog.exec();
            return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
        });
        windows = std::make_unique<ProgramWindows>(QString());
        mainWindow = windows->mainWindow();
        conversionWindow = windows->conversionWindow();
        planView = windows->planView();
        layersDialog = windows->layersDialog();
        // A fatal failure in SetUp() keeps gtest from running the test body, so the tests use
        // these pointers without checking them again.
        ASSERT_TRUE(mainWindow && conversionWindow && planView && layersDialog);
        // No test writes this file, so F1 leads to a message unless a test sets another help file
        // first.
        setHelpFile(dir.filePath(QStringLiteral("missing.html")));
    }
    void TearDown() override
    {
        // The windows go first, while the callbacks are still in place, so a message asked for
        // during their destruction would still reach the recorder. The callbacks capture this
        // fixture and must be cleared before it is gone.
        windows.reset();
        setMessagePresenter({});
        setFileChooser({});
        setPrinterLookup({});
        qputenv("KOLMO_INSTANCE_MARKER", savedMarker);
    }

    QString write(const char *name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(QLatin1String(name));
        writeFile(path, bytes);
        return path;
    }
    /// Shows the conversion window on a raw file, as the main window does.
    void openConversion(const QString &file)
    {
        OpenConversion &conversion = windows->openConversion();
        // The conversion is filled in before the window is shown. The gone.MES case gets its error
        // from this helper alone, so the path has to be in place by then.
        conversion.file = file;
        conversion.direction = OpenConversion::Direction::RawToNcn;
        conversionWindow->setDxfOffered(true);
        conversionWindow->show();
    }
    static void trigger(QWidget *window, const char *action)
    {
        QAction *item = window->findChild<QAction *>(QLatin1String(action));
        ASSERT_TRUE(item) << action;
        // QAction::trigger() does nothing on a disabled action, so the window must already be in a
        // state that allows the action.
        item->trigger();
    }
    static void pressF1(QWidget *window)
    {
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // sendEvent() delivers the key straight to the window and returns once it is handled, so
        // the window needs neither focus nor activation.
        QCoreApplication::sendEvent(window, &f1);
    }
};

// Each case brings one window to the point where it has to ask or report something. The last
// recorded request must then hold the expected words and name that window as its owner.
TEST_F(WindowStackingTest, EveryBoxBelongsToTheWindowThatAsks)
{
    struct Case
    {
        const char *name;
        std::function<QWidget *()> ask;  // asks, and returns the window that asked
        const char *text;                // part of the box's text
    };
    const Case cases[] = {
        {"conversion window: Kaydet onto an existing file",
         [&]() -> QWidget * {
             openConversion(write("in.MES", RawPoints));
             // write() creates the file and returns its path, so the chooser names a file that
             // already exists and the save has to ask first.
             chosenFiles << write("a.ncn", "old");
             trigger(conversionWindow, "saveAction");
             return conversionWindow;
         },
         "üzerine yazılacak"},
        {"conversion window: DXF onto an existing file",
         [&]() -> QWidget * {
             openConversion(write("in.MES", RawPoints));
             chosenFiles << write("a.dxf", "old");
             trigger(conversionWindow, "dxfAction");
             return conversionWindow;
         },
         "üzerine yazılacak"},
        {"conversion window: save error",
         [&]() -> QWidget * {
             openConversion(write("in.MES", RawPoints));
             // The folders in this path do not exist, so the save fails, and the message has to
             // name the file.
             chosenFiles << dir.filePath(QStringLiteral("no/such/folder/a.ncn"));
             trigger(conversionWindow, "saveAction");
             return conversionWindow;
         },
         "a.ncn"},
        {"conversion window: Sil question",
         [&]() -> QWidget * {
             openConversion(write("in.MES", RawPoints));
             auto *list = conversionWindow->findChild<QListView *>(QStringLiteral("recordList"));
             // Deleting works on a chosen record, so the first row is made current before the
             // action is triggered.
             list->setCurrentIndex(list->model()->index(0, 0));
             trigger(conversionWindow, "deleteAction");
             return conversionWindow;
         },
         "silinecek"},
        {"conversion window: unreadable file",
         [&]() -> QWidget * {
             openConversion(dir.filePath(QStringLiteral("gone.MES")));
             return conversionWindow;
         },
         "gone.MES"},
        {"main window: help file missing",
         [&]() -> QWidget * {
             mainWindow->show();
             pressF1(mainWindow);
             return mainWindow;
         },
         "missing.html"},
        {"plan view: help file missing",
         [&]() -> QWidget * {
             planView->show();
             pressF1(planView);
             return planView;
         },
         "missing.html"},
        {"layers dialog: help file missing",
         [&]() -> QWidget * {
             layersDialog->show();
             pressF1(layersDialog);
             return layersDialog;
         },
         "missing.html"},
        {"print to a PDF file that exists",
         [&]() -> QWidget * {
             planView->show();
             // With an empty printer name the job goes to a PDF file, whose path comes from the
             // file chooser.
             setPrinterLookup([] { return QString(); });
             chosenFiles << write("print.pdf", "old");
             // The callback draws nothing and reports success; the case needs just the question
             // about the existing file.
             runPrintJob(planView, QStringLiteral("print"), false, pdfFolderOf(windows->openConversion()), [](QPagedPaintDevice &, QPainter &, const PrintProgress &) { return true; });
             return planView;
         },
         "üzerine yazılacak"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a request left by the previous case could satisfy the checks of one that
        // asked nothing.
        messages.clear();
        QWidget *asking = c.ask();
        // back() on an empty vector is undefined, so a case without a message has to stop here.
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.back().text.contains(QString::fromUtf8(c.text))) << messages.back().text.toStdString();
        EXPECT_EQ(messages.back().owner, asking);
        // Hides the windows so that the next case starts with none of them showing, whichever one
        // asked last.
        for (QWidget *w : {static_cast<QWidget *>(conversionWindow), static_cast<QWidget *>(planView),
                           static_cast<QWidget *>(layersDialog), static_cast<QWidget *>(mainWindow)})
            w->hide();
    }
}

// Takes the recorder away so that the real message box opens, and looks at its parents while it is
// on screen. The spy refuses the question, so the target must keep its old content.
TEST_F(WindowStackingTest, RealOverwriteQuestionAfterAFileDialogIsAChildOfTheConversionWindow)
{
    setMessagePresenter({});
    const QString target = write("a.ncn", "old");
    openConversion(write("in.MES", RawPoints));
    QWidget *boxParent = nullptr;
    QWindow *boxTransientParent = nullptr;
    QString boxText;
    ModalSpy spy([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // The fixture's chooser opens a real file dialog before the question, and that dialog is
        // modal too, so the spy has to pass over it.
        if (!box)
            return;
        // Parents and text are copied while the box exists; after reject() the save goes on and
        // the box may be gone before trigger() returns.
        boxParent = box->parentWidget();
        boxTransientParent = transientParentOf(box);
        boxText = box->text();
        box->reject();  // İptal
    });
    chosenFiles << target;
    trigger(conversionWindow, "saveAction");
    EXPECT_TRUE(boxText.endsWith(QStringLiteral(" Dosyasının üzerine yazılacak. Onaylıyormusunuz.")));
    EXPECT_EQ(boxParent, conversionWindow);
    // A box without a transient parent gives null, so a null handle here would let the next
    // comparison pass for the wrong reason.
    ASSERT_NE(conversionWindow->windowHandle(), nullptr);
    EXPECT_EQ(boxTransientParent, conversionWindow->windowHandle());
    EXPECT_EQ(readAll(target), QByteArray("old"));
}

// Opens the whole chain of windows from a single action. The spy notes each modal window, triggers
// the action that opens the next one, and from the layers dialog closes them all again, after
// which the first trigger() returns and the notes are checked.
TEST_F(WindowStackingTest, EachWindowOpensAboveTheWindowItCameFrom)
{
    // Main window → conversion window → plan view → layers dialog → help.
    mainWindow->show();
    chosenFiles << write("in.MES", RawPoints);
    struct Seen
    {
        QString name;
        QWindow *transientParent = nullptr;
        QWidget *parent = nullptr;
        bool staysOnTop = false;
    };
    std::vector<Seen> seen;
    // Becomes null if the help window is destroyed while the others close, so the check after the
    // loop fails cleanly instead of following a dangling pointer.
    QPointer<QWidget> help;
    ModalSpy spy([&](QWidget *modal) {
        // The file dialog opened by the fixture's chooser is modal too; noting it would upset the
        // count and order of the three windows expected below.
        if (qobject_cast<QFileDialog *>(modal))
            return;
        seen.push_back({modal->objectName(), transientParentOf(modal), modal->parentWidget(),
                        bool(modal->windowFlags() & Qt::WindowStaysOnTopHint)});
        // The next window opens from the event loop, not inside this timer.
        if (modal == conversionWindow) {
            QTimer::singleShot(0, [this] { trigger(conversionWindow, "viewAction"); });
        } else if (modal == planView) {
            QTimer::singleShot(0, [this] { trigger(planView, "layersAction"); });
        } else if (modal == layersDialog) {
            // Replaces the missing file set in SetUp(), so that F1 opens the help window rather
            // than a message.
            setHelpFile(QStringLiteral(TEST_DATA_DIR "/../../src/resources/Kolmo.html"));
            pressF1(layersDialog);
            // The help window is looked up among the top-level widgets at once, while the layers
            // dialog is still open and before the closing steps queued below can run.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
                    help = w;
            // Closing in reverse order returns to each window in turn.
            QTimer::singleShot(0, [this] { layersDialog->reject(); });
            // Calls queued with a zero delay run in the order they were queued, so the layers
            // dialog goes first, then the plan view, then the conversion window.
            QTimer::singleShot(0, [this] { planView->close(); });
            QTimer::singleShot(0, [this] { conversionWindow->close(); });
        }
    });
    trigger(mainWindow, "convertRawAction");
    // The loop below uses the index of `seen` in the three expected pairs, so another count must
    // stop the test here.
    ASSERT_EQ(seen.size(), 3u);
    const std::pair<const char *, QWidget *> expected[] = {
        {"conversionWindow", mainWindow}, {"planView", conversionWindow}, {"layersDialog", planView}};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(seen[i].name, QLatin1String(expected[i].first));
        // Each window must sit above the one before it: for i = 1 the plan view has to carry the
        // conversion window's handle.
        EXPECT_EQ(seen[i].transientParent, expected[i].second->windowHandle());
        EXPECT_EQ(seen[i].parent, nullptr);  // owned by start-up, only stacked above
        EXPECT_TRUE(seen[i].staysOnTop);
    }
    ASSERT_TRUE(help);
    EXPECT_EQ(help->parentWidget(), layersDialog);
    EXPECT_EQ(transientParentOf(help), layersDialog->windowHandle());
    // Only a dialog-type window is marked for the window manager as belonging
    // to another window; a plain one would open beneath the layers dialog.
    EXPECT_EQ(help->windowType(), Qt::Dialog);
}

// Leaves through the exit action while a help window is open and checks that the main window still
// announces its closing, so an open help window cannot hold the program back.
TEST_F(WindowStackingTest, ClosingTheMainWindowEndsTheProgramWithHelpOpen)
{
    setHelpFile(QStringLiteral(TEST_DATA_DIR "/../../src/resources/Kolmo.html"));
    mainWindow->show();
    pressF1(mainWindow);
    QWidget *help = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
            help = w;
    ASSERT_TRUE(help);
    EXPECT_EQ(help->parentWidget(), mainWindow);
    int closed = 0;
    // Connected before the action is triggered, so a signal sent during the call is counted. The
    // expected 1 rules out both a missing and a repeated signal.
    QObject::connect(mainWindow, &MainWindow::closed, [&closed] { ++closed; });
    trigger(mainWindow, "exitAction");
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(help->isVisible());  // still open: the program's end takes it away
}

} // namespace
