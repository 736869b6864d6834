// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QCursor>
#include <QIcon>

/// Registers the embedded pictures, cursors and help page (":/..."); any
/// window that loads them directly calls this first. Repeated calls are free.
void registerResources();

/// The picture ":/NAME.png" as an icon that stays sharp on screens scaled
/// above 1: the PNG as it is at scale 1, drawn anew from ":/NAME.svg" at
/// twice and three times its size.
QIcon scalableIcon(const QString &name);

/// Picture `index` (0–7) of the conversion window's image list, shared by
/// the main window's menu; a null icon for an index outside the list.
QIcon menuIcon(int index);

/// Fills the cursor table (111, 113, 115, 117, 119, 121) from the resources.
void LoadCursors();
/// The cursor registered under `number`; the arrow when there is none.
QCursor screenCursor(int number);
