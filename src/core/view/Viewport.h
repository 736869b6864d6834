// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>

class PlotRecords;

// The plan view's viewport: the extent of plan coordinates (metres, easting
// to the right, northing upwards) spread over a paint box of W × H pixels
// (column 0 at the left, row 0 at the top). Eastings are spread over W and
// northings over H independently.
//
// Arithmetic: intermediates are long double (x87 extended precision), the
// products are formed before the divisions, and only results are stored as
// doubles. "Round" is to nearest with halves to even; "Int" drops the
// fraction towards zero.

/// Nearest whole number of x, halves to the even neighbour (2.5 → 2, 3.5 → 4).
long double roundHalfEven(long double x);

/// Int(x × 10ⁿ + 0.5) ÷ 10ⁿ: halves go upwards, so it is not symmetric for
/// negative values (RoundTo(2, 2.675) = 2.67, RoundTo(2, −1.235) = −1.23).
double RoundTo(int decimals, long double x);

/// Plan distance between two points, rounded to the centimetre by RoundTo.
double PlanDistance(double east1, double north1, double east2, double north2);

/// The plan rectangle mapped onto the paint box and the transforms over it.
/// Each screen-to-plan transform is paired with its plan-to-screen inverse;
/// the pairs agree up to rounding (centimetres one way, whole pixels the other).
struct ViewExtent
{
    double MinNorth = 10000000;
    double MinEast = 10000000;
    double MaxNorth = 0;
    double MaxEast = 0;
    double NorthRange = 0;
    double EastRange = 0;

    /// Northing of pixel row y of a box h pixels high, rounded to the
    /// centimetre. Row 0 reads MaxNorth (MinNorth + NorthRange); with h ≤ 0
    /// there are no rows and it reads MinNorth.
    double screenToNorth(int y, int h) const;
    /// Easting of pixel column x of a box w pixels wide, rounded to the
    /// centimetre. Column 0 reads MinEast; with w ≤ 0 it reads MinEast.
    double screenToEast(int x, int w) const;

    /// Pixel column of easting e in a box w pixels wide. False when the
    /// column cannot be computed: a zero east range, or a column outside the
    /// 32-bit range.
    bool eastToScreenX(int w, double e, int &x) const;
    /// Pixel row of northing n in a box h pixels high (counted from the top).
    /// False for a zero north range or a row outside the 32-bit range.
    bool northToScreenY(int h, double n, int &y) const;
    /// Pixel position of point (e, n) in a box, to centre the view on it: as
    /// eastToScreenX and northToScreenY, except that an axis with a zero
    /// range (every point on one easting or northing, or a single point)
    /// puts it in the box's middle. False for a position outside the 32-bit range.
    bool pointToScreen(QSize box, double e, double n, QPoint &p) const;

    /// Extent pass over the records: resets the edges, gathers the data's
    /// extremes, rounds the ranges, adds a margin of a tenth on every side
    /// and rounds the edges to whole metres. An unreadable record ends the
    /// pass: the edges keep what was gathered up to it, the ranges keep their
    /// earlier values, and the record's ConversionError is thrown.
    void gather(const PlotRecords &records);

    /// The extent widened on one axis so that a box of `box` pixels shows
    /// both axes at the larger of the two metres per pixel (shapes true to
    /// form); the widened axis keeps its centre. Unchanged when a range or
    /// the box is not above 0.
    ViewExtent withEqualScale(QSize box) const;
};

/// The plan view's viewport: the extent on screen, the magnification and
/// what the last drawing and pointer move worked out. The plan view owns it.
struct ViewportState
{
    /// Extent of the plan mapped onto the paint box, metres. 10,000,000 in
    /// extent.MinNorth stands for "no extent" (the pointer readout then shows pixels).
    ViewExtent extent;
    /// Magnification of the paint box (1 at the overview, at most 10 after a zoom);
    /// also the font size, pen width and text offset of the plot.
    int zoomFactor = 1;
    /// extent.EastRange divided by the paint box's width, recomputed at every paint.
    double metresPerPixel = 0;
    /// Plan position under the pointer at its last move, metres.
    double pointerNorth = 0;
    double pointerEast = 0;
    /// Half size of a point marker in pixels (0..2).
    int markerHalf = 0;
};

// The same routines as ViewExtent's, on `extent`. The forward pair
// throws KolmoError where the transform divides by a zero range
// ("Floating point division by zero", or "Invalid floating point operation"
// for 0 ÷ 0) or gives a pixel outside the 32-bit range.
double ScreenToNorth(const ViewExtent &extent, int y, int h);
double ScreenToEast(const ViewExtent &extent, int x, int w);
int EastToScreenX(const ViewExtent &extent, int w, double e);
int NorthToScreenY(const ViewExtent &extent, int h, double n);

/// Drawing sizes that follow the magnification: font size (3..14 points),
/// pen width and text offset (the factor), marker half size (Round(z ÷ 3), at most 2).
int plotFontSize(int zoomFactor);
int markerHalfFor(int zoomFactor);

/// Result of releasing a zoom rectangle.
struct ZoomStep
{
    bool zoomed = false;   ///< false: the corners do not make a zoom (up-right or straight right drag)
    int x1 = 0, y1 = 0;    ///< corners after ordering (the zoom pick's x1 … y2)
    int x2 = 0, y2 = 0;
    int factor = 1;        ///< new magnification, 1..10 (a raw factor of 0 counts as 1)
    QSize boxSize;         ///< the paint box's new size: factor × the old size
    QPoint scroll;         ///< new scroll position: factor × (x1, y2), before the scroll range limits it
};

/// Zooms a box of `box` pixels into the rectangle from `first` (the press)
/// to `second` (the release). A drag to the left swaps the x values only;
/// otherwise a drag downwards swaps the y values, and a drag that does not
/// go down is no zoom. The factor is the ratio of the diagonals, rounded
/// half to even and cut to 10.
ZoomStep zoomToRectangle(QSize box, QPoint first, QPoint second);

/// General number format of the readouts: up to 15 significant digits, no
/// trailing zeros, "." as decimal mark (4512345.67, 12, 0.192675159235669).
QString formatGeneral(double value);

/// The elevation as the plot writes it ("%7.2f"): the value to 18 significant
/// digits, then cut at the second decimal with a third-decimal digit of 5 or
/// more rounding away from zero; blank-padded on the left to 7 characters.
QByteArray formatElevation(double value);

/// The scale readout: "1 pixel = " + number + "metre".
QString scaleText(double metresPerPixel);
