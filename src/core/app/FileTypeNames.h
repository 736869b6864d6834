// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QString>

class QMimeType;

/// The name of the file type `type` in `language` ("tr_TR" or "tr"), from the
/// translations of the shared MIME database (mime/<type>.xml in the system's
/// data folders): the name for the whole locale first, then for its language.
/// Without a translation, the type's own description (English); without
/// one, the type's name. Safe to call from several threads.
QString fileTypeName(const QMimeType &type, const QString &language);
