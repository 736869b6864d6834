// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/records/RecordStore.h"

#include <memory>

class QRegion;
class QSize;
class QWidget;
struct SurfaceModel;
struct ViewportState;

/// What the print-frame mode needs of the view it runs on: the records, the
/// size of the plot surface, the program cursor, the popup menu and repaints
/// of the outline, and its viewport. The plan view implements it; the mode knows nothing else
/// of the view, so neither includes the other.
class PrintFrameHost
{
public:
    virtual ~PrintFrameHost() = default;

    /// The window the frame's question and print dialogs belong to.
    virtual QWidget *frameWindow() = 0;
    /// The records (NcnLines) the view draws and the frame prints.
    virtual const RecordLines &frameRecords() const = 0;
    /// Size of the plot surface, pixels.
    virtual QSize plotSize() const = 0;
    /// Sets the cursor of the whole program to screen cursor `number`.
    virtual void setProgramCursor(int number) = 0;
    /// Attaches the popup menu to the plot surface, or detaches it.
    virtual void setPopupAttached(bool attached) = 0;
    /// Repaints `area` of the plot surface from the cached plot, with the outlines over it.
    virtual void updateOverlay(const QRegion &area) = 0;
    /// The view's viewport: its extent, metres per pixel and magnification.
    virtual ViewportState &viewport() = 0;
    /// The surface drawn under the records, if any (the frame prints its contours too).
    virtual std::shared_ptr<const SurfaceModel> frameSurface() const { return {}; }
};
