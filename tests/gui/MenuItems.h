// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QAction>
#include <QList>
#include <QStringList>

/// The captions of menu items in order, "-" for a separator.
inline QStringList menuItems(const QList<QAction *> &actions)
{
    QStringList items;
    for (const QAction *action : actions)
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}
