#pragma once

#include <QString>
#include <QStringList>

/// Why start-up ends before any window is created.
enum class StartupRefusal { None, AlreadyRunning, InvalidFile };

/// The checks before any window exists, in their order: another running
/// instance (found through `markerPath`), the number format, the first of
/// `arguments` (the program name removed). A refusal has shown its message
/// box when this returns.
StartupRefusal checkStartup(const QStringList &arguments, const QString &markerPath);

/// "." as decimal and "," as thousands separator for the whole process,
/// whatever the user's regional settings say.
void useFixedNumberFormat();

/// Creates the five windows once, in their fixed order. An error in one
/// window's creation is shown in the error box and the next one follows.
void createWindows(const QString &commandLineFile);
/// Destroys the windows in the reverse order.
void destroyWindows();
