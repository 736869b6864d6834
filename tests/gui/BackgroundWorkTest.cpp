// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/BackgroundWork.h"

#include "core/KolmoError.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Finds the dialog among the application's top-level widgets, since the tests hold no pointer to
// it. One that exists but is hidden does not count, so a null result means the user would see no
// progress window at this moment.
QProgressDialog *progressDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QProgressDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Work that reports progress every 10 ms for up to `ms`, stopping when told.
bool slowWork(const WorkProgress &progress, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // The cast keeps the fraction from being cut to 0 by integer division: 50 ms of 100
        // reports 0.5. The loop condition keeps the reported values below 1 unless the clock
        // passes `ms` in between.
        if (!progress(double(clock.elapsed()) / ms))
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

TEST(BackgroundWork, QuickWorkShowsNoDialog)
{
    bool seen = false;
    QTimer peek;
    // The timer can fire only while runInBackground keeps the event loop turning; `seen` stays set
    // once a dialog has been sighted, however briefly.
    QObject::connect(&peek, &QTimer::timeout, [&] { seen = seen || progressDialog(); });
    peek.start(20);
    EXPECT_TRUE(runInBackground(nullptr, QStringLiteral("…"), [](const WorkProgress &p) { return slowWork(p, 100); }));
    EXPECT_FALSE(seen);
}

TEST(BackgroundWork, PastTheDelayADialogWhoseIptalStopsTheWork)
{
    QElapsedTimer clock;
    clock.start();
    qint64 shownAt = -1;
    QTimer peek;
    QObject::connect(&peek, &QTimer::timeout, [&] {
        QProgressDialog *dialog = progressDialog();
        // Only the first sighting is timed and clicked; later ticks find shownAt set and do
        // nothing.
        if (dialog && shownAt < 0) {
            shownAt = clock.elapsed();
            EXPECT_EQ(dialog->labelText(), QStringLiteral("Yüzey hesaplanıyor"));
            QPushButton *cancel = dialog->findChild<QPushButton *>();
            ASSERT_TRUE(cancel);
            EXPECT_EQ(cancel->text(), QStringLiteral("İptal"));
            cancel->click();
        }
    });
    peek.start(20);
    const bool finished = runInBackground(nullptr, QStringLiteral("Yüzey hesaplanıyor"),
                                          [](const WorkProgress &p) { return slowWork(p, 5000); });
    EXPECT_FALSE(finished);
    EXPECT_GE(shownAt, 300);
    // Left alone the work would take 5000 ms, so ending under 4000 ms shows that the click cut it
    // short.
    EXPECT_LT(clock.elapsed(), 4000) << "the work stopped at İptal";
}

TEST(BackgroundWork, AnErrorOfTheWorkComesBackToTheWindow)
{
    EXPECT_THROW(runInBackground(nullptr, QString(), [](const WorkProgress &) -> bool { throw KolmoError(std::string("x")); }),
                 KolmoError);
}
