#pragma once

#include <QCursor>
#include <QIcon>

/// Registers the embedded pictures, cursors and help page (":/..."); any
/// window that loads them directly calls this first. Repeated calls are free.
void registerResources();

/// Picture `index` (0–7) of the conversion window's image list, shared by
/// the main window's menu; a null icon for an index outside the list.
QIcon ImageList1Icon(int index);

/// Fills the cursor table (111, 113, 115, 117, 119, 121) from the resources.
void LoadCursors();
/// The cursor registered under `number`; the arrow when there is none.
QCursor screenCursor(int number);
