// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>

/// What a save dialog of the conversion window writes; each kind has its
/// own ending, so that a dialog never proposes a file of another kind.
enum class SavedKind {
    NcnRecords, ///< Kaydet after a raw conversion: "<base>.ncn"
    CsvRecords, ///< Kaydet after an NCN conversion: "<base>_koordinat.csv", never the
                ///< "<base>.csv" the NCN file was most likely made from
    Dxf,        ///< DXF: "<base>.dxf"
    CadDrawing, ///< CAD Çizimi: "<base>_cad.dxf"
};

/// The file a save dialog proposes for what was made from `converted`: in
/// its folder, its name without the last suffix, then the kind's ending
/// ("/data/ARAZI.MES" → "/data/ARAZI.ncn"). Empty when there is no converted
/// file (empty, or the "yok" of OpenConversion) or when the proposal would be
/// the converted file itself.
QString proposedSaveFile(const QString &converted, SavedKind kind);
