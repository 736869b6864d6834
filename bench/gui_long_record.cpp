// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// Timed program: the conversion window with one record of five million
// characters. Prints how long the window takes to show and paint, to scroll
// to the record's end, and to put the Sil question, and how long converting
// a one-megabyte word that is not a number takes to fail.
#include "core/printing/PrintSettings.h"
#include "gui/Dialogs.h"
#include "core/app/OpenConversion.h"
#include "core/KolmoError.h"
#include "gui/ConversionWindow.h"
#include "core/records/RecordFormats.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double millisecondsOf(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

/// Milliseconds from the start of `step` until a real message box is on the
/// screen (it is then closed with İptal).
double millisecondsUntilBox(const std::function<void()> &step)
{
    QElapsedTimer timer;
    double shown = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (shown < 0)
                shown = double(timer.nsecsElapsed()) / 1e6;
            box->reject();
        }
    });
    poll.start(0);
    timer.start();
    step();
    return shown;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("long.MES"));
    {
        QFile file(raw);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("1,100.5,200.25,5,KOSE\r\n2,10,20,30," + QByteArray(5'000'000, 'K') + "\r\n");
    }

    OpenConversion conversion;
    conversion.file = raw;
    conversion.direction = OpenConversion::Direction::RawToNcn;
    PrintSettings printSettings;
    ConversionWindow window(conversion, printSettings);
    auto *list = window.findChild<QListView *>(QStringLiteral("recordList"));
    const double shown = millisecondsOf([&] {
        window.show();
        window.grab();  // paints every row
    });
    const double scrolled = millisecondsOf([&] {
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        window.grab();
    });
    list->setCurrentIndex(list->model()->index(1, 0));
    const double asked = millisecondsUntilBox([&] { window.findChild<QAction *>(QStringLiteral("deleteAction"))->trigger(); });

    const std::string badWord = "1,10,20," + std::string(1'000'000, '9') + "x";
    QString error;
    const double failed = millisecondsOf([&] {
        try {
            const auto point = readRawPoint(badWord);
            (void)point;
        } catch (const KolmoError &e) {
            error = e.message();
        }
    });

    const double errorBox = millisecondsUntilBox([&] { showErrorBox(error, &window); });
    const double shortErrorBox = millisecondsUntilBox([&] { showErrorBox(error.left(120), &window); });

    std::printf("5,000,000-character record: window shown and painted %.1f ms, scrolled to its end %.1f ms, "
                "Sil question %.1f ms\n", shown, scrolled, asked);
    std::printf("1,000,000-character word that is not a number: error after %.1f ms (message %lld characters)\n",
                failed, static_cast<long long>(error.size()));
    std::printf("error box with that message on the screen after %.1f ms; with its first 120 characters %.1f ms\n",
                errorBox, shortErrorBox);
    window.close();
    return 0;
}
