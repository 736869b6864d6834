// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>

class QLocale;

/// Loads Qt's own translation for `locale` from Qt's translations folder and
/// installs it, replacing one installed before, so standard dialogs and
/// buttons (file dialogs, progress dialogs) speak that language. The
/// program's own texts are not translated. Number formats are not touched.
/// Returns false when Qt has no translation for the locale.
bool installQtTranslation(const QLocale &locale);

/// The language of the Qt translation installed last ("tr_TR"), or of the
/// system's locale when none is: the language of the standard dialogs.
QString qtTranslationLanguage();
