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

/// What the command line asks for before any window: the windows (with the
/// file they open, see commandLineFile), or a text printed on standard
/// output, after which the program ends without opening a window.
enum class CommandLineRequest { Windows, Version, Help };

/// `--version`, or `--help` / `-h`, as the first argument asks for that text;
/// any other first argument is the file for the windows, and start-up's
/// ".MES" rule applies to it.
CommandLineRequest commandLineRequest(const QStringList &arguments);

/// The text printed for `request` (empty for Windows): the version line with
/// the licence and its missing warranty, or the usage.
QString commandLineText(CommandLineRequest request);
