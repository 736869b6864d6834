// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/app/SaveProposal.h"
#include "core/drawing/DxfStream.h"
#include "core/records/RecordFormats.h"

#include <QByteArrayList>
#include <QDialog>

#include <memory>
#include <string_view>

struct OpenConversion;
class PlanView;
struct PrintSettings;
class QAction;
class QListView;
class QStatusBar;
class RecordListModel;
class RecordStore;

/// The conversion window: loads the current file, converts it in the chosen
/// direction, lists the records and lets the user sort, delete and save them,
/// save the DXF drawing or open the plan view on them.
class ConversionWindow : public QDialog
{
    Q_OBJECT

public:
    /// `conversion` (not owned) is the file and direction the window converts;
    /// `printSettings` (not owned) are the program's print settings "Yazdır" uses.
    ConversionWindow(OpenConversion &conversion, PrintSettings &printSettings, QWidget *parent = nullptr);
    ~ConversionWindow() override;

    /// Offers or withdraws the DXF command; the main window decides before each show.
    void setDxfOffered(bool offered);
    /// The plan view "Görünüm" opens on the records (not owned; nullptr for none).
    void setPlanView(PlanView *view) { m_planView = view; }

    /// The records as listed (m_recordList), in their current order, as views
    /// (RecordLines::views) valid until the window converts again.
    QByteArrayList records() const;
    /// The DXF drawing of every converted point, deleted or not.
    const DxfBuffer &dxfBuffer() const { return m_dxf; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadCurrentFile();
    void forgetCurrentFile();
    void sortRecords();
    void recordListPressed();
    void deleteRecord();
    void saveRecords();
    void saveDxf();
    /// "CAD Çizimi": asks for the file and options, then writes the drawing for CAD.
    void saveCadDrawing();
    void showPlanView();
    void closeWindow();
    /// "Yazdır": prints the records as the coordinate summary.
    void printRecords();
    void printSummary();

    /// Converts one raw line; appends its record and its DXF entities.
    void convertRawLine(std::string_view raw);
    /// The CSV record of one NCN line (in m_scratch, valid until the next record).
    const QByteArray &convertNcnLine(std::string_view ncn);
    /// Appends the entities of the point just converted to the DXF buffer.
    void appendDxfPoint();

    void loadAndConvert();
    /// The selected record's row, or -1.
    int selectedRow() const;
    /// Runs the save dialog in the converted file's folder, proposing `last`
    /// (the file chosen in this dialog since the show) when it is of the
    /// filter's kind, else the kind's own name beside the converted file; the chosen path (also kept in `last`),
    /// or empty on cancel.
    QString chooseSaveFile(const QString &title, const QString &filter, const QString &suffix, SavedKind kind,
                           QString &last);
    /// Asks before a file is overwritten, above `asking` (this window when
    /// none); true when it may be written.
    bool confirmOverwrite(const QString &path, QWidget *asking = nullptr) const;

    OpenConversion &m_conversion;
    PrintSettings &m_printSettings;
    QListView *m_recordList = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QAction *m_viewAction = nullptr;
    QAction *m_sortAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_dxfAction = nullptr;
    QAction *m_cadDrawingAction = nullptr;   // offered exactly when m_dxfAction is
    QAction *m_printAction = nullptr;
    QAction *m_exitAction = nullptr;

    RecordListModel *m_model = nullptr;
    PlanView *m_planView = nullptr;
    DxfBuffer m_dxf;
    std::shared_ptr<RecordStore> m_converted;   // records made while a show converts the file
    PointFields m_point;            // the point convertRawLine has just cut, for appendDxfPoint
    QByteArray m_scratch;           // work space for one record
    QString m_lastRecordsFile;      // chosen in Kaydet's dialog since the show
    QString m_lastDxfFile;          // chosen in DXF's dialog since the show
    bool m_placed = false;
};

