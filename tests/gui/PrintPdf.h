// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

// Reading printouts back: every print test prints to a PDF file through the
// "no printer" path and inspects it with the poppler tools.

#include "gui/Dialogs.h"
#include "gui/PrintJob.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

#include <algorithm>

namespace printpdf {

/// Output of a poppler tool (stdout), empty when it failed.
inline QByteArray runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

inline int pageCount(const QString &pdf)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

/// Text of page `page` (1-based), laid out as on the page.
inline QString pageText(const QString &pdf, int page)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                      QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")}));
}

/// A word on a page with its box in points (1/72 inch) from the top-left corner.
struct Word
{
    QString text;
    double xMin, yMin, xMax, yMax;
};

/// The words of page `page`, in reading order.
inline QVector<Word> pageWords(const QString &pdf, int page)
{
    const QString html = QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                              QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")}));
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    QVector<Word> words;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        words.push_back({text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

/// Page `page` rendered at `dpi` dots per inch.
inline QImage pageImage(const QString &pdf, int page, int dpi, const QString &workDir)
{
    const QString prefix = workDir + QStringLiteral("/page");
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf,
             prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

/// The part `area` (printer pixels at the PDF resolution) of page `page`,
/// rendered at `dpi`; much quicker than a whole page.
inline QImage pageCrop(const QString &pdf, int page, const QRect &area, int dpi, const QString &workDir)
{
    const QString prefix = workDir + QStringLiteral("/crop");
    const double f = double(dpi) / PdfResolution;
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-x"),
             QString::number(qRound(area.x() * f)), QStringLiteral("-y"), QString::number(qRound(area.y() * f)),
             QStringLiteral("-W"), QString::number(qRound(area.width() * f)), QStringLiteral("-H"),
             QString::number(qRound(area.height() * f)), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

/// Pixels of `image` whose strongest channel is `channel` (0 red, 1 green,
/// 2 blue) by more than `margin` over the other two.
inline int pixelsOfChannel(const QImage &image, int channel, int margin = 60)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
            count += v[channel] - std::max(v[(channel + 1) % 3], v[(channel + 2) % 3]) > margin;
        }
    return count;
}

/// The words of a page that are smaller than `height` points, joined in
/// reading order (turned text comes out in pieces).
inline QString smallText(const QVector<Word> &words, double height)
{
    QString text;
    for (const Word &w : words)
        if (w.yMax - w.yMin < height)
            text += w.text;
    return text;
}

/// Points (1/72 inch) of `pixels` printer pixels at the PDF resolution.
inline double pointsOf(double pixels)
{
    return pixels * 72.0 / PdfResolution;
}

/// Keeps `image` as <KOLMO_PRINT_KEEP>/<name>.png when that folder is set, for a look.
inline void keepImage(const QImage &image, const QString &name)
{
    const QString keep = qEnvironmentVariable("KOLMO_PRINT_KEEP");
    if (!keep.isEmpty())
        image.save(keep + QLatin1Char('/') + name + QStringLiteral(".png"));
}

/// Sends every print job to a PDF file in a temporary folder: no printer,
/// and the save dialog answers with `pdf` (recording what it was asked).
class PdfPrinting
{
public:
    PdfPrinting()
    {
        pdf = dir.filePath(QStringLiteral("out.pdf"));
        setPrinterLookup([] { return QString(); });
        setFileChooser([this](const FileRequest &r) {
            requests.push_back(r);
            return pdf;
        });
        setMessagePresenter([this](const MessageRequest &m) {
            messages.push_back(m);
            return answer;
        });
    }
    ~PdfPrinting()
    {
        // KOLMO_PRINT_KEEP=<folder> keeps the last printout of each test for a look.
        const QString keep = qEnvironmentVariable("KOLMO_PRINT_KEEP");
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (!keep.isEmpty() && test && QFile::exists(pdf)) {
            const QString copy = keep + QLatin1Char('/') + QString::fromLatin1(test->name()) + QStringLiteral(".pdf");
            QFile::remove(copy);
            QFile::copy(pdf, copy);
        }
        setPrinterLookup({});
        setFileChooser({});
        setMessagePresenter({});
    }
    PdfPrinting(const PdfPrinting &) = delete;
    PdfPrinting &operator=(const PdfPrinting &) = delete;

    QTemporaryDir dir;
    QString pdf;
    QVector<FileRequest> requests;
    QVector<MessageRequest> messages;
    int answer = mrOk;
};

} // namespace printpdf
