// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The plan view as the user meets it, on a raw point list of a survey
// (default 1,000,000 points): the real conversion window, plan view and
// layers dialog, wired as the program wires them, all four layers on. Each
// step is timed from the user's action to the moment the program is idle
// again (no event left to handle for a quiet spell), so it counts what the
// window does beside drawing: copying and reading records, sizing itself,
// repainting on activation.
//
//   bench_gui_plan_view [--points N] [--dir DIR]
//
// Steps: the conversion window shown (load and convert); "Görünüm" until the
// plan view is painted; single wheel steps over the plot (in and out);
// middle-button drag frames and arrow-key scrolls at magnification 2;
// "Ayarlar" and a click on "Uygula" until the overview is painted again; the
// peak memory of the process with both windows open. Prints each step's wall
// and processor time.
//
// Runs on the offscreen platform with a 1920 × 1080 screen unless
// QT_QPA_PLATFORM says otherwise; under Xvfb with a window manager:
//   QT_QPA_PLATFORM=xcb DISPLAY=:N bench_gui_plan_view
//
// Then, for each kind of input (wheel in and out, a drag frame, an arrow key,
// a resize, "Genel Görünüm"), the time from the input's arrival to the first
// frame of the plot painted after it (wall, and processor time of the
// window's thread) and to the last frame before the program is idle (the
// exact picture; wall and processor time of the process), with the plot
// areas drawn meanwhile; and five wheel notches arriving 25 ms apart from
// another thread, as a quickly turned wheel delivers them: how many plot
// areas were drawn for them.
//
// Bars (1,000,000 points): Görünüm 1.5 s, a wheel step 0.2 s, a drag or
// arrow step 0.2 s, Uygula 0.5 s, peak memory 250 MB; the first frame after
// an input 16 ms of the window thread's processor time.

#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PrintSettings.h"
#include "core/settings/SettingsStore.h"
#include "gui/ConversionWindow.h"
#include "gui/Dialogs.h"
#include "gui/LayersDialog.h"
#include "gui/PaintBox.h"
#include "gui/PlanView.h"

#include "MadeUpSurvey.h"
#include "ProcessUsage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1048576.0 : 0;
}

const PlanView *shownView = nullptr;

// Whether the plan view still draws its exact picture off the window's
// thread (a view that draws every picture at once never does).
template <typename View>
auto drawingPending(const View &view, int) -> decltype(view.plotPending())
{
    return view.plotPending();
}
template <typename View>
bool drawingPending(const View &, long)
{
    return false;
}

// Watches every event of the application: the program is idle once no event
// but the watcher's own tick has arrived for a quiet spell and the plan view
// draws no picture in the background.
class IdleWatch : public QObject
{
public:
    IdleWatch() { qApp->installEventFilter(this); }

    struct Span
    {
        double wall = 0;  ///< seconds from the start to the first tick after the last event
        double cpu = 0;   ///< processor seconds over the same span
    };

    /// Marks the user's action.
    void start()
    {
        m_start = Clock::now();
        m_cpuStart = cpuSeconds();
    }

    /// Handles events until the program has been idle for `quiet`; the span
    /// from start() to the moment it became idle.
    Span waitIdle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300))
    {
        QEventLoop loop;
        QTimer tick;
        m_tick = &tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(2);
        Clock::time_point idleSince = Clock::now();
        double cpuAtIdle = cpuSeconds();
        m_busy = true;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const Clock::time_point now = Clock::now();
            if (m_busy) {
                m_busy = false;
                idleSince = now;
                cpuAtIdle = cpuSeconds();
            } else if ((now - idleSince >= quiet && !(shownView && drawingPending(*shownView, 0)))
                       || now - m_start > std::chrono::seconds(300)) {
                loop.quit();
            }
        });
        tick.start();
        loop.exec();
        m_tick = nullptr;
        return {std::chrono::duration<double>(idleSince - m_start).count(), cpuAtIdle - m_cpuStart};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!(m_tick && watched == m_tick && event->type() == QEvent::Timer))
            m_busy = true;
        return false;
    }

private:
    QTimer *m_tick = nullptr;
    bool m_busy = false;
    Clock::time_point m_start = Clock::now();
    double m_cpuStart = 0;
};

/// Processor time of the calling thread, seconds.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The frames of the plot: the paint box's painted signal, received after the
// view's own handler has drawn the frame.
class FrameWatch
{
public:
    struct Input
    {
        double firstWall = -1;  ///< seconds from the input to the end of its first frame
        double firstCpu = -1;   ///< processor seconds of the window's thread over that span
        double exactWall = -1;  ///< seconds from the input to the end of its last frame
        double exactCpu = -1;   ///< processor seconds of the process over that span
        int frames = 0;
        int draws = 0;          ///< plot areas drawn
    };

    explicit FrameWatch(PaintBox *box)
    {
        QObject::connect(box, &PaintBox::painted, box, [this](QPainter &, const QRect &) {
            if (!m_armed)
                return;
            const Clock::time_point now = Clock::now();
            ++m_input.frames;
            if (m_input.firstWall < 0) {
                m_input.firstWall = std::chrono::duration<double>(now - m_start).count();
                m_input.firstCpu = threadCpuSeconds() - m_threadCpuStart;
            }
            m_input.exactWall = std::chrono::duration<double>(now - m_start).count();
            m_input.exactCpu = cpuSeconds() - m_cpuStart;
        });
    }

    /// Marks the input's arrival (call on the window's thread).
    void arm()
    {
        m_input = Input();
        m_start = Clock::now();
        m_threadCpuStart = threadCpuSeconds();
        m_cpuStart = cpuSeconds();
        m_draws = shownView->plotDraws();
        m_armed = true;
    }

    Input finish()
    {
        m_armed = false;
        m_input.draws = shownView->plotDraws() - m_draws;
        return m_input;
    }

private:
    bool m_armed = false;
    Input m_input;
    Clock::time_point m_start;
    double m_threadCpuStart = 0;
    double m_cpuStart = 0;
    int m_draws = 0;
};

void reportInput(const char *name, const FrameWatch::Input &input)
{
    std::printf("%-34s first frame %7.1f ms wall %7.1f ms thread cpu; exact %7.1f ms wall %7.1f ms cpu; "
                "%d frames, %d areas drawn\n",
                name, input.firstWall * 1e3, input.firstCpu * 1e3, input.exactWall * 1e3, input.exactCpu * 1e3,
                input.frames, input.draws);
    std::fflush(stdout);
}

void report(const char *name, const IdleWatch::Span &span)
{
    std::printf("%-40s %8.3f s wall %8.3f s cpu   peak %7.1f MB, now %7.1f MB   plot areas drawn %d\n", name,
                span.wall, span.cpu, peakMegabytes(), residentMegabytes(), shownView ? shownView->plotDraws() : 0);
    std::fflush(stdout);
}

void reportMedian(const char *name, std::vector<IdleWatch::Span> spans)
{
    if (spans.empty())
        return;
    const auto median = [&spans](double IdleWatch::Span::*field) {
        std::vector<double> values;
        for (const auto &s : spans)
            values.push_back(s.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    double worst = 0;
    for (const auto &s : spans)
        worst = std::max(worst, s.wall);
    std::printf("%-40s %8.3f s wall %8.3f s cpu   (median of %zu, slowest %.3f s wall)\n", name,
                median(&IdleWatch::Span::wall), median(&IdleWatch::Span::cpu), spans.size(), worst);
    std::fflush(stdout);
}

// A screen of 1920 × 1080 for the offscreen platform, as on the machine the
// figures of the issue were taken on.
void useOffscreenScreen(const QString &folder)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QString config = QDir(folder).filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(config));
    file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
}

} // namespace

int main(int argc, char **argv)
{
    int points = 1000000;
    QString dirPath = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--points") && hasValue)
            points = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--dir") && hasValue)
            dirPath = QString::fromLocal8Bit(argv[++i]);
    }
    QTemporaryDir temp(dirPath + QStringLiteral("/plan-bench-XXXXXX"));
    useOffscreenScreen(temp.path());
    const QString settings = temp.filePath(QStringLiteral("Kolmo.reg"));
    qputenv("KOLMO_SETTINGS", QFile::encodeName(settings));
    QApplication app(argc, argv);

    const QString survey = temp.filePath(QStringLiteral("ARAZI.MES"));
    writeSurvey(survey, SurveySite::Rolling, points);
    std::printf("%d points, raw file %.1f MB, platform %s, peak before the windows %.1f MB\n", points,
                QFileInfo(survey).size() / 1048576.0, qPrintable(QGuiApplication::platformName()), peakMegabytes());

    setMessagePresenter([](const MessageRequest &request) {
        std::printf("message: %s\n", qPrintable(request.text));
        return int(mrOk);
    });

    // All four layers on, in three colours, before the layers dialog loads them.
    OpenConversion conversion;
    conversion.settingsSection = QStringLiteral("Tasko\\Kolmo");
    {
        SettingsStore store(settings);
        const QString config = conversion.settingsSection + QStringLiteral("\\Config");
        const int colours[5] = {0, 1, 13, 2, 10};
        store.WriteNumber(config, QStringLiteral("alay"), 1);
        for (int n = 1; n <= 4; ++n) {
            store.WriteNumber(config, QStringLiteral("acik%1").arg(n), 1);
            store.WriteNumber(config, QStringLiteral("renk%1").arg(n), colours[n]);
        }
    }

    // The windows as the program wires them (the main window aside).
    PrintSettings printSettings;
    LayerTable layerTable;
    ConversionWindow conversionWindow(conversion, printSettings);
    LayersDialog layersDialog(layerTable, conversion);
    PlanView planView(printSettings, conversion, layerTable);
    conversionWindow.setDxfOffered(true);
    shownView = &planView;
    conversionWindow.setPlanView(&planView);
    planView.setLayersDialog(&layersDialog);

    IdleWatch watch;
    conversion.file = survey;
    conversion.direction = OpenConversion::Direction::RawToNcn;
    watch.start();
    conversionWindow.show();
    report("conversion window shown (load, convert)", watch.waitIdle());

    PaintBox *box = planView.paintBox();
    const auto centre = [box, &planView] {
        // The middle of what the window shows, in paint-box pixels.
        const QWidget *viewport = box->parentWidget();
        return box->mapFrom(&planView, viewport->mapTo(&planView, viewport->rect().center()));
    };
    const auto post = [](QObject *target, QEvent *event) { QCoreApplication::postEvent(target, event); };

    // Everything after "Görünüm" runs inside the plan view's own event loop.
    FrameWatch frames(box);
    QTimer::singleShot(0, &planView, [&] {
        report("Görünüm until idle", watch.waitIdle());
        reportInput("input: Görünüm", frames.finish());

        std::vector<IdleWatch::Span> wheel;
        for (const int notches : {1, 1, -1, -1, 1}) {
            const QPoint at = centre();
            watch.start();
            post(box, new QWheelEvent(QPointF(at), QPointF(box->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
            const IdleWatch::Span span = watch.waitIdle();
            char name[64];
            std::snprintf(name, sizeof name, "wheel step to magnification %d", planView.viewport().zoomFactor);
            report(name, span);
            wheel.push_back(span);
        }
        reportMedian("wheel step", wheel);

        // Middle-button drag at magnification 2: one frame per pointer move.
        std::vector<IdleWatch::Span> drag;
        QPoint at = centre();
        post(box, new QMouseEvent(QEvent::MouseButtonPress, QPointF(at), QPointF(box->mapToGlobal(at)),
                                  Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier));
        watch.waitIdle(std::chrono::milliseconds(50));
        for (int i = 0; i < 8; ++i) {
            at += i < 4 ? QPoint(-40, -25) : QPoint(40, 25);
            watch.start();
            post(box, new QMouseEvent(QEvent::MouseMove, QPointF(at), QPointF(box->mapToGlobal(at)), Qt::NoButton,
                                      Qt::MiddleButton, Qt::NoModifier));
            drag.push_back(watch.waitIdle());
        }
        post(box, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at), QPointF(box->mapToGlobal(at)),
                                  Qt::MiddleButton, Qt::NoButton, Qt::NoModifier));
        watch.waitIdle(std::chrono::milliseconds(50));
        reportMedian("middle-button drag, per frame", drag);

        std::vector<IdleWatch::Span> keys;
        for (const int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) {
            watch.start();
            post(&planView, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            post(&planView, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
            keys.push_back(watch.waitIdle());
        }
        reportMedian("arrow-key scroll, per step", keys);

        // Each kind of input on its own, from its arrival to its first frame and to the exact picture.
        const auto timed = [&](const char *name, const std::function<void()> &input) {
            frames.arm();
            input();
            watch.start();
            watch.waitIdle();
            reportInput(name, frames.finish());
        };
        const auto wheelAt = [&](int notches) {
            const QPoint p = centre();
            post(box, new QWheelEvent(QPointF(p), QPointF(box->mapToGlobal(p)), QPoint(), QPoint(0, 120 * notches),
                                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
        };
        timed("input: wheel in", [&] { wheelAt(1); });
        timed("input: wheel out", [&] { wheelAt(-1); });
        timed("input: wheel in", [&] { wheelAt(1); });
        at = centre();
        post(box, new QMouseEvent(QEvent::MouseButtonPress, QPointF(at), QPointF(box->mapToGlobal(at)),
                                  Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier));
        watch.waitIdle(std::chrono::milliseconds(50));
        for (int i = 0; i < 2; ++i) {
            at += QPoint(-60, -40);
            timed("input: drag frame", [&] {
                post(box, new QMouseEvent(QEvent::MouseMove, QPointF(at), QPointF(box->mapToGlobal(at)), Qt::NoButton,
                                          Qt::MiddleButton, Qt::NoModifier));
            });
        }
        post(box, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at), QPointF(box->mapToGlobal(at)),
                                  Qt::MiddleButton, Qt::NoButton, Qt::NoModifier));
        watch.waitIdle(std::chrono::milliseconds(50));
        for (const int key : {Qt::Key_Right, Qt::Key_Down}) {
            timed("input: arrow key", [&] {
                post(&planView, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
                post(&planView, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
            });
        }
        timed("input: Genel Görünüm", [&] { planView.findChild<QAction *>(QStringLiteral("overviewAction"))->trigger(); });
        const QSize full = planView.size();
        timed("input: resize smaller", [&] { planView.resize(full - QSize(320, 240)); });
        timed("input: resize back", [&] { planView.resize(full); });

        // The find and the elevation readout under the pointer.
        timed("input: Nokta Bul", [&] { planView.findPoint(QString::number(std::max(1, points / 2))); });
        {
            const QPoint p = centre();
            watch.start();
            post(box, new QMouseEvent(QEvent::MouseButtonPress, QPointF(p), QPointF(box->mapToGlobal(p)), Qt::LeftButton,
                                      Qt::LeftButton, Qt::NoModifier));
            post(box, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(p), QPointF(box->mapToGlobal(p)),
                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            report("input: click, elevation readout", watch.waitIdle());
        }

        // Five notches from a quickly turned wheel: they arrive while the program works.
        for (const int direction : {1, -1}) {
            const QPoint p = centre();
            const QPointF global = box->mapToGlobal(QPointF(p));
            frames.arm();
            std::thread wheelHand([box, p, global, direction] {
                for (int i = 0; i < 5; ++i) {
                    if (i > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(25));
                    QCoreApplication::postEvent(box, new QWheelEvent(QPointF(p), global, QPoint(), QPoint(0, 120 * direction),
                                                                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
                }
            });
            watch.start();
            watch.waitIdle();
            wheelHand.join();
            reportInput(direction > 0 ? "input: five notches in, 25 ms apart" : "input: five notches out, 25 ms apart",
                        frames.finish());
        }

        // "Ayarlar", then "Uygula" once the dialog is idle: timed from the click.
        QTimer::singleShot(0, &layersDialog, [&] {
            report("Ayarlar (layers dialog shown)", watch.waitIdle());
            watch.start();
            frames.arm();
            layersDialog.findChild<QPushButton *>(QStringLiteral("applyButton"))->click();
        });
        watch.start();
        planView.findChild<QAction *>(QStringLiteral("layersAction"))->trigger();
        report("Uygula until idle", watch.waitIdle());
        reportInput("input: Uygula", frames.finish());

        std::printf("%-40s %8.1f MB (%.0f bytes a record)\n", "peak memory, conversion window + plan view",
                    peakMegabytes(), peakMegabytes() * 1048576.0 / std::max(1, points));
        planView.close();
    });
    watch.start();
    frames.arm();
    conversionWindow.findChild<QAction *>(QStringLiteral("viewAction"))->trigger();
    return 0;
}
