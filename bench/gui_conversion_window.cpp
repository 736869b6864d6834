// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// The conversion window's steps on a large raw point list, timed one by one
// as a user would run them: show (load, convert, list and first paint), a few
// scrolls, Sırala, Sil, Kaydet, DXF and the drawing for CAD; then the coordinate direction on the
// saved file (show and Sırala), and for scale two sorts of the shuffled
// records, one of which has to compare through the collator all the way. Prints each step's wall time and the
// process's peak memory after it.
//
//   bench_gui_rasat_window [--points N] [--locale NAME] [--dir DIR] [--show-only]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "core/printing/PrintSettings.h"
#include "gui/Dialogs.h"
#include "core/app/OpenConversion.h"
#include "gui/CadExportDialog.h"
#include "gui/ConversionWindow.h"
#include "core/records/RecordListModel.h"

#include "MadeUpSurvey.h"
#include "ProcessUsage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

void step(const char *name, const std::function<void()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    run();
    QCoreApplication::processEvents();   // paint what the step changed
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-44s %7.3f s wall %7.3f s cpu   peak %6.1f MB\n", name, seconds, cpuSeconds() - cpuStart,
                peakKb() / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    long points = 1000000;
    QString localeName;
    QString dirPath;
    bool showOnly = false;   // for profiling the conversion alone
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--points") && hasValue)
            points = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--locale") && hasValue)
            localeName = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--dir") && hasValue)
            dirPath = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--show-only"))
            showOnly = true;
    }
    QApplication app(argc, argv);
    QTemporaryDir temp(dirPath.isEmpty() ? QDir::tempPath() + QStringLiteral("/rasat-bench-XXXXXX")
                                         : dirPath + QStringLiteral("/rasat-bench-XXXXXX"));
    const auto file = [&temp](const char *name) { return temp.filePath(QLatin1String(name)); };

    writeSurvey(file("points.csv"), SurveySite::Shuffled, points);
    std::printf("%ld points, raw file %.1f MB, peak before the window %.1f MB\n", points,
                QFileInfo(file("points.csv")).size() / 1048576.0, peakKb() / 1024.0);

    QStringList chosen;
    setFileChooser([&chosen](const FileRequest &) { return chosen.isEmpty() ? QString() : chosen.takeFirst(); });
    setMessagePresenter([](const MessageRequest &request) {
        if (request.caption == AppTitle)
            std::printf("error box: %s\n", qPrintable(request.text));
        return int(mrOk);
    });

    OpenConversion conversion;
    PrintSettings printSettings;
    ConversionWindow window(conversion, printSettings);
    window.setDxfOffered(true);
    QListView *list = window.findChild<QListView *>(QStringLiteral("recordList"));
    if (!localeName.isEmpty())
        qobject_cast<RecordListModel *>(list->model())->setCollationLocale(QLocale(localeName));
    const auto trigger = [&window](const char *name) {
        window.findChild<QAction *>(QLatin1String(name))->trigger();
    };

    conversion.file = file("points.csv");
    conversion.direction = OpenConversion::Direction::RawToNcn;
    step("show raw (load, convert, list, paint)", [&] { window.show(); });
    std::printf("  %lld records, DXF buffer %lld lines\n", (long long)window.records().size(),
                (long long)window.dxfBuffer().lineCount());
    if (showOnly)
        return 0;
    step("scroll: end, middle, start", [&] {
        QScrollBar *bar = list->verticalScrollBar();
        for (const int value : {bar->maximum(), bar->maximum() / 2, 0}) {
            bar->setValue(value);
            QCoreApplication::processEvents();
        }
    });
    step("Sirala", [&] { trigger("sortAction"); });
    step("select the middle record, Sil", [&] {
        list->setCurrentIndex(list->model()->index(list->model()->rowCount() / 2, 0));
        trigger("deleteAction");
    });
    chosen << file("out.ncn");
    step("Kaydet", [&] { trigger("saveAction"); });
    chosen << file("out.dxf");
    step("DXF", [&] { trigger("dxfAction"); });
    // The drawing for CAD, its dialog answered at once; the options go to a
    // settings file of the run's own.
    qputenv("KOLMO_SETTINGS", QFile::encodeName(file("Kolmo.reg")));
    const auto saveCadDrawing = [&](const char *name, const QString &path, bool blocks) {
        step(name, [&] {
            QTimer::singleShot(0, &window, [&] {
                if (auto *dialog = window.findChild<CadExportDialog *>()) {
                    dialog->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(path);
                    dialog->findChild<QCheckBox *>(QStringLiteral("pointBlocks"))->setChecked(blocks);
                    dialog->accept();
                }
            });
            trigger("cadDrawingAction");
        });
    };
    saveCadDrawing("CAD Cizimi", file("cad.dxf"), false);
    saveCadDrawing("CAD Cizimi, point blocks", file("cad-blocks.dxf"), true);
    std::printf("  cad dxf with point blocks %.1f MB\n", QFileInfo(file("cad-blocks.dxf")).size() / 1048576.0);
    std::printf("  ncn %.1f MB, dxf %.1f MB, cad dxf %.1f MB\n", QFileInfo(file("out.ncn")).size() / 1048576.0,
                QFileInfo(file("out.dxf")).size() / 1048576.0, QFileInfo(file("cad.dxf")).size() / 1048576.0);
    step("close", [&] { window.close(); });

    conversion.file = file("out.ncn");
    conversion.direction = OpenConversion::Direction::NcnToCsv;
    step("show coordinates (load, convert, list, paint)", [&] { window.show(); });
    step("Sirala coordinates", [&] { trigger("sortAction"); });
    chosen << file("out.csv");
    step("Kaydet coordinates", [&] { trigger("saveAction"); });
    window.close();

    // The shuffled records plus lines whose order an accent decides (en_US:
    // the tables still suffice) or a letter pair (Czech "ch" after "h": the
    // list has to be sorted through the collator).
    QByteArrayList shuffled = window.records();
    uint64_t state = 99;
    for (qsizetype i = shuffled.size() - 1; i > 0; --i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        shuffled.swapItemsAt(i, qsizetype((state >> 33) % uint64_t(i + 1)));
    }
    const struct
    {
        const char *name;
        QLocale locale;
        QByteArrayList extra;
    } sorts[] = {
        {"sort, accents deciding (en_US)", QLocale(QLocale::English, QLocale::UnitedStates), {"cb", "\xE7" "a", "ca"}},
        {"sort, letter pair deciding (cs_CZ)", QLocale(QLocale::Czech, QLocale::CzechRepublic), {"d", "ch", "h"}},
    };
    for (const auto &sort : sorts) {
        QByteArrayList lines = shuffled;
        lines += sort.extra;
        bool throughCollator = false;
        step(sort.name, [&] { collationOrder(lines, recordCollator(sort.locale), {}, &throughCollator); });
        std::printf("  %s\n", throughCollator ? "sorted through the collator" : "sorted by the weight tables");
    }
    return 0;
}
