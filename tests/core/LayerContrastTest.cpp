// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/layers/LayerTable.h"
#include "core/drawing/CadDrawing.h"
#include "core/settings/SettingsStore.h"
#include "core/surface/SurfaceDxf.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

// Every layer reads on a black CAD screen and on white paper: a contrast of
// at least 3:1 against both, by the WCAG formula (relative luminance of the
// sRGB colour, (lighter + 0.05) / (darker + 0.05)).

namespace {

struct Rgb
{
    int r, g, b;
};

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double contrast(Rgb a, Rgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const Rgb Black{0, 0, 0};
const Rgb White{255, 255, 255};

// The drawing's colour numbers used by the program, as CAD programs show
// them (checked by hand against ezdxf's table of the 255 colours: the hue
// rows 10..249 run in steps of 15 degrees, even numbers full, odd ones pale,
// 0-1 at 255, 2-3 at 165, 4-5 at 127). Number 7 is not a colour: white on a
// dark screen, black on paper.
const std::map<int, Rgb> CadColours = {
    {1, {255, 0, 0}},    {8, {128, 128, 128}}, {32, {165, 82, 0}},  {42, {165, 124, 0}},
    {54, {127, 127, 0}}, {94, {0, 127, 0}},    {114, {0, 127, 63}}, {134, {0, 127, 127}},
    {150, {0, 127, 255}}, {163, {82, 103, 165}}, {200, {191, 0, 255}}, {213, {165, 82, 165}},
    {230, {255, 0, 127}},
};

// Contrast of colour number `aci` on a screen or paper of `background`.
double cadContrast(int aci, Rgb background)
{
    if (aci == 7)
        return contrast(background.r == 0 ? White : Black, background);
    const auto it = CadColours.find(aci);
    if (it == CadColours.end()) {
        ADD_FAILURE() << "colour " << aci << " is not in the checked table";
        return 0;
    }
    return contrast(it->second, background);
}

} // namespace

TEST(LayerContrast, TheFormulaGivesTheKnownRatios)
{
    // Hand values: black on white 21:1; pure red (luminance 0.2126) 1.05/0.2626
    // on white and 0.2626/0.05 on black; mid grey #808080 (0.2159) 3.95:1 on white.
    const struct
    {
        const char *name;
        Rgb colour, background;
        double ratio;
    } cases[] = {
        {"black on white", Black, White, 21.0},
        {"red on white", {255, 0, 0}, White, 3.998},
        {"red on black", {255, 0, 0}, Black, 5.252},
        {"grey on white", {128, 128, 128}, White, 3.949},
        {"maroon on black", {128, 0, 0}, Black, 1.918},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(contrast(c.colour, c.background), c.ratio, 0.001) << c.name;
}

TEST(LayerContrast, EveryLayerOfTheDrawingForCadReadsOnBlackAndOnWhite)
{
    // Every kind of layer: the plain ones, thirteen codes (the colours go
    // round once and start again), the contours and the triangles.
    CadDrawingOptions options;
    options.layerPerCode = true;
    CadDrawing drawing(options);
    SurfaceCadOptions surface;
    surface.interval = 1;
    surface.triangles = true;
    SurfaceCadEntities::declareLayers(drawing, surface);
    std::vector<std::string> codes;
    for (int i = 0; i < 13; ++i)
        codes.push_back("C" + std::to_string(i));
    drawing.survey(CadPoint{"1", {}, 1, 2, 3});
    for (const std::string &code : codes)
        drawing.survey(CadPoint{"2", code, 1, 2, 3});

    std::map<QByteArray, int> colourOf;
    for (const CadLayerTable::Layer &layer : drawing.layers())
        colourOf[layer.name] = layer.colour;
    EXPECT_EQ(colourOf.size(), 1u + 4 + 13 + 3) << "0, NOKTA, NOKTA_NO, KOT, KOD, the codes, EGRI, EGRI_ANA, UCGEN";
    for (const auto &[name, colour] : colourOf) {
        SCOPED_TRACE(name.toStdString() + " colour " + std::to_string(colour));
        EXPECT_GE(cadContrast(colour, Black), 3.0);
        EXPECT_GE(cadContrast(colour, White), 3.0);
    }
    // Index contours stronger than the others on the screen and on paper.
    for (const Rgb background : {Black, White})
        EXPECT_GT(cadContrast(colourOf["EGRI_ANA"], background), cadContrast(colourOf["EGRI"], background));
    // The codes' layers take twelve colours in turn, none of them twice.
    std::set<int> codeColours;
    for (int i = 0; i < 12; ++i)
        codeColours.insert(colourOf[QByteArray::fromStdString(codes[size_t(i)])]);
    EXPECT_EQ(codeColours.size(), 12u);
    EXPECT_EQ(colourOf["C12"], colourOf["C0"]);
}

TEST(LayerContrast, TheSurfaceLayersOfThePlanReadOnBlackAndOnWhite)
{
    // The plan view's background is the desktop's (white, or black under a
    // dark theme); paper is white. The defaults of "Eğri" and "Üçgen":
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("Kolmo.reg")));
    LayerTable table;
    loadLayerTable(table, store, QStringLiteral("Tasko\\Kolmo\\Config"));
    for (const int n : {LayerTable::ContourLayer, LayerTable::TriangleLayer}) {
        SCOPED_TRACE(layerName(n).toStdString());
        const Rgb colour{qRed(table.Colour[n]), qGreen(table.Colour[n]), qBlue(table.Colour[n])};
        EXPECT_GE(contrast(colour, Black), 3.0);
        EXPECT_GE(contrast(colour, White), 3.0);
    }
    // Olive (128,128,0) for the contours: luminance 0.2003, by hand 5.01:1 on
    // black and 4.19:1 on white.
    EXPECT_EQ(table.Colour[LayerTable::ContourLayer], qRgb(128, 128, 0));
    EXPECT_NEAR(contrast({128, 128, 0}, Black), 5.01, 0.01);
    EXPECT_NEAR(contrast({128, 128, 0}, White), 4.19, 0.01);
}
