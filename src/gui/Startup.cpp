// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/Startup.h"

#include "gui/AboutBox.h"
#include "core/app/CommandLine.h"
#include "gui/Dialogs.h"
#include "gui/InstanceMarker.h"
#include "gui/MainWindow.h"
#include "gui/ConversionWindow.h"
#include "gui/LayersDialog.h"
#include "gui/PlanView.h"

#include <QApplication>
#include <QLocale>

#include <clocale>
#include <cstdio>
#include <cstdlib>

void reportNoDisplay()
{
    std::fputs("kolmo: Ekran bulunamadı, pencere açılamıyor / no display found, cannot open a window\n", stderr);
}

bool displayNamed()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

namespace {

QtMessageHandler previousHandler = nullptr;

void noDisplayHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt's only fatal message while the application object is being made is
    // that no platform plugin could be opened.
    if (type == QtFatalMsg) {
        reportNoDisplay();
        std::_Exit(1);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void watchForNoDisplay()
{
    previousHandler = qInstallMessageHandler(noDisplayHandler);
}

void endNoDisplayWatch()
{
    qInstallMessageHandler(previousHandler);
}

StartupRefusal checkStartup(const QStringList &arguments, const QString &markerPath)
{
    if (InstanceMarker::isRunning(markerPath)) {
        // The first instance's windows stay on top (the conversion window,
        // the plan view): the box, from another process and owned by none of
        // them, stays on top too, or it would open behind them.
        showMessage({QStringLiteral("Program zaten çalışıyor"), QStringLiteral("Uyarı"),
                     MB_OK | MB_ICONWARNING | MB_TOPMOST});
        return StartupRefusal::AlreadyRunning;
    }
    useFixedNumberFormat();
    const QString file = commandLineFile(arguments);
    if (!file.isEmpty() && !hasMesExtension(file)) {
        QApplication::beep();
        showMessage({QStringLiteral("MES Uzantılı dosyaları taşıyınız."), QStringLiteral("Geçersiz Dosya!"),
                     MB_OK | MB_ICONERROR});
        return StartupRefusal::InvalidFile;
    }
    return StartupRefusal::None;
}

void useFixedNumberFormat()
{
    // The C locale of Qt has "." as decimal and "," as group separator; the
    // C library's number conversions follow the same rule.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, "C");
}

namespace {

template <typename Window, typename... Args>
std::unique_ptr<Window> createWindow(Args &&...args)
{
    std::unique_ptr<Window> window;
    runStep([&] { window = std::make_unique<Window>(std::forward<Args>(args)...); });
    return window;
}

} // namespace

ProgramWindows::ProgramWindows(const QString &commandLineFile)
    : m_mainWindow(createWindow<MainWindow>(m_openConversion, commandLineFile)),
      m_aboutBox(createWindow<AboutBox>()),
      m_conversionWindow(createWindow<ConversionWindow>(m_openConversion, m_printSettings)),
      m_layersDialog(createWindow<LayersDialog>(m_layerTable, m_openConversion)),
      m_planView(createWindow<PlanView>(m_printSettings, m_openConversion, m_layerTable))
{
    if (m_mainWindow) {
        m_mainWindow->setAboutBox(m_aboutBox.get());
        m_mainWindow->setConversionWindow(m_conversionWindow.get());
    }
    if (m_conversionWindow)
        m_conversionWindow->setPlanView(m_planView.get());
    if (m_planView)
        m_planView->setLayersDialog(m_layersDialog.get());
}

ProgramWindows::~ProgramWindows()
{
    // Each window is taken from the others before it goes.
    if (m_planView)
        m_planView->setLayersDialog(nullptr);
    if (m_conversionWindow)
        m_conversionWindow->setPlanView(nullptr);
    if (m_mainWindow) {
        m_mainWindow->setAboutBox(nullptr);
        m_mainWindow->setConversionWindow(nullptr);
    }
    m_planView.reset();
    m_layersDialog.reset();
    m_conversionWindow.reset();
    m_aboutBox.reset();
    m_mainWindow.reset();
}
