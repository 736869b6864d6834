#pragma once

#include <QStringList>

class QTextStream;

/// The batch converter: `args` without the program name. Returns the exit
/// status (0 done, 1 input or conversion error, 2 usage error).
int runBatch(const QStringList &args, QTextStream &out, QTextStream &err);
