// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/app/CommandLine.h"

QString commandLineFile(const QStringList &arguments)
{
    return arguments.isEmpty() ? QString() : arguments.constFirst();
}

bool hasMesExtension(const QString &argument)
{
    QString tail = argument.right(4);
    for (QChar &c : tail)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return tail == QLatin1String(".MES");
}

QStringList programArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
