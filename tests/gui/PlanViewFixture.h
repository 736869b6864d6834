// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "PlanLayers.h"

#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PrintSettings.h"
#include "gui/Dialogs.h"
#include "gui/PlanView.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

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
};
