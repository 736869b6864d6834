// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/PrintWorker.h"

#include "gui/Dialogs.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

int &progressDelay()
{
    static int delay = DefaultProgressDelay;
    return delay;
}

/// Qt's PDF writer compresses each finished page through buffers of
/// megabytes that it takes and gives back page after page. With the C
/// library's default, the worker thread's heap grows and shrinks around them
/// on every page, and the page faults that follow cost more than drawing the
/// page (a 50,000-record summary: 4.1 s of processor time against 1.5 s).
/// Keeping 64 MB at the top of a heap when it grows or is trimmed ends the
/// churn; it applies to the whole program from the first print job on.
void keepHeapPadding()
{
#ifdef __GLIBC__
    static const bool kept = mallopt(M_TOP_PAD, 64 << 20) == 1;
    Q_UNUSED(kept);
#endif
}

} // namespace

PrintProgress PrintJobControl::progress()
{
    return [this](qsizetype done, qsizetype total) {
        m_total = total;
        m_done = done;
        return !m_cancelled;
    };
}

int PrintJobControl::permille() const
{
    const qint64 total = m_total, done = m_done;
    return total > 0 ? int(qBound(qint64(0), done * 1000 / total, qint64(1000))) : 0;
}

void runWithProgress(QWidget *parent, const QString &title, PrintJobControl &control,
                     const std::function<void()> &work)
{
    keepHeapPadding();
    std::exception_ptr error;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop loop;
    bool finished = false;
    QObject::connect(worker.get(), &QThread::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    worker->start();

    // A short job ends before any window shows. Until the progress window
    // blocks the others, input waits, so no click can start a second job.
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
    delay.start(progressDelay());
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!finished) {
        QProgressDialog window(QStringLiteral("Yazdırılıyor…"), QStringLiteral("İptal"), 0, 1000,
                               askingWindow(parent));
        window.setObjectName(QStringLiteral("printProgress"));
        window.setWindowTitle(title);
        fitTitle(&window);
        window.setWindowModality(Qt::ApplicationModal);
        window.setAutoClose(false);
        window.setAutoReset(false);
        window.setMinimumDuration(0);
        // İptal, Esc and the window's close button all ask the drawing to
        // stop at its next report, or after the page being written. The
        // window comes back until then, so that nothing else can start.
        const auto stop = [&] {
            control.cancel();
            // (The button may be the sender: disabled, not deleted.)
            if (auto *button = window.findChild<QPushButton *>())
                button->setEnabled(false);
            window.setLabelText(QStringLiteral("İptal ediliyor…"));
            QMetaObject::invokeMethod(&window, [&] { window.show(); }, Qt::QueuedConnection);
        };
        QObject::connect(&window, &QProgressDialog::canceled, &window, stop);
        QObject::connect(&window, &QDialog::finished, &window, stop);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &window, [&] {
            const int permille = control.permille();
            // Everything drawn, the device still writes the last page (a
            // framed plot of many points takes a while): a busy bar says so.
            if (permille == 1000 && window.maximum() != 0 && !control.cancelled()) {
                window.setLabelText(QStringLiteral("Sayfa yazılıyor…"));
                window.setRange(0, 0);
            }
            if (window.maximum() != 0)
                window.setValue(permille);
        });
        tick.start(100);
        window.setValue(control.permille());
        window.show();
        if (!finished)
            loop.exec();
    }
    worker->wait();
    if (error)
        std::rethrow_exception(error);
}

void setProgressDelay(int milliseconds)
{
    progressDelay() = milliseconds;
}
