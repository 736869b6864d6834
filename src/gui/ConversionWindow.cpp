// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/ConversionWindow.h"

#include "gui/Dialogs.h"
#include "gui/Help.h"
#include "core/app/OpenConversion.h"
#include "core/KolmoError.h"
#include "gui/Resources.h"
#include "core/settings/SettingsStore.h"
#include "core/drawing/CadDrawing.h"
#include "core/surface/SurfaceDxf.h"
#include "core/view/PlotRecords.h"
#include "gui/CadExportDialog.h"
#include "core/records/RecordFormats.h"
#include "core/records/RecordListModel.h"
#include "core/records/TextFile.h"
#include "gui/Printouts.h"
#include "gui/PlanView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// Converts one survey file into a list of records and lets the user sort, delete, save, draw and
// print them. Showing the window starts the load: loadCurrentFile() clears what the last file
// left, and loadAndConvert() reads line by line into m_converted, which then passes to m_model.
// From there on, saving, printing and the plan view take their records from the model as listed,
// while m_dxf holds the extra point data gathered in the raw direction. Closing sets the
// conversion's file back to NoFile, so a file must be set before the window is shown again.
constexpr int RowHeight = 14;
/// How much of a record the Sil question quotes; a longer one is cut with "…".
constexpr qsizetype QuestionRecordLength = 120;

// The record list reports every mouse press once the view has handled it, so
// the handler sees the selection the press left behind.
class RecordListView : public QListView
{
public:
    using QListView::QListView;
    // May stay empty; both handlers test it before the call.
    std::function<void()> mouseDown;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        QListView::mousePressEvent(event);
        if (mouseDown)
            mouseDown();
    }
    // Qt delivers the second press of a double click as this event and not as a press, so without
    // this override it would go unreported.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        QListView::mouseDoubleClickEvent(event);
        if (mouseDown)
            mouseDown();
    }
};

// Rows of 14 pixels, as wide as the longest record, so the view can use one
// size for every row and scroll sideways to the end of a long record.
class RecordDelegate : public QStyledItemDelegate
{
public:
    RecordDelegate(const RecordListModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // A record longer than the list shows ends in one "…".
        const int chars = int(std::min<qsizetype>(m_model->longestLine(), ListedRecordLength + 1));
        // The width of "0" stands for any character, which holds for a fixed-width font. With 40
        // characters of 7 pixels the row is 40 * 7 + 8 = 288 pixels wide.
        return QSize(option.fontMetrics.horizontalAdvance(QLatin1Char('0')) * chars + 8, RowHeight);
    }

private:
    // Not owned; the model must live as long as the delegate is in use.
    const RecordListModel *m_model;
};

// A busy cursor for the length of a step, and a progress bar once the step
// looks like taking longer than a second.
class StepProgress
{
public:
    // Pushes the wait cursor at once, while the dialog waits for its minimum duration. The object
    // is meant to live on the stack, so that leaving the step by return or by exception ends both.
    StepProgress(QWidget *parent, const QString &label)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The null text leaves out the cancel button: a step cannot be broken off from here.
        m_dialog.emplace(label, QString(), 0, Steps, parent);
        m_dialog->setWindowTitle(parent->windowTitle());
        fitTitle(&*m_dialog);
        // For a modal dialog setValue() also processes pending events, which lets the bar repaint
        // while the step keeps the event loop busy. The modality keeps the user's input away from
        // the other windows meanwhile.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(1000);
        // With auto close and auto reset left on, reaching the maximum would hide the dialog
        // although the step may still have work to do.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        // Starts the clock against which the minimum duration is measured.
        m_dialog->setValue(0);
    }
    ~StepProgress()
    {
        // The dialog goes before the cursor is restored; left to the member's own destruction it
        // would go after.
        m_dialog.reset();
        QApplication::restoreOverrideCursor();
    }
    // One object stands for one pushed cursor; a copy would pop it twice.
    StepProgress(const StepProgress &) = delete;
    StepProgress &operator=(const StepProgress &) = delete;

    void report(qint64 done, qint64 total)
    {
        // Scales to the 200 steps of the bar: 50 of 1000 gives 50 * 200 / 1000 = 10. An unknown or
        // zero total gives 0, and a count beyond the total is held at 200.
        const int value = total > 0 ? int(std::clamp<qint64>(done * Steps / total, 0, Steps)) : 0;
        // Skips calls that would not move the bar, since setValue() costs a round of event
        // processing.
        if (value != m_value)
            m_dialog->setValue(m_value = value);
    }

private:
    static constexpr int Steps = 200;
    std::optional<QProgressDialog> m_dialog;
    int m_value = 0;
};

// The menu owns the new action; the window's members merely point to it.
QAction *addItem(QMenu *menu, const char *name, const QString &caption, int icon)
{
    QAction *action = menu->addAction(menuIcon(icon), caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// Builds the menu, the list and the connections but loads nothing; that waits for showEvent().
ConversionWindow::ConversionWindow(OpenConversion &conversion, PrintSettings &printSettings, QWidget *parent)
    : QDialog(parent), m_conversion(conversion), m_printSettings(printSettings)
{
    setObjectName(QStringLiteral("conversionWindow"));
    setWindowTitle(QStringLiteral("Rasat Düzenlemesi"));
    // CustomizeWindowHint switches off the default title bar controls, so what the window gets is
    // what is named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    resize(457, 457);

    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("Dosya"));
    m_viewAction = addItem(file, "viewAction", QStringLiteral("Görünüm"), 5);
    m_sortAction = addItem(file, "sortAction", QStringLiteral("Sırala"), 3);
    m_deleteAction = addItem(file, "deleteAction", QStringLiteral("Sil"), 4);
    m_saveAction = addItem(file, "saveAction", QStringLiteral("Kaydet"), 7);
    m_dxfAction = addItem(file, "dxfAction", QStringLiteral("DXF"), 6);
    m_dxfAction->setVisible(false);
    m_cadDrawingAction = addItem(file, "cadDrawingAction", QStringLiteral("CAD Çizimi…"), 6);
    m_cadDrawingAction->setVisible(false);
    // The CAD action follows the DXF action in both visibility and enabled state, so code that
    // offers or withdraws drawings needs to touch m_dxfAction alone. Both are hidden above, before
    // this connection exists.
    connect(m_dxfAction, &QAction::visibleChanged, m_cadDrawingAction, [this] { m_cadDrawingAction->setVisible(m_dxfAction->isVisible()); });
    connect(m_dxfAction, &QAction::enabledChanged, m_cadDrawingAction, &QAction::setEnabled);
    m_printAction = addItem(file, "printAction", QStringLiteral("Yazdır"), -1);
    m_printAction->setVisible(false);
    file->addSeparator();
    m_exitAction = addItem(file, "exitAction", QStringLiteral("Çıkış"), 1);

    m_model = new RecordListModel(this);
    auto *list = new RecordListView(this);
    list->setObjectName(QStringLiteral("recordList"));
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(8);
    // Asks for a fixed-width substitute where Courier New is missing; RecordDelegate's width
    // calculation depends on equal character widths.
    font.setStyleHint(QFont::TypeWriter);
    list->setFont(font);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of its delegate, hence the list as parent.
    list->setItemDelegate(new RecordDelegate(m_model, list));
    list->setModel(m_model);
    list->mouseDown = [this] { recordListPressed(); };
    m_recordList = list;

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(m_recordList);
    layout->addWidget(m_statusBar);

    connect(m_viewAction, &QAction::triggered, this, &ConversionWindow::showPlanView);
    connect(m_sortAction, &QAction::triggered, this, &ConversionWindow::sortRecords);
    connect(m_deleteAction, &QAction::triggered, this, &ConversionWindow::deleteRecord);
    connect(m_saveAction, &QAction::triggered, this, &ConversionWindow::saveRecords);
    connect(m_dxfAction, &QAction::triggered, this, &ConversionWindow::saveDxf);
    connect(m_cadDrawingAction, &QAction::triggered, this, &ConversionWindow::saveCadDrawing);
    connect(m_exitAction, &QAction::triggered, this, &ConversionWindow::closeWindow);
    connect(m_printAction, &QAction::triggered, this, &ConversionWindow::printRecords);
    addHelpKey(this, HelpConversionWindow);
}

ConversionWindow::~ConversionWindow() = default;

// The CAD drawing action follows through the connection made in the constructor.
void ConversionWindow::setDxfOffered(bool offered) { m_dxfAction->setVisible(offered); }

QByteArrayList ConversionWindow::records() const { return m_model->listed().views(); }

// A showing by the program converts the file anew, so the deletions and the sorting of an earlier
// showing are gone.
void ConversionWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window coming back from the task bar is not shown anew.
    if (!event->spontaneous())
        loadCurrentFile();
}

// Accepting, rejecting and closing the visible dialog all end here, which makes it the one place
// to forget the file.
void ConversionWindow::done(int result)
{
    forgetCurrentFile();
    QDialog::done(result);
}

void ConversionWindow::keyPressEvent(QKeyEvent *event)
{
    // The window has no keys of its own: Escape does not close it.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Clears everything taken from the previous file before the new one is read, so a load that fails
// early leaves an empty list and not the old records.
void ConversionWindow::loadCurrentFile()
{
    m_model->clear();
    m_converted.reset();
    // Stays hidden until a press in the list leaves a row selected.
    m_deleteAction->setVisible(false);
    // The summary prints NcnLines: offered in the raw direction only.
    m_printAction->setVisible(m_conversion.rawToNcn());
    m_dxf.reset();
    // With no last name, the next save proposes one made from the new file's name.
    m_lastRecordsFile.clear();
    m_lastDxfFile.clear();
    runStep([this] { loadAndConvert(); }, this);
}

// In the raw direction a line goes through convertRawLine(), which feeds both the records and the
// DXF buffer; from NCN to CSV it gives one record and no DXF point.
void ConversionWindow::loadAndConvert()
{
    StepProgress progress(this, QStringLiteral("Dosya dönüştürülüyor…"));
    // "yok" names no file, even if the folder holds one of that name.
    if (m_conversion.file == NoFile)
        throw KolmoError(cannotOpenMessage(m_conversion.file, QStringLiteral("No such file or directory")));
    LineReader reader(m_conversion.file);

    // The records are handed to the list once, when the conversion ends
    // well or not: a million single insertions would each reach the view.
    // The DXF buffer keeps of each point only what its record does not hold.
    m_converted = std::make_shared<RecordStore>();
    if (m_conversion.rawToNcn())
        m_dxf.reset(m_converted);
    // Runs on a thrown error too, so the records before a bad line are still listed. It is
    // declared after the progress object and therefore runs before it ends: the wait cursor covers
    // the handing over.
    const auto publish = qScopeGuard([this] {
        m_converted->squeeze();
        m_model->setRecords(std::move(m_converted));
        m_converted.reset();
    });
    // A new file starts in conversion order, which is why sorting is offered again.
    m_model->setSorted(false);
    m_sortAction->setVisible(true);
    m_saveAction->setVisible(true);
    m_viewAction->setVisible(false);

    const qint64 size = QFileInfo(m_conversion.file).size();
    qint64 read = 0;
    // Tells whether a line was read at all, not whether it held a point.
    bool empty = true;
    std::string_view line;
    while (reader.next(line)) {
        empty = false;
        if (m_conversion.rawToNcn()) {
            try {
                convertRawLine(line);
            } catch (const ConversionError &e) {
                // Adds the file, the line number and the line's text, which the converting code
                // does not know, and ends the load at this line.
                throw KolmoError(badLineMessage(m_conversion.file, reader.lineNumber(), line, e.message()));
            }
        } else if (m_conversion.ncnToCsv())
            m_converted->append(viewOf(convertNcnLine(line)));
        // The line comes without its end, so one byte is added for it: lines of 10 and 20
        // characters count 11 + 21 = 32.
        read += qint64(line.size()) + 1;
        if ((reader.lineNumber() & 0x3FFF) == 0)
            progress.report(read, size);
    }
    if (m_conversion.rawToNcn() && !empty)
        m_viewAction->setVisible(true);
}

// A line that holds no point is passed over, with neither a record nor a DXF point. For the others
// the two are appended as a pair, record first; skipping one of them would shift the matching of
// points to records by conversion order.
void ConversionWindow::convertRawLine(std::string_view raw)
{
    const std::optional<RawPoint> point = readRawPoint(raw);
    if (!point)
        return;
    // Unlike clear(), resize(0) keeps the allocated memory for the next line.
    m_scratch.resize(0);
    appendNcnLine(m_scratch, *point);
    m_converted->append(viewOf(m_scratch));

    // The point's texts stay views into the line until appendDxfPoint has copied them.
    m_point = pointFieldsOf(*point, PointTexts::Views);
    appendDxfPoint();
    // Drops the views before the line they point into is replaced.
    m_point = PointFields();
}

// The result refers to m_scratch and holds until the next conversion overwrites it.
const QByteArray &ConversionWindow::convertNcnLine(std::string_view ncn)
{
    m_scratch.resize(0);
    appendCsvLine(m_scratch, ncn);
    return m_scratch;
}

void ConversionWindow::appendDxfPoint() { m_dxf.appendPoint(m_point); }

int ConversionWindow::selectedRow() const
{
    const QModelIndexList selected = m_recordList->selectionModel()->selectedIndexes();
    // The list allows a single selection, so the first index is the selected row; -1 means none.
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void ConversionWindow::sortRecords()
{
    runStep([this] {
        StepProgress progress(this, QStringLiteral("Kayıtlar sıralanıyor…"));
        // The callback refers to the local progress object and must not be kept beyond this call.
        m_model->setSorted(true, [&progress](qint64 done, qint64 total) { progress.report(done, total); });
    }, this);
    // Sorting is not undone from this window; the action returns with the next load.
    m_sortAction->setVisible(false);
}

// Deleting is offered in the raw direction alone, and a press that leaves nothing selected
// withdraws it again.
void ConversionWindow::recordListPressed()
{
    if (!m_conversion.rawToNcn())
        return;
    m_deleteAction->setVisible(selectedRow() >= 0);
}

// Takes the record out of the list, not out of the source file. Any answer other than OK leaves
// the list as it was.
void ConversionWindow::deleteRecord()
{
    const int row = selectedRow();
    if (row < 0) {
        m_deleteAction->setVisible(false);
        return;
    }
    const QString question = shownRecord(m_model->record(row), QuestionRecordLength)
                             + QLatin1Char('\r') + QStringLiteral(" nolu kayıt silinecek! Onaylıyormusunuz.");
    if (AskUser(question, QStringLiteral("Uyarı"), MB_OKCANCEL | MB_ICONWARNING, this) != mrOk)
        return;
    m_model->removeRows(row, 1);
    // The rows below have moved up by one; clearing the selection keeps the next record from being
    // up for deletion unasked.
    m_recordList->selectionModel()->clearSelection();
    m_deleteAction->setVisible(false);
    // The list now differs from what may have been saved, so saving is offered again.
    m_saveAction->setVisible(true);
}

bool ConversionWindow::confirmOverwrite(const QString &path, QWidget *asking) const
{
    const QFileInfo info(path);
    // Nothing is asked when the path is free or names a folder.
    if (!info.exists() || info.isDir())
        return true;
    QApplication::beep();
    const QString question = QDir::toNativeSeparators(path)
                             + QStringLiteral(" Dosyasının üzerine yazılacak. Onaylıyormusunuz.");
    // The question must belong to the window on top: the dialog that asks, or this window when
    // none is given. The cast is needed because a const method has to pass itself as a parent.
    return showMessage({question, QStringLiteral("Uyarı"), MB_OKCANCEL | MB_ICONWARNING,
                        asking ? asking : const_cast<ConversionWindow *>(this)}) == mrOk;
}

// Returns an empty path when the user cancels, and `last` then keeps its earlier value.
QString ConversionWindow::chooseSaveFile(const QString &title, const QString &filter, const QString &suffix,
                                         SavedKind kind, QString &last)
{
    FileRequest request;
    request.kind = FileRequest::Save;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = suffix;
    request.directory = folderOf(m_conversion.file);
    // The last name is proposed again if it suits the filter. CSV and NCN records share one such
    // name, so the test keeps a ".ncn" name from being proposed for a CSV file.
    request.fileName = isFileOfFilter(last, filter) ? last : proposedSaveFile(m_conversion.file, kind);
    const QString path = chooseFile(this, request);
    if (!path.isEmpty())
        last = path;
    return path;
}

void ConversionWindow::saveRecords()
{
    runStep([this] {
        const QString path = m_conversion.ncnToCsv()
            ? chooseSaveFile(QStringLiteral("Kaydedilecek Koordinat Dosyası"),
                             QStringLiteral("Koordinat Dosyası|*.csv"), QStringLiteral("csv"), SavedKind::CsvRecords,
                             m_lastRecordsFile)
            : chooseSaveFile(QStringLiteral("Kaydedilecek Koordinat Dosyası"),
                             QStringLiteral("Koordinat Dosyası|*.ncn"), QStringLiteral("ncn"), SavedKind::NcnRecords,
                             m_lastRecordsFile);
        // An empty path means the chooser was cancelled, and the overwrite question is then
        // skipped.
        if (path.isEmpty() || !confirmOverwrite(path))
            return;
        {
            StepProgress busy(this, QStringLiteral("Kayıtlar yazılıyor…"));
            saveLines(path, m_model->listed());
        }
        // Reached when writing did not throw: after a failed or cancelled save the action stays.
        // Deleting a record or loading a file brings it back.
        m_saveAction->setVisible(false);
    }, this);
}

void ConversionWindow::saveDxf()
{
    runStep([this] {
        const QString path = chooseSaveFile(QStringLiteral("Kaydedilecek DXF Dosyası"),
                                            QStringLiteral("AutoCad DXF Dosyası|*.dxf"), QStringLiteral("dxf"),
                                            SavedKind::Dxf, m_lastDxfFile);
        if (path.isEmpty() || !confirmOverwrite(path))
            return;
        // Created after the questions, so the wait cursor does not show over them. The action
        // stays visible afterwards and the drawing can be written again.
        StepProgress busy(this, QStringLiteral("DXF yazılıyor…"));
        saveAtomically(path, [this](QIODevice &out) { m_dxf.writeFile(out); });
    }, this);
}

// Runs from the dialog's entries through the optional surface to the writing of the file. The
// output is opened last, so a refusal or an error while the surface is built comes before any
// writing.
void ConversionWindow::saveCadDrawing()
{
    runStep([this] {
        // The points whose records are listed (deleted ones out), in conversion order.
        SettingsStore store;
        CadExportDialog dialog(readCadDrawingOptions(store, m_conversion.settingsSection), folderOf(m_conversion.file),
                               proposedSaveFile(m_conversion.file, SavedKind::CadDrawing), this,
                               readSurfaceCadChoices(store, m_conversion.settingsSection));
        // Asked while the dialog is open: İptal there keeps its entries.
        dialog.setOverwriteCheck([this, &dialog](const QString &path) { return confirmOverwrite(path, &dialog); });
        if (dialog.exec() != QDialog::Accepted)
            return;
        const CadDrawingOptions options = dialog.options();
        const QString path = dialog.fileName();
        // Remembered before the drawing is made, so the entries are kept even if the user turns
        // down the question about suspicious points.
        writeCadDrawingOptions(store, m_conversion.settingsSection, options);
        writeSurfaceCadChoices(store, m_conversion.settingsSection, dialog.surfaceChoices());
        StepProgress busy(this, QStringLiteral("CAD çizimi yazılıyor…"));
        const std::vector<bool> listed = m_model->listedOrigins();
        // The surface is made of the records as listed too: deleted ones stay out.
        SurfaceCadOptions surfaceOptions = dialog.surfaceOptions();
        // Elevations of 0 are kept or left out as the plan view's surface has it.
        surfaceOptions.keepZeroElevations =
            readSurfaceSettings(store, surfaceSettingsSection(m_conversion.settingsSection)).keepZeroElevations;
        // Stays empty when no surface is wanted, and the writer then gets a null pointer.
        std::optional<SurfaceCadEntities> surface;
        if (surfaceOptions.wanted()) {
            const PlotRecords records(m_model->listed());
            // Holds pointers into the arrays of `records`, which must therefore outlive the
            // building of the surface.
            const SurfaceInput input{records.eastData(), records.northData(), records.elevationData(), records.size(), 0};
            try {
                surface.emplace(input, surfaceOptions);
            } catch (const SuspiciousPointsError &e) {
                // Told before the contours are drawn: the points named, left out or no drawing.
                const QString text =
                    QStringLiteral("Kotu bütün komşularından çok ayrı olan (şüpheli) %1 nokta var:\n%2\n\n"
                                   "Tamam: bu noktalar yüzeye alınmadan çizim yazılır.\nİptal: çizim yazılmaz.")
                        .arg(qsizetype(e.points.size()))
                        .arg(suspiciousPointsText(e.points, [&](qsizetype i) { return records.number(i); },
                                                  records.elevationData()));
                // Refusing leaves the whole step, not just the surface: no drawing is written.
                if (AskUser(text, QStringLiteral("CAD Çizimi"), MB_OKCANCEL | MB_ICONWARNING, this) != mrOk)
                    return;
                surfaceOptions.leaveOutSuspicious = true;
                // The first attempt threw and left the optional empty, so the surface is built
                // again from the same input with the suspicious points left out.
                surface.emplace(input, surfaceOptions);
            }
        }
        saveAtomically(path, [&](QIODevice &out) {
            writeCadDrawing(out, cadPointsOf(m_dxf, listed), options, surface ? &*surface : nullptr);
        });
    }, this);
}

void ConversionWindow::showPlanView()
{
    if (!m_planView)
        return;
    // Handed over just before the view opens, so it shows the list as sorted and thinned by then.
    m_planView->records = m_model->listed();
    execAbove(m_planView, this);
}

// Closing leads through done(), so the file is forgotten on this way out too.
void ConversionWindow::closeWindow() { close(); }

void ConversionWindow::printRecords()
{
    runStep([this] { printSummary(); }, this);
}

// Takes the records as listed, so deleted ones are not printed.
void ConversionWindow::printSummary()
{
    printCoordinateSummary(this, m_model->listed(), m_printSettings, m_conversion);
}

// NoFile is the mark loadAndConvert() tests for; a showing without a new file ends there with an
// error.
void ConversionWindow::forgetCurrentFile() { m_conversion.file = NoFile; }
