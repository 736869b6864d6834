#include "../TestFiles.h"
#include "gui/Dialogs.h"
#include "gui/Help.h"
#include "core/app/SharedState.h"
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

const QByteArray RawPoints = "A1\t10,456789.1234,4512345.6789,1023.45,KOSE\r\n9,100.5,200.25,5\r\n";

/// Runs `onModal` on each new modal window while a step runs.
class ModalSpy : public QObject
{
public:
    explicit ModalSpy(std::function<void(QWidget *)> onModal) : m_onModal(std::move(onModal))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_current)
                return;
            m_current = modal;
            m_onModal(modal);
        });
        m_timer.start(1);
    }

private:
    std::function<void(QWidget *)> m_onModal;
    QPointer<QWidget> m_current;
    QTimer m_timer;
};

QWindow *transientParentOf(QWidget *window)
{
    return window && window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
}

class WindowStackingTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QByteArray savedMarker = qgetenv("KOLMO_INSTANCE_MARKER");
    std::vector<MessageRequest> messages;
    QStringList chosenFiles;

    void SetUp() override
    {
        qputenv("KOLMO_INSTANCE_MARKER", dir.filePath(QStringLiteral("marker")).toLocal8Bit());
        resetSharedState();
        setMessagePresenter([this](const MessageRequest &request) {
            messages.push_back(request);
            return int(mrOk);
        });
        // A real file dialog opens and closes first: right after it, no window
        // of the program is active.
        setFileChooser([this](const FileRequest &) {
            QFileDialog dialog(QApplication::activeModalWidget());
            QTimer::singleShot(0, &dialog, [&dialog] { static_cast<QDialog &>(dialog).done(QDialog::Accepted); });
            dialog.exec();
            return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
        });
        ::createWindows(QString());
        ASSERT_TRUE(MainForm && FormRasat && XYZForm && layerfrm);
        setHelpFile(dir.filePath(QStringLiteral("missing.html")));
    }
    void TearDown() override
    {
        destroyWindows();
        setMessagePresenter({});
        setFileChooser({});
        setPrinterLookup({});
        resetSharedState();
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
        CurrentFile = file;
        RawMode = true;
        CoordMode = false;
        FormRasat->setDxfOffered(true);
        FormRasat->show();
    }
    static void trigger(QWidget *window, const char *action)
    {
        QAction *item = window->findChild<QAction *>(QLatin1String(action));
        ASSERT_TRUE(item) << action;
        item->trigger();
    }
    static void pressF1(QWidget *window)
    {
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &f1);
    }
};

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
             chosenFiles << write("a.ncn", "old");
             trigger(FormRasat, "saveAction");
             return FormRasat;
         },
         "üzerine yazılacak"},
        {"conversion window: DXF onto an existing file",
         [&]() -> QWidget * {
             openConversion(write("in.MES", RawPoints));
             chosenFiles << write("a.dxf", "old");
             trigger(FormRasat, "dxfAction");
             return FormRasat;
         },
         "üzerine yazılacak"},
        {"conversion window: save error",
         [&]() -> QWidget * {
             openConversion(write("in.MES", RawPoints));
             chosenFiles << dir.filePath(QStringLiteral("no/such/folder/a.ncn"));
             trigger(FormRasat, "saveAction");
             return FormRasat;
         },
         "a.ncn"},
        {"conversion window: Sil question",
         [&]() -> QWidget * {
             openConversion(write("in.MES", RawPoints));
             auto *list = FormRasat->findChild<QListView *>(QStringLiteral("recordList"));
             list->setCurrentIndex(list->model()->index(0, 0));
             trigger(FormRasat, "deleteAction");
             return FormRasat;
         },
         "silinecek"},
        {"conversion window: unreadable file",
         [&]() -> QWidget * {
             openConversion(dir.filePath(QStringLiteral("gone.MES")));
             return FormRasat;
         },
         "gone.MES"},
        {"main window: help file missing",
         [&]() -> QWidget * {
             MainForm->show();
             pressF1(MainForm);
             return MainForm;
         },
         "missing.html"},
        {"plan view: help file missing",
         [&]() -> QWidget * {
             XYZForm->show();
             pressF1(XYZForm);
             return XYZForm;
         },
         "missing.html"},
        {"layers dialog: help file missing",
         [&]() -> QWidget * {
             layerfrm->show();
             pressF1(layerfrm);
             return layerfrm;
         },
         "missing.html"},
        {"print to a PDF file that exists",
         [&]() -> QWidget * {
             XYZForm->show();
             setPrinterLookup([] { return QString(); });
             chosenFiles << write("print.pdf", "old");
             runPrintJob(XYZForm, QStringLiteral("print"), [](QPagedPaintDevice &, QPainter &) { return true; });
             return XYZForm;
         },
         "üzerine yazılacak"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QWidget *asking = c.ask();
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.back().text.contains(QString::fromUtf8(c.text))) << messages.back().text.toStdString();
        EXPECT_EQ(messages.back().owner, asking);
        for (QWidget *w : {static_cast<QWidget *>(FormRasat), static_cast<QWidget *>(XYZForm),
                           static_cast<QWidget *>(layerfrm), static_cast<QWidget *>(MainForm)})
            w->hide();
    }
}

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
        if (!box)
            return;
        boxParent = box->parentWidget();
        boxTransientParent = transientParentOf(box);
        boxText = box->text();
        box->reject();  // İptal
    });
    chosenFiles << target;
    trigger(FormRasat, "saveAction");
    EXPECT_TRUE(boxText.endsWith(QStringLiteral(" Dosyasının üzerine yazılacak. Onaylıyormusunuz.")));
    EXPECT_EQ(boxParent, FormRasat);
    ASSERT_NE(FormRasat->windowHandle(), nullptr);
    EXPECT_EQ(boxTransientParent, FormRasat->windowHandle());
    EXPECT_EQ(readAll(target), QByteArray("old"));
}

TEST_F(WindowStackingTest, EachWindowOpensAboveTheWindowItCameFrom)
{
    // Main window → conversion window → plan view → layers dialog → help.
    MainForm->show();
    chosenFiles << write("in.MES", RawPoints);
    struct Seen
    {
        QString name;
        QWindow *transientParent = nullptr;
        QWidget *parent = nullptr;
        bool staysOnTop = false;
    };
    std::vector<Seen> seen;
    QPointer<QWidget> help;
    ModalSpy spy([&](QWidget *modal) {
        if (qobject_cast<QFileDialog *>(modal))
            return;
        seen.push_back({modal->objectName(), transientParentOf(modal), modal->parentWidget(),
                        bool(modal->windowFlags() & Qt::WindowStaysOnTopHint)});
        // The next window opens from the event loop, not inside this timer.
        if (modal == FormRasat) {
            QTimer::singleShot(0, [] { trigger(FormRasat, "viewAction"); });
        } else if (modal == XYZForm) {
            QTimer::singleShot(0, [] { trigger(XYZForm, "layersAction"); });
        } else if (modal == layerfrm) {
            setHelpFile(QStringLiteral(TEST_DATA_DIR "/../../src/resources/Kolmo.html"));
            pressF1(layerfrm);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
                    help = w;
            // Closing in reverse order returns to each window in turn.
            QTimer::singleShot(0, [] { layerfrm->reject(); });
            QTimer::singleShot(0, [] { XYZForm->close(); });
            QTimer::singleShot(0, [] { FormRasat->close(); });
        }
    });
    trigger(MainForm, "convertRawAction");
    ASSERT_EQ(seen.size(), 3u);
    const std::pair<const char *, QWidget *> expected[] = {
        {"conversionWindow", MainForm}, {"planView", FormRasat}, {"layersDialog", XYZForm}};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(seen[i].name, QLatin1String(expected[i].first));
        EXPECT_EQ(seen[i].transientParent, expected[i].second->windowHandle());
        EXPECT_EQ(seen[i].parent, nullptr);  // owned by start-up, only stacked above
        EXPECT_TRUE(seen[i].staysOnTop);
    }
    ASSERT_TRUE(help);
    EXPECT_EQ(help->parentWidget(), layerfrm);
    EXPECT_EQ(transientParentOf(help), layerfrm->windowHandle());
    // Only a dialog-type window is marked for the window manager as belonging
    // to another window; a plain one would open beneath the layers dialog.
    EXPECT_EQ(help->windowType(), Qt::Dialog);
}

TEST_F(WindowStackingTest, ClosingTheMainWindowEndsTheProgramWithHelpOpen)
{
    setHelpFile(QStringLiteral(TEST_DATA_DIR "/../../src/resources/Kolmo.html"));
    MainForm->show();
    pressF1(MainForm);
    QWidget *help = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
            help = w;
    ASSERT_TRUE(help);
    EXPECT_EQ(help->parentWidget(), MainForm);
    int closed = 0;
    QObject::connect(MainForm, &MainWindow::closed, [&closed] { ++closed; });
    trigger(MainForm, "exitAction");
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(help->isVisible());  // still open: the program's end takes it away
}

} // namespace
