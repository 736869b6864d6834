// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>

// The space-separated fields of a record line: cutting them off one by one
// and right-aligning them in fixed columns.

/// Cuts the first space-separated word off `text` (only code 32 separates;
/// leading spaces are dropped first). An exhausted text yields "0".
QByteArray NextToken(QByteArray &text);

/// Right-aligns `text` in `width` columns with spaces; never cuts.
QByteArray PadLeft(const QByteArray &text, int width);

