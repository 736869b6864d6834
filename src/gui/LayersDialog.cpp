// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/LayersDialog.h"
#include "ui_LayersDialog.h"

#include "gui/ColourChoices.h"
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
#include <QScreen>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>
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
