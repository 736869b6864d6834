// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class SettingsStore;
struct LayerTable;
struct OpenConversion;

namespace Ui {
class LayersDialog;
}

/// The layers dialog: switches the drawing layers (the four of the points and
/// the surface's two) on and off, picks
/// their colours and the active layer. Edits go to the working copies of
/// the layer table it is given; only "&Uygula" copies them into the table and the store.
/// Results: mrRetry after an apply, mrCancel otherwise.
class LayersDialog : public QDialog
{
    Q_OBJECT

public:
    /// `layers` (not owned) is the program's layer table the dialog edits; the
    /// settings section of `conversion` (not owned) is where it stores them.
    LayersDialog(LayerTable &layers, const OpenConversion &conversion, QWidget *parent = nullptr);
    ~LayersDialog() override;

    /// Closing by the close box or Esc gives the result cancel.
    void reject() override;

    /// Layer value `name` of the section settingsSection + "\Config"; 0 when missing or not a number.
    int readLayerValue(const QString &name) const;
    void writeLayerValue(const QString &name, int value);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildGrid();
    void prepareShow();
    void loadLayers();
    /// A click (mouse release) or Space on grid cell (`column`, `row`).
    void cellChosen(int column, int row);
    void fitToContent();
    /// The colour box of the grid's current cell shows the focus mark while
    /// the grid has the keyboard focus.
    void showFocusMark();
    void colourBox1Changed();
    void colourBox2Changed();
    void colourBox3Changed();
    void colourBox4Changed();
    void colourBox5Changed();
    void colourBox6Changed();
    void applyClicked();
    void cancelClicked();

    QString configSection() const;
    void setCell(int column, int row, const QString &text);
    void colourPicked(int layer);
    void selectColours();
    void centreOnScreen();

    LayerTable &m_layers;
    const OpenConversion &m_conversion;
    std::unique_ptr<Ui::LayersDialog> ui;
    std::unique_ptr<SettingsStore> m_store;
    QComboBox *m_colourBoxes[7] = {};
};

