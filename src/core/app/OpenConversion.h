// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>

/// The "no current file" sentinel.
inline const QString NoFile = QStringLiteral("yok");

/// The conversion the user chose last: the file the conversion window works
/// on and the direction it converts in. ProgramWindows owns the one value;
/// the main window sets it, the conversion window reads it and forgets the
/// file when it closes, and the printouts propose their PDF beside the file.
/// It also carries the program's section of the settings store, which the
/// main window sets and every window reads and writes its values under.
struct OpenConversion
{
    enum class Direction {
        None,     ///< no conversion command yet
        RawToNcn, ///< a raw point list to NCN records
        NcnToCsv, ///< NCN records to CSV
    };

    /// Path of the file, NoFile for none; empty before the first command.
    QString file;
    Direction direction = Direction::None;
    /// Section of the program in the settings store: "Tasko\Kolmo" once the main window exists.
    QString settingsSection;

    bool rawToNcn() const { return direction == Direction::RawToNcn; }
    bool ncnToCsv() const { return direction == Direction::NcnToCsv; }
};
