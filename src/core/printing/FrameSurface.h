// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/printing/PageGeometry.h"

#include <QRect>

class QPainter;
struct LayerTable;
struct SurfaceModel;

/// Draws the surface of the plan view on the framed print's page as on
/// screen: triangle edges (layer "Üçgen") and contours (layer "Eğri"), each
/// only when its layer is drawn; ordinary contours 0.18 mm wide, index
/// contours 0.35 mm and labelled with their level in Arial 6 pt every 60 mm
/// of line, on white. `page` is the page in device pixels.
void drawFramedSurface(QPainter &painter, const FramePrintArea &area, const SurfaceModel &surface,
                       const LayerTable &layers, const QRect &page);
