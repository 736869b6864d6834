// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/app/SaveProposal.h"

#include "core/app/OpenConversion.h"

#include <QFileInfo>

namespace {

QString endingOf(SavedKind kind)
{
    switch (kind) {
    case SavedKind::NcnRecords: return QStringLiteral(".ncn");
    case SavedKind::CsvRecords: return QStringLiteral("_koordinat.csv");
    case SavedKind::Dxf: return QStringLiteral(".dxf");
    case SavedKind::CadDrawing: return QStringLiteral("_cad.dxf");
    }
    return {};
}

} // namespace

QString proposedSaveFile(const QString &converted, SavedKind kind)
{
    if (converted.isEmpty() || converted == NoFile)
        return {};
    const QFileInfo file(converted);
    // completeBaseName drops just the last suffix: "a.b.MES" with NcnRecords gives "a.b.ncn". A
    // relative path comes out absolute.
    const QString proposal = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + endingOf(kind);
    // Converting "x.ncn" and saving as NcnRecords would propose the source itself, so nothing is
    // proposed.
    if (proposal == file.absoluteFilePath())
        return {};
    return proposal;
}
