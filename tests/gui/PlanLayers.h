#pragma once

#include "core/layers/LayerTable.h"

#include <QColor>

// The layer set-up of the plan view and print frame tests: every layer on,
// markers red, numbers blue, elevations green, layer 1 active.
inline const QRgb Red = qRgb(255, 0, 0), Blue = qRgb(0, 0, 255), Green = qRgb(0, 128, 0);

inline void showAllLayersInTestColours()
{
    for (int n = 1; n <= 4; ++n)
        Layers.Visible[n] = 1;
    Layers.Colour[1] = Red;
    Layers.Colour[2] = Blue;
    Layers.Colour[3] = Green;
    Layers.ActiveLayer = 1;
}
