// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QtGlobal>

#include <functional>

/// Called now and then while a printout is drawn, with the steps done so far
/// (records read) and their total; returns false to stop drawing. The
/// printouts call it from the thread they draw on.
using PrintProgress = std::function<bool(qsizetype done, qsizetype total)>;
