// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A Turkish numeric C locale, where the C library writes "1,5": the installed
// one, or else one built with localedef from the system's locale sources in
// `workDir` (which must outlive its use).
inline bool useCommaNumericLocale(const QString &workDir)
{
    bool ok = std::setlocale(LC_NUMERIC, "tr_TR.UTF-8") != nullptr;
    if (!ok && QFile::exists(QStringLiteral("/usr/share/i18n/locales/tr_TR"))) {
        const QString source = workDir + QStringLiteral("/tr_numeric");
        QFile file(source);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("LC_NUMERIC\ncopy \"tr_TR\"\nEND LC_NUMERIC\n");
            file.close();
        }
        QProcess localedef;
        localedef.setStandardOutputFile(QProcess::nullDevice());
        localedef.setStandardErrorFile(QProcess::nullDevice());
        localedef.start(QStringLiteral("localedef"), {QStringLiteral("-c"), QStringLiteral("-i"), source,
                                                      QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                      workDir + QStringLiteral("/tr_TR.UTF-8")});
        localedef.waitForFinished(60000);
        setenv("LOCPATH", QFile::encodeName(workDir).constData(), 1);
        ok = std::setlocale(LC_NUMERIC, "tr_TR.UTF-8") != nullptr;
        unsetenv("LOCPATH");
    }
    if (!ok)
        return false;
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return std::strcmp(text, "1,5") == 0;
}
