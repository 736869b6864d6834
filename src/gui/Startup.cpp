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

StartupRefusal checkStartup(const QStringList &arguments, const QString &markerPath)
{
    if (InstanceMarker::isRunning(markerPath)) {
        showMessage({QStringLiteral("Program zaten çalışıyor"), QStringLiteral("Uyarı"),
                     MB_OK | MB_ICONWARNING});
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
void createWindow(Window *&reference, Args &&...args)
{
    runStep([&] { reference = new Window(std::forward<Args>(args)...); });
}

template <typename Window>
void destroyWindow(Window *&reference)
{
    Window *window = reference;
    reference = nullptr;
    delete window;
}

} // namespace

void createWindows(const QString &commandLineFile)
{
    createWindow(MainForm, commandLineFile);
    createWindow(FormAbout);
    createWindow(FormRasat);
    createWindow(layerfrm);
    createWindow(XYZForm);
}

void destroyWindows()
{
    destroyWindow(XYZForm);
    destroyWindow(layerfrm);
    destroyWindow(FormRasat);
    destroyWindow(FormAbout);
    destroyWindow(MainForm);
}
