#include "cli/BatchConvert.h"

#include <QTextStream>

int runBatch(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Q_UNUSED(args);
    Q_UNUSED(out);
    err << "not yet\n";
    return 2;
}
