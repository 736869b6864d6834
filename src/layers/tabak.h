#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class SettingsStore;

namespace Ui {
class Tlayerfrm;
}

/// The layers dialog: switches the four drawing layers on and off, picks
/// their colours and the active layer. Edits go to the working copies of
/// `Layers`; only "&Uygula" copies them into the table and the store.
/// Results: mrRetry after an apply, mrCancel otherwise.
class Tlayerfrm : public QDialog
{
    Q_OBJECT

public:
    explicit Tlayerfrm(QWidget *parent = nullptr);
    ~Tlayerfrm() override;

    /// Closing by the close box or Esc gives the result cancel.
    void reject() override;

    /// Layer value `name` of the section SettingsKey + "\Config"; 0 when missing or not a number.
    int Read_Registry(const QString &name) const;
    void Write_Registry(const QString &name, int value);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void oku();
    /// A mouse release at `pos` (grid viewport coordinates).
    void dgMouseUp(const QPoint &pos);
    void cb01Change();
    void cb02Change();
    void cb03Change();
    void cb04Change();
    void BitBtn1Click();
    void BitBtn2Click();

    QString configSection() const;
    void setCell(int column, int row, const QString &text);
    void colourPicked(int layer);
    void selectColours();
    void centreOnScreen();

    std::unique_ptr<Ui::Tlayerfrm> ui;
    std::unique_ptr<SettingsStore> m_store;
    QComboBox *m_colourBoxes[5] = {};
};

extern Tlayerfrm *layerfrm;
