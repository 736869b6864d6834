// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/LayersDialog.h"

#include "gui/Dialogs.h"
#include "gui/Help.h"
#include "core/app/OpenConversion.h"
#include "core/settings/SettingsStore.h"
#include "core/layers/LayerTable.h"
#include "core/view/PlotPainter.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the layers dialog from the outside: the fixture's helpers click grid cells, pick colours
// and press buttons, and the tests then compare the cell texts, the edit and applied fields of the
// layer table, and the settings file. Values stored before open() are what the dialog loads; each
// later showing loads them again into the edit fields, and apply carries the edit fields into the
// table and the file. The settings path comes from an environment variable, so it must be set
// before the dialog is created.
const QString Section = QStringLiteral("Tasko\\Kolmo\\Config");
const QString Missing = QStringLiteral("<missing>");
// The two trailing blanks tell how a cell was last written: loading the table or clicking the
// title gives this text, while a click on the cell itself or moving the active mark gives the
// plain On.
const QString OnAfterLoad = QStringLiteral("Açık  ");
const QString On = QStringLiteral("Açık");
const QString Off = QStringLiteral("Kapalı");

class LayersDialogTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it.
    QString settingsPath = dir.filePath(QStringLiteral("Kolmo.reg"));
    QByteArray previousSettings;
    QStringList messages;
    // The dialog edits this object in place; it is declared before dlg so that it outlives it.
    LayerTable layerTable;
    OpenConversion conversion;
    std::unique_ptr<LayersDialog> dlg;

    void SetUp() override
    {
        previousSettings = qgetenv("KOLMO_SETTINGS");
        qputenv("KOLMO_SETTINGS", settingsPath.toLocal8Bit());
        // Set by hand, because no main window is created here; the layer values live in the Config
        // key below this section.
        conversion.settingsSection = QStringLiteral("Tasko\\Kolmo");
        // Collecting the texts instead of showing a box keeps a reported error from blocking the
        // test.
        setMessagePresenter([this](const MessageRequest &request) {
            messages << request.text;
            return int(mrOk);
        });
    }
    void TearDown() override
    {
        // The dialog goes while the presenter and the settings path are still in place.
        dlg.reset();
        // The presenter captured this fixture and would outlive it.
        setMessagePresenter({});
        qputenv("KOLMO_SETTINGS", previousSettings);
    }

    // Creating the dialog loads the table, as at start-up; showing it loads again.
    void open()
    {
        // Kept from one call to the next, so a second open() tests loading by a new showing and
        // not a new dialog.
        if (!dlg)
            dlg = std::make_unique<LayersDialog>(layerTable, conversion);
        dlg->show();
    }

    void put(const char *name, int value) { SettingsStore(settingsPath).WriteNumber(Section, QLatin1String(name), value); }
    QString stored(const QString &name) const { return SettingsStore(settingsPath).ReadText(Section, name, Missing); }

    QTableWidget *grid() const { return dlg->findChild<QTableWidget *>(QStringLiteral("layerGrid")); }
    QComboBox *box(int layer) const { return dlg->findChild<QComboBox *>(QStringLiteral("colourBox%1").arg(layer)); }
    QPushButton *button(const char *name) const { return dlg->findChild<QPushButton *>(QLatin1String(name)); }
    // Column first, then row, the reverse of item(): cell(3, 2) is the visibility of layer 2. Row
    // 0 holds the titles, so a row number is also the layer number.
    QString cell(int column, int row) const { return grid()->item(row, column)->text(); }

    void click(int column, int row)
    {
        // An item view gets its mouse events on the viewport, and visualRect() is in viewport
        // coordinates, so the centre needs no conversion.
        QWidget *viewport = grid()->viewport();
        const QPointF at = grid()->visualRect(grid()->model()->index(row, column)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        // Press and release must hit the same cell for the view to count a click. The buttons
        // argument is the state after the event, hence none here.
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }

    /// Picks the entry of `colour` in the layer's box as the user would.
    void pick(int layer, QRgb colour)
    {
        QComboBox *b = box(layer);
        // The colour is looked up by its value and not by its Turkish name; -1 would mean that the
        // box lacks it.
        const int index = b->findData(QVariant::fromValue(uint(colour)));
        ASSERT_GE(index, 0);
        b->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the
        // user, so the signal is sent by hand.
        emit b->activated(index);
    }

    QStringList column3() const { return {cell(3, 1), cell(3, 2), cell(3, 3), cell(3, 4)}; }
    QStringList column4() const { return {cell(4, 1), cell(4, 2), cell(4, 3), cell(4, 4)}; }
    std::vector<int> editVisible() const
    {
        return {layerTable.EditVisible[1], layerTable.EditVisible[2], layerTable.EditVisible[3], layerTable.EditVisible[4]};
    }

    /// The values of the Config section as the settings file holds them.
    QMap<QString, QString> configValues() const
    {
        // The file is read as text and not through SettingsStore, so that values nobody asked for
        // by name show up too.
        QFile file(settingsPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QMap<QString, QString> values;
        bool inConfig = false;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QString text = line.trimmed();
            if (text.startsWith(QLatin1Char('['))) {
                // Every section header sets the flag anew, so reading stops at the next section
                // and keys of the same name elsewhere are left out.
                inConfig = text.compare(QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config]"),
                                        Qt::CaseInsensitive) == 0;
            } else if (inConfig && text.startsWith(QLatin1Char('"'))) {
                // For "renk1"="5" the mark is found at 6: mid(1, 5) gives renk1 and mid(8) gives
                // "5" with its quotes, which is why the expected values carry quotes.
                const qsizetype eq = text.indexOf(QStringLiteral("\"="));
                values.insert(text.mid(1, eq - 1), text.mid(eq + 2));
            }
        }
        return values;
    }
};

} // namespace

TEST_F(LayersDialogTest, WindowAndGridAfterFirstStart)
{
    open();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Tabakalar"));
    // The designed size at the least (two rows for the surface's layers), larger where the font needs it.
    EXPECT_GE(dlg->width(), 378);
    EXPECT_GE(dlg->height(), 171);
    const Qt::WindowFlags flags = dlg->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    auto *tabs = dlg->findChild<QTabWidget *>(QStringLiteral("layerTabs"));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Tabaka"));
    ASSERT_TRUE(button("applyButton") && button("cancelButton"));
    EXPECT_EQ(button("applyButton")->text(), QStringLiteral("&Uygula"));
    EXPECT_EQ(button("cancelButton")->text(), QStringLiteral("İptal"));

    QTableWidget *table = grid();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rowCount(), 7);
    EXPECT_EQ(table->columnCount(), 5);
    const int widths[5] = {45, 87, 143, 43, 45};
    for (int c = 0; c < 5; ++c)
        EXPECT_GE(table->columnWidth(c), widths[c]);
    for (int r = 0; r < 7; ++r)
        EXPECT_GE(table->rowHeight(r), 15);
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ((QStringList{cell(0, 0), cell(1, 0), cell(2, 0), cell(3, 0), cell(4, 0)}),
              (QStringList{"Tabaka", "Renk", "Çizgi", "Açık", "Aktif"}));
    EXPECT_EQ((QStringList{cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
              (QStringList{"Nokta", "Nokta No", "Kot", "Hat"}));
    // The surface's layers: contours on, triangles off, until stored otherwise.
    EXPECT_EQ((QStringList{cell(0, 5), cell(0, 6), cell(3, 5), cell(3, 6)}),
              (QStringList{"Eğri", "Üçgen", OnAfterLoad, Off}));
    EXPECT_EQ(column3(), (QStringList{OnAfterLoad, Off, Off, Off}));
    EXPECT_EQ(column4(), (QStringList{"Aktif", "", "", ""}));

    // The boxes list the palette first, then more colours, and show black.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        QComboBox *b = box(n);
        ASSERT_TRUE(b);
        EXPECT_GT(b->count(), 16);
        // Palette numbers start at 1 and box indexes at 0, so entry 9, "kırmızı", is palette
        // colour 10.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(b->itemData(i).toUInt(), LayerPalette(i + 1));
        EXPECT_EQ(b->itemText(0), QStringLiteral("siyah"));
        EXPECT_EQ(b->itemText(9), QStringLiteral("kırmızı"));
        // Every colour is named in Turkish ("peru" reads the same in both).
        QStringList english;
        for (int i = 0; i < b->count(); ++i)
            if (QColor::colorNames().contains(b->itemText(i)) && b->itemText(i) != QLatin1String("peru"))
                english << b->itemText(i);
        EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char(' ')).toStdString();
        EXPECT_GE(b->findText(QStringLiteral("turuncu")), 16);
        EXPECT_EQ(b->currentIndex(), 0);
    }
    // Opening alone has already stored the default active layer, without an apply.
    EXPECT_EQ(stored(QStringLiteral("alay")), QStringLiteral("1"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LayersDialogTest, ClickOnActiveLayerCellLeavesItOn)
{
    open();
    click(3, 1);
    // The text changed from the loaded form to the plain one, so the click was handled though the
    // layer stays on.
    EXPECT_EQ(cell(3, 1), On);
    EXPECT_EQ(layerTable.EditVisible[1], 1);

    // Another layer toggles; the active one is rewritten as on each time.
    click(3, 2);
    EXPECT_EQ(column3(), (QStringList{On, On, Off, Off}));
    click(3, 2);
    EXPECT_EQ(column3(), (QStringList{On, Off, Off, Off}));
    EXPECT_EQ(editVisible(), (std::vector<int>{1, 0, 0, 0}));
    // Nothing reached the table yet.
    EXPECT_EQ(layerTable.Visible[2], 0);
}

TEST_F(LayersDialogTest, TitleClickedTwiceChangesNothing)
{
    // Layer 2 becomes active without a stored visibility, and is shown as on all the same.
    put("alay", 2);
    put("acik3", 1);
    open();
    const QStringList texts = column3();
    EXPECT_EQ(texts, (QStringList{Off, OnAfterLoad, OnAfterLoad, Off}));
    click(3, 0);
    // The title inverts each layer but the active one: 0, 1, 1, 0 becomes 1, 1, 0, 1.
    EXPECT_EQ(column3(), (QStringList{OnAfterLoad, OnAfterLoad, Off, OnAfterLoad}));
    EXPECT_EQ(editVisible(), (std::vector<int>{1, 1, 0, 1}));
    click(3, 0);
    EXPECT_EQ(column3(), texts);
    EXPECT_EQ(editVisible(), (std::vector<int>{0, 1, 1, 0}));

    // Clicks on the other titles, the names and the "Çizgi" column do nothing.
    for (const auto &[c, r] : {std::pair{0, 0}, {1, 0}, {2, 0}, {4, 0}, {0, 3}, {2, 1}}) {
        click(c, r);
        EXPECT_EQ(column3(), texts) << c << "," << r;
        EXPECT_EQ(column4(), (QStringList{"", "Aktif", "", ""}));
    }
    EXPECT_EQ(layerTable.EditActiveLayer, 2);
}

TEST_F(LayersDialogTest, MovingActiveMarkSwitchesLayerOn)
{
    open();
    click(4, 3);
    EXPECT_EQ(layerTable.EditActiveLayer, 3);
    EXPECT_EQ(column4(), (QStringList{"", "", "Aktif", ""}));
    EXPECT_EQ(column3(), (QStringList{OnAfterLoad, Off, On, Off}));
    // The former active layer keeps its visibility and can now be switched off.
    click(3, 1);
    EXPECT_EQ(column3(), (QStringList{Off, Off, On, Off}));
    EXPECT_EQ(editVisible(), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(layerTable.ActiveLayer, 1);

    button("applyButton")->click();
    EXPECT_EQ(dlg->result(), mrRetry);
    EXPECT_EQ(layerTable.ActiveLayer, 3);
    EXPECT_TRUE(layerTable.drawn(3));
    EXPECT_FALSE(layerTable.drawn(1));
    EXPECT_EQ(stored(QStringLiteral("alay")), QStringLiteral("3"));
    EXPECT_EQ(stored(QStringLiteral("acik1")), QStringLiteral("0"));

    // The next showing puts the mark on the applied active layer.
    open();
    EXPECT_EQ(column4(), (QStringList{"", "", "Aktif", ""}));
    EXPECT_EQ(column3(), (QStringList{Off, Off, OnAfterLoad, Off}));
}

TEST_F(LayersDialogTest, StoredVisibilityTwo)
{
    // A stored 2 shows as on in the grid, yet the layer is not drawn.
    put("acik2", 2);
    open();
    EXPECT_EQ(cell(3, 2), OnAfterLoad);
    EXPECT_EQ(layerTable.Visible[2], 2);
    EXPECT_FALSE(layerTable.drawn(2));

    // A click on its cell makes it 1...
    click(3, 2);
    EXPECT_EQ(cell(3, 2), On);
    EXPECT_EQ(layerTable.EditVisible[2], 1);

    // ...a click on the title (after a fresh showing) makes it 0.
    dlg->hide();
    open();
    EXPECT_EQ(layerTable.EditVisible[2], 2);
    click(3, 0);
    EXPECT_EQ(cell(3, 2), Off);
    EXPECT_EQ(layerTable.EditVisible[2], 0);

    // Untouched, an apply stores the 2 again.
    dlg->hide();
    open();
    button("applyButton")->click();
    EXPECT_EQ(stored(QStringLiteral("acik2")), QStringLiteral("2"));
}

TEST_F(LayersDialogTest, ColourPickedThenCancelledLeavesTableAndStore)
{
    put("renk2", 13);
    open();
    EXPECT_EQ(box(2)->currentText(), QStringLiteral("mavi"));
    // Taken after open(), which can write to the file itself, so that the comparison covers the
    // pick and the cancel alone.
    const QByteArray before = [&] {
        QFile f(settingsPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    pick(2, LayerPalette(10));
    // A pick reaches the edit field at once, and the applied colour waits for apply.
    EXPECT_EQ(layerTable.EditColour[2], LayerPalette(10));
    EXPECT_EQ(layerTable.Colour[2], LayerPalette(13));
    button("cancelButton")->click();
    EXPECT_EQ(dlg->result(), mrCancel);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(layerTable.Colour[2], LayerPalette(13));
    EXPECT_EQ(layerTable.ColourIndex[2], 13);
    QFile after(settingsPath);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // The next showing shows the old colour again.
    open();
    EXPECT_EQ(box(2)->currentText(), QStringLiteral("mavi"));
    EXPECT_EQ(layerTable.EditColour[2], LayerPalette(13));

    // The close box cancels as well.
    pick(2, LayerPalette(3));
    dlg->close();
    EXPECT_EQ(dlg->result(), mrCancel);
    EXPECT_EQ(layerTable.Colour[2], LayerPalette(13));
}

TEST_F(LayersDialogTest, ExtendedColourIsDrawnButNotStored)
{
    put("renk3", 10);
    put("acik3", 1);
    open();
    const QRgb extended = qRgb(176, 196, 222); // lightsteelblue
    // Palette numbers start at 1, so 0 means that the colour is not in the palette; without that
    // the test would prove nothing.
    ASSERT_EQ(paletteIndexOf(extended), 0);
    pick(3, extended);
    EXPECT_EQ(layerTable.EditColour[3], extended);

    // The plan view runs the dialog modally and redraws on retry.
    QTimer::singleShot(0, [this] { button("applyButton")->click(); });
    EXPECT_EQ(dlg->exec(), mrRetry);
    EXPECT_EQ(layerTable.Colour[3], extended);
    EXPECT_TRUE(layerTable.drawn(3));
    const PlotStyle style = PlotStyle::forZoom(1, layerTable);
    EXPECT_TRUE(style.visible[3]);
    EXPECT_EQ(style.colour[3] & RGB_MASK, extended & RGB_MASK);
    // A colour outside the palette has no number to store, so the old 10 stays.
    EXPECT_EQ(layerTable.ColourIndex[3], 10);
    EXPECT_EQ(stored(QStringLiteral("renk3")), QStringLiteral("10"));

    // The next showing returns to the palette colour of the stored index.
    open();
    // Loading derives the colour from the stored number, so the extended colour lasts until the
    // next showing.
    EXPECT_EQ(layerTable.Colour[3], LayerPalette(10));
    EXPECT_EQ(box(3)->currentText(), QStringLiteral("kırmızı"));
}

TEST_F(LayersDialogTest, SettingsAfterApplyHoldExactlyTheLayerValues)
{
    // Planted to see that apply overwrites them: yazi2 goes to 0 and olcek to 1.
    put("yazi2", 7);
    put("olcek", 5);
    open();
    // Making layer 2 active also switches it on, hence acik2 is 1 below without a click in its own
    // cell.
    click(4, 2);
    click(3, 4);
    pick(1, LayerPalette(5));
    pick(4, LayerPalette(16));
    button("applyButton")->click();

    // The whole map is compared, so a value too many fails as well as one missing or wrong.
    const QMap<QString, QString> expected = {
        {"alay", "\"2\""},  {"olcek", "\"1\""}, {"acik1", "\"1\""}, {"acik2", "\"1\""}, {"acik3", "\"0\""},
        {"acik4", "\"1\""}, {"yazi1", "\"0\""}, {"yazi2", "\"0\""}, {"yazi3", "\"0\""}, {"yazi4", "\"0\""},
        {"renk1", "\"5\""}, {"renk2", "\"1\""}, {"renk3", "\"1\""}, {"renk4", "\"16\""},
        {"acik5", "\"1\""}, {"renk5", "\"4\""}, {"acik6", "\"0\""}, {"renk6", "\"8\""},
    };
    EXPECT_EQ(configValues(), expected);
    EXPECT_EQ(layerTable.Colour[1], LayerPalette(5));
    EXPECT_EQ(layerTable.Colour[4], LayerPalette(16));
}

TEST_F(LayersDialogTest, UnreadableStoredValueIsReportedAndDialogStillOpens)
{
    {
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A dword where the layer values are kept as text.
        file.write("[HKEY_CURRENT_USER\\SOFTWARE\\Tasko\\Kolmo\\Config]\n\"renk3\"=dword:00000002\n");
    }
    open();
    ASSERT_FALSE(messages.isEmpty());
    // Creating and showing each load the table, so the error can come more than once and the first
    // is checked.
    EXPECT_EQ(messages.first(), QStringLiteral("Invalid data type for 'renk3'"));
    // Layers 1 and 2 were loaded before the error ended the step.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(cell(3, 1), OnAfterLoad);
    EXPECT_EQ(cell(3, 2), Off);
    EXPECT_EQ(layerTable.ActiveLayer, 1);
}

TEST_F(LayersDialogTest, F1OpensHelpTopicNine)
{
    QFile help(dir.filePath(QStringLiteral("Kolmo.html")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<html><body><p>contents</p><a name=\"konu9\"></a><p>Tabakalar</p></body></html>");
    help.close();
    setHelpFile(help.fileName());
    open();

    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // Sent to the grid, so help must also answer when a child of the dialog gets the key.
    QApplication::sendEvent(grid(), &f1);
    QTextBrowser *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("HelpWindow"))
            window = qobject_cast<QTextBrowser *>(w);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->source().fragment(), QStringLiteral("konu9"));
    EXPECT_TRUE(messages.isEmpty());
    // The help window is a top-level window of its own and would stay for later tests.
    delete window;
    setHelpFile(QString());
}

TEST_F(LayersDialogTest, SurfaceLayersSwitchAndColourButNeverBecomeActive)
{
    open();
    click(3, 5);  // "Eğri" off
    click(3, 6);  // "Üçgen" on
    click(4, 5);  // the "Aktif" cell of a surface layer does nothing
    EXPECT_EQ((QStringList{cell(3, 5), cell(3, 6), cell(4, 5)}), (QStringList{Off, On, ""}));
    EXPECT_EQ(layerTable.EditActiveLayer, 1);
    pick(6, LayerPalette(13));
    button("applyButton")->click();
    EXPECT_FALSE(layerTable.drawn(LayerTable::ContourLayer));
    EXPECT_TRUE(layerTable.drawn(LayerTable::TriangleLayer));
    EXPECT_EQ(layerTable.Colour[6], LayerPalette(13));
    EXPECT_EQ(configValues().value(QStringLiteral("renk6")), QStringLiteral("\"13\""));

    // The title "Açık" toggles them with the others.
    open();
    click(3, 0);
    // After the apply layer 5 was off and 6 on; the title inverts both.
    EXPECT_EQ((QStringList{cell(3, 5), cell(3, 6)}), (QStringList{OnAfterLoad, Off}));
}
