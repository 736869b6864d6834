// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QFont>
#include <QRect>
#include <QRgb>

class PlotMapping;
class QPainter;
struct LayerTable;
struct SurfaceModel;

/// How the surface is drawn: layer "Üçgen" (triangle edges) under layer
/// "Eğri" (contours). Widths and spacing are device pixels.
struct SurfaceStyle
{
    bool triangles = false;
    bool contours = false;
    QRgb triangleColour = 0;
    QRgb contourColour = 0;
    qreal lineWidth = 1;       ///< an ordinary contour and a triangle edge
    qreal indexWidth = 2;      ///< an index contour
    QFont labelFont;           ///< the elevation written along index contours
    qreal labelSpacing = 400;  ///< along an index contour, between its labels
    QRgb background = 0xffffffff;  ///< behind a label, so the line does not cross its text

    /// The layers' visibility and colours for the surface, other fields as given.
    static SurfaceStyle fromLayers(const LayerTable &layers);
    bool drawsAnything() const { return triangles || contours; }
    bool operator==(const SurfaceStyle &o) const;
    bool operator!=(const SurfaceStyle &o) const { return !(*this == o); }
};

/// Draws the triangle edges, then the contour lines (index contours wider
/// and labelled with their level, the text turned along the line and kept
/// upright, centred on it with the background behind it), as far as they can
/// reach `area` (device pixels of the mapping). Points the mapping cannot
/// place end the line there.
void paintSurface(QPainter &painter, const SurfaceModel &model, const PlotMapping &mapping, const SurfaceStyle &style,
                  const QRect &area);
