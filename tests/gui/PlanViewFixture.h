// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "PlanLayers.h"

#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PrintSettings.h"
#include "gui/Dialogs.h"
#include "gui/PlanView.h"

#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

/// Points every 50 m over 1000 … 2000 east and 5000 … 5300 north: the extent
/// is 900 … 2100 east (1200 m) and 4970 … 5330 north (360 m). On a 600 × 360
/// box that is 2 m a column but 1 m a row.
inline QByteArrayList stretchedGrid()
{
    QByteArrayList lines;
    for (int north = 5000; north <= 5300; north += 50)
        for (int east = 1000; east <= 2000; east += 50)
            lines << QStringLiteral("E%1N%2 %1.000 %2.000 %3.25").arg(east).arg(north).arg(north - 5000).toLatin1();
    return lines;
}

// A plan view on fresh state: its own settings file, every layer on in the
// test colours, and message boxes recorded instead of shown.
class PlanViewFixture : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString settingsPath = dir.filePath(QStringLiteral("Kolmo.reg"));
    QByteArray previousSettings;
    QStringList messages;
    LayerTable layerTable;
    OpenConversion conversion;
    PrintSettings printSettings;
    std::unique_ptr<PlanView> form;

    void SetUp() override
    {
        previousSettings = qgetenv("KOLMO_SETTINGS");
        qputenv("KOLMO_SETTINGS", settingsPath.toLocal8Bit());
        conversion.settingsSection = QStringLiteral("Tasko\\Kolmo");
        showAllLayersInTestColours(layerTable);
        setMessagePresenter([this](const MessageRequest &request) {
            messages << request.caption + QStringLiteral(": ") + request.text;
            return int(mrOk);
        });
        form = std::make_unique<PlanView>(printSettings, conversion, layerTable);
    }

    void TearDown() override
    {
        form.reset();
        setMessagePresenter({});
        qputenv("KOLMO_SETTINGS", previousSettings);
    }

    /// Handles events until the plan view's exact picture is drawn and shown
    /// (plots the view draws off its thread); returns at once otherwise.
    void waitForPlot()
    {
        do {
            while (form->plotPending())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QApplication::processEvents();  // the repaint with the picture, which may ask for another
        } while (form->plotPending());
    }

    /// Another window becomes active and then the view again, as when a
    /// dialog, question or print shown from the view ends.
    void leaveAndReturn()
    {
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QApplication::processEvents();
        ASSERT_FALSE(form->isActiveWindow());
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        ASSERT_TRUE(form->isActiveWindow());
    }
};
