// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/printing/PrintProgress.h"

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

// A print job draws its pages on a worker thread, so that the program keeps
// painting its windows; the thread that started it shows how far it got and
// lets the user stop it. Only the drawing runs there: widgets and message
// boxes stay on the thread of the windows.

/// How far a print job got and whether the user asked it to stop; shared by
/// the worker that draws and the window that shows the progress.
class PrintJobControl
{
public:
    /// The progress the drawing reports to: records how far it got, and
    /// answers false once the user has pressed "İptal".
    PrintProgress progress();
    /// Asks the drawing to stop at its next report.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    /// How far the drawing got, in thousandths of its total.
    int permille() const;

private:
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::atomic<bool> m_cancelled{false};
};

/// Runs `work` on a worker thread and returns once it has finished; an error
/// it throws is thrown again here. Meanwhile the windows keep painting but
/// take no input; once the work has taken longer than the progress delay, a
/// modal window "Yazdırılıyor…" titled `title`, above `parent`'s window
/// (objectName "printProgress"), shows how far `control` got and offers
/// "İptal", which asks the work to stop.
void runWithProgress(QWidget *parent, const QString &title, PrintJobControl &control,
                     const std::function<void()> &work);

/// Milliseconds a job runs before its progress window shows.
inline constexpr int DefaultProgressDelay = 400;
/// Sets that delay (tests; 0 shows the window at once).
void setProgressDelay(int milliseconds);
