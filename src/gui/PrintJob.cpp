// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/PrintJob.h"

#include "gui/Dialogs.h"
#include "gui/PrintWorker.h"
#include "core/app/OpenConversion.h"
#include "core/files/OutputFiles.h"
#include "core/KolmoError.h"
#include "core/printing/PdfPageJoin.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace {

std::function<QString()> &lookupHook()
{
    static std::function<QString()> hook;
    return hook;
}

/// The hourglass for the length of a job.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QPageLayout a4Layout(bool landscape)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

QString printerRefused(const QString &name)
{
    return QStringLiteral("\"%1\" yazıcısı yazdırma işini kabul etmedi. "
                          "Yazıcının açık ve hazır olduğunu denetleyip yeniden deneyin.")
        .arg(name);
}

QString jobFailed()
{
    return QStringLiteral("Yazdırma işi tamamlanamadı ve iptal edildi; hiçbir sayfa yazdırılmadı. "
                          "Yazıcıyı denetleyip yeniden deneyin.");
}

/// Tells the user that İptal stopped the job and nothing was printed.
void tellCancelled(QWidget *parent)
{
    showMessage({PrintCancelledText, QStringLiteral("Bilgi"), MB_OK | MB_ICONINFORMATION, parent});
}

bool printOnPrinter(QWidget *parent, const QString &name, const QString &jobTitle, bool landscape,
                    const LongPageRenderer &render)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        throw KolmoError(printerRefused(name));
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid())
        throw KolmoError(printerRefused(name));
    printer.setDocName(jobTitle);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(a4Layout(landscape).orientation());
    // The whole sheet is the page, so that a millimetre on the page is a
    // millimetre of paper and the plot keeps its scale.
    printer.setFullPage(true);

    WaitCursor wait;
    PrintJobControl control;
    bool begun = false, complete = false;
    runWithProgress(parent, jobTitle, control, [&] {
        QPainter painter;
        begun = painter.begin(&printer);
        if (!begun)
            return;
        // A printer would put each part of a long page on a sheet of its own.
        complete = render(printer, painter, control.progress(), {});
        // The job reaches the printer only when it ends: aborted before, nothing prints.
        if (!complete || control.cancelled()) {
            printer.abort();
            painter.end();
            complete = false;
            return;
        }
        complete = painter.end() && printer.printerState() != QPrinter::Error
                   && printer.printerState() != QPrinter::Aborted;
    });
    if (!begun)
        throw KolmoError(printerRefused(name));
    if (control.cancelled() && !complete) {
        tellCancelled(parent);
        return false;
    }
    if (!complete)
        throw KolmoError(jobFailed());
    return true;
}

/// Passes writes on to `file` and remembers the first that failed: Qt's PDF
/// writer carries on past a failed write, and a file forgets it when closed.
class WriteWatch : public QIODevice
{
public:
    explicit WriteWatch(QFile &file) : m_file(file) { open(QIODevice::WriteOnly); }
    /// The reason of the first failed write, or an empty text.
    const QString &failure() const { return m_failure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failure.isEmpty() && m_file.write(data, size) == size)
            return size;
        // The system's reason, as the write left it ("File too large").
        const int error = errno;
        if (m_failure.isEmpty())
            m_failure = error ? qt_error_string(error) : m_file.errorString();
        return -1;
    }

private:
    QFile &m_file;
    QString m_failure;
};

/// Draws the job as a PDF document into `device`. With `parted`, the
/// renderer may begin hidden parts of a long page (a hidden page each), and
/// `*parted` tells whether it did; a failed write seen by `watch` refuses the
/// next part.
bool drawPdf(QIODevice &device, const QString &jobTitle, bool landscape, PrintJobControl &control,
             const LongPageRenderer &render, bool *parted, const WriteWatch *watch = nullptr)
{
    QPdfWriter writer(&device);
    writer.setTitle(jobTitle);
    writer.setCreator(AppTitle);
    writer.setResolution(PdfResolution);
    writer.setPageLayout(a4Layout(landscape));
    // A part the writer refuses stops the drawing, and the job fails.
    bool refused = false;
    std::function<bool()> nextPart;
    if (parted)
        nextPart = [&] {
            *parted = true;
            refused = !writer.newPage() || (watch && !watch->failure().isEmpty());
            return !refused;
        };
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const bool complete = render(writer, painter, control.progress(), nextPart);
    return painter.end() && complete && !refused;
}

/// Copies what `from` holds, from its start, to `to`; a failed write shows at the commit.
bool copyFile(QFile &from, QIODevice &to)
{
    if (!from.flush() || !from.seek(0))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 n; (n = from.read(block.data(), block.size())) != 0;)
        if (n < 0 || to.write(block.constData(), n) != n)
            return false;
    return true;
}

/// Draws a long page in parts into a temporary file beside `file`, then
/// writes into `file` the parts joined into one page, or, no part begun, the
/// document as drawn. Returns false when the drawing failed or was stopped;
/// throws KolmoError when the temporary file or the join fails.
bool drawPdfInParts(StagedFile &file, const QString &jobTitle, bool landscape, PrintJobControl &control,
                    const LongPageRenderer &render)
{
    // Beside the PDF, not in a temporary folder that may be memory; removed
    // from its folder at once, so that nothing is left of it whatever ends
    // the program.
    QTemporaryFile drawn(QFileInfo(file.target()).absolutePath() + QStringLiteral("/.kolmo-print-XXXXXX"));
    if (!drawn.open())
        throw KolmoError(drawn.errorString());
    if (::unlink(QFile::encodeName(drawn.fileName()).constData()) == 0)
        drawn.setAutoRemove(false);
    bool parted = false;
    WriteWatch watched(drawn);
    const bool complete = drawPdf(watched, jobTitle, landscape, control, render, &parted, &watched);
    if (control.cancelled())
        return false;
    if (!watched.failure().isEmpty())
        throw KolmoError(watched.failure());
    if (!complete)
        return false;
    if (!drawn.flush())
        throw KolmoError(drawn.errorString());
    if (parted)
        return joinPdfPages(drawn, file, [&control] { return control.cancelled(); });
    return copyFile(drawn, file);
}

bool printToPdf(QWidget *parent, const QString &jobTitle, bool landscape, const QString &pdfFolder,
                const LongPageRenderer &render, bool inParts)
{
    FileRequest request;
    request.kind = FileRequest::Save;
    request.title = QStringLiteral("Yazıcı bulunamadı: çıktının kaydedileceği PDF dosyası");
    request.filter = QStringLiteral("PDF Dosyası|*.pdf");
    request.defaultSuffix = QStringLiteral("pdf");
    request.directory = pdfFolder;
    request.fileName = jobTitle + QStringLiteral(".pdf");
    const QString path = chooseFile(parent, request);
    if (path.isEmpty())
        return false;
    // The rule of every save: a folder, a device, a pipe or a link that
    // leads nowhere is never replaced nor written through.
    const QString refused = refusedTargetReason(path);
    if (!refused.isEmpty())
        throw KolmoError(QStringLiteral("\"%1\" dosyası oluşturulamadı. %2").arg(path, refused));
    if (QFileInfo::exists(path)) {
        QApplication::beep();
        const int answer = showMessage({path + QStringLiteral(" Dosyasının üzerine yazılacak. Onaylıyormusunuz."),
                                        QStringLiteral("Uyarı"), MB_OKCANCEL | MB_ICONWARNING, parent});
        if (answer != mrOk)
            return false;
    }

    WaitCursor wait;
    PrintJobControl control;
    enum class Outcome { NotCreated, Incomplete, Cancelled, NotWritten, Written } outcome = Outcome::NotCreated;
    QString fileError;
    // A write past the file-size limit fails ("File too large") instead of
    // ending the program.
    const OutputSignalGuard cleanup;
    runWithProgress(parent, jobTitle, control, [&] {
        // The file appears only once the whole document is written, through
        // the placement of every output; pages go to its staged file as they
        // are finished, and a job that does not end leaves nothing behind.
        std::unique_ptr<StagedFile> file;
        try {
            file = std::make_unique<StagedFile>(path, true);
        } catch (const OutputError &e) {
            fileError = e.reason().isEmpty() ? e.message() : e.reason();
            return;
        }
        bool complete = false;
        try {
            complete = inParts ? drawPdfInParts(*file, jobTitle, landscape, control, render)
                               : drawPdf(*file, jobTitle, landscape, control, render, nullptr);
            if (!file->writeError().isEmpty())
                throw KolmoError(file->writeError());
            if (control.cancelled() || !complete) {
                outcome = control.cancelled() ? Outcome::Cancelled : Outcome::Incomplete;
                return;
            }
            file->finish();
            placeOutputs({file.get()});
        } catch (const KolmoError &e) {
            fileError = e.message();
            outcome = Outcome::NotWritten;
            return;
        }
        outcome = Outcome::Written;
    });
    switch (outcome) {
    case Outcome::NotCreated:
        throw KolmoError(QStringLiteral("\"%1\" dosyası oluşturulamadı. %2").arg(path, fileError));
    case Outcome::Incomplete:
        throw KolmoError(jobFailed());
    case Outcome::Cancelled:
        tellCancelled(parent);
        return false;
    case Outcome::NotWritten:
        throw KolmoError(QStringLiteral("\"%1\" dosyası yazılamadı. %2").arg(path, fileError));
    case Outcome::Written:
        break;
    }
    return true;
}

bool runJob(QWidget *parent, const QString &jobTitle, bool landscape, const QString &pdfFolder,
            const LongPageRenderer &render, bool inParts)
{
    const QString printer = lookupHook() ? lookupHook()() : QPrinterInfo::defaultPrinterName();
    if (printer.isEmpty())
        return printToPdf(parent, jobTitle, landscape, pdfFolder, render, inParts);
    return printOnPrinter(parent, printer, jobTitle, landscape, render);
}

} // namespace

QString pdfFolderOf(const OpenConversion &conversion)
{
    return conversion.file == NoFile ? QString() : folderOf(conversion.file);
}

bool runPrintJob(QWidget *parent, const QString &jobTitle, bool landscape, const QString &pdfFolder,
                 const PageRenderer &render)
{
    return runJob(parent, jobTitle, landscape, pdfFolder,
                  [&render](QPagedPaintDevice &device, QPainter &painter, const PrintProgress &progress,
                            const std::function<bool()> &) { return render(device, painter, progress); },
                  false);
}

bool runLongPagePrintJob(QWidget *parent, const QString &jobTitle, bool landscape, const QString &pdfFolder,
                         const LongPageRenderer &render)
{
    return runJob(parent, jobTitle, landscape, pdfFolder, render, true);
}

void setPrinterLookup(std::function<QString()> lookup)
{
    lookupHook() = std::move(lookup);
}
