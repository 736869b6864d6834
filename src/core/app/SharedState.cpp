/*
 * Defines program-wide variables with their start values, a reset that restores them, and two
 * helpers for space-separated byte text.
 */
#include "core/app/SharedState.h"

#include "core/layers/LayerTable.h"

QString SettingsKey;

// The extent starts inverted, with each minimum above its maximum.
double MinNorth = 10000000;
double MinEast = 10000000;
double MaxNorth = 0;
double MaxEast = 0;
double NorthRange = 0;
double EastRange = 0;
int ZoomFactor = 1;
double MetresPerPixel = 0;
double PointerNorth = 0;
double PointerEast = 0;
int MarkerHalf = 0;

// Repeats the start values given above, so a changed initial value must be changed here too.
void resetSharedState()
{
    SettingsKey.clear();
    Layers = LayerTable{};
    MinNorth = 10000000;
    MinEast = 10000000;
    MaxNorth = 0;
    MaxEast = 0;
    NorthRange = 0;
    EastRange = 0;
    ZoomFactor = 1;
    MetresPerPixel = 0;
    PointerNorth = 0;
    PointerEast = 0;
    MarkerHalf = 0;
}

// Cuts the first word off `text` itself: "  12 7" returns "12" and leaves "7". Empty or blank text
// returns "0".
QByteArray NextToken(QByteArray &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == ' ')
        ++start;
    const qsizetype space = text.indexOf(' ', start);
    QByteArray word;
    if (space >= 0) {
        word = text.mid(start, space - start);
        text.remove(0, space + 1);
    } else {
        word = text.mid(start);
        text.clear();
        if (word.isEmpty())
            word = QByteArrayLiteral("0");
    }
    return word;
}

// Text already at or over the width is returned uncut.
QByteArray PadLeft(const QByteArray &text, int width)
{
    if (text.size() >= width)
        return text;
    return QByteArray(width - text.size(), ' ') + text;
}
