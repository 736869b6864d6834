// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

// The colour list of a colour box: every colour it offers by name (the
// palette's, the extended colours', the system palette's), named in Turkish
// where a name is known, the swatch shown beside each, and the style that
// drops the list down below the box.

#include <QIcon>
#include <QProxyStyle>
#include <QRgb>
#include <QString>

#include <vector>

struct NamedColour
{
    QString name;
    QRgb rgb;
};

// Turkish names of the extended (SVG) colours, sorted by the SVG name; a
// name not listed (a "grey" spelling, a colour added by a later Qt) is shown
// as Qt spells it.
QString turkishColourName(const QString &svgName);

// What a colour box offers: the 16 palette colours in index order, then the
// extended (SVG) colour names not already listed, then the named colours of
// the system palette. The palette and system colours are named in Turkish.
std::vector<NamedColour> colourChoices();

// A colour box's list drops down below the box and shows 16 entries at a
// time, instead of a menu-like popup laid over the box.
class DropDownListStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A colour's picture in a colour box, the same when highlighted.
QIcon swatch(QRgb rgb);
