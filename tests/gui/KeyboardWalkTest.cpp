// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PrintSettings.h"
#include "core/drawing/CadDrawing.h"
#include "gui/AboutBox.h"
#include "gui/CadExportDialog.h"
#include "gui/ConversionWindow.h"
#include "gui/Dialogs.h"
#include "gui/Help.h"
#include "gui/LayersDialog.h"
#include "gui/MainWindow.h"
#include "gui/PlanView.h"
#include "gui/SurfaceDialog.h"
#include "core/KolmoError.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The layers dialog and the help window driven by the keyboard alone, as a
// user without a mouse would: every key goes to the widget that has the focus.

namespace {

class KeyboardWalk : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QByteArray previousSettings;
    QStringList messages;
    LayerTable layerTable;
    OpenConversion conversion;
    PrintSettings printSettings;

    void SetUp() override
    {
        previousSettings = qgetenv("KOLMO_SETTINGS");
        qputenv("KOLMO_SETTINGS", dir.filePath(QStringLiteral("Kolmo.reg")).toLocal8Bit());
        conversion.settingsSection = QStringLiteral("Tasko\\Kolmo");
        setMessagePresenter([this](const MessageRequest &request) {
            messages << request.text;
            return int(mrOk);
        });
        setHelpFile(QStringLiteral(TEST_DATA_DIR "/../../src/resources/Kolmo.html"));
    }
    void TearDown() override
    {
        if (QTextBrowser *window = help())
            delete window;
        setHelpFile(QString());
        setMessagePresenter({});
        qputenv("KOLMO_SETTINGS", previousSettings);
    }

    /// A key pressed on the keyboard: it goes to the widget with the focus.
    static void press(int key)
    {
        QWidget *to = QApplication::focusWidget();
        ASSERT_TRUE(to) << "no widget has the focus";
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &up);
        QApplication::processEvents();
    }
    static void activate(QWidget *window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    }
    static QTextBrowser *help()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
                return qobject_cast<QTextBrowser *>(w);
        return nullptr;
    }
};

} // namespace

TEST_F(KeyboardWalk, LayersDialog)
{
    LayersDialog dialog(layerTable, conversion);
    auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("layerGrid"));
    auto *apply = dialog.findChild<QPushButton *>(QStringLiteral("applyButton"));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_TRUE(grid && apply && cancel);
    const auto cell = [grid](int column, int row) { return grid->item(row, column)->text(); };
    activate(&dialog);

    // The grid has the focus, on the first layer's "Açık"; the grid is one Tab stop.
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 3);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), apply);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), cancel);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // Arrows move inside it; Space does what a click does.
    press(Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 2);
    press(Qt::Key_Space);
    EXPECT_EQ(cell(3, 2), QStringLiteral("Açık"));
    EXPECT_EQ(layerTable.EditVisible[2], 1);
    press(Qt::Key_Right);
    press(Qt::Key_Space);
    EXPECT_EQ(layerTable.EditActiveLayer, 2);
    EXPECT_EQ(cell(4, 2), QStringLiteral("Aktif"));
    EXPECT_EQ(cell(4, 1), QString());
    // The title "Açık" switches every layer but the active one.
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 3);
    press(Qt::Key_Space);
    EXPECT_EQ((std::vector<int>{layerTable.EditVisible[1], layerTable.EditVisible[2], layerTable.EditVisible[3],
                                layerTable.EditVisible[4]}),
              (std::vector<int>{0, 1, 1, 1}));

    // Space on a colour opens its list; the arrows and Enter pick from it.
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Down);
    ASSERT_EQ(grid->currentColumn(), 1);
    ASSERT_EQ(grid->currentRow(), 1);
    auto *box = dialog.findChild<QComboBox *>(QStringLiteral("colourBox1"));
    press(Qt::Key_Space);
    ASSERT_TRUE(box->view()->isVisible());
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_EQ(layerTable.EditColour[1], LayerPalette(2));

    // F1 opens the layers topic; Esc closes the help, then the dialog, which applies nothing.
    QApplication::setActiveWindow(&dialog);
    grid->setFocus();
    press(Qt::Key_F1);
    ASSERT_TRUE(help());
    EXPECT_EQ(help()->source().fragment(), QStringLiteral("konu9"));
    activate(help());
    press(Qt::Key_Escape);
    EXPECT_FALSE(help());
    activate(&dialog);
    press(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrCancel);
    EXPECT_EQ(layerTable.ActiveLayer, 1);
    EXPECT_EQ(layerTable.Visible[2], 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(KeyboardWalk, TitlesAndNamesAreWhole)
{
    LayersDialog dialog(layerTable, conversion);
    auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("layerGrid"));
    activate(&dialog);
    const QFontMetrics metrics(grid->font());
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString text = grid->item(r, c)->text();
            SCOPED_TRACE(text.toStdString());
            EXPECT_LE(metrics.horizontalAdvance(text) + 2 * margin, grid->columnWidth(c) - 1);
            EXPECT_LE(metrics.height(), grid->rowHeight(r) - 1);
        }
    for (const QString &text : {QStringLiteral("Kapalı"), QStringLiteral("Açık  ")})
        EXPECT_LE(metrics.horizontalAdvance(text) + 2 * margin, grid->columnWidth(3) - 1);
    // The grid, its boxes and the buttons lie inside the dialog.
    const QRect inside = dialog.rect();
    for (const char *name : {"layerGrid", "colourBox4", "applyButton", "cancelButton"}) {
        auto *w = dialog.findChild<QWidget *>(QLatin1String(name));
        ASSERT_TRUE(w) << name;
        EXPECT_TRUE(inside.contains(QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()))) << name;
    }
}

TEST_F(KeyboardWalk, F1InEveryWindowOpensItsTopicBesideIt)
{
    struct Case
    {
        const char *name;
        std::function<QWidget *()> make;
        QString fragment;
    };
    std::vector<std::unique_ptr<QWidget>> windows;
    const auto keep = [&windows](QWidget *w) {
        windows.emplace_back(w);
        return w;
    };
    const Case cases[] = {
        {"main window", [&] { return keep(new MainWindow(conversion)); }, QString()},
        {"about box", [&] { return keep(new AboutBox); }, QString()},
        {"conversion window", [&] { return keep(new ConversionWindow(conversion, printSettings)); }, QStringLiteral("konu4")},
        {"drawing for CAD", [&] { return keep(new CadExportDialog(CadDrawingOptions(), dir.path(), QStringLiteral("a.dxf"))); }, QStringLiteral("konu12")},
        {"plan view", [&] { return keep(new PlanView(printSettings, conversion, layerTable)); }, QString()},
        {"layers dialog", [&] { return keep(new LayersDialog(layerTable, conversion)); }, QStringLiteral("konu9")},
        {"surface", [&] { return keep(new SurfaceDialog(SurfaceSettings(), QString())); }, QStringLiteral("konu13")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *window = c.make();
        activate(window);
        window->move(0, 0);  // room beside it on the test screen
        QApplication::processEvents();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window, &f1);
        QTextBrowser *browser = help();
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->source().fragment(), c.fragment);
        // Beside the window, not over it (a maximised one leaves no room), and on the screen.
        if (!window->isMaximized()) {
            EXPECT_FALSE(browser->frameGeometry().intersects(window->frameGeometry()))
            << browser->frameGeometry().x() << "," << browser->frameGeometry().y() << " " << browser->frameGeometry().width() << "x" << browser->frameGeometry().height()
            << " / " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x" << window->frameGeometry().height()
            << " screen " << window->screen()->availableGeometry().width() << "x" << window->screen()->availableGeometry().height();
        }
        EXPECT_TRUE(window->screen()->availableGeometry().contains(browser->frameGeometry()))
            << browser->frameGeometry().x() << "," << browser->frameGeometry().y() << " " << browser->frameGeometry().width() << "x" << browser->frameGeometry().height();
        browser->close();
        window->hide();
    }
    EXPECT_TRUE(messages.filter(QStringLiteral("Yardım")).isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(KeyboardWalk, F1InPassingWindowsOpensTheTopicOfTheNearestWindow)
{
    // Boxes and file dialogs take the topic of the window they were opened
    // for; Nokta Bul and the "Yüzey" window have their own. F1 goes to the
    // control with the focus, as a key does.
    setMessagePresenter({});
    CadExportDialog cad(CadDrawingOptions(), dir.path(), QStringLiteral("a.dxf"));
    LayersDialog layers(layerTable, conversion);
    PlanView plan(printSettings, conversion, layerTable);
    plan.records = QByteArrayList{"1 100 200 10", "2 150 260 12"};
    struct Case
    {
        const char *name;
        QWidget *over;                  // shown before, the window the passing one is opened for
        std::function<void()> open;     // opens the passing window modally
        QString fragment;
        bool helpStaysAfter;            // the help goes on when the passing window closes
    };
    const Case cases[] = {
        {"error box over the drawing for CAD", &cad, [&] { showErrorBox(QStringLiteral("x"), &cad); }, QStringLiteral("konu12"), true},
        {"question over the layers dialog", &layers,
         [&] { AskUser(QStringLiteral("?"), QStringLiteral("Uyarı"), MB_OKCANCEL, &layers); }, QStringLiteral("konu9"), true},
        {"file dialog of the drawing for CAD", &cad,
         [&] {
             FileRequest request;
             request.title = QStringLiteral("Kaydedilecek CAD Çizimi");
             request.filter = QStringLiteral("DXF Çizimi|*.dxf");
             request.directory = dir.path();
             chooseFile(&cad, request);
         },
         QStringLiteral("konu12"), true},
        {"Nokta Bul", &plan, [&] { plan.findChild<QAction *>(QStringLiteral("findPointAction"))->trigger(); },
         QStringLiteral("konu6"), true},
        {"Yüzey", &plan,
         [&] {
             SurfaceDialog surface(SurfaceSettings(), QString(), &plan);
             surface.exec();
         },
         QStringLiteral("konu13"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        activate(c.over);
        QString fragment;
        QPointer<QWidget> passing;
        QTimer::singleShot(0, [&] {
            passing = QApplication::activeModalWidget();
            ASSERT_TRUE(passing);
            QApplication::setActiveWindow(passing);
            QWidget *focus = passing->focusWidget() ? passing->focusWidget() : passing.data();
            QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QApplication::sendEvent(focus, &f1);
            if (QTextBrowser *browser = help())
                fragment = browser->source().fragment();
            static_cast<QDialog *>(passing.data())->reject();
        });
        c.open();
        EXPECT_EQ(fragment, c.fragment);
        // Closing the passing window leaves the help open, with the window below.
        QApplication::processEvents();
        EXPECT_EQ(help() != nullptr, c.helpStaysAfter);
        if (QTextBrowser *browser = help()) {
            EXPECT_EQ(browser->source().fragment(), c.fragment);
            browser->close();
        }
        c.over->hide();
    }
}

TEST_F(KeyboardWalk, TheSurfaceIntervalKeepsWhatIsTyped)
{
    SurfaceDialog dialog(SurfaceSettings{}, QString{});
    activate(&dialog);
    auto *interval = dialog.findChild<QComboBox *>(QStringLiteral("contourInterval"));
    ASSERT_TRUE(interval && interval->lineEdit());
    // Typed over the proposed "1", key by key: "0" stays "0" (not "0.25"),
    // "0.5" stays "0.5", "1" stays "1" (not "10").
    for (const QString &typed : {QStringLiteral("0"), QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("2,")}) {
        SCOPED_TRACE(typed.toStdString());
        interval->lineEdit()->setFocus();
        interval->lineEdit()->selectAll();
        for (const QChar ch : typed) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(interval->lineEdit(), &key);
        }
        EXPECT_EQ(interval->lineEdit()->text(), typed);
        EXPECT_EQ(interval->currentText(), typed);
    }
    // "0" kept, so the window refuses it as it says.
    interval->lineEdit()->setText(QStringLiteral("0"));
    try {
        dialog.settings();
        ADD_FAILURE() << "interval 0 taken";
    } catch (const KolmoError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Eğri aralığı sıfırdan büyük bir sayı olmalı."));
    }
    // Enter in the entry adds nothing to the offered values.
    const int offered = interval->count();
    interval->lineEdit()->setText(QStringLiteral("0.3"));
    interval->lineEdit()->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(interval->lineEdit(), &enter);
    EXPECT_EQ(interval->count(), offered);
}

TEST_F(KeyboardWalk, EnterPressesTheFocusedButtonOfTheLayersDialog)
{
    const struct
    {
        const char *button;
        int tabs;        // from the grid
        int key;
        int result;
    } cases[] = {
        {"applyButton", 1, Qt::Key_Return, mrRetry},
        {"applyButton", 1, Qt::Key_Enter, mrRetry},
        {"cancelButton", 2, Qt::Key_Return, mrCancel},
        {"cancelButton", 2, Qt::Key_Enter, mrCancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.key == Qt::Key_Enter ? " Enter" : " Return"));
        LayersDialog dialog(layerTable, conversion);
        activate(&dialog);
        // Enter on the grid presses nothing.
        press(c.key);
        EXPECT_TRUE(dialog.isVisible());
        for (int i = 0; i < c.tabs; ++i)
            press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), dialog.findChild<QPushButton *>(QLatin1String(c.button)));
        press(c.key);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
    }
}

TEST_F(KeyboardWalk, AColourCellWithTheFocusShowsTheFocusMark)
{
    LayersDialog dialog(layerTable, conversion);
    auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("layerGrid"));
    activate(&dialog);
    const QRgb highlight = dialog.palette().color(QPalette::Highlight).rgb();
    // Pixels of the highlight colour on the outer two pixels of colour box n.
    const auto marked = [&](int n) {
        const QImage image = dialog.findChild<QComboBox *>(QStringLiteral("colourBox%1").arg(n))->grab().toImage();
        int count = 0, ring = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (x < 2 || y < 2 || x >= image.width() - 2 || y >= image.height() - 2) {
                    ++ring;
                    count += image.pixel(x, y) == highlight;
                }
        return count * 2 > ring;   // most of the ring
    };
    const auto markedBoxes = [&] {
        std::vector<int> boxes;
        for (int n = 1; n <= LayerTable::LayerCount; ++n)
            if (marked(n))
                boxes.push_back(n);
        return boxes;
    };
    // On "Açık" at first: no box marked. Left twice to "Renk" of layer 1, then down.
    EXPECT_EQ(markedBoxes(), std::vector<int>{});
    press(Qt::Key_Left);
    EXPECT_EQ(markedBoxes(), std::vector<int>{});   // "Çizgi": the grid marks that cell itself
    press(Qt::Key_Left);
    EXPECT_EQ(markedBoxes(), std::vector<int>{1});
    press(Qt::Key_Down);
    EXPECT_EQ(markedBoxes(), std::vector<int>{2});
    // The focus on a button: no mark; back on the grid: the mark again.
    press(Qt::Key_Tab);
    EXPECT_EQ(markedBoxes(), std::vector<int>{});
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(markedBoxes(), std::vector<int>{2});
    press(Qt::Key_Escape);
}
