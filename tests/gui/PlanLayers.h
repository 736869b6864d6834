// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/layers/LayerTable.h"

#include <QColor>

// The layer set-up of the plan view and print frame tests: every layer on,
// markers red, numbers blue, elevations green, layer 1 active.
inline const QRgb Red = qRgb(255, 0, 0), Blue = qRgb(0, 0, 255), Green = qRgb(0, 128, 0);

inline void showAllLayersInTestColours(LayerTable &layers)
{
    for (int n = 1; n <= 4; ++n)
        layers.Visible[n] = 1;
    layers.Colour[1] = Red;
    layers.Colour[2] = Blue;
    layers.Colour[3] = Green;
    layers.ActiveLayer = 1;
}
