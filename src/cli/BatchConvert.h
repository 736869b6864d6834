// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QStringList>

#include <functional>

class QTextStream;

/// The batch converter: `args` without the program name. Returns the exit
/// status (0 done, 1 input, conversion or output error, 2 usage error).
/// Messages go to `err`, the help text to `out`.
int runBatch(const QStringList &args, QTextStream &out, QTextStream &err);

/// The file-system steps by which the batch converter writes its outputs and
/// puts them in place.
enum class OutputStep {
    CreateUnnamed,   // an unnamed file in the output's folder
    CreateNamed,     // a hidden named file, where unnamed ones are not supported
    Write,
    Sync,
    Link,            // a hard link: an unnamed file given its name, or a backup of an old output
    Exchange,        // the new file and the old one trade names atomically
    Rename,
    Copy,            // a backup copied, where hard links are not supported
    Remove,
};

/// Lets tests make a step fail: called before each step, a non-zero result
/// makes it fail with that errno. An empty function (the default) lets every step run.
void setOutputFault(std::function<int(OutputStep)> fault);
