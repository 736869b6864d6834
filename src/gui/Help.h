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

/// Topics of the help page: 0 the contents, any other number n the anchor "konu<n>".
enum HelpTopic : int {
    HelpContents = 0,
    HelpConversionWindow = 4,
    HelpPlanView = 6,
    HelpLayersDialog = 9,
    HelpCadDrawing = 12,
    HelpSurface = 13,
};

/// Opens the help window at `topic`. The window is not modal and stays
/// usable while a modal dialog is open; Esc closes it. A missing help file is
/// reported in a message box naming it. The window belongs to the window of
/// `asking` (see askingWindow) and is kept above it. Opened anew, it comes up
/// beside that window (placeBeside), or where the user last moved it in this
/// run, in the size the user last gave it; already open, it stays where it is.
void showHelp(int topic = HelpContents, QWidget *asking = nullptr);

/// F1 in `window`, in any of its text entries, or in any other control that
/// leaves the key alone, opens the help at `topic`.
void addHelpKey(QWidget *window, int topic);

/// The topic of the nearest window given one by addHelpKey: `widget`'s own,
/// else its parents' in turn; the contents when none has one. A message box
/// or file dialog takes the topic of the window it was opened for.
int helpTopicNear(const QWidget *widget);
