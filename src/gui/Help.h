// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>

class QWidget;

/// The help file of the application: locateHelpFile() unless set otherwise.
QString helpFile();
void setHelpFile(const QString &path);

/// "Kolmo.html" in the program's folder (the build tree), else the installed
/// one in the data folder beside the program's (share/kolmo from bin); when
/// neither exists, the one in the program's folder.
QString locateHelpFile();

/// Opens the help window at `topic`: 0 is the contents page, any other number
/// the anchor "konu<topic>" (the layers dialog uses 9). The window is not
/// modal and stays usable while a modal dialog is open. A missing help file
/// is reported in a message box naming it. The window belongs to the window of
/// `asking` (see askingWindow) and is kept above it.
void showHelp(int topic = 0, QWidget *asking = nullptr);
