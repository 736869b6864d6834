// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/Resources.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

QHash<int, QCursor> &cursorTable()
{
    static QHash<int, QCursor> table;
    return table;
}

struct CursorResource
{
    int number;
    const char *name;
    int hotX;
    int hotY;
};

// The six cursors (32 × 32) under their numbers, with the hot spots of the
// drawings.
constexpr CursorResource CursorResources[] = {
    {111, "cur1", 15, 13}, // circle with a cross-hair
    {113, "cur2", 5, 12},  // hand holding a pen, red cross at the tip
    {115, "cur3", 12, 1},  // pointing hand
    {117, "cur4", 15, 15}, // four arrows pointing at the centre
    {119, "cur5", 6, 6},   // magnifying glass with a plus
    {121, "cur6", 6, 6},   // magnifying glass with a minus
};

// The pictures live in a static library, whose resource data the linker
// would drop unless something registers it.
const bool ResourcesRegistered = (registerResources(), true);

} // namespace

void registerResources()
{
    static const bool once = [] {
        Q_INIT_RESOURCE(kolmo);
        return true;
    }();
    Q_UNUSED(once);
}

QIcon scalableIcon(const QString &name)
{
    registerResources();
    const QImage base(QStringLiteral(":/%1.png").arg(name));
    QIcon icon(QPixmap::fromImage(base));
    QSvgRenderer svg(QStringLiteral(":/%1.svg").arg(name));
    if (base.isNull() || !svg.isValid())
        return icon;
    for (int scale : {2, 3}) {
        QImage image(base.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QIcon menuIcon(int index)
{
    if (index < 0 || index > 7)
        return {};
    return scalableIcon(QStringLiteral("icons/imagelist-%1").arg(index));
}

void LoadCursors()
{
    registerResources();
    for (const CursorResource &c : CursorResources) {
        const QPixmap picture(QStringLiteral(":/cursors/%1.png").arg(QLatin1String(c.name)));
        if (!picture.isNull())
            cursorTable().insert(c.number, QCursor(picture, c.hotX, c.hotY));
    }
}

QCursor screenCursor(int number)
{
    return cursorTable().value(number, QCursor(Qt::ArrowCursor));
}
