// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/LayersDialog.h"
#include "ui_LayersDialog.h"

#include "gui/Dialogs.h"
#include "gui/Help.h"
#include "core/app/OpenConversion.h"
#include "core/settings/SettingsStore.h"
#include "core/layers/LayerTable.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>


namespace {

// The designed sizes, the least each gets: a wider font or another scale
// widens them so that no title or name is cut.
const int ColumnWidths[5] = {45, 87, 143, 43, 45};
const int RowHeight = 15;
// The title row and the six layers: the four of the points, then "Eğri" and "Üçgen".
const int Rows = 1 + LayerTable::LayerCount;
const QSize DesignedSize(378, 141 + (Rows - 5) * RowHeight);

// Texts of the "Açık" column. The load writes the variant with two trailing
// blanks; a click in the grid writes the plain one.
const QString OnAfterLoad = QStringLiteral("Açık  ");
const QString On = QStringLiteral("Açık");
const QString Off = QStringLiteral("Kapalı");
const QString ActiveMark = QStringLiteral("Aktif");

struct NamedColour
{
    QString name;
    QRgb rgb;
};

// Turkish names of the extended (SVG) colours, sorted by the SVG name; a
// name not listed (a "grey" spelling, a colour added by a later Qt) is shown
// as Qt spells it.
QString turkishColourName(const QString &svgName)
{
    static const std::pair<const char *, const char16_t *> names[] = {
        {"aliceblue", u"alice mavisi"},
        {"antiquewhite", u"antika beyazı"},
        {"aquamarine", u"akuamarin"},
        {"azure", u"azur"},
        {"beige", u"bej"},
        {"bisque", u"bisküvi"},
        {"blanchedalmond", u"soluk badem"},
        {"blueviolet", u"mavi menekşe"},
        {"brown", u"kahverengi"},
        {"burlywood", u"ahşap"},
        {"cadetblue", u"harbiyeli mavisi"},
        {"chartreuse", u"şartröz"},
        {"chocolate", u"çikolata"},
        {"coral", u"mercan"},
        {"cornflowerblue", u"peygamber çiçeği mavisi"},
        {"cornsilk", u"mısır püskülü"},
        {"crimson", u"kızıl"},
        {"darkblue", u"koyu mavi"},
        {"darkcyan", u"koyu camgöbeği"},
        {"darkgoldenrod", u"koyu altın başak"},
        {"darkgray", u"koyu gri"},
        {"darkgreen", u"koyu yeşil"},
        {"darkkhaki", u"koyu haki"},
        {"darkmagenta", u"koyu eflatun"},
        {"darkolivegreen", u"koyu zeytin yeşili"},
        {"darkorange", u"koyu turuncu"},
        {"darkorchid", u"koyu orkide"},
        {"darkred", u"koyu kırmızı"},
        {"darksalmon", u"koyu somon"},
        {"darkseagreen", u"koyu deniz yeşili"},
        {"darkslateblue", u"koyu arduvaz mavisi"},
        {"darkslategray", u"koyu arduvaz grisi"},
        {"darkturquoise", u"koyu turkuaz"},
        {"darkviolet", u"koyu menekşe"},
        {"deeppink", u"koyu pembe"},
        {"deepskyblue", u"koyu gök mavisi"},
        {"dimgray", u"donuk gri"},
        {"dodgerblue", u"parlak mavi"},
        {"firebrick", u"kiremit"},
        {"floralwhite", u"çiçek beyazı"},
        {"forestgreen", u"orman yeşili"},
        {"gainsboro", u"duman grisi"},
        {"ghostwhite", u"hayalet beyazı"},
        {"gold", u"altın"},
        {"goldenrod", u"altın başak"},
        {"greenyellow", u"yeşil sarı"},
        {"honeydew", u"bal çiyi"},
        {"hotpink", u"canlı pembe"},
        {"indianred", u"hint kırmızısı"},
        {"indigo", u"çivit"},
        {"ivory", u"fildişi"},
        {"khaki", u"haki"},
        {"lavender", u"lavanta"},
        {"lavenderblush", u"lavanta pembesi"},
        {"lawngreen", u"çimen yeşili"},
        {"lemonchiffon", u"limon kreması"},
        {"lightblue", u"açık mavi"},
        {"lightcoral", u"açık mercan"},
        {"lightcyan", u"açık camgöbeği"},
        {"lightgoldenrodyellow", u"açık altın sarısı"},
        {"lightgray", u"açık gri"},
        {"lightgreen", u"açık yeşil"},
        {"lightpink", u"açık pembe"},
        {"lightsalmon", u"açık somon"},
        {"lightseagreen", u"açık deniz yeşili"},
        {"lightskyblue", u"açık gök mavisi"},
        {"lightslategray", u"açık arduvaz grisi"},
        {"lightsteelblue", u"açık çelik mavisi"},
        {"lightyellow", u"açık sarı"},
        {"limegreen", u"limon yeşili"},
        {"linen", u"keten"},
        {"mediumaquamarine", u"orta akuamarin"},
        {"mediumblue", u"orta mavi"},
        {"mediumorchid", u"orta orkide"},
        {"mediumpurple", u"orta mor"},
        {"mediumseagreen", u"orta deniz yeşili"},
        {"mediumslateblue", u"orta arduvaz mavisi"},
        {"mediumspringgreen", u"orta bahar yeşili"},
        {"mediumturquoise", u"orta turkuaz"},
        {"mediumvioletred", u"orta menekşe kırmızısı"},
        {"midnightblue", u"gece mavisi"},
        {"mintcream", u"nane kreması"},
        {"mistyrose", u"puslu gül"},
        {"moccasin", u"mokasen"},
        {"navajowhite", u"navajo beyazı"},
        {"oldlace", u"eski dantel"},
        {"olivedrab", u"zeytin hakisi"},
        {"orange", u"turuncu"},
        {"orangered", u"turuncu kırmızı"},
        {"orchid", u"orkide"},
        {"palegoldenrod", u"soluk altın başak"},
        {"palegreen", u"soluk yeşil"},
        {"paleturquoise", u"soluk turkuaz"},
        {"palevioletred", u"soluk menekşe kırmızısı"},
        {"papayawhip", u"papaya kreması"},
        {"peachpuff", u"şeftali"},
        {"peru", u"peru"},
        {"pink", u"pembe"},
        {"plum", u"erik"},
        {"powderblue", u"pudra mavisi"},
        {"rebeccapurple", u"rebecca moru"},
        {"rosybrown", u"gül kurusu"},
        {"royalblue", u"kraliyet mavisi"},
        {"saddlebrown", u"eyer kahvesi"},
        {"salmon", u"somon"},
        {"sandybrown", u"kum kahvesi"},
        {"seagreen", u"deniz yeşili"},
        {"seashell", u"deniz kabuğu"},
        {"sienna", u"siena"},
        {"skyblue", u"gök mavisi"},
        {"slateblue", u"arduvaz mavisi"},
        {"slategray", u"arduvaz grisi"},
        {"snow", u"kar beyazı"},
        {"springgreen", u"bahar yeşili"},
        {"steelblue", u"çelik mavisi"},
        {"tan", u"ten rengi"},
        {"thistle", u"devedikeni"},
        {"tomato", u"domates"},
        {"turquoise", u"turkuaz"},
        {"violet", u"menekşe"},
        {"wheat", u"buğday"},
        {"whitesmoke", u"duman beyazı"},
        {"yellowgreen", u"sarı yeşil"},
    };
    const QByteArray key = svgName.toLatin1();
    const auto *end = std::end(names);
    const auto *found = std::lower_bound(std::begin(names), end, key, [](const auto &entry, const QByteArray &k) {
        return std::strcmp(entry.first, k.constData()) < 0;
    });
    if (found != end && key == found->first)
        return QString::fromUtf16(found->second);
    return svgName;
}

// What a colour box offers: the 16 palette colours in index order, then the
// extended (SVG) colour names not already listed, then the named colours of
// the system palette. The palette and system colours are named in Turkish.
std::vector<NamedColour> colourChoices()
{
    static const char16_t *const basicNames[16] = {
        u"siyah",  u"bordo",   u"yeşil",       u"zeytin yeşili", u"lacivert", u"mor",   u"petrol mavisi", u"gri",
        u"gümüş",  u"kırmızı", u"parlak yeşil", u"sarı",          u"mavi",     u"fuşya", u"camgöbeği",      u"beyaz",
    };
    std::vector<NamedColour> list;
    for (int i = 1; i <= 16; ++i)
        list.push_back({QString::fromUtf16(basicNames[i - 1]), LayerPalette(i)});
    const auto listed = [&list](QRgb rgb) {
        for (const NamedColour &c : list)
            if (c.rgb == rgb)
                return true;
        return false;
    };
    for (const QString &name : QColor::colorNames()) {
        const QRgb rgb = QColor::fromString(name).rgb();
        if (!listed(rgb))
            list.push_back({turkishColourName(name), rgb});
    }
    static const std::pair<QPalette::ColorRole, const char16_t *> roles[] = {
        {QPalette::Window, u"Pencere"},
        {QPalette::WindowText, u"Pencere yazısı"},
        {QPalette::Base, u"Zemin"},
        {QPalette::AlternateBase, u"İkinci zemin"},
        {QPalette::Text, u"Yazı"},
        {QPalette::PlaceholderText, u"Yer tutucu yazı"},
        {QPalette::Button, u"Düğme"},
        {QPalette::ButtonText, u"Düğme yazısı"},
        {QPalette::BrightText, u"Parlak yazı"},
        {QPalette::Light, u"Açık"},
        {QPalette::Midlight, u"Yarı açık"},
        {QPalette::Mid, u"Orta"},
        {QPalette::Dark, u"Koyu"},
        {QPalette::Shadow, u"Gölge"},
        {QPalette::Highlight, u"Vurgu"},
        {QPalette::HighlightedText, u"Vurgulu yazı"},
        {QPalette::ToolTipBase, u"İpucu zemini"},
        {QPalette::ToolTipText, u"İpucu yazısı"},
        {QPalette::Link, u"Bağlantı"},
        {QPalette::LinkVisited, u"Açılmış bağlantı"},
    };
    const QPalette palette = QApplication::palette();
    for (const auto &[role, name] : roles)
        list.push_back({QString::fromUtf16(name), palette.color(QPalette::Active, role).rgb()});
    return list;
}

// A colour box's list drops down below the box and shows 16 entries at a
// time, instead of a menu-like popup laid over the box.
class DropDownListStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QIcon swatch(QRgb rgb)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(rgb));
    painter.drawRect(0, 0, 15, 11);
    painter.end();
    // The same picture when highlighted: a swatch must not change its colour.
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

/// A colour box that shows the grid's focus mark: it covers its "Renk"
/// cell, so the mark the grid draws on its current cell would be hidden
/// under it. A frame in the highlight colour, two pixels wide.
class ColourBox : public QComboBox
{
public:
    void setFocusMark(bool on)
    {
        if (on != m_focusMark) {
            m_focusMark = on;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QComboBox::paintEvent(event);
        if (!m_focusMark)
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    bool m_focusMark = false;
};

} // namespace

LayersDialog::LayersDialog(LayerTable &layers, const OpenConversion &conversion, QWidget *parent)
    : QDialog(parent), m_layers(layers), m_conversion(conversion), ui(std::make_unique<Ui::LayersDialog>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    QFont dialogFont(QStringLiteral("MS Sans Serif"), 8);
    dialogFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    setFont(dialogFont);

    QTableWidget *grid = ui->layerGrid;
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < 5; ++c)
        grid->setColumnWidth(c, ColumnWidths[c]);
    grid->setRowCount(Rows);
    for (int r = 0; r < Rows; ++r)
        grid->setRowHeight(r, RowHeight);
    // Row 0 and column 0 are fixed: shaded and not selectable, but a click
    // on them still reaches gridReleased (the "Açık" title toggles layers).
    const QBrush fixedBrush = palette().brush(QPalette::Button);
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem;
            if (r == 0 || c == 0) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(fixedBrush);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            grid->setItem(r, c, item);
        }
    }
    grid->viewport()->installEventFilter(this);
    // One Tab stop: Tab goes on to the buttons, the arrows move inside the grid.
    grid->installEventFilter(this);
    ui->layerTabs->tabBar()->setFocusPolicy(Qt::NoFocus);

    // The colour boxes sit in the "Renk" cells of the layer rows.
    // Created after the grid, so it outlives the boxes when the dialog goes.
    auto *dropDownStyle = new DropDownListStyle;
    dropDownStyle->setParent(this);
    const std::vector<NamedColour> choices = colourChoices();
    const QFontMetrics metrics(dialogFont);
    int widest = 0;
    for (const NamedColour &c : choices)
        widest = std::max(widest, metrics.horizontalAdvance(c.name));
    int longestPaletteName = 0;
    for (size_t i = 0; i < 16 && i < choices.size(); ++i)
        longestPaletteName = std::max(longestPaletteName, int(choices[i].name.size()));
    void (LayersDialog::*const handlers[Rows])() = {nullptr, &LayersDialog::colourBox1Changed, &LayersDialog::colourBox2Changed,
                                              &LayersDialog::colourBox3Changed, &LayersDialog::colourBox4Changed,
                                              &LayersDialog::colourBox5Changed, &LayersDialog::colourBox6Changed};
    for (int n = 1; n < Rows; ++n) {
        auto *box = new ColourBox;
        box->setObjectName(QStringLiteral("colourBox%1").arg(n));
        box->setIconSize(QSize(16, 12));
        box->setStyle(dropDownStyle);
        // The list was set up for the menu-like popup, which has no scroll bar.
        box->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        box->setMaxVisibleItems(16);
        // Reached from the grid (Space on its "Renk" cell), not by Tab.
        box->setFocusPolicy(Qt::NoFocus);
        // Closed, it shows the longest palette name whole.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(longestPaletteName);
        for (const NamedColour &c : choices) {
            box->addItem(swatch(c.rgb), c.name, QVariant::fromValue(uint(c.rgb)));
            box->setItemData(box->count() - 1, QSize(widest + 32, 16), Qt::SizeHintRole);
        }
        // Wide enough for the longest name beside its swatch and the scroll bar.
        box->view()->setMinimumWidth(widest + 32 + box->view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        box->setCurrentIndex(-1);
        grid->setCellWidget(n, 1, box);
        m_colourBoxes[n] = box;
        // activated: the user's pick only, not the selection set by the load.
        connect(box, &QComboBox::activated, this, handlers[n]);
    }

    ui->applyButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui->cancelButton->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    connect(ui->applyButton, &QPushButton::clicked, this, &LayersDialog::applyClicked);
    connect(ui->cancelButton, &QPushButton::clicked, this, &LayersDialog::cancelClicked);
    // Enter and Return press the focused button (Space already does). The
    // buttons are no default buttons, so Enter in the grid presses nothing.
    ui->applyButton->installEventFilter(this);
    ui->cancelButton->installEventFilter(this);
    connect(grid, &QTableWidget::currentCellChanged, this, &LayersDialog::showFocusMark);

    addHelpKey(this, HelpLayersDialog);
    buildGrid();
    fitToContent();
}

LayersDialog::~LayersDialog() = default;

void LayersDialog::reject()
{
    done(mrCancel);
}

QString LayersDialog::configSection() const
{
    return m_conversion.settingsSection + QStringLiteral("\\Config");
}

int LayersDialog::readLayerValue(const QString &name) const
{
    return m_store->ReadNumber(configSection(), name, 0);
}

void LayersDialog::writeLayerValue(const QString &name, int value)
{
    m_store->WriteNumber(configSection(), name, value);
}

void LayersDialog::showEvent(QShowEvent *event)
{
    centreOnScreen();
    QDialog::showEvent(event);
    prepareShow();
}

bool LayersDialog::eventFilter(QObject *watched, QEvent *event)
{
    QTableWidget *grid = ui->layerGrid;
    if (watched == grid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex cell = grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (cell.isValid())
            cellChosen(cell.column(), cell.row());
    } else if ((watched == ui->applyButton || watched == ui->cancelButton) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            static_cast<QPushButton *>(watched)->click();
            return true;
        }
    } else if (watched == grid && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        showFocusMark();
    } else if (watched == grid && event->type() == QEvent::KeyPress) {
        // Space does on the current cell what a click does; on a colour it opens the list.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            const int column = grid->currentColumn(), row = grid->currentRow();
            if (column == 1 && row >= 1 && row < Rows)
                m_colourBoxes[row]->showPopup();
            else if (column >= 0 && row >= 0)
                cellChosen(column, row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LayersDialog::showFocusMark()
{
    const QTableWidget *grid = ui->layerGrid;
    const bool onColour = grid->hasFocus() && grid->currentColumn() == 1;
    for (int n = 1; n < Rows; ++n)
        static_cast<ColourBox *>(m_colourBoxes[n])->setFocusMark(onColour && grid->currentRow() == n);
}

void LayersDialog::fitToContent()
{
    QTableWidget *grid = ui->layerGrid;
    const QFontMetrics metrics(grid->font());
    // An item view leaves this much room on each side of a cell's text, and the grid line takes one pixel.
    const int textMargin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int gridLine = grid->showGrid() ? 1 : 0;
    int width = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
            texts << grid->item(r, c)->text();
        if (c == 3)
            texts << On << OnAfterLoad << Off;
        if (c == 4)
            texts << ActiveMark;
        int w = ColumnWidths[c];
        for (const QString &text : texts)
            w = std::max(w, metrics.horizontalAdvance(text) + 2 * textMargin + gridLine);
        for (int r = 0; r < grid->rowCount(); ++r)
            if (const QWidget *box = grid->cellWidget(r, c))
                w = std::max(w, box->sizeHint().width() + gridLine);
        grid->setColumnWidth(c, w);
        width += w;
    }
    int height = std::max(RowHeight, metrics.height() + 2 + gridLine);
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (const QWidget *box = grid->cellWidget(r, c))
                height = std::max(height, box->minimumSizeHint().height() + gridLine);
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowHeight(r, height);
    const int frame = 2 * grid->frameWidth();
    grid->setMinimumSize(width + frame, height * grid->rowCount() + frame);
    grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    setFixedSize(layout()->totalSizeHint().expandedTo(DesignedSize));
}

void LayersDialog::centreOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void LayersDialog::setCell(int column, int row, const QString &text)
{
    ui->layerGrid->item(row, column)->setText(text);
}

void LayersDialog::buildGrid()
{
    m_store = std::make_unique<SettingsStore>();
    runStep([this] {
        const QString titles[5] = {QStringLiteral("Tabaka"), QStringLiteral("Renk"), QStringLiteral("Çizgi"),
                                   QStringLiteral("Açık"), ActiveMark};
        for (int c = 0; c < 5; ++c)
            setCell(c, 0, titles[c]);
        loadLayers();
    }, this);
}

void LayersDialog::prepareShow()
{
    runStep([this] {
        ui->layerTabs->setCurrentWidget(ui->layersPage);
        for (int r = 1; r <= 4; ++r)
            setCell(4, r, QString());
        if (m_layers.ActiveLayer >= 1 && m_layers.ActiveLayer <= 4)
            setCell(4, m_layers.ActiveLayer, ActiveMark);
        loadLayers();
    }, this);
    // The keyboard starts on the first layer's "Açık": Space switches it.
    ui->layerGrid->setCurrentCell(1, 3);
    ui->layerGrid->setFocus();
}

void LayersDialog::loadLayers()
{
    for (int r = 1; r < Rows; ++r)
        setCell(0, r, layerName(r));
    loadLayerTable(m_layers, *m_store, configSection(), [this](int n) {
        selectColours();
        const bool on = n == m_layers.ActiveLayer || m_layers.Visible[n] != 0;
        setCell(3, n, on ? OnAfterLoad : Off);
    });
    // The surface's layers are read after the four and never active.
    selectColours();
    for (int n = LayerTable::ContourLayer; n < Rows; ++n)
        setCell(3, n, m_layers.Visible[n] != 0 ? OnAfterLoad : Off);
}

void LayersDialog::selectColours()
{
    for (int n = 1; n < Rows; ++n) {
        QComboBox *box = m_colourBoxes[n];
        box->setCurrentIndex(box->findData(QVariant::fromValue(uint(m_layers.Colour[n] | 0xff000000u))));
    }
}

void LayersDialog::cellChosen(int c, int r)
{
    int *visible = m_layers.EditVisible;
    if (c == 4 && r >= 1 && r <= 4) {
        m_layers.EditActiveLayer = r;
        for (int row = 1; row <= 4; ++row)
            setCell(4, row, QString());
        setCell(4, r, ActiveMark);
        setCell(3, r, On);
        visible[r] = 1;
    } else if (c == 3 && r == 0) {
        for (int row = 1; row < Rows; ++row) {
            if (row == m_layers.EditActiveLayer)
                continue;
            if (visible[row] == 0) {
                setCell(3, row, OnAfterLoad);
                visible[row] = 1;
            } else {
                setCell(3, row, Off);
                visible[row] = 0;
            }
        }
    } else if (c == 3 && r >= 1) {
        if (visible[r] == 1) {
            setCell(3, r, Off);
            visible[r] = 0;
        } else {
            setCell(3, r, On);
            visible[r] = 1;
        }
        // The active layer always stays on, even when its own cell was clicked.
        const int active = m_layers.EditActiveLayer;
        if (active >= 1 && active <= 4) {
            setCell(3, active, On);
            visible[active] = 1;
        }
    }
}

void LayersDialog::colourPicked(int layer)
{
    const QComboBox *box = m_colourBoxes[layer];
    const QVariant picked = box->currentData();
    if (picked.isValid())
        m_layers.EditColour[layer] = QRgb(picked.toUInt());
}

void LayersDialog::colourBox1Changed() { colourPicked(1); }
void LayersDialog::colourBox2Changed() { colourPicked(2); }
void LayersDialog::colourBox3Changed() { colourPicked(3); }
void LayersDialog::colourBox4Changed() { colourPicked(4); }
void LayersDialog::colourBox5Changed() { colourPicked(5); }
void LayersDialog::colourBox6Changed() { colourPicked(6); }

void LayersDialog::applyClicked()
{
    runStep([this] { applyLayerTable(m_layers, *m_store, configSection()); }, this);
    // The button's result is retry even when the store failed part-way: the
    // table may already have changed, so the plan view must redraw.
    done(mrRetry);
}

void LayersDialog::cancelClicked()
{
    done(mrCancel);
}
