// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// Saves the drawing for CAD through the real conversion window, for the
// read-back test: opens the window on a raw file, deletes the records of the
// given point numbers with Sil, then answers the CAD Çizimi dialog.
//
//     window_drawing RAWFILE OUT.dxf [--blocks] [NUMBER...]

#include "core/app/OpenConversion.h"
#include "core/printing/PrintSettings.h"
#include "gui/CadExportDialog.h"
#include "gui/ConversionWindow.h"
#include "gui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    qputenv("KOLMO_SETTINGS", settingsDir.filePath(QStringLiteral("Kolmo.reg")).toLocal8Bit());
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: window_drawing RAWFILE OUT.dxf [--blocks] [NUMBER...]\n");
        return 2;
    }
    const QString raw = args.takeFirst(), out = args.takeFirst();
    const bool blocks = args.removeAll(QStringLiteral("--blocks")) > 0;

    setMessagePresenter([](const MessageRequest &) { return int(mrOk); });
    OpenConversion conversion;
    PrintSettings printSettings;
    ConversionWindow window(conversion, printSettings);
    conversion.file = raw;
    conversion.direction = OpenConversion::Direction::RawToNcn;
    window.setDxfOffered(true);
    window.show();

    auto *list = window.findChild<QListView *>(QStringLiteral("recordList"));
    auto *remove = window.findChild<QAction *>(QStringLiteral("deleteAction"));
    for (const QString &number : std::as_const(args)) {
        // The record whose point number (its first word) is `number`.
        int row = -1;
        for (int i = 0; i < window.records().size() && row < 0; ++i)
            if (window.records()[i].trimmed().startsWith(number.toLatin1() + ' '))
                row = i;
        if (row < 0) {
            std::fprintf(stderr, "no record %s\n", qPrintable(number));
            return 1;
        }
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
        remove->trigger();
    }

    QTimer::singleShot(0, &window, [&] {
        auto *dialog = window.findChild<CadExportDialog *>();
        dialog->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(out);
        dialog->findChild<QCheckBox *>(QStringLiteral("pointBlocks"))->setChecked(blocks);
        dialog->accept();
    });
    window.findChild<QAction *>(QStringLiteral("cadDrawingAction"))->trigger();
    return QFile::exists(out) ? 0 : 1;
}
