// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>
#include <QStringList>

#include "core/app/OpenConversion.h"
#include "core/layers/LayerTable.h"
#include "core/printing/PrintSettings.h"

#include <memory>

class AboutBox;
class ConversionWindow;
class LayersDialog;
class MainWindow;
class PlanView;

/// Why start-up ends before any window is created.
enum class StartupRefusal { None, AlreadyRunning, InvalidFile };

/// The checks before any window exists, in their order: another running
/// instance (found through `markerPath`), the number format, the first of
/// `arguments` (the program name removed). A refusal has shown its message
/// box when this returns.
StartupRefusal checkStartup(const QStringList &arguments, const QString &markerPath);

/// Prints on standard error the one line, Turkish and English, that no
/// window can be opened because there is no display.
void reportNoDisplay();

/// Whether the environment names somewhere to show windows: a Qt platform in
/// QT_QPA_PLATFORM, an X display in DISPLAY or a Wayland one in WAYLAND_DISPLAY.
bool displayNamed();

/// From now until the application object exists, a platform that cannot be
/// opened (a display named but unreachable) ends the program with
/// reportNoDisplay() and status 1 instead of Qt's abort and core dump.
/// `endNoDisplayWatch` gives Qt its own handling back.
void watchForNoDisplay();
void endNoDisplayWatch();

/// "." as decimal and "," as thousands separator for the whole process,
/// whatever the user's regional settings say.
void useFixedNumberFormat();

/// The program's five windows and their one owner: creates them in their
/// fixed order, hands each the windows it opens (the main window the about
/// box and the conversion window, the conversion window the plan view, the
/// plan view the layers dialog) and destroys them in the reverse order. An
/// error in one window's creation is shown in the error box; that window
/// stays absent (nullptr) and the next one follows.
class ProgramWindows
{
public:
    explicit ProgramWindows(const QString &commandLineFile);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    AboutBox *aboutBox() const { return m_aboutBox.get(); }
    ConversionWindow *conversionWindow() const { return m_conversionWindow.get(); }
    LayersDialog *layersDialog() const { return m_layersDialog.get(); }
    PlanView *planView() const { return m_planView.get(); }
    /// The print settings every window prints with.
    PrintSettings &printSettings() { return m_printSettings; }
    /// The conversion the user chose last.
    OpenConversion &openConversion() { return m_openConversion; }
    /// The layer table the plan view draws with and the layers dialog edits.
    LayerTable &layerTable() { return m_layerTable; }

private:
    // Declared first: the windows hold references to it.
    PrintSettings m_printSettings;
    OpenConversion m_openConversion;
    LayerTable m_layerTable;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<AboutBox> m_aboutBox;
    std::unique_ptr<ConversionWindow> m_conversionWindow;
    std::unique_ptr<LayersDialog> m_layersDialog;
    std::unique_ptr<PlanView> m_planView;
};
