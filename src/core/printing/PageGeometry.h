// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>
#include <QPoint>

#include <optional>
#include <string_view>

// Page and frame geometry of the two printouts, as plain functions of their
// inputs. Page positions are printer pixels from the page's top-left corner;
// "round" is to the nearest whole number with halves to the even neighbour.

/// Paper of the printouts: A4 in millimetres.
inline constexpr int A4ShortMM = 210;
inline constexpr int A4LongMM = 297;

/// Paper width and height in millimetres for an orientation.
struct PaperSize
{
    int widthMM = A4ShortMM;
    int heightMM = A4LongMM;
};
PaperSize paperSize(bool landscape);

/// Rounds `value` to the nearest integer, halves to even. Empty when the
/// value is not finite or does not fit a 32-bit signed integer.
std::optional<int> roundToInt(long double value);

/// Millimetres on the paper as printer pixels: round(pageWidthPx × (mm ÷ paperWidthMM)).
/// The same ratio serves horizontal and vertical distances. 0 for a paper width of 0.
int mmToPixels(int mm, int pageWidthPx, int paperWidthMM);

/// The ruled table of the coordinate summary on one page.
struct SummaryGeometry
{
    int pageWidthPx = 0;
    int paperWidthMM = A4ShortMM;
    int left = 0;      ///< L = mmToPixels(10)
    int right = 0;     ///< R = mmToPixels(paper width − 10)
    int top = 0;       ///< T = mmToPixels(20)
    int bottom = 0;    ///< B = T + mmToPixels(259), the last ruled line
    int column[5] = {};///< x0 … x4: L + j × (R − L) ÷ 4, rounded

    /// mmToPixels with this page's width and paper.
    int mm(int millimetres) const { return mmToPixels(millimetres, pageWidthPx, paperWidthMM); }
    /// Top of ruled line k (0 … 37): T + mmToPixels(7 × k).
    int ruledLine(int k) const { return top + mm(7 * k); }
    /// Top of the n-th record row of a page (1 … 36): T + mmToPixels(1) + n × mmToPixels(7).
    int rowTop(int n) const { return top + mm(1) + n * mm(7); }
};
SummaryGeometry summaryGeometry(int pageWidthPx, int paperWidthMM = A4ShortMM);

/// Records on one summary page; the page breaks after the 36th.
inline constexpr int SummaryRowsPerPage = 36;
/// Ruled lines of the summary grid (7 mm apart).
inline constexpr int SummaryRuledLines = 38;

/// Column `j` (0 … 3) of an NcnLine as the summary prints it: the fixed
/// columns 1–10, 11–22, 23–34 and 35–44, cut as they stand (a shorter
/// line gives a partial or empty text).
QByteArray summaryField(const QByteArray &ncnLine, int j);
/// The same as a view into `ncnLine`, valid while the line is.
std::string_view summaryFieldText(const QByteArray &ncnLine, int j);

/// Half sizes of the print frame in plan-view pixels.
struct FrameHalfSize
{
    int width = 0;
    int height = 0;
};

/// The frame's half sizes for a view drawn at `metresPerPixel` and the scale
/// factor `scale` (1:1000 × scale): round(105 ÷ M × S) across the paper and
/// round(148.5 ÷ M × S) along it, turned for landscape. Empty when the view
/// has no usable scale (M not above 0) or a half would exceed 2^24 pixels.
std::optional<FrameHalfSize> frameHalfSize(double metresPerPixel, bool landscape, int scale);
/// The same for a view whose columns and rows have their own scales: the
/// width from the metres per column, the height from the metres per row,
/// so that the frame covers on screen the ground the page prints.
std::optional<FrameHalfSize> frameHalfSize(double eastMetresPerPixel, double northMetresPerPixel, bool landscape,
                                           int scale);

/// The ground area of a framed print, centred on the clicked plan position.
struct FramePrintArea
{
    long double west = 0;         ///< Ew = Ec − paper width × S ÷ 2, metres
    long double north = 0;        ///< Nn = Nc + paper height × S ÷ 2, metres
    int scale = 1;                ///< S
    long double pixelsPerMM = 0;  ///< p = page width in pixels ÷ paper width in mm
};

/// The area of a print at 1:(1000 × scale) centred on (centreEast, centreNorth)
/// on paper of the given size, on a page `pageWidthPx` printer pixels wide.
FramePrintArea framePrintArea(double centreEast, double centreNorth, PaperSize paper, int scale,
                              int pageWidthPx);

/// Page position of a plan point: ((E − Ew) ÷ S × p, (Nn − N) ÷ S × p), rounded.
/// Empty when it lies more than 2^24 pixels off the page (it could never be printed).
std::optional<QPoint> pagePosition(const FramePrintArea &area, double east, double north);
