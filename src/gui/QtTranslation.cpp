// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

// Name of the locale whose translation was installed last. It stays empty until a load succeeds,
// which makes qtTranslationLanguage fall back to the system's locale.
QString &installedLanguage()
{
    static QString language;
    return language;
}

} // namespace

bool installQtTranslation(const QLocale &locale)
{
    // The application object owns the translator and may delete it first; the QPointer then turns
    // null, so a later call does not delete it twice.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installedLanguage().clear();
    }
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    // Keeps the full name asked for: "tr_TR" even when the file found was the plain "tr" one.
    installedLanguage() = locale.name();
    return true;
}

QString qtTranslationLanguage()
{
    return installedLanguage().isEmpty() ? QLocale::system().name() : installedLanguage();
}
