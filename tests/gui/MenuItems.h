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
