#include "gui/PrintWorker.h"

#include "gui/Dialogs.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

namespace {

int &progressDelay()
{
    static int delay = DefaultProgressDelay;
    return delay;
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
        window.setWindowModality(Qt::ApplicationModal);
        window.setAutoClose(false);
        window.setAutoReset(false);
        window.setMinimumDuration(0);
        QObject::connect(&window, &QProgressDialog::canceled, &window, [&] {
            control.cancel();
            // The drawing stops at its next report, or after the page being
            // written; the window stays until then so that nothing else starts.
            // (The button is the sender: disabled, not deleted.)
            if (auto *button = window.findChild<QPushButton *>())
                button->setEnabled(false);
            window.setLabelText(QStringLiteral("İptal ediliyor…"));
            window.show();
        });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &window, [&] { window.setValue(control.permille()); });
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
