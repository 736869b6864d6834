// Timed program: the conversion window with one record of five million
// characters. Prints how long the window takes to show and paint, to scroll
// to the record's end, and to put the Sil question, and how long converting
// a one-megabyte word that is not a number takes to fail.
#include "app/Dialogs.h"
#include "app/Hesap.h"
#include "app/KolmoError.h"
#include "conversion/Rasat.h"
#include "conversion/RecordFormats.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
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
    setMessagePresenter([](const MessageRequest &) { return int(mrCancel); });

    CurrentFile = raw;
    RawMode = true;
    TFormRasat window;
    auto *list = window.findChild<QListView *>(QStringLiteral("ListBox2"));
    const double shown = millisecondsOf([&] {
        window.show();
        window.grab();  // paints every row
    });
    const double scrolled = millisecondsOf([&] {
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        window.grab();
    });
    list->setCurrentIndex(list->model()->index(1, 0));
    const double asked = millisecondsOf([&] { window.findChild<QAction *>(QStringLiteral("MenuSil"))->trigger(); });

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

    std::printf("5,000,000-character record: window shown and painted %.1f ms, scrolled to its end %.1f ms, "
                "Sil question %.1f ms\n", shown, scrolled, asked);
    std::printf("1,000,000-character word that is not a number: error after %.1f ms (message %lld characters)\n",
                failed, static_cast<long long>(error.size()));
    window.close();
    return 0;
}
