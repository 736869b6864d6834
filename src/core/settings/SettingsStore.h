// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>

#include <optional>

/// The program's per-user settings: sections (key paths such as
/// "Tasko\Kolmo\Config") holding named values, every value stored as text.
/// Backed by one registry-export-like file; every operation reads and writes
/// that file whole, so nothing is cached between store objects. Names and
/// section paths are looked up without regard to case.
class SettingsStore
{
public:
    /// The per-user file: $KOLMO_SETTINGS, else $XDG_CONFIG_HOME/Tasko/Kolmo.reg
    /// (default ~/.config/Tasko/Kolmo.reg).
    static QString defaultPath();

    explicit SettingsStore(QString path = defaultPath());

    const QString &path() const { return m_path; }

    QString ReadText(const QString &section, const QString &name, const QString &defaultValue) const;
    void WriteText(const QString &section, const QString &name, const QString &text);
    int ReadNumber(const QString &section, const QString &name, int defaultValue) const;
    void WriteNumber(const QString &section, const QString &name, int value);

private:
    QString m_path;
};

/// A decimal value kept as text (e.g. "2.5"): the finite number it reads as,
/// or nothing when the value is missing, unreadable, infinite or NaN.
std::optional<double> readDecimal(const SettingsStore &store, const QString &section, const QString &name);

/// The text a decimal value is kept as: the shortest that reads back exactly.
QString decimalText(double value);
