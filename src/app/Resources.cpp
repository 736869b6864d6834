#include "app/Resources.h"

#include <QHash>
#include <QPixmap>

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

QIcon ImageList1Icon(int index)
{
    registerResources();
    if (index < 0 || index > 7)
        return {};
    return QIcon(QStringLiteral(":/icons/imagelist-%1.png").arg(index));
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
