// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/surface/SurfaceSettings.h"

#include "core/KolmoError.h"
#include "core/settings/SettingsStore.h"

#include <QStringList>

#include <cmath>

namespace {

// The reader and the writer share these keys: change one and values stored under the old key are
// no longer found, so they read as defaults.
const QString EnabledName = QStringLiteral("acik");
const QString IntervalName = QStringLiteral("aralik");
const QString IndexName = QStringLiteral("ana");
const QString EdgeName = QStringLiteral("kenar");
const QString KeepZeroName = QStringLiteral("sifir");

} // namespace

const std::vector<double> &SurfaceSettings::offeredIntervals()
{
    static const std::vector<double> intervals = {0.25, 0.5, 1, 2, 5, 10};
    return intervals;
}

void SurfaceSettings::check() const
{
    contours.check();
    if (contours.interval > MaxLength)
        throw KolmoError(QStringLiteral("Eğri aralığı en çok %1 m olabilir.").arg(decimalText(MaxLength)));
    // The finiteness test is needed for NaN, which would slip past both comparisons.
    if (!std::isfinite(maxEdge) || maxEdge < 0 || maxEdge > MaxLength)
        throw KolmoError(QStringLiteral("En uzun kenar 0 (kendiliğinden) ile %1 m arasında olmalı.")
                             .arg(decimalText(MaxLength)));
}

SurfaceSettings readSurfaceSettings(const SettingsStore &store, const QString &section)
{
    // Starts from the defaults, and a stored value replaces one only when it is in range, so one
    // bad entry does not spoil the others.
    SurfaceSettings s;
    s.enabled = store.ReadNumber(section, EnabledName, 0) == 1;
    // An interval of 0 is refused here, while an edge of 0 is taken below because there it means
    // automatic. MaxLength itself passes in both.
    if (const auto interval = readDecimal(store, section, IntervalName);
        interval && *interval > 0 && *interval <= SurfaceSettings::MaxLength)
        s.contours.interval = *interval;
    const int index = store.ReadNumber(section, IndexName, s.contours.indexEvery);
    if (index >= 1 && index <= ContourOptions::MaxIndexEvery)
        s.contours.indexEvery = index;
    if (const auto edge = readDecimal(store, section, EdgeName); edge && *edge >= 0 && *edge <= SurfaceSettings::MaxLength)
        s.maxEdge = *edge;
    s.keepZeroElevations = store.ReadNumber(section, KeepZeroName, 0) == 1;
    return s;
}

// Writes without checking. A length out of range would be stored, then dropped by
// readSurfaceSettings in favour of the default.
void writeSurfaceSettings(SettingsStore &store, const QString &section, const SurfaceSettings &settings)
{
    store.WriteNumber(section, EnabledName, settings.enabled ? 1 : 0);
    store.WriteText(section, IntervalName, decimalText(settings.contours.interval));
    store.WriteNumber(section, IndexName, settings.contours.indexEvery);
    store.WriteText(section, EdgeName, decimalText(settings.maxEdge));
    store.WriteNumber(section, KeepZeroName, settings.keepZeroElevations ? 1 : 0);
}

QString surfaceSettingsSection(const QString &settingsSection)
{
    return settingsSection + QStringLiteral("\\Yuzey");
}

std::optional<SurfaceModel> buildSurfaceModel(const SurfaceInput &input, const ContourOptions &options,
                                              const SurfaceProgress &progress, const SurfaceChoices &choices)
{
    // Checked before the triangulation, so bad options fail before the long work starts.
    options.check();
    // Maps a stage's own 0..1 onto its share of the whole: with part(0.8, 0.2), half of the
    // contours reports 0.8 + 0.2 × 0.5 = 0.9. Without a callback it hands on an empty one, since
    // buildSurface tests for that before calling.
    const auto part = [&](double from, double share) -> SurfaceProgress {
        if (!progress)
            return {};
        // Captured by value because `from` and `share` are gone once `part` returns.
        return [=](double done) { return progress(from + share * done); };
    };
    std::optional<Surface> surface = buildSurface(input, part(0, 0.8), choices);
    if (!surface)
        return std::nullopt;
    std::optional<std::vector<ContourLine>> contours = traceContours(*surface, options, part(0.8, 0.2));
    if (!contours)
        return std::nullopt;
    return SurfaceModel{std::move(*surface), std::move(*contours), options};
}

QString suspiciousPointsText(const std::vector<SuspiciousPoint> &points,
                             const std::function<QString(qsizetype)> &number, const double *elevation, size_t most)
{
    QStringList lines;
    // With 7 points and `most` 5 this gives five lines, then the "…" line.
    for (size_t k = 0; k < points.size() && k < most; ++k) {
        const SuspiciousPoint &p = points[k];
        QStringList neighbours;
        // Neighbours are record indices, not vertex numbers, so `elevation` must be the full list
        // the surface was built from.
        for (const qsizetype n : p.neighbours)
            neighbours << QStringLiteral("%1: %2 m").arg(number(n), QString::number(elevation[n], 'f', 3));
        lines << QStringLiteral("%1: %2 m; komşuları %3")
                     .arg(number(p.record), QString::number(p.elevation, 'f', 3), neighbours.join(QStringLiteral(", ")));
    }
    if (points.size() > most)
        lines << QStringLiteral("…");
    return lines.join(u'\n');
}
