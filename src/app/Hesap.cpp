/*
 * Defines the state that the windows share and two helpers for text in columns. The start values
 * stand both here and in resetSharedState(), so a changed default must be changed in both.
 */
#include "app/Hesap.h"

#include "layers/LayerTable.h"

QString CurrentFile;
bool RawMode = false;
bool CoordMode = false;
QString SettingsKey;

bool FrameMode = false;
std::optional<QPoint> FrameCentre;
int FrameHalfWidth = 0;
int FrameHalfHeight = 0;
int PrintScale = 0;
int PaperWidthMM = 210;
int PaperHeightMM = 297;
bool PrinterLandscape = false;

void resetSharedState()
{
    CurrentFile.clear();
    RawMode = false;
    CoordMode = false;
    SettingsKey.clear();
    FrameMode = false;
    FrameCentre.reset();
    FrameHalfWidth = 0;
    FrameHalfHeight = 0;
    PrintScale = 0;
    PaperWidthMM = 210;
    PaperHeightMM = 297;
    PrinterLandscape = false;
    Layers = LayerTable{};
}

QByteArray NextToken(QByteArray &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == ' ')
        ++start;
    const qsizetype space = text.indexOf(' ', start);
    QByteArray word;
    if (space >= 0) {
        // "12 KOD" gives "12" and leaves "KOD". Just one space goes with the word; further ones
        // are skipped by the next call.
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

QByteArray PadLeft(const QByteArray &text, int width)
{
    if (text.size() >= width)
        return text;
    // "42" in 5 columns gets three spaces in front.
    return QByteArray(width - text.size(), ' ') + text;
}
