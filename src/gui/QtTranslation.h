#pragma once

class QLocale;

/// Loads Qt's own translation for `locale` from Qt's translations folder and
/// installs it, replacing one installed before, so standard dialogs and
/// buttons (file dialogs, progress dialogs) speak that language. The
/// program's own texts are not translated. Number formats are not touched.
/// Returns false when Qt has no translation for the locale.
bool installQtTranslation(const QLocale &locale);
