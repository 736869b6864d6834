// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>

#include <functional>

class QWidget;

/// Reports the share done (0..1); returns false once the user has cancelled.
using WorkProgress = std::function<bool(double done)>;

/// Runs `work` on a thread of its own while the window keeps repainting.
/// Past `showAfterMs` a window-modal progress dialog titled `label` with
/// "İptal" appears; cancelling makes the progress return false. Returns
/// what `work` returned (false when it stopped); an exception `work` throws
/// is thrown again here, on the calling thread.
bool runInBackground(QWidget *parent, const QString &label, const std::function<bool(const WorkProgress &)> &work,
                     int showAfterMs = 300);
