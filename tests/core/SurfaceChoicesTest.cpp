// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/surface/SurfaceDxf.h"
#include "core/surface/SurfaceSettings.h"

#include "core/KolmoError.h"
#include "core/settings/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The surface's settings of the plan view and of the drawing for CAD, as
// stored in the settings file and read back by a later start.

namespace {

const QString Section = QStringLiteral("Tasko\\Kolmo");

class SurfaceChoicesTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("Kolmo.reg"));
    // Read through a second store on the same file: nothing comes from a cache.
    QString stored(const QString &section, const char *name) const
    {
        return SettingsStore(file).ReadText(section, QLatin1String(name), QStringLiteral("<missing>"));
    }
};

} // namespace

TEST_F(SurfaceChoicesTest, ThePlanViewsSurfaceSettingsComeBackAtTheNextStart)
{
    const QString section = surfaceSettingsSection(Section);
    const struct
    {
        const char *name;
        SurfaceSettings settings;
        const char *interval, *edge;   // the texts stored, by hand
    } cases[] = {
        {"typed values", {true, {0.3, 4}, 12.5}, "0.3", "12.5"},
        {"off, automatic edge", {false, {2.5, 1}, 0}, "2.5", "0"},
        {"a long edge with many digits", {true, {1, 5}, 1234.5678}, "1", "1234.5678"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            SettingsStore store(file);
            writeSurfaceSettings(store, section, c.settings);
        }
        EXPECT_EQ(stored(section, "aralik"), QLatin1String(c.interval));
        EXPECT_EQ(stored(section, "kenar"), QLatin1String(c.edge));
        const SurfaceSettings back = readSurfaceSettings(SettingsStore(file), section);
        EXPECT_EQ(back.enabled, c.settings.enabled);
        EXPECT_EQ(back.contours.interval, c.settings.contours.interval);
        EXPECT_EQ(back.contours.indexEvery, c.settings.contours.indexEvery);
        EXPECT_EQ(back.maxEdge, c.settings.maxEdge);
    }
}

TEST_F(SurfaceChoicesTest, TheCadDialogsSurfaceChoicesComeBackAtTheNextStart)
{
    // Nothing stored: contours and triangles off, 1 m, every 5th, automatic edge.
    const SurfaceCadChoices fresh = readSurfaceCadChoices(SettingsStore(file), Section);
    EXPECT_FALSE(fresh.contours);
    EXPECT_EQ(fresh.interval, 1.0);
    EXPECT_EQ(fresh.indexEvery, 5);
    EXPECT_FALSE(fresh.triangles);
    EXPECT_EQ(fresh.maxEdge, 0.0);

    const struct
    {
        const char *name;
        SurfaceCadChoices choices;
    } cases[] = {
        {"contours and triangles", {true, 0.5, 4, true, 20}},
        {"contours off keep their interval", {false, 0.25, 10, false, 7.75}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            SettingsStore store(file);
            writeSurfaceCadChoices(store, Section, c.choices);
        }
        const SurfaceCadChoices back = readSurfaceCadChoices(SettingsStore(file), Section);
        EXPECT_EQ(back.contours, c.choices.contours);
        EXPECT_EQ(back.interval, c.choices.interval);
        EXPECT_EQ(back.indexEvery, c.choices.indexEvery);
        EXPECT_EQ(back.triangles, c.choices.triangles);
        EXPECT_EQ(back.maxEdge, c.choices.maxEdge);
    }

    // Values out of range or not numbers read as their defaults.
    {
        SettingsStore store(file);
        store.WriteText(Section, QStringLiteral("CadContourInterval"), QStringLiteral("0"));
        store.WriteText(Section, QStringLiteral("CadMaxEdge"), QStringLiteral("-3"));
        store.WriteNumber(Section, QStringLiteral("CadIndexEvery"), 0);
    }
    const SurfaceCadChoices repaired = readSurfaceCadChoices(SettingsStore(file), Section);
    EXPECT_EQ(repaired.interval, 1.0);
    EXPECT_EQ(repaired.maxEdge, 0.0);
    EXPECT_EQ(repaired.indexEvery, 5);
}

TEST(SurfaceCadChoices, ContoursAtIntervalZeroAreRefusedAndOffContoursGiveNone)
{
    const struct
    {
        const char *name;
        SurfaceCadChoices choices;
        bool refused;
        double interval;   // of the options, when not refused
    } cases[] = {
        {"ticked at 0", {true, 0, 5, false, 0}, true, 0},
        {"ticked at 0 with triangles", {true, 0, 5, true, 0}, true, 0},
        {"ticked at 0.5", {true, 0.5, 5, false, 0}, false, 0.5},
        {"not ticked at 0", {false, 0, 5, true, 0}, false, 0},
        {"not ticked at 2", {false, 2, 5, true, 0}, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            try {
                c.choices.options(1);
                ADD_FAILURE() << "not refused";
            } catch (const KolmoError &e) {
                // The message of the "Yüzey" window.
                EXPECT_EQ(e.message(), QStringLiteral("Eğri aralığı sıfırdan büyük bir sayı olmalı."));
            }
            continue;
        }
        const SurfaceCadOptions o = c.choices.options(2.5);
        EXPECT_EQ(o.interval, c.interval);
        EXPECT_EQ(o.triangles, c.choices.triangles);
        EXPECT_EQ(o.textHeight, 2.5);
    }
    // The longest edge and the index contours go through unchanged.
    const SurfaceCadOptions o = SurfaceCadChoices{true, 1, 3, true, 17.25}.options(1);
    EXPECT_EQ(o.maxEdge, 17.25);
    EXPECT_EQ(o.indexEvery, 3);
}
