// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>

#include <exception>
#include <functional>

class QDialog;
class QWidget;

// The program's message boxes and file dialogs, behind hooks that tests
// replace (they record the request and return the button or file to take).

/// Application title: taskbar text and caption of the error box.
inline const QString AppTitle = QStringLiteral("TREVOS Tasko");

/// Windows message-box style bits that AskUser understands.
enum MessageStyle : unsigned {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_ICONERROR = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONWARNING = 0x0030,
    MB_ICONINFORMATION = 0x0040,
    /// The box stays above every window, also above other programs' windows
    /// that stay on top.
    MB_TOPMOST = 0x00040000,
};

/// Buttons as returned by message boxes, and modal results of the dialogs.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4 };

struct MessageRequest
{
    QString text;
    QString caption;
    unsigned style = MB_OK;
    /// The window that asks; the box is its child and stays above it.
    QWidget *owner = nullptr;
};

/// The window a box or dialog asked for by `owner` belongs to: the top-level
/// window of `owner`; without one, the modal window on top, else the active
/// window (none before any window is shown). Which window was active a moment
/// ago does not matter when `owner` is given: right after a file dialog has
/// closed, no window of the program is active yet.
QWidget *askingWindow(QWidget *owner);

/// Shows a modal message box above its asking window and returns mrOk or
/// mrCancel. No beep. A text of more than 1000 characters is shown cut. The
/// presenter sees the request with `owner` set to the asking window.
int showMessage(const MessageRequest &request);
/// Replaces the presenter (tests); an empty function restores the real one.
void setMessagePresenter(std::function<int(const MessageRequest &)> presenter);

/// Sounds the information beep, then asks; returns 1 for OK, 2 for Cancel.
int AskUser(const QString &text, const QString &caption, unsigned style, QWidget *owner = nullptr);

/// The application's error box: caption "TREVOS Tasko", error icon, the message.
void showErrorBox(const QString &message, QWidget *owner = nullptr);

/// Runs one window step; an error it throws is shown in the error box, above
/// `owner`'s window, and ends the step. Returns false when the step failed.
bool runStep(const std::function<void()> &step, QWidget *owner = nullptr);

/// Shows `dialog` modally, kept above the window of `owner` by the window
/// manager (its transient parent) when that window is shown, and returns its
/// result. The dialog keeps
/// its own flags (a window that stays on top stays so) and is not reparented.
int execAbove(QDialog *dialog, QWidget *owner);

struct FileRequest
{
    enum Kind { Open, Save } kind = Open;
    QString title;
    QString filter;        ///< "Name|*.ext", as the windows give it
    QString defaultSuffix; ///< without the dot; added to a name typed without one
    QString directory;     ///< initial folder; empty leaves it to the dialog
    QString fileName;      ///< proposed file name (may be empty)
};

/// Whether `fileName` (its last part) matches a pattern of `filter` ("Name|*.a *.b|…"),
/// in any letter case: a file of the kinds the dialog offers.
bool isFileOfFilter(const QString &fileName, const QString &filter);

/// Makes `window` at least wide enough for the window manager to show its
/// whole title beside its buttons (a small progress dialog cut it short).
void fitTitle(QWidget *window);

/// Shows a file dialog; returns the chosen path, or an empty text on cancel.
/// A proposed file name that is not of the filter's kinds is not proposed
/// (the chooser, real or replaced, sees it empty), so a dialog never leads
/// to a file of another kind. The save dialog never asks about overwriting
/// (the windows ask themselves).
QString chooseFile(QWidget *parent, const FileRequest &request);
/// Replaces the chooser (tests); an empty function restores the real one.
void setFileChooser(std::function<QString(const FileRequest &)> chooser);

/// The folder part of a path: everything up to and including the last
/// slash, backslash or colon; empty when there is none.
QString folderOf(const QString &path);
