// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/app/CommandLine.h"

#include "core/app/Version.h"

QString commandLineFile(const QStringList &arguments)
{
    return arguments.isEmpty() ? QString() : arguments.constFirst();
}

bool hasMesExtension(const QString &argument)
{
    // right(4) returns the whole text when it is shorter, so no length check is needed.
    QString tail = argument.right(4);
    // Only a to z are raised, by hand, because Unicode upper-casing also maps other letters into
    // this range: "ſ" becomes "S", and ".meſ" would pass.
    for (QChar &c : tail)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return tail == QLatin1String(".MES");
}

QStringList programArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    // Starts at 1 to skip the program name. A null entry ends the list even if argc promises more.
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Looks at the first argument alone and matches it exactly, with case: "A.MES --help" is a request
// for the windows, and so is "--HELP".
CommandLineRequest commandLineRequest(const QStringList &arguments)
{
    const QString first = commandLineFile(arguments);
    if (first == QLatin1String("--version"))
        return CommandLineRequest::Version;
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return CommandLineRequest::Help;
    return CommandLineRequest::Windows;
}

QString commandLineText(CommandLineRequest request)
{
    // No default case, so compilers that check enum switches can warn when a new request has no
    // text here.
    switch (request) {
    case CommandLineRequest::Version:
        // The macros are joined to their neighbours at compile time, so both must expand to plain
        // string literals.
        return QStringLiteral("kolmo " KOLMO_VERSION "\n"
                              "Copyright (C) 2026 The Kolmo developers\n"
                              "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                              "This is free software: you are free to change and redistribute it.\n"
                              "There is NO WARRANTY, to the extent permitted by law.\n"
                              "Source code: " KOLMO_SOURCE_URL "\n");
    case CommandLineRequest::Help:
        return QStringLiteral("Usage: kolmo [FILE.MES]\n"
                              "Opens Kolmo's windows; with FILE.MES, converts that raw point list\n"
                              "in the conversion window. A file whose name does not end in .MES is\n"
                              "refused.\n"
                              "\n"
                              "  -h, --help   show this help and exit\n"
                              "  --version    show the version and the licence and exit\n"
                              "\n"
                              "kolmo-convert converts without a window (kolmo-convert --help).\n");
    case CommandLineRequest::Windows:
        break;
    }
    return QString();
}
