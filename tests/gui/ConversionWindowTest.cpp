// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/layers/LayerTable.h"
#include "core/printing/PrintSettings.h"
#include "gui/ConversionWindow.h"

#include "gui/Dialogs.h"
#include "cli/BatchConvert.h"
#include "core/app/OpenConversion.h"
#include "gui/Resources.h"
#include "core/drawing/CadDrawing.h"
#include "gui/CadExportDialog.h"
#include "gui/PlanView.h"
#include "gui/PrintJob.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <random>
#include <tuple>

namespace {

// Raw lines of points 10, 9 and 100; the last code holds Windows-1254 letters (Ş, ğ, ı).
const QByteArray RawTen = "A1\t10,456789.1234,4512345.6789,1023.45,KOSE";
const QByteArray RawNine = "9,100.5,200.25,5";
const QByteArray RawHundred = "100 1 2 3 K\xDE\xF0\xFD";
// Number, coordinates and code of the raw line in fixed columns, with the text before the TAB
// dropped and the values rounded to three decimals: 456789.1234 becomes 456789.123 and
// 4512345.6789 becomes 4512345.679.
const QByteArray NcnTen = "        10  456789.123 4512345.679  1023.450 0 \"KOSE\" \"\" \"\"";
const QByteArray NcnNine = "         9     100.500     200.250     5.000 0 \"\" \"\" \"\"";
// The code's three bytes above 0x7F pass from the raw line into the record unchanged; they become
// Ş, ğ and ı only where a record is shown as text.
const QByteArray NcnHundred = "       100       1.000       2.000     3.000 0 \"K\xDE\xF0\xFD\" \"\" \"\"";
const QByteArray ThreeRaw = RawTen + "\r\n" + RawNine + "\r\n" + RawHundred + "\r\n";
const QByteArray ThreeNcn = NcnTen + "\r\n" + NcnNine + "\r\n" + NcnHundred + "\r\n";
const QString Overwrite = QStringLiteral(" Dosyasının üzerine yazılacak. Onaylıyormusunuz.");

// One message box as the window asked for it, together with whether the window was already on the
// screen then. That lets a test tell an error raised during the conversion from one raised after
// the window appeared.
struct Message
{
    MessageRequest request;
    bool windowVisible = false;
};

// Runs a real ConversionWindow with its message boxes and file dialogs replaced by recorders. A
// test queues `answers` and `chosenFiles`, triggers menu items by object name, then looks at the
// recorded requests, the records and the files in `dir`. The `conversion` object is shared with
// the window: the test writes the file and direction into it before showing the window, and
// closing the window resets the file.
class ConversionWindowTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    LayerTable layerTable;
    OpenConversion conversion;
    PrintSettings printSettings;
    std::unique_ptr<ConversionWindow> window;
    std::vector<Message> messages;
    QList<int> answers;                 // buttons the next message boxes return (OK when none)
    std::vector<FileRequest> fileRequests;
    QStringList chosenFiles;            // files the next dialogs return (cancel when none)

    void SetUp() override
    {
        setMessagePresenter([this](const MessageRequest &request) {
            // Whether the window is on the screen, not merely being shown.
            const bool onScreen = window && window->windowHandle() && window->windowHandle()->isVisible();
            messages.push_back({request, onScreen});
            // Each box uses up one queued answer in the order asked, and OK is the default. A test
            // that expects a refusal must therefore queue mrCancel before triggering the item, and
            // a leftover answer would go to the next box.
            return answers.isEmpty() ? int(mrOk) : answers.takeFirst();
        });
        setFileChooser([this](const FileRequest &request) {
            fileRequests.push_back(request);
            return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
        });
        window = std::make_unique<ConversionWindow>(conversion, printSettings);
    }
    void TearDown() override
    {
        // The window goes first, while both handlers are still installed. The handlers capture
        // this fixture, so they must be removed before it is destroyed; otherwise a later message
        // box would call into a dead object.
        window.reset();
        setMessagePresenter({});
        setFileChooser({});
    }

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QString write(const char *name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot be used in a function that returns a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    static QByteArray read(const QString &file)
    {
        QFile f(file);
        // The marker keeps a file that could not be opened apart from one that is empty, which
        // matters where an empty save is the expected result.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Shows the window on `file` in one direction, as the main window does.
    void open(const QString &file, bool raw = true)
    {
        // The conversion runs when the window is shown, and showing a window that is already
        // visible would not start it again. It is therefore closed first.
        if (window->isVisible())
            window->close();
        // Must come after close(), which sets conversion.file back to NoFile; set earlier, the
        // name would be lost before the window is shown.
        conversion.file = file;
        conversion.direction = raw ? OpenConversion::Direction::RawToNcn : OpenConversion::Direction::NcnToCsv;
        window->show();
    }
    void openBytes(const QByteArray &bytes, bool raw = true) { open(write(raw ? "in.csv" : "in.ncn", bytes), raw); }

    // Looks the action up by its object name, so the tests do not depend on captions or menu
    // order. A name that matches nothing gives null, which shown() and trigger() would
    // dereference.
    QAction *item(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    bool shown(const char *name) const { return item(name)->isVisible(); }
    void trigger(const char *name) { item(name)->trigger(); }
    QListView *list() const { return window->findChild<QListView *>(QStringLiteral("recordList")); }
    // Reads the rows through the list's model, as the user sees them: decoded text, whereas
    // window->records() gives the stored bytes.
    QStringList shownRows() const
    {
        QStringList rows;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            rows << list()->model()->index(r, 0).data().toString();
        return rows;
    }

    // Which of Görünüm, Sırala, Sil and Kaydet are offered, in that order.
    QString offered() const
    {
        QStringList names;
        for (const char *name : {"viewAction", "sortAction", "deleteAction", "saveAction"})
            if (shown(name))
                names << QString::fromLatin1(name).chopped(6);
        return names.join(QLatin1Char(' '));
    }

    void press(const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
    {
        // Mouse events of an item view arrive at its viewport, and the positions from visualRect()
        // are in viewport coordinates too. sendEvent delivers synchronously, so the effects of the
        // press are there as soon as this returns.
        QWidget *viewport = list()->viewport();
        const QPointF global = viewport->mapToGlobal(QPointF(at));
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), global, button, button, Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        // On a release the button is named as the one that changed, while the set of buttons still
        // held is already empty.
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
    }
    void pressRow(int row) { press(list()->visualRect(list()->model()->index(row, 0)).center()); }
    // Three pixels above the bottom edge is empty ground as long as the rows do not fill the list;
    // the tests use it with three rows of 14 pixels.
    void pressBelowRows() { press(QPoint(5, list()->viewport()->height() - 3)); }
    // Selects without a mouse press, so whatever the window does on a press does not happen here.
    void selectRow(int row) { list()->setCurrentIndex(list()->model()->index(row, 0)); }

    QByteArrayList dxfLines(const QString &file) const
    {
        QByteArray bytes = read(file);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Takes off the final CR LF so that split() yields no empty entry at the end. "A\r\nB\r\n"
        // becomes "A\r" and "B": the last line has lost its CR and the others still carry theirs.
        bytes.chop(2);
        return bytes.split('\n');   // each line keeps its CR; checked below
    }
};

QByteArrayList withoutCr(QByteArrayList lines)
{
    for (QByteArray &line : lines) {
        // A line without a CR is accepted only at the end, where dxfLines() has already cut it.
        // The last line is recognised by its address, not its content, so an equal line further up
        // is still checked.
        EXPECT_TRUE(line.endsWith('\r') || &line == &lines.last()) << line.constData();
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace

// Checks the window as constructed, before a file is shown in it; only the row height and the
// empty status bar need a converted file.
TEST_F(ConversionWindowTest, LayoutMenuAndListAsDesigned)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Rasat Düzenlemesi"));
    EXPECT_EQ(window->size(), QSize(457, 457));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    const QList<QMenu *> menus = window->findChildren<QMenu *>();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->title(), QStringLiteral("Dosya"));
    QStringList captions;
    for (QAction *action : menus[0]->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->objectName() + QLatin1Char('=') + action->text());
    EXPECT_EQ(captions.join(QLatin1Char(' ')),
              QStringLiteral("viewAction=Görünüm sortAction=Sırala deleteAction=Sil saveAction=Kaydet dxfAction=DXF cadDrawingAction=CAD Çizimi… printAction=Yazdır - exitAction=Çıkış"));
    for (QAction *action : menus[0]->actions())
        EXPECT_TRUE(action->shortcut().isEmpty());
    const std::pair<const char *, int> icons[] = {{"viewAction", 5}, {"sortAction", 3}, {"deleteAction", 4},
                                                  {"saveAction", 7}, {"dxfAction", 6}, {"exitAction", 1}};
    for (const auto &[name, index] : icons) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(item(name)->icon().isNull());
        // Icons have no comparison of their own, so both are drawn at 16 pixels and the images
        // compared.
        EXPECT_EQ(item(name)->icon().pixmap(16).toImage(), menuIcon(index).pixmap(16).toImage());
    }
    // Before the first show Sil is among the offered items; showing the window withdraws it.
    EXPECT_EQ(offered(), QStringLiteral("view sort delete save"));
    EXPECT_FALSE(shown("dxfAction"));

    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(list()->font().pointSize(), 8);
    EXPECT_TRUE(list()->uniformItemSizes());
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::SingleSelection);
    QStatusBar *bar = window->findChild<QStatusBar *>(QStringLiteral("statusBar"));
    ASSERT_NE(bar, nullptr);

    openBytes(ThreeRaw);
    EXPECT_EQ(list()->visualRect(list()->model()->index(1, 0)).height(), 14);
    EXPECT_TRUE(bar->currentMessage().isEmpty());
}

TEST_F(ConversionWindowTest, ShowConvertsAndOffersTheItemsOfItsOutcome)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        bool raw;
        QByteArrayList records;
        const char *offered;
        const char *error = nullptr;   // the conversion error's own text, or nullptr
        int errorLine = 0;             // the line the error box names
        const char *quoted = nullptr;  // and quotes (TABs shown as blanks)
    };
    // The pairs to compare are the ones that look alike. Points at zero give no records, yet
    // Görünüm is offered, while an empty raw file does not offer it; an error withdraws Görünüm
    // even when earlier points were converted. A blank line is passed over in the raw direction
    // but becomes the record "0,0,0,0,," in the coordinate direction.
    const Case cases[] = {
        {"raw file", ThreeRaw, true, {NcnTen, NcnNine, NcnHundred}, "view sort save"},
        {"raw, no line end at the end", RawTen + "\n" + RawNine, true, {NcnTen, NcnNine}, "view sort save"},
        {"raw, every point at zero", "1 0 0 0\r\nX9\t5,0,0,0,K\r\n\r\n", true, {}, "view sort save"},
        {"raw, empty file", "", true, {}, "sort save"},
        {"raw, error at line 1", "No,X,Y,Z,Kod\r\n" + ThreeRaw, true, {}, "sort save",
         "'X' is not a valid floating point value", 1, "No,X,Y,Z,Kod"},
        {"raw, error naming a Turkish word", "1,\xDE\xDD\xC7,2,3\r\n", true, {}, "sort save",
         "'ŞİÇ' is not a valid floating point value", 1, "1,ŞİÇ,2,3"},
        {"raw, error in the middle", RawTen + "\r\n" + RawNine + "\r\nP\t7,abc,1,1\r\n" + RawHundred, true,
         {NcnTen, NcnNine}, "sort save", "'abc' is not a valid floating point value", 3, "P 7,abc,1,1"},
        {"coordinates", ThreeNcn, false,
         {"10,456789.123,4512345.679,1023.450,KOSE,", "9,100.500,200.250,5.000,,", "100,1.000,2.000,3.000,K\xDE\xF0\xFD,"},
         "sort save"},
        {"coordinates, blank line", "\r\n", false, {"0,0,0,0,,"}, "sort save"},
        {"coordinates, empty file", "", false, {}, "sort save"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // The DXF item is set from outside the window, so it is set before each conversion and
        // checked afterwards to be as it was left.
        window->setDxfOffered(c.raw);
        openBytes(c.content, c.raw);
        EXPECT_EQ(window->records(), c.records);
        EXPECT_EQ(offered(), QLatin1String(c.offered));
        EXPECT_EQ(shown("dxfAction"), c.raw);   // the window leaves the DXF item alone
        if (c.error) {
            ASSERT_EQ(messages.size(), 1u);
            // The box names the file and the line, quotes the line, and keeps the error's own text.
            EXPECT_EQ(messages[0].request.text,
                      QStringLiteral("\"%1\" dosyasının %2. satırı dönüştürülemedi:\n\"%3\"\n%4")
                          .arg(QDir::toNativeSeparators(path("in.csv")))
                          .arg(c.errorLine)
                          .arg(QString::fromUtf8(c.quoted), QString::fromUtf8(c.error)));
            EXPECT_EQ(messages[0].request.caption, AppTitle);
            EXPECT_EQ(messages[0].request.style, unsigned(MB_OK | MB_ICONERROR));
            EXPECT_FALSE(messages[0].windowVisible);   // the error box comes before the window
        } else {
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_TRUE(window->isVisible());
        // Every point converted before an error has its 24 DXF lines.
        EXPECT_EQ(window->dxfBuffer().lineCount(), 4 + 24 * (c.raw ? c.records.size() : 0));
    }
}

TEST_F(ConversionWindowTest, RecordsAreShownDecodedFromWindows1254)
{
    openBytes(ThreeRaw);
    // Here the bytes 0xDE 0xF0 0xFD have to appear as Ş, ğ and ı; a Latin-1 reading would show
    // other letters.
    EXPECT_EQ(shownRows().at(2), QStringLiteral("       100       1.000       2.000     3.000 0 \"KŞğı\" \"\" \"\""));
}

TEST_F(ConversionWindowTest, UnopenableFileKeepsTheEarlierVisibility)
{
    // First show: nothing to open; the items keep their state at creation.
    open(path("missing.csv"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.text,
              QStringLiteral("Cannot open file \"%1\". No such file or directory")
                  .arg(QDir::toNativeSeparators(path("missing.csv"))));
    EXPECT_FALSE(messages[0].windowVisible);
    EXPECT_TRUE(window->isVisible());
    // Compared with the state at creation Sil is gone although nothing could be opened, while the
    // other three are untouched.
    EXPECT_EQ(offered(), QStringLiteral("view sort save"));
    EXPECT_TRUE(window->records().isEmpty());

    // A converted, sorted and saved file, then "yok": Sırala and Kaydet stay
    // hidden and Görünüm stays shown.
    openBytes(ThreeRaw);
    trigger("sortAction");
    chosenFiles << path("out.ncn");
    trigger("saveAction");
    // Sorting has withdrawn Sırala and saving has withdrawn Kaydet. This unusual state is what the
    // failed opening below has to leave alone.
    EXPECT_EQ(offered(), QStringLiteral("view"));
    messages.clear();
    open(NoFile);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.text,
              QStringLiteral("Cannot open file \"%1\". No such file or directory")
                  .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(NoFile))));
    EXPECT_EQ(offered(), QStringLiteral("view"));
    EXPECT_TRUE(window->records().isEmpty());
    // The 76 lines of the previous conversion are gone: a failed opening empties the drawing down
    // to its four opening lines, just as it empties the records.
    EXPECT_EQ(window->dxfBuffer().lineCount(), 4);

    // A folder cannot be opened as a file either.
    messages.clear();
    open(dir.path());
    ASSERT_EQ(messages.size(), 1u);
    // Only the beginning is compared; the reason that follows is left open for a folder.
    EXPECT_TRUE(messages[0].request.text.startsWith(QStringLiteral("Cannot open file \""))) << messages[0].request.text.toStdString();
}

TEST_F(ConversionWindowTest, SralaSortsEachDirectionByItsOwnRule)
{
    openBytes(ThreeRaw);
    trigger("sortAction");
    // Raw records come out in the order of their point numbers: 9, 10, 100.
    EXPECT_EQ(window->records(), (QByteArrayList{NcnNine, NcnTen, NcnHundred}));
    EXPECT_EQ(offered(), QStringLiteral("view save"));

    openBytes(ThreeNcn, false);
    EXPECT_EQ(offered(), QStringLiteral("sort save"));
    trigger("sortAction");
    // The coordinate direction orders the lines as text. "10," comes before "100" because a comma
    // sorts below the digit 0, and "9" comes last because it sorts above "1".
    EXPECT_EQ(window->records(),
              (QByteArrayList{"10,456789.123,4512345.679,1023.450,KOSE,", "100,1.000,2.000,3.000,K\xDE\xF0\xFD,",
                              "9,100.500,200.250,5.000,,"}));
    // Sırala withdraws itself once used, and the new conversion in between had brought it back.
    // Görünüm is missing because it is not offered in this direction.
    EXPECT_EQ(offered(), QStringLiteral("save"));
}

TEST_F(ConversionWindowTest, PressOffersSilOnlyForASelectedRawRecord)
{
    openBytes(ThreeRaw);
    pressRow(1);
    EXPECT_TRUE(shown("deleteAction"));
    EXPECT_EQ(list()->currentIndex().row(), 1);
    // Without this the row pressed before would still be selected, and the press below the rows
    // would not show what happens with no selection.
    list()->clearSelection();
    pressBelowRows();
    EXPECT_FALSE(shown("deleteAction"));
    pressRow(2);
    EXPECT_TRUE(shown("deleteAction"));
    // A right press on another row must not take Sil away.
    press(list()->visualRect(list()->model()->index(0, 0)).center(), Qt::RightButton);
    EXPECT_TRUE(shown("deleteAction"));

    // The selection follows its record through Sırala.
    selectRow(0);
    trigger("sortAction");
    // Point 10 was selected in row 0; after sorting, point 9 stands there and point 10 in row 1. A
    // selection kept by row would make a following Sil delete the wrong point.
    EXPECT_EQ(list()->currentIndex().row(), 1);
    EXPECT_EQ(list()->selectionModel()->selectedIndexes().size(), 1);

    // In the coordinate direction a press changes nothing.
    openBytes(ThreeNcn, false);
    pressRow(1);
    EXPECT_FALSE(shown("deleteAction"));
    // Shown by hand so that the second half can be tested: in this direction a press neither
    // offers Sil on a selected row nor withdraws it when nothing is selected.
    item("deleteAction")->setVisible(true);
    list()->clearSelection();
    pressBelowRows();
    EXPECT_TRUE(shown("deleteAction"));
}

TEST_F(ConversionWindowTest, SilAsksWithTheFullRecordAndDeletesOnlyOnOk)
{
    window->setDxfOffered(true);
    openBytes(ThreeRaw);
    chosenFiles << path("first.ncn");
    // Saving first hides Kaydet, so that its return after the deletion can be seen.
    trigger("saveAction");
    EXPECT_EQ(offered(), QStringLiteral("view sort"));

    pressRow(0);
    answers << mrCancel;
    trigger("deleteAction");
    ASSERT_EQ(messages.size(), 1u);
    // The question carries the whole record, padding included, followed by a carriage return and
    // the sentence.
    EXPECT_EQ(messages[0].request.text, QString::fromLatin1(NcnTen) + QStringLiteral("\r nolu kayıt silinecek! Onaylıyormusunuz."));
    EXPECT_EQ(messages[0].request.caption, QStringLiteral("Uyarı"));
    EXPECT_EQ(messages[0].request.style, unsigned(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_TRUE(messages[0].windowVisible);
    EXPECT_EQ(window->records().size(), 3);
    // After Cancel the record, its selection and Sil itself stay, so the same item can be
    // triggered again without another press.
    EXPECT_EQ(offered(), QStringLiteral("view sort delete"));

    answers << mrOk;
    trigger("deleteAction");
    EXPECT_EQ(window->records(), (QByteArrayList{NcnNine, NcnHundred}));
    // The deletion makes the list differ from the saved file, so Kaydet is offered again, and Sil
    // goes because nothing is selected any more.
    EXPECT_EQ(offered(), QStringLiteral("view sort save"));
    EXPECT_TRUE(list()->selectionModel()->selectedIndexes().isEmpty());

    // Deleting the last record of a Turkish code shows it decoded.
    pressRow(1);
    answers << mrOk;
    trigger("deleteAction");
    EXPECT_TRUE(messages.back().request.text.startsWith(QStringLiteral("       100       1.000       2.000     3.000 0 \"KŞğı\"")));
    EXPECT_EQ(window->records(), QByteArrayList{NcnNine});

    // Sil with nothing selected only withdraws itself.
    messages.clear();
    // The selection went with the deleted record and Sil was withdrawn with it, so it has to be
    // shown by hand to reach the branch with nothing selected.
    item("deleteAction")->setVisible(true);
    trigger("deleteAction");
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(shown("deleteAction"));
    EXPECT_EQ(window->records().size(), 1);
}

TEST_F(ConversionWindowTest, KaydetSavesTheListAndAsksBeforeOverwriting)
{
    struct Case
    {
        const char *name;
        bool raw;
        const char *filter;
        const char *suffix;
        QByteArray saved;
    };
    const Case cases[] = {
        {"raw", true, "Koordinat Dosyası|*.ncn", "ncn", NcnTen + "\r\n" + NcnNine + "\r\n" + NcnHundred + "\r\n"},
        {"coordinates", false, "Koordinat Dosyası|*.csv", "csv",
         "10,456789.123,4512345.679,1023.450,KOSE,\r\n9,100.500,200.250,5.000,,\r\n100,1.000,2.000,3.000,K\xDE\xF0\xFD,\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fileRequests.clear();
        messages.clear();
        // The second case must start without the file the first one left, or its first save would
        // ask about overwriting.
        QFile::remove(path("out"));
        openBytes(c.raw ? ThreeRaw : ThreeNcn, c.raw);

        // Cancelled dialog: nothing happens.
        trigger("saveAction");
        ASSERT_EQ(fileRequests.size(), 1u);
        const FileRequest &request = fileRequests[0];
        EXPECT_EQ(request.kind, FileRequest::Save);
        EXPECT_EQ(request.title, QStringLiteral("Kaydedilecek Koordinat Dosyası"));
        EXPECT_EQ(request.filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(request.defaultSuffix, QLatin1String(c.suffix));
        EXPECT_EQ(request.directory, dir.path() + QLatin1Char('/'));
        // The name follows the direction: in.csv leads to in.ncn, but in.ncn leads to
        // in_koordinat.csv, because in.csv could be the raw file the NCN came from.
        EXPECT_EQ(request.fileName, path(c.raw ? "in.ncn" : "in_koordinat.csv"));
        EXPECT_TRUE(shown("saveAction"));

        chosenFiles << path("out");
        trigger("saveAction");
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(read(path("out")), c.saved);
        EXPECT_FALSE(shown("saveAction"));

        // Onto an existing file: Cancel leaves it alone, OK replaces it.
        item("saveAction")->setVisible(true);
        write("out", "old");
        chosenFiles << path("out");
        answers << mrCancel;
        trigger("saveAction");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].request.text, QDir::toNativeSeparators(path("out")) + Overwrite);
        EXPECT_EQ(messages[0].request.caption, QStringLiteral("Uyarı"));
        EXPECT_EQ(messages[0].request.style, unsigned(MB_OKCANCEL | MB_ICONWARNING));
        // The old content must survive the refusal, so the file may not be opened for writing
        // before the question is answered.
        EXPECT_EQ(read(path("out")), QByteArray("old"));
        EXPECT_TRUE(shown("saveAction"));
        chosenFiles << path("out");
        answers << mrOk;
        trigger("saveAction");
        EXPECT_EQ(read(path("out")), c.saved);
        EXPECT_FALSE(shown("saveAction"));
    }
}

TEST_F(ConversionWindowTest, KaydetThatCannotWriteReportsAndStaysOffered)
{
    openBytes(ThreeRaw);
    chosenFiles << path("no-such-folder/out.ncn");
    trigger("saveAction");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].request.text.startsWith(
        QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(path("no-such-folder/out.ncn")))))
        << messages[0].request.text.toStdString();
    EXPECT_EQ(messages[0].request.caption, AppTitle);
    // The item stays and the records are kept, so the user can try again with another name without
    // converting anew.
    EXPECT_TRUE(shown("saveAction"));
    EXPECT_EQ(window->records().size(), 3);
}

// Kaydet and DXF onto a name that cannot take the file: the error box names
// the reason, and what stood there stays as it was. A pipe or a device is
// refused as kolmo-convert refuses it, never replaced by a regular file.
TEST_F(ConversionWindowTest, SavesRefuseWhatCannotBeReplaced)
{
    struct Case
    {
        const char *name;
        const char *menu;
        const char *folder;   // a folder made at "out", or null
        const char *linkTo;   // "out" is a link to this, or null
        const char *reason;
        mode_t node = 0;      // "out" is a pipe or a device of this type
    };
    // A link named "out" that points to "out" refers to itself, which is the shortest loop; "gone"
    // is a name that does not exist in the link's folder.
    const Case cases[] = {
        {"Kaydet onto a folder", "saveAction", "out", nullptr, ""},
        {"DXF onto a folder", "dxfAction", "out", nullptr, ""},
        {"Kaydet onto a dangling link", "saveAction", nullptr, "gone", "Dangling symbolic link"},
        {"DXF onto a link loop", "dxfAction", nullptr, "out", "Too many levels of symbolic links"},
        {"Kaydet onto a pipe", "saveAction", nullptr, nullptr, "Not a regular file", S_IFIFO},
        {"DXF onto a pipe", "dxfAction", nullptr, nullptr, "Not a regular file", S_IFIFO},
        {"Kaydet onto a device", "saveAction", nullptr, nullptr, "Not a regular file", S_IFCHR},
        {"DXF onto a device", "dxfAction", nullptr, nullptr, "Not a regular file", S_IFCHR},
    };
    window->setDxfOffered(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that "out" is the only thing in it and anything a
        // failed save leaves behind shows up in the listing at the end.
        QTemporaryDir place;
        ASSERT_TRUE(place.isValid());
        const QString out = place.filePath(QStringLiteral("out"));
        if (c.folder) {
            ASSERT_TRUE(QDir(place.path()).mkdir(QString::fromUtf8(c.folder)));
        }
        if (c.linkTo) {
            ASSERT_EQ(::symlink(c.linkTo, QFile::encodeName(out).constData()), 0);
        }
        // The device is the null device's twin (mknod needs root; else skipped).
        if (c.node && ::mknod(QFile::encodeName(out).constData(), c.node | 0666, c.node == S_IFCHR ? makedev(1, 3) : 0) != 0) {
            // Missing permission is the one accepted reason for skipping a case; any other failure
            // of mknod ends the test.
            ASSERT_EQ(errno, EPERM);
            continue;
        }
        openBytes(ThreeRaw);
        messages.clear();
        chosenFiles << out;
        trigger(c.menu);
        ASSERT_FALSE(messages.empty());
        // The last message is taken because a question about overwriting may come first; with no
        // answer queued it is answered with OK, which lets the save go on to its refusal.
        const QString text = messages.back().request.text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(out))))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.reason))) << text.toStdString();
        EXPECT_EQ(QFileInfo(out).isSymLink(), c.linkTo != nullptr);
        EXPECT_EQ(QFileInfo(out).isDir(), c.folder != nullptr);
        struct stat st;
        // lstat looks at the name itself and does not follow a link, so it also succeeds for the
        // dangling link and the loop, where stat would fail.
        ASSERT_EQ(::lstat(QFile::encodeName(out).constData(), &st), 0);
        if (c.node) {
            EXPECT_EQ(st.st_mode & S_IFMT, c.node) << "still a pipe or a device";
        }
        // Also catches a temporary file left beside the target: after the refused save the folder
        // may hold "out" and nothing else, hidden and system entries included.
        EXPECT_EQ(QDir(place.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("out")});
    }
}

// A pipe named like a raw file (nobody writing to it) is refused at once
// instead of leaving the window waiting for ever.
TEST_F(ConversionWindowTest, PipeInputIsRefusedWithoutWaiting)
{
    const QString fifo = path("pipe.MES");
    // Opening a pipe for reading normally blocks until someone opens the other end, and nobody
    // does here. Without the refusal the test would hang rather than fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    open(fifo);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.text,
              QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(QDir::toNativeSeparators(fifo)));
    EXPECT_TRUE(window->records().isEmpty());
}

TEST_F(ConversionWindowTest, EmptyListSavesAnEmptyFile)
{
    openBytes("");
    chosenFiles << path("empty.ncn");
    trigger("saveAction");
    // The file has to exist with no bytes in it; had nothing been written, read() would return its
    // "<missing>" marker and the comparison would fail.
    EXPECT_EQ(read(path("empty.ncn")), QByteArray());
}

TEST_F(ConversionWindowTest, ClosingForgetsTheFileAndReopeningStartsOver)
{
    openBytes(ThreeRaw);
    // A copy of the name, needed because closing the window overwrites conversion.file with
    // NoFile.
    const QString file = conversion.file;
    trigger("sortAction");
    pressRow(0);
    trigger("deleteAction");
    EXPECT_EQ(window->records().size(), 2);
    trigger("exitAction");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(conversion.file, NoFile);

    open(file);
    EXPECT_EQ(window->records(), (QByteArrayList{NcnTen, NcnNine, NcnHundred}));
    EXPECT_EQ(offered(), QStringLiteral("view sort save"));
    // Three points again, 76 lines: the drawing was started over and not appended to the one from
    // before the closing.
    EXPECT_EQ(window->dxfBuffer().lineCount(), 4 + 3 * 24);

    // The close box and Escape: only the close box closes.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &escape);
    // Escape reaches the window directly and leaves it open, unlike in a QDialog, where it would
    // reject.
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_EQ(conversion.file, NoFile);
}

TEST_F(ConversionWindowTest, GorunumHandsTheListedRecordsToThePlanView)
{
    auto planView = std::make_unique<PlanView>(printSettings, conversion, layerTable);
    window->setPlanView(planView.get());
    bool shownModally = false;
    QByteArrayList handed;
    // The rows are 10, 9 and 100. Deleting row 2 removes point 100, and sorting leaves 9 and 10,
    // so the handed list shows that both changes reached the plan view.
    openBytes(ThreeRaw);
    pressRow(2);
    trigger("deleteAction");
    trigger("sortAction");
    // Triggering Görünüm does not return until the modal plan view is closed, so the look inside
    // is queued beforehand. It runs in the view's own event loop, and its reject() is what lets
    // the trigger below come back.
    QTimer::singleShot(0, planView.get(), [&] {
        shownModally = planView->isVisible() && planView->isModal();
        handed = planView->records;
        planView->reject();
    });
    trigger("viewAction");
    EXPECT_TRUE(shownModally);
    EXPECT_EQ(handed, (QByteArrayList{NcnNine, NcnTen}));
    // The plan view is destroyed at the end of this test, before TearDown() destroys the window,
    // so the window must let go of its pointer first.
    window->setPlanView(nullptr);
}

TEST_F(ConversionWindowTest, DxfOfEmptyConversionsHoldsHeaderAndTrailer)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> content;   // nothing: the file does not exist
    };
    const Case cases[] = {
        {"every point at zero", QByteArray("1,0,0,0\r\n2 0 0 0\r\n")},
        {"empty file", QByteArray()},
        {"error at the first line", "No,X,Y,Z\r\n" + ThreeRaw},
        {"cannot be opened", std::nullopt},
    };
    // The four opening lines that an empty buffer already counts, followed by the four that close
    // the section and the file.
    const QByteArrayList eight{"  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"};
    window->setDxfOffered(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content)
            openBytes(*c.content);
        else
            open(path("missing.csv"));
        // Removed before each case so that the save meets no existing file, and a case that wrote
        // nothing could not pass on the result of the one before.
        QFile::remove(path("out.dxf"));
        chosenFiles << path("out.dxf");
        trigger("dxfAction");
        EXPECT_EQ(withoutCr(dxfLines(path("out.dxf"))), eight);
    }
}

TEST_F(ConversionWindowTest, DxfOfOnePointHasItsTextsAsRead)
{
    window->setDxfOffered(true);
    openBytes("A1\t101,456789.1234,4512345.6789,1023.45,KOSE\r\n");
    chosenFiles << path("one.dxf");
    trigger("dxfAction");
    // Compared byte for byte with the stored drawing, so line ends, padding and the digits of the
    // coordinates all count.
    EXPECT_EQ(read(path("one.dxf")), read(QStringLiteral(TEST_DATA_DIR "/conversion/one-point.dxf")));
}

TEST_F(ConversionWindowTest, DxfIgnoresDeletionAndSortingAndWritesTheSameEachTime)
{
    window->setDxfOffered(true);
    openBytes(ThreeRaw);
    chosenFiles << path("a.dxf");
    trigger("dxfAction");
    const QByteArray first = read(path("a.dxf"));
    // 4 opening lines, 24 for each of 3 points and 4 closing lines: 80 line ends.
    EXPECT_EQ(first.count("\r\n"), 4 + 3 * 24 + 4);
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].title, QStringLiteral("Kaydedilecek DXF Dosyası"));
    EXPECT_EQ(fileRequests[0].filter, QStringLiteral("AutoCad DXF Dosyası|*.dxf"));
    EXPECT_EQ(fileRequests[0].defaultSuffix, QStringLiteral("dxf"));
    EXPECT_EQ(fileRequests[0].directory, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(fileRequests[0].fileName, path("in.dxf"));

    pressRow(0);
    trigger("deleteAction");
    trigger("sortAction");
    // The dialog proposes the file it confirmed last; a cancelled use writes nothing.
    trigger("dxfAction");
    EXPECT_EQ(fileRequests.back().fileName, path("a.dxf"));
    chosenFiles << path("b.dxf");
    trigger("dxfAction");
    // The list has lost point 10 and been sorted, yet the bytes are the same: the plain DXF comes
    // from the buffer filled during the conversion, not from the list.
    EXPECT_EQ(read(path("b.dxf")), first);
    EXPECT_TRUE(shown("dxfAction"));

    // Onto the existing file: asked first; Cancel keeps it, OK writes the same bytes.
    QFile::remove(path("b.dxf"));
    write("b.dxf", "old");
    // Drops the question asked by Sil above, so that the count below covers the two overwrite
    // questions alone.
    messages.clear();
    // Both DXF commands get the same name, and the answers pair up with them: the first is refused
    // and the second confirmed.
    chosenFiles << path("b.dxf") << path("b.dxf");
    answers << mrCancel << mrOk;
    trigger("dxfAction");
    EXPECT_EQ(read(path("b.dxf")), QByteArray("old"));
    trigger("dxfAction");
    EXPECT_EQ(read(path("b.dxf")), first);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].request.text, QDir::toNativeSeparators(path("b.dxf")) + Overwrite);

    // Kaydet proposes its own kind and leaves the DXF's choice alone.
    trigger("saveAction");
    EXPECT_EQ(fileRequests.back().fileName, path("in.ncn"));
    trigger("dxfAction");
    // The choice of b.dxf is still remembered after the Kaydet dialog in between, so the two
    // commands keep separate memories.
    EXPECT_EQ(fileRequests.back().fileName, path("b.dxf"));
}

// Kaydet and DXF in both directions save the bytes that the batch converter
// writes for the same file.
TEST_F(ConversionWindowTest, SavesTheBytesOfTheBatchConverter)
{
    // A fixed seed gives the same points in each run, so a difference between the two converters
    // can be reproduced.
    std::mt19937 random(3);
    QByteArray raw;
    for (int i = 0; i < 3000; ++i) {
        raw += "P\t" + QByteArray::number(i) + ',' + QByteArray::number(random() % 1000000) + '.'
               + QByteArray::number(random() % 10000) + ',' + QByteArray::number(random() % 5000000) + ".5,"
               + QByteArray::number(int(random() % 2000) - 1000) + ".0625" + (i % 7 ? ",K\xDE" : "") + "\r\n";
        // Six extra lines, at 0, 500 and so on up to 2500, with a bare LF and a point at zero.
        // They give no record, which is why the count below is 3000 and not 3006.
        if (i % 500 == 0)
            raw += "0 0 0 0\n";
    }
    const QString in = write("big.csv", raw);
    const auto batch = [](const QStringList &args) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        const int code = runBatch(args, outStream, errStream);
        // QTextStream buffers its output; without the flush the failure message below could be
        // printed empty.
        errStream.flush();
        EXPECT_EQ(code, 0) << err.toStdString();
    };
    batch({QStringLiteral("ncn"), in, QStringLiteral("-o"), path("batch.ncn"), QStringLiteral("--dxf"),
           path("batch.dxf")});
    // The second batch run reads the NCN file that the first one wrote, as the window later reads
    // the NCN file it saved itself.
    batch({QStringLiteral("csv"), path("batch.ncn"), QStringLiteral("-o"), path("batch.csv")});

    window->setDxfOffered(true);
    open(in);
    EXPECT_EQ(window->records().size(), 3000);
    // The names are used up in the order of the two commands that follow: first the NCN file, then
    // the DXF.
    chosenFiles << path("window.ncn") << path("window.dxf");
    trigger("saveAction");
    trigger("dxfAction");
    open(path("window.ncn"), false);
    chosenFiles << path("window.csv");
    trigger("saveAction");
    EXPECT_TRUE(messages.empty());

    EXPECT_EQ(read(path("window.ncn")), read(path("batch.ncn")));
    EXPECT_EQ(read(path("window.dxf")), read(path("batch.dxf")));
    EXPECT_EQ(read(path("window.csv")), read(path("batch.csv")));
    // Two missing files would compare equal through the same marker, so this makes sure that the
    // last step of the batch chain really wrote its file.
    EXPECT_NE(read(path("batch.csv")), QByteArray("<missing>"));
}

TEST_F(ConversionWindowTest, CadDrawingIsOfferedWithDxfAndHoldsTheListedRecords)
{
    // The order matters: the loop ends with true, which leaves the item offered for the rest of
    // the test.
    for (const bool raw : {false, true}) {
        window->setDxfOffered(raw);
        EXPECT_EQ(shown("cadDrawingAction"), raw);
    }
    openBytes(ThreeRaw);
    pressRow(0);
    trigger("deleteAction");   // point 10 leaves the list, and so the drawing
    trigger("sortAction");
    ASSERT_EQ(window->records().size(), 2);

    // The dialog proposes a file beside the current one and the remembered options.
    struct Seen
    {
        QString fileName;
        QString textHeight;
        bool layerPerCode = false;
        bool stayedOpen = false;   // after the first Kaydet
        QString keptName;          // what the entries held then
        QString keptHeight;
        const QWidget *dialog = nullptr;
        bool pointBlocks = false;
    };
    // Fills in the dialog (the text height with a decimal comma) and presses
    // Kaydet, once more when it stayed open, or İptal.
    const auto answer = [&](Seen &seen, const QString &file, bool accept) {
        QTimer::singleShot(0, window.get(), [&, file, accept] {
            auto *dialog = window->findChild<CadExportDialog *>();
            ASSERT_NE(dialog, nullptr);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileName"));
            auto *height = dialog->findChild<QLineEdit *>(QStringLiteral("textHeight"));
            auto *perCode = dialog->findChild<QCheckBox *>(QStringLiteral("layerPerCode"));
            auto *blocks = dialog->findChild<QCheckBox *>(QStringLiteral("pointBlocks"));
            // Taken before the entries are changed: these are the values the dialog proposed. The
            // fields follow their order in Seen, with the three "after the first Kaydet" values
            // still empty.
            seen = {name->text(), height->text(), perCode->isChecked(), false, {}, {}, dialog, blocks->isChecked()};
            name->setText(file);
            height->setText(QStringLiteral("2,5"));
            perCode->setChecked(true);
            blocks->setChecked(true);
            if (!accept) {
                dialog->reject();
                return;
            }
            dialog->accept();
            // The dialog is still visible here if the overwrite question was answered with Cancel;
            // a save that went through has closed it.
            seen.stayedOpen = dialog->isVisible();
            seen.keptName = name->text();
            seen.keptHeight = height->text();
            if (dialog->isVisible())
                dialog->accept();
            // A last way out: if the second attempt is refused as well, the dialog is closed
            // anyway, or the modal loop would keep the test waiting.
            if (dialog->isVisible())
                dialog->reject();
        });
        trigger("cadDrawingAction");
    };
    // A name without a folder lies beside the converted file, not in the working folder.
    Seen first, second;
    answer(first, QStringLiteral("drawing"), true);
    EXPECT_EQ(first.fileName, path("in_cad.dxf"));
    EXPECT_EQ(first.textHeight, QStringLiteral("1"));
    EXPECT_FALSE(first.layerPerCode);
    EXPECT_FALSE(first.stayedOpen);
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("drawing.dxf"))));
    EXPECT_FALSE(first.pointBlocks) << "plain texts by default";

    // Points 9 and 100 as blocks in conversion order, their codes on their layers; point 10 is out.
    const QByteArray written = read(path("drawing.dxf"));
    QByteArrayList inserts, numbers;
    const QByteArrayList lines = written.split('\n');
    // A DXF file is a sequence of line pairs, a group code and its value, hence the step of two.
    // For an INSERT entity the value of the pair that follows it, three lines on from the code, is
    // collected as its layer.
    for (qsizetype i = 0; i + 3 < lines.size(); i += 2) {
        if (lines[i].trimmed() == "0" && lines[i + 1].trimmed() == "INSERT")
            inserts << lines[i + 3].trimmed();
        if (lines[i].trimmed() == "1" && lines[i + 1].trimmed() != "AC1009" && !lines[i + 1].trimmed().isEmpty())
            numbers << lines[i + 1].trimmed();
    }
    EXPECT_EQ(inserts, (QByteArrayList{"NOKTA", "KSGI"}));   // the layer of KŞğı
    // Number, height with two decimals, then the code if there is one: point 9 gives two texts and
    // point 100 three.
    EXPECT_EQ(numbers, (QByteArrayList{"9", "5.00", "100", "3.00", "K\xDE\xF0\xFD"}));
    EXPECT_EQ(window->dxfBuffer().pointCount(), 3) << "the plain DXF keeps the deleted point";

    // Options are remembered; cancelling the dialog writes nothing.
    answer(second, path("other.dxf"), false);
    // "2,5" was typed with a comma and comes back with a point, so the remembered option is the
    // number and not the text.
    EXPECT_EQ(second.textHeight, QStringLiteral("2.5"));
    EXPECT_TRUE(second.layerPerCode);
    EXPECT_TRUE(second.pointBlocks);
    EXPECT_FALSE(QFile::exists(path("other.dxf")));

    // An existing file: the question comes above the open dialog; İptal keeps
    // the dialog and its entries, and the file is replaced only after OK.
    write("drawing.dxf", "old");
    messages.clear();
    // The first Kaydet is refused at the question and the second, pressed in the same open dialog,
    // is confirmed.
    answers << mrCancel << mrOk;
    answer(second, QStringLiteral("drawing.dxf"), true);
    ASSERT_EQ(messages.size(), 2u);
    for (const Message &m : messages) {
        EXPECT_EQ(m.request.text, QDir::toNativeSeparators(path("drawing.dxf")) + Overwrite);
        // The dialog is known only by its address here; the pointer is compared, not followed.
        EXPECT_EQ(m.request.owner, second.dialog);
    }
    EXPECT_TRUE(second.stayedOpen);
    EXPECT_EQ(second.keptName, QStringLiteral("drawing.dxf"));
    // The entry still holds the text as typed; reading the number must not rewrite it to "2.5"
    // while the dialog stays open.
    EXPECT_EQ(second.keptHeight, QStringLiteral("2,5"));
    EXPECT_EQ(read(path("drawing.dxf")), written);
}

// Every length of the dialog reads a decimal comma or point and refuses an
// ambiguous text by name, keeping the dialog open with the focus on it; a
// file name without a folder lies beside the data.
TEST_F(ConversionWindowTest, CadDialogReadsLengthsWithACommaAndNamesBesideTheData)
{
    struct Entry
    {
        const char *name;
        const char *label;
        // A pointer to the member lets one loop check all three lengths:
        // `dialog.options().*e.value` reads the option that belongs to the entry under test.
        double CadDrawingOptions::*value;
    };
    const Entry entries[] = {
        {"textHeight", "Yazı yüksekliği", &CadDrawingOptions::textHeight},
        {"labelOffset", "Yazıların noktaya uzaklığı", &CadDrawingOptions::labelOffset},
        {"lineGap", "Yazı satırları arası", &CadDrawingOptions::lineGap},
    };
    struct Case
    {
        const char *text;
        std::optional<double> value;   // nothing: refused
    };
    // "1.000,5" has both signs, so the point could be a thousands separator. It is refused rather
    // than read as 1.0005 or 1000.5.
    const Case cases[] = {{"1,5", 1.5}, {"1.5", 1.5}, {"1.000,5", std::nullopt}, {"abc", std::nullopt}};
    const QString refusal = QStringLiteral("%1: \"%2\" sayı olarak okunamadı. Ondalık işareti olarak tek bir virgül ya "
                                           "da nokta yazın, binlik ayırıcı yazmayın (örneğin 1,5).");
    for (const Entry &e : entries) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(e.name) + " " + c.text);
            messages.clear();
            CadExportDialog dialog(CadDrawingOptions(), dir.path(), path("x.dxf"));
            dialog.show();
            auto *entry = dialog.findChild<QLineEdit *>(QLatin1String(e.name));
            ASSERT_NE(entry, nullptr);
            entry->setText(QString::fromUtf8(c.text));
            // Called directly, without a modal loop: on success the dialog ends with Accepted, and
            // on a refusal it remains visible, which is what the two branches below tell apart.
            dialog.accept();
            if (c.value) {
                EXPECT_TRUE(messages.empty());
                EXPECT_EQ(dialog.result(), QDialog::Accepted);
                EXPECT_EQ(dialog.options().*e.value, *c.value);
            } else {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0].request.text,
                          refusal.arg(QString::fromUtf8(e.label), QString::fromUtf8(c.text)));
                EXPECT_EQ(messages[0].request.caption, AppTitle);
                EXPECT_TRUE(dialog.isVisible());
                // The focus must lie on the entry that was refused, so with three lengths in the
                // dialog the user is led to the right one.
                EXPECT_EQ(dialog.focusWidget(), entry);
            }
        }
    }
    // A name without a folder lies in the converted file's folder (the home
    // folder without one); ".dxf" is added to a name without a suffix.
    const struct
    {
        QString folder, typed, resolved;
    } names[] = {
        {dir.path(), QStringLiteral("cizim"), path("cizim.dxf")},
        {dir.path() + QLatin1Char('/'), QStringLiteral("alt/cizim.dxf"), path("alt/cizim.dxf")},
        {dir.path(), QStringLiteral("/tmp/x.dxf"), QStringLiteral("/tmp/x.dxf")},
        {QString(), QStringLiteral("cizim"), QDir::home().filePath(QStringLiteral("cizim.dxf"))},
    };
    for (const auto &n : names) {
        SCOPED_TRACE(n.typed.toStdString());
        CadExportDialog named(CadDrawingOptions(), n.folder, n.typed);
        EXPECT_EQ(named.fileName(), n.resolved);
    }

    // One word for cancel, as in every other window.
    CadExportDialog dialog(CadDrawingOptions(), dir.path(), path("x.dxf"));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("İptal"));
}

TEST_F(ConversionWindowTest, CadDialogRefusesContoursAtZeroRemembersTheSurfaceAndUsesItsLongestEdge)
{
    // For the length of this test the variable names a file in the temporary folder; the value
    // kept here is put back at the end.
    const QByteArray previousSettings = qgetenv("KOLMO_SETTINGS");
    qputenv("KOLMO_SETTINGS", path("Kolmo.reg").toLocal8Bit());
    // A (0, 0) 100 m, B (10, 0) 101 m, C (0, 10) 102 m, D (40, 5) 103 m: two
    // triangles, ABC (longest edge 14.1 m) and BDC (40.3 m). The automatic
    // limit, 10 × the median nearest distance of 10 m, keeps both; a typed
    // limit of 20 m keeps ABC alone.
    openBytes("1,0,0,100\r\n2,10,0,101\r\n3,0,10,102\r\n4,40,5,103\r\n");
    ASSERT_EQ(window->records().size(), 4);

    struct Seen
    {
        bool contours = false, triangles = false;
        QString interval, maxEdge;
        int indexEvery = 0;
        bool stayedOpen = false;
        bool focusOnInterval = false;
    };
    const auto entries = [](QDialog *dialog) {
        return std::make_tuple(dialog->findChild<QCheckBox *>(QStringLiteral("contours")),
                               dialog->findChild<QLineEdit *>(QStringLiteral("contourInterval")),
                               dialog->findChild<QCheckBox *>(QStringLiteral("triangles")),
                               dialog->findChild<QLineEdit *>(QStringLiteral("maxEdge")),
                               dialog->findChild<QSpinBox *>(QStringLiteral("indexEvery")));
    };
    // Sees what the dialog proposes, then ticks contours at interval 0 with
    // triangles up to 20 m, presses Kaydet, and after the refusal types 0,5.
    const auto answer = [&](Seen &seen, bool save) {
        QTimer::singleShot(0, window.get(), [&, save] {
            auto *dialog = window->findChild<CadExportDialog *>();
            ASSERT_NE(dialog, nullptr);
            auto [contours, interval, triangles, maxEdge, indexEvery] = entries(dialog);
            // Checked together before use, because a renamed entry would come back from
            // findChild() as null.
            ASSERT_TRUE(contours && interval && triangles && maxEdge && indexEvery);
            seen.contours = contours->isChecked();
            seen.interval = interval->text();
            seen.triangles = triangles->isChecked();
            seen.maxEdge = maxEdge->text();
            seen.indexEvery = indexEvery->value();
            if (!save) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(QStringLiteral("surface"));
            contours->setChecked(true);
            // Zero is the refused value. The other entries are filled in validly, so the one
            // message can concern only the interval.
            interval->setText(QStringLiteral("0"));
            triangles->setChecked(true);
            maxEdge->setText(QStringLiteral("20"));
            indexEvery->setValue(4);
            dialog->accept();
            seen.stayedOpen = dialog->isVisible();
            seen.focusOnInterval = dialog->focusWidget() == interval;
            // Corrects just the refused entry; the second Kaydet then goes through with the values
            // typed before the refusal.
            interval->setText(QStringLiteral("0,5"));
            dialog->accept();
            if (dialog->isVisible())
                dialog->reject();
        });
        trigger("cadDrawingAction");
    };

    Seen first;
    answer(first, true);
    EXPECT_FALSE(first.contours);
    EXPECT_EQ(first.interval, QStringLiteral("1"));
    EXPECT_FALSE(first.triangles);
    EXPECT_EQ(first.maxEdge, QStringLiteral("0"));
    EXPECT_EQ(first.indexEvery, 5);
    // Interval 0 with contours ticked: refused as the "Yüzey" window refuses it.
    EXPECT_TRUE(first.stayedOpen);
    EXPECT_TRUE(first.focusOnInterval);
    // One message for two presses of Kaydet: the corrected interval raised none.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.text, QStringLiteral("Eğri aralığı sıfırdan büyük bir sayı olmalı."));

    // The drawing: ABC alone as a 3DFACE, the contours of ABC.
    const QByteArrayList lines = withoutCr(dxfLines(path("surface.dxf")));
    qsizetype faces = 0, polylines = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i].trimmed() == "0" && lines[i + 1] == "3DFACE")
            ++faces;
        if (lines[i].trimmed() == "0" && lines[i + 1] == "POLYLINE")
            ++polylines;
    }
    // Triangle ABC has a longest edge of 14.1 m and stays under the limit; BDC with 40.3 m does
    // not. Two faces would mean that the typed limit was ignored.
    EXPECT_EQ(faces, 1) << "the longest edge of 20 m keeps ABC alone";
    // The heights of ABC run from 100 to 102 m, so at an interval of 0.5 m the levels 100.5, 101
    // and 101.5 cross it. At least one line is asked for, not an exact number.
    EXPECT_GE(polylines, 1);

    // Remembered for the next time, like the other options.
    Seen second;
    answer(second, false);
    EXPECT_TRUE(second.contours);
    // What is remembered is the accepted 0.5, not the 0 that was refused before it.
    EXPECT_EQ(second.interval, QStringLiteral("0.5"));
    EXPECT_TRUE(second.triangles);
    EXPECT_EQ(second.maxEdge, QStringLiteral("20"));
    EXPECT_EQ(second.indexEvery, 4);
    qputenv("KOLMO_SETTINGS", previousSettings);
}

TEST_F(ConversionWindowTest, CadDialogShowsALengthWithAllItsDigits)
{
    // Shown back as typed and read back unchanged, not cut to 6 digits ("987.654").
    CadDrawingOptions options;
    options.textHeight = 0.123456789;
    options.labelOffset = 987.6543;
    options.lineGap = 999.875;
    CadExportDialog dialog(options, dir.path(), path("x.dxf"), nullptr, SurfaceCadChoices{true, 0.125, 5, true, 123.456789});
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("textHeight"))->text(), QStringLiteral("0.123456789"));
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("labelOffset"))->text(), QStringLiteral("987.6543"));
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("lineGap"))->text(), QStringLiteral("999.875"));
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("maxEdge"))->text(), QStringLiteral("123.456789"));
    const CadDrawingOptions back = dialog.options();
    // Exact equality of doubles is meant here: 0.123456789 has no exact binary form, so it
    // survives only if the entry shows enough digits to lead back to the same value. 999.875 would
    // pass with six digits, but 987.6543 would not.
    EXPECT_EQ(back.textHeight, 0.123456789);
    EXPECT_EQ(back.labelOffset, 987.6543);
    EXPECT_EQ(back.lineGap, 999.875);
    EXPECT_EQ(dialog.surfaceOptions().maxEdge, 123.456789);
    EXPECT_EQ(dialog.surfaceOptions().interval, 0.125);
}


// what the user did before it: never a file of another kind, never the raw
// ".csv" an NCN file came from.
TEST_F(ConversionWindowTest, EverySaveDialogProposesAFileOfItsOwnKind)
{
    const QString raw = write("sample.csv", ThreeRaw);
    const QString other = write("other.csv", ThreeRaw);
    // The NCN file shares its base name with the raw sample.csv, so a proposal that merely swapped
    // the suffix would land on the raw data.
    const QString ncn = write("sample.ncn", ThreeNcn);
    const QString folder = dir.path() + QLatin1Char('/');
    const QString ncnFilter = QStringLiteral("Koordinat Dosyası|*.ncn");
    const QString csvFilter = QStringLiteral("Koordinat Dosyası|*.csv");
    const QString dxfFilter = QStringLiteral("AutoCad DXF Dosyası|*.dxf");
    const QString pdfFilter = QStringLiteral("PDF Dosyası|*.pdf");
    struct Case
    {
        const char *name;
        std::function<void()> before;   // what the user did before
        const char *dialog;             // the command whose dialog is looked at
        QString folder, fileName, filter;
    };
    const auto choose = [this](const QString &file) { chosenFiles << file; };
    // The expected name depends on what was chosen earlier and on its suffix. After a DXF saved as
    // mine.dxf that name is proposed again, but after one typed as x.ncn the proposal goes back to
    // sample.dxf. A Kaydet choice does not influence the DXF dialog, and another file starts from
    // its own name.
    const Case cases[] = {
        {"Kaydet after a raw conversion", [&] { open(raw); }, "saveAction", folder, path("sample.ncn"), ncnFilter},
        {"Kaydet after an NCN conversion: not the raw sample.csv", [&] { open(ncn, false); }, "saveAction", folder,
         path("sample_koordinat.csv"), csvFilter},
        {"Kaydet again after a save and a deletion", [&] {
             open(raw);
             choose(path("mine.ncn"));
             trigger("saveAction");
             pressRow(0);
             answers << mrOk;
             trigger("deleteAction");
         }, "saveAction", folder, path("mine.ncn"), ncnFilter},
        {"DXF after a raw conversion", [&] { open(raw); }, "dxfAction", folder, path("sample.dxf"), dxfFilter},
        {"DXF after Kaydet as sample.ncn", [&] {
             open(raw);
             choose(path("sample.ncn"));
             answers << mrOk;
             trigger("saveAction");
         }, "dxfAction", folder, path("sample.dxf"), dxfFilter},
        {"DXF after Kaydet, closing, converting another file", [&] {
             open(raw);
             choose(path("sample.ncn"));
             answers << mrOk;
             trigger("saveAction");
             window->close();
             open(other);
         }, "dxfAction", folder, path("other.dxf"), dxfFilter},
        {"DXF after DXF as mine.dxf", [&] {
             open(raw);
             choose(path("mine.dxf"));
             trigger("dxfAction");
         }, "dxfAction", folder, path("mine.dxf"), dxfFilter},
        {"DXF after DXF typed as x.ncn", [&] {
             open(raw);
             choose(path("x.ncn"));
             trigger("dxfAction");
         }, "dxfAction", folder, path("sample.dxf"), dxfFilter},
        {"DXF after a file that cannot be opened", [&] { open(NoFile); }, "dxfAction", QString(), QString(),
         dxfFilter},
        {"Yazdır without a printer", [&] { open(raw); }, "printAction", folder, QStringLiteral("Kolmo.pdf"),
         pdfFilter},
    };
    // An empty name stands for no printer, which makes Yazdır ask for a PDF file instead; this way
    // the case does not depend on the machine's printers.
    setPrinterLookup([] { return QString(); });
    window->setDxfOffered(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (window->isVisible())
            window->close();
        // Files saved by an earlier case would raise an overwrite question that the case has no
        // answer queued for.
        for (const char *name : {"mine.ncn", "mine.dxf", "x.ncn", "sample.dxf", "other.dxf"})
            QFile::remove(path(name));
        // Written anew because two cases save onto it, each queuing one OK for the overwrite
        // question, and the NCN case reads it as its input.
        write("sample.ncn", ThreeNcn);
        c.before();
        // The steps before may have opened dialogs of their own; after this, the single request
        // left belongs to the command under test.
        fileRequests.clear();
        trigger(c.dialog);
        ASSERT_EQ(fileRequests.size(), 1u);
        EXPECT_EQ(fileRequests[0].kind, FileRequest::Save);
        EXPECT_EQ(fileRequests[0].directory, c.folder);
        EXPECT_EQ(fileRequests[0].fileName, c.fileName);
        EXPECT_EQ(fileRequests[0].filter, c.filter);
        chosenFiles.clear();
        answers.clear();
    }
    // TearDown() does not reset this lookup, so it is removed here, before the next test could
    // inherit it.
    setPrinterLookup({});

    // The CAD drawing proposes "<name>_cad.dxf" beside the converted file, and
    // its Gözat opens there with what the entry holds.
    open(raw);
    fileRequests.clear();
    QTimer::singleShot(0, window.get(), [&] {
        auto *dialog = window->findChild<CadExportDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("fileName"))->text(), path("sample_cad.dxf"));
        // The chooser has no file queued and answers as if cancelled, so browsing records its
        // request and chooses nothing. The reject() that follows ends the modal dialog and lets
        // the trigger below return.
        dialog->findChild<QPushButton *>(QStringLiteral("browse"))->click();
        dialog->reject();
    });
    trigger("cadDrawingAction");
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].directory, folder);
    EXPECT_EQ(fileRequests[0].fileName, path("sample_cad.dxf"));
    EXPECT_EQ(fileRequests[0].filter, QStringLiteral("DXF Çizimi|*.dxf"));
}
