// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

// Inside files/ only.

#include <QString>

/// Removes the hidden files a killed or failed run left beside `target`
/// (absolute, canonical): those of the form a placement makes there, owned
/// by the user, that no running placement holds. While a journal stands
/// beside the target its files stay with it.
void removeStaleHiddenFiles(const QString &target);
