// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/BackgroundWork.h"

#include "core/KolmoError.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <new>

// Runs the work on a second thread while a local event loop keeps the calling thread handling
// events, and returns only after that thread has ended. Progress and cancellation cross between
// the threads as atomics; the result and a caught exception are plain variables, read only after
// the thread has been joined. Two timers on the calling thread show the dialog late and refresh
// its bar.
bool runInBackground(QWidget *parent, const QString &label, const std::function<bool(const WorkProgress &)> &work,
                     int showAfterMs)
{
    std::atomic<double> done{0};
    std::atomic<bool> cancelled{false};
    bool result = false;
    std::exception_ptr failure;
    const WorkProgress progress = [&](double share) {
        done.store(share, std::memory_order_relaxed);
        return !cancelled.load(std::memory_order_relaxed);
    };
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            result = work(progress);
        } catch (const std::bad_alloc &) {
            // Never Qt's or the library's English text: what the user can do about it.
            failure = std::make_exception_ptr(
                KolmoError(QStringLiteral("Bu iş için bellek yetmedi. Daha az nokta ya da daha büyük bir eğri aralığı deneyin.")));
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is kept and
            // thrown again by the caller's thread.
            failure = std::current_exception();
        }
    }));

    QProgressDialog dialog(label, QStringLiteral("İptal"), 0, 1000, parent);
    dialog.setObjectName(QStringLiteral("surfaceProgress"));
    dialog.setWindowTitle(QStringLiteral("Yüzey"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(0);
    dialog.reset();  // hidden until the timer shows it
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] { cancelled = true; });

    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &dialog, [&] {
        if (!cancelled)
            dialog.show();
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        // The bar has 1000 steps, so a share of 0.25 sets 250.
        if (dialog.isVisible())
            dialog.setValue(int(done.load(std::memory_order_relaxed) * 1000));
    });
    thread->start();
    show.start(showAfterMs);
    tick.start(50);
    loop.exec();
    // Joining makes the worker's writes to result and failure visible here.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
    // A cancellation wins even when the work still finished with true.
    return result && !cancelled;
}
