/*
 * Runs the conversion window. Each show empties the list and the DXF buffer, then converts
 * CurrentFile line by line: a raw line gives an NCN record and a DXF point, a coordinate line
 * gives a CSV record only. The records gather in m_converted and reach the list model in one go,
 * while the DXF points stay in m_dxf. Sorting and deleting change the model alone, so the saved
 * records, the plan view and the printout follow the list, but the drawings do not. Closing the
 * window resets CurrentFile.
 */
#include "conversion/Rasat.h"

#include "app/Dialogs.h"
#include "app/Hesap.h"
#include "app/KolmoError.h"
#include "app/Resources.h"
#include "app/SettingsStore.h"
#include "conversion/CadDrawing.h"
#include "conversion/CadExportDialog.h"
#include "conversion/RecordFormats.h"
#include "conversion/RecordListModel.h"
#include "conversion/TextFile.h"
#include "printing/Printouts.h"
#include "view/enk1.h"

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

TFormRasat *FormRasat = nullptr;

namespace {

constexpr int RowHeight = 14;
/// How much of a record the Sil question quotes; a longer one is cut with "…".
constexpr qsizetype QuestionRecordLength = 120;

// The record list reports every mouse press once the view has handled it, so
// the handler sees the selection the press left behind.
class RecordListView : public QListView
{
public:
    using QListView::QListView;
    // May be left empty; both mouse handlers test it before calling.
    std::function<void()> mouseDown;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        QListView::mousePressEvent(event);
        if (mouseDown)
            mouseDown();
    }
    // Qt sends the second press of a double click here and not to mousePressEvent, so both
    // handlers have to report.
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

    // With a longest record of 60 characters and digits 7 pixels wide, the row is 60 * 7 + 8 = 428
    // pixels wide. Measuring one digit is enough because the list uses a fixed-pitch font.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // A record longer than the list shows ends in one "…".
        const int chars = int(std::min<qsizetype>(m_model->longestLine(), ListedRecordLength + 1));
        return QSize(option.fontMetrics.horizontalAdvance(QLatin1Char('0')) * chars + 8, RowHeight);
    }

private:
    const RecordListModel *m_model;
};

// A busy cursor for the length of a step, and a progress bar once the step
// looks like taking longer than a second.
class StepProgress
{
public:
    StepProgress(QWidget *parent, const QString &label)
    {
        // Override cursors form a stack, so this call needs exactly one restoreOverrideCursor,
        // which the destructor makes even when the step throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_dialog.emplace(label, QString(), 0, Steps, parent);
        m_dialog->setWindowTitle(parent->windowTitle());
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(1000);
        // Without these two settings the dialog would reset and hide itself on reaching Steps,
        // although the step may still have work to do.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setValue(0);
    }
    ~StepProgress()
    {
        m_dialog.reset();
        QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time.
    StepProgress(const StepProgress &) = delete;
    StepProgress &operator=(const StepProgress &) = delete;

    // Scales the progress to 0..Steps: 250 of 1000 gives 250 * 200 / 1000 = 50. A total of zero
    // gives 0 instead of a division by zero, and the clamp covers a done count that runs past the
    // total.
    void report(qint64 done, qint64 total)
    {
        const int value = total > 0 ? int(std::clamp<qint64>(done * Steps / total, 0, Steps)) : 0;
        // setValue on a modal dialog also processes events, so it is called only when the bar
        // would move.
        if (value != m_value)
            m_dialog->setValue(m_value = value);
    }

private:
    static constexpr int Steps = 200;
    std::optional<QProgressDialog> m_dialog;
    int m_value = 0;
};

QAction *addItem(QMenu *menu, const char *name, const QString &caption, int icon)
{
    QAction *action = menu->addAction(ImageList1Icon(icon), caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

TFormRasat::TFormRasat(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormRasat"));
    setWindowTitle(QStringLiteral("Rasat Düzenlemesi"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    resize(457, 457);

    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("Dosya"));
    MenuGorunum = addItem(file, "MenuGorunum", QStringLiteral("Görünüm"), 5);
    MenuSira = addItem(file, "MenuSira", QStringLiteral("Sırala"), 3);
    MenuSil = addItem(file, "MenuSil", QStringLiteral("Sil"), 4);
    MenuKaydet = addItem(file, "MenuKaydet", QStringLiteral("Kaydet"), 7);
    MenuDXF = addItem(file, "MenuDXF", QStringLiteral("DXF"), 6);
    // Stays hidden until setDxfOffered shows it.
    MenuDXF->setVisible(false);
    MenuCadDxf = addItem(file, "MenuCadDxf", QStringLiteral("CAD Çizimi…"), 6);
    MenuCadDxf->setVisible(false);
    // setDxfOffered touches MenuDXF only. These two connections carry its visible and enabled
    // states over to the CAD item.
    connect(MenuDXF, &QAction::visibleChanged, MenuCadDxf, [this] { MenuCadDxf->setVisible(MenuDXF->isVisible()); });
    connect(MenuDXF, &QAction::enabledChanged, MenuCadDxf, &QAction::setEnabled);
    MenuYazdir = addItem(file, "MenuYazdir", QStringLiteral("Yazdır"), -1);
    MenuYazdir->setVisible(false);
    file->addSeparator();
    MenuCik = addItem(file, "MenuCik", QStringLiteral("Çıkış"), 1);

    m_model = new RecordListModel(this);
    auto *list = new RecordListView(this);
    list->setObjectName(QStringLiteral("ListBox2"));
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(8);
    font.setStyleHint(QFont::TypeWriter);
    list->setFont(font);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setItemDelegate(new RecordDelegate(m_model, list));
    list->setModel(m_model);
    // The callback lives in the list, which is a child of this window, so the captured pointer is
    // valid whenever a press arrives.
    list->mouseDown = [this] { ListBox2MouseDown(); };
    ListBox2 = list;

    sb1 = new QStatusBar(this);
    sb1->setObjectName(QStringLiteral("sb1"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(ListBox2);
    layout->addWidget(sb1);

    connect(MenuGorunum, &QAction::triggered, this, &TFormRasat::Grnm1Click);
    connect(MenuSira, &QAction::triggered, this, &TFormRasat::Srala1Click);
    connect(MenuSil, &QAction::triggered, this, &TFormRasat::Sil1Click);
    connect(MenuKaydet, &QAction::triggered, this, &TFormRasat::Kaydet1Click);
    connect(MenuDXF, &QAction::triggered, this, &TFormRasat::DXF1Click);
    connect(MenuCadDxf, &QAction::triggered, this, &TFormRasat::cadDrawingClick);
    connect(MenuCik, &QAction::triggered, this, &TFormRasat::k1Click);
    connect(MenuYazdir, &QAction::triggered, this, &TFormRasat::yaz1Click);
}

TFormRasat::~TFormRasat() = default;

void TFormRasat::setDxfOffered(bool offered) { MenuDXF->setVisible(offered); }

const QByteArrayList &TFormRasat::records() const { return m_model->lines(); }

void TFormRasat::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window coming back from the task bar is not shown anew.
    if (!event->spontaneous())
        FormShow();
}

// The Çıkış item and the title bar button both end here, since QDialog turns the closing of a
// visible window into reject and so into done. That makes this the one place where FormClose has
// to be called.
void TFormRasat::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFormRasat::keyPressEvent(QKeyEvent *event)
{
    // The window has no keys of its own: Escape does not close it.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormRasat::FormShow()
{
    // Everything from the previous show goes before the load starts, so a file that cannot be
    // opened leaves an empty window and not the records of the file before.
    m_model->clear();
    m_converted.clear();
    MenuSil->setVisible(false);
    // The summary prints NcnLines: offered in the raw direction only.
    MenuYazdir->setVisible(RawMode);
    // Oku only appends to the buffer; without the reset a second show would add its points to
    // those of the first.
    m_dxf.reset();
    runStep([this] { loadAndConvert(); }, this);
}

// Reads CurrentFile to its end, or to the first line that throws. In the second case the records
// converted so far are still listed, and can be sorted and saved, because the guard and the menu
// changes come before the loop.
void TFormRasat::loadAndConvert()
{
    StepProgress progress(this, QStringLiteral("Dosya dönüştürülüyor…"));
    // "yok" names no file, even if the folder holds one of that name.
    if (CurrentFile == NoFile)
        throw KolmoError(cannotOpenMessage(CurrentFile, QStringLiteral("No such file or directory")));
    LineReader reader(CurrentFile);

    // The records are handed to the list once, when the conversion ends
    // well or not: a million single insertions would each reach the view.
    const auto publish = qScopeGuard([this] {
        // A moved-from list has no guaranteed content, so m_converted is set to an empty one
        // afterwards.
        m_model->setLines(std::move(m_converted));
        m_converted = {};
    });
    // A sort chosen in an earlier show must not carry over: a new file is listed in the order of
    // its lines.
    m_model->setSorted(false);
    MenuSira->setVisible(true);
    MenuKaydet->setVisible(true);
    // Shown again only after the loop, so the plan view is not offered when a line has stopped the
    // conversion.
    MenuGorunum->setVisible(false);

    const qint64 size = QFileInfo(CurrentFile).size();
    qint64 read = 0;
    bool empty = true;
    std::string_view line;
    while (reader.next(line)) {
        empty = false;
        if (RawMode)
            Oku(line);
        else if (CoordMode)
            m_converted.append(XYZOku(line));
        // Counts one byte for the line end as well. The sum only feeds the progress bar and may
        // differ a little from the file size.
        read += qint64(line.size()) + 1;
        // The mask is true for every 16384th line, which keeps the cost of reporting low on long
        // files.
        if ((reader.lineNumber() & 0x3FFF) == 0)
            progress.report(read, size);
    }
    // One line read is enough, even if Oku skipped it as having no point.
    if (RawMode && !empty)
        MenuGorunum->setVisible(true);
}

// A line without a point adds nothing. Any other line adds one record and one DXF point together,
// so both start out in the same order; later only the list is sorted or shortened.
void TFormRasat::Oku(std::string_view raw)
{
    const std::optional<RawPoint> point = readRawPoint(raw);
    if (!point)
        return;
    // appendNcnLine adds to what is there, so the work space must be emptied first. resize(0)
    // keeps the memory for the next line.
    m_scratch.resize(0);
    appendNcnLine(m_scratch, *point);
    // The record gets its own copy of the bytes, since m_scratch is overwritten by the next line.
    m_converted.append(QByteArray(m_scratch.constData(), m_scratch.size()));

    // The point's texts stay views into the line until kooryaz has copied them.
    m_point = pointFieldsOf(*point, PointTexts::Views);
    kooryaz();
    // Drops the views before the reader moves on to the next line, when they would no longer be
    // valid.
    m_point = PointFields();
}

// Leaves m_dxf alone, so the DXF buffer stays empty in the coordinate direction.
QByteArray TFormRasat::XYZOku(std::string_view ncn)
{
    m_scratch.resize(0);
    appendCsvLine(m_scratch, ncn);
    return QByteArray(m_scratch.constData(), m_scratch.size());
}

void TFormRasat::kooryaz() { m_dxf.appendPoint(m_point); }

int TFormRasat::selectedRow() const
{
    const QModelIndexList selected = ListBox2->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void TFormRasat::Srala1Click()
{
    runStep([this] {
        StepProgress progress(this, QStringLiteral("Kayıtlar sıralanıyor…"));
        m_model->setSorted(true, [&progress](qint64 done, qint64 total) { progress.report(done, total); });
    }, this);
    // Hidden until the next load, which brings back the unsorted order and shows the item again.
    MenuSira->setVisible(false);
}

// Records can be deleted in the raw direction only. In the other one FormShow has hidden the item
// and nothing shows it again.
void TFormRasat::ListBox2MouseDown()
{
    if (!RawMode)
        return;
    MenuSil->setVisible(selectedRow() >= 0);
}

void TFormRasat::Sil1Click()
{
    // Asks for the row again and does not rely on the item being visible, as the selection may
    // have changed since the last press.
    const int row = selectedRow();
    if (row < 0) {
        MenuSil->setVisible(false);
        return;
    }
    const QByteArray line = m_model->line(row);
    const QString question = shownRecord(std::string_view(line.constData(), size_t(line.size())),
                                         QuestionRecordLength)
                             + QLatin1Char('\r') + QStringLiteral(" nolu kayıt silinecek! Onaylıyormusunuz.");
    if (AskUser(question, QStringLiteral("Uyarı"), MB_OKCANCEL | MB_ICONWARNING, this) != mrOk)
        return;
    // The row counts in the order shown, sorted or not, which is the order line(row) used for the
    // question.
    m_model->removeRows(row, 1);
    // With no selection left, the next deletion needs a new click and cannot hit the record that
    // moved up into this row.
    ListBox2->selectionModel()->clearSelection();
    MenuSil->setVisible(false);
    // A save hides Kaydet; after a deletion the list differs from the saved file, so it is offered
    // again.
    MenuKaydet->setVisible(true);
}

// A path that does not exist yet, or that names a folder, is accepted without a question.
// Otherwise only OK gives true.
bool TFormRasat::confirmOverwrite(const QString &path) const
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return true;
    QApplication::beep();
    const QString question = QDir::toNativeSeparators(path)
                             + QStringLiteral(" Dosyasının üzerine yazılacak. Onaylıyormusunuz.");
    return showMessage({question, QStringLiteral("Uyarı"), MB_OKCANCEL | MB_ICONWARNING,
                        const_cast<TFormRasat *>(this)}) == mrOk;
}

// The chosen path is remembered for the next call. A cancelled dialog returns an empty path and
// leaves the remembered name as it was.
QString TFormRasat::chooseSaveFile(const QString &title, const QString &filter, const QString &suffix)
{
    FileRequest request;
    request.kind = FileRequest::Save;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = suffix;
    request.directory = folderOf(CurrentFile);
    request.fileName = m_saveFileName;
    const QString path = chooseFile(this, request);
    if (!path.isEmpty())
        m_saveFileName = path;
    return path;
}

void TFormRasat::Kaydet1Click()
{
    runStep([this] {
        // Makes each save start without a proposed name.
        m_saveFileName.clear();
        const QString path = CoordMode
            ? chooseSaveFile(QStringLiteral("Kaydedilecek Koordinat Dosyası"),
                             QStringLiteral("Koordinat Dosyası|*.csv"), QStringLiteral("csv"))
            : chooseSaveFile(QStringLiteral("Kaydedilecek Koordinat Dosyası"),
                             QStringLiteral("Koordinat Dosyası|*.ncn"), QStringLiteral("ncn"));
        if (path.isEmpty() || !confirmOverwrite(path))
            return;
        {
            // The inner block ends the busy cursor and the dialog as soon as the file is written.
            StepProgress busy(this, QStringLiteral("Kayıtlar yazılıyor…"));
            saveLines(path, m_model->lines());
        }
        // Reached only after a successful write. After a cancel, a refusal or an exception Kaydet
        // stays available.
        MenuKaydet->setVisible(false);
    }, this);
}

void TFormRasat::DXF1Click()
{
    runStep([this] {
        // Unlike Kaydet, the dialog proposes the file last confirmed in it.
        const QString path = chooseSaveFile(QStringLiteral("Kaydedilecek DXF Dosyası"),
                                            QStringLiteral("AutoCad DXF Dosyası|*.dxf"), QStringLiteral("dxf"));
        if (path.isEmpty() || !confirmOverwrite(path))
            return;
        StepProgress busy(this, QStringLiteral("DXF yazılıyor…"));
        // Writes straight from the packed buffer, without building the whole list of lines in
        // memory.
        saveAtomically(path, [this](QIODevice &out) { m_dxf.writeFile(out); });
    }, this);
}

void TFormRasat::cadDrawingClick()
{
    runStep([this] {
        // Every converted point, deleted or not, in conversion order, as the DXF command.
        SettingsStore store;
        const QFileInfo current(CurrentFile);
        // The proposed file lies beside the current one: "plot.v2.txt" gives "plot.v2_cad.dxf",
        // since completeBaseName cuts only the last suffix.
        CadExportDialog dialog(readCadDrawingOptions(store, SettingsKey), folderOf(CurrentFile),
                               current.absolutePath() + QLatin1Char('/') + current.completeBaseName()
                                   + QStringLiteral("_cad.dxf"),
                               this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const CadDrawingOptions options = dialog.options();
        const QString path = dialog.fileName();
        // Stored before the overwrite question, so the chosen options are kept even when the user
        // then refuses to replace the file.
        writeCadDrawingOptions(store, SettingsKey, options);
        if (!confirmOverwrite(path))
            return;
        StepProgress busy(this, QStringLiteral("CAD çizimi yazılıyor…"));
        saveAtomically(path, [&](QIODevice &out) { writeCadDrawing(out, cadPointsOf(m_dxf), options); });
    }, this);
}

void TFormRasat::Grnm1Click()
{
    if (!XYZForm)
        return;
    // Hands over the records as listed now, after any sorting and deleting.
    XYZForm->lb1 = m_model->lines();
    execAbove(XYZForm, this);
}

void TFormRasat::k1Click() { close(); }

void TFormRasat::yaz1Click()
{
    runStep([this] { xyzyazdir(); }, this);
}

void TFormRasat::xyzyazdir()
{
    printCoordinateSummary(this, records());
}

// A later show then needs CurrentFile to be set anew; with NoFile, loadAndConvert throws.
void TFormRasat::FormClose() { CurrentFile = NoFile; }
