#include "app/Resources.h"

#include <QHash>

namespace {

QHash<int, QCursor> &cursorTable()
{
    static QHash<int, QCursor> table;
    return table;
}

} // namespace

QIcon ImageList1Icon(int index)
{
    if (index < 0 || index > 7)
        return {};
    return QIcon(QStringLiteral(":/icons/imagelist-%1.png").arg(index));
}

void LoadCursors()
{
    // Filled in with the drawn cursors and their hot spots.
}

QCursor screenCursor(int number)
{
    return cursorTable().value(number, QCursor(Qt::ArrowCursor));
}
