#pragma once

#include "conversion/DxfStream.h"
#include "conversion/RecordFormats.h"

#include <QByteArrayList>
#include <QDialog>

#include <string_view>

class QAction;
class QListView;
class QStatusBar;
class RecordListModel;

/// The conversion window: loads the current file, converts it in the chosen
/// direction, lists the records and lets the user sort, delete and save them,
/// save the DXF drawing or open the plan view on them.
class TFormRasat : public QDialog
{
    Q_OBJECT

public:
    explicit TFormRasat(QWidget *parent = nullptr);
    ~TFormRasat() override;

    /// Offers or withdraws the DXF command; the main window decides before each show.
    void setDxfOffered(bool offered);

    /// The records as listed (ListBox2), in their current order.
    const QByteArrayList &records() const;
    /// The DXF buffer (ListBox3).
    const DxfBuffer &dxfBuffer() const { return m_dxf; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void Srala1Click();
    void ListBox2MouseDown();
    void Sil1Click();
    void Kaydet1Click();
    void DXF1Click();
    /// "CAD Çizimi": asks for the file and options, then writes the drawing for CAD.
    void cadDrawingClick();
    void Grnm1Click();
    void k1Click();
    /// "Yazdır": prints the records as the coordinate summary.
    void yaz1Click();
    void xyzyazdir();

    /// Converts one raw line; appends its record and its DXF entities.
    void Oku(std::string_view raw);
    /// The CSV record of one NCN line.
    QByteArray XYZOku(std::string_view ncn);
    /// Appends the entities of the point just converted to the DXF buffer.
    void kooryaz();

    void loadAndConvert();
    /// The selected record's row, or -1.
    int selectedRow() const;
    /// Runs the save dialog sd1; the chosen path, or empty on cancel.
    QString chooseSaveFile(const QString &title, const QString &filter, const QString &suffix);
    /// Asks before a file is overwritten; true when it may be written.
    bool confirmOverwrite(const QString &path) const;

    QListView *ListBox2 = nullptr;
    QStatusBar *sb1 = nullptr;
    QAction *MenuGorunum = nullptr;
    QAction *MenuSira = nullptr;
    QAction *MenuSil = nullptr;
    QAction *MenuKaydet = nullptr;
    QAction *MenuDXF = nullptr;
    QAction *MenuCadDxf = nullptr;   // offered exactly when MenuDXF is
    QAction *MenuYazdir = nullptr;
    QAction *MenuCik = nullptr;

    RecordListModel *m_model = nullptr;
    DxfBuffer m_dxf;
    QByteArrayList m_converted;     // records made while a show converts the file
    PointFields m_point;            // the point Oku has just cut, for kooryaz
    QByteArray m_scratch;           // work space for one record
    QString m_saveFileName;         // the save dialog's file name, shared by Kaydet and DXF
    bool m_placed = false;
};

extern TFormRasat *FormRasat;
