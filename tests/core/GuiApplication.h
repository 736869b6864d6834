#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

// Text needs fonts, and fonts need a GUI application: one offscreen
// application serves every rendering test of the core test program.
inline void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "core_tests";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}
