// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/PrintJob.h"

#include "gui/Dialogs.h"
#include "core/app/OpenConversion.h"
#include "core/KolmoError.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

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

bool printOnPrinter(const QString &name, const QString &jobTitle, bool landscape, const PageRenderer &render)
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
    QPainter painter;
    if (!painter.begin(&printer))
        throw KolmoError(printerRefused(name));
    if (!render(printer, painter)) {
        printer.abort();
        painter.end();
        throw KolmoError(jobFailed());
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error
        || printer.printerState() == QPrinter::Aborted)
        throw KolmoError(jobFailed());
    return true;
}

bool printToPdf(QWidget *parent, const QString &jobTitle, bool landscape, const QString &pdfFolder,
                const PageRenderer &render)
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
    if (QFileInfo::exists(path)) {
        QApplication::beep();
        const int answer = showMessage({path + QStringLiteral(" Dosyasının üzerine yazılacak. Onaylıyormusunuz."),
                                        QStringLiteral("Uyarı"), MB_OKCANCEL | MB_ICONWARNING, parent});
        if (answer != mrOk)
            return false;
    }

    // The file appears only once the whole document is written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KolmoError(QStringLiteral("\"%1\" dosyası oluşturulamadı. %2").arg(path, file.errorString()));

    WaitCursor wait;
    bool complete = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(jobTitle);
        writer.setCreator(AppTitle);
        writer.setResolution(PdfResolution);
        writer.setPageLayout(a4Layout(landscape));
        QPainter painter;
        if (painter.begin(&writer)) {
            complete = render(writer, painter);
            complete = painter.end() && complete;
        }
    }
    if (!complete) {
        file.cancelWriting();
        throw KolmoError(jobFailed());
    }
    if (!file.commit())
        throw KolmoError(QStringLiteral("\"%1\" dosyası yazılamadı. %2").arg(path, file.errorString()));
    return true;
}

} // namespace

QString pdfFolderOf(const OpenConversion &conversion)
{
    return conversion.file == NoFile ? QString() : folderOf(conversion.file);
}

bool runPrintJob(QWidget *parent, const QString &jobTitle, bool landscape, const QString &pdfFolder,
                 const PageRenderer &render)
{
    const QString printer = lookupHook() ? lookupHook()() : QPrinterInfo::defaultPrinterName();
    if (printer.isEmpty())
        return printToPdf(parent, jobTitle, landscape, pdfFolder, render);
    return printOnPrinter(printer, jobTitle, landscape, render);
}

void setPrinterLookup(std::function<QString()> lookup)
{
    lookupHook() = std::move(lookup);
}
