// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/files/OutputFiles.h"

#include <QStringList>

#include <functional>

class QTextStream;

/// The batch converter: `args` without the program name. Returns the exit
/// status (0 done, 1 input, conversion or output error, 2 usage error).
/// Messages go to `err`, the help text to `out`.
int runBatch(const QStringList &args, QTextStream &out, QTextStream &err);

// Tests make file-system steps fail through setOutputFault (OutputFiles.h).
