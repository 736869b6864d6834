// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>
#include <QStringList>

/// The file named on the command line: the first of `arguments` (the
/// program name already removed), or empty text when there is none. An empty
/// argument ends the list, so an empty first argument counts as none.
QString commandLineFile(const QStringList &arguments);

/// Whether `argument` names a raw measurement file: its last four characters
/// (all of it when shorter), with only the letters a–z turned into capitals,
/// equal ".MES" exactly. Whether the file exists is not looked at.
bool hasMesExtension(const QString &argument);

/// The arguments after the program name, decoded from the local encoding,
/// exactly as the process received them. Read before the application object
/// exists, so no toolkit option is taken out of them.
QStringList programArguments(int argc, const char *const *argv);
