// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/Viewport.h"

#include "core/records/TextFields.h"
#include "core/KolmoError.h"
#include "core/records/RecordFormats.h"
#include "core/view/PlotRecords.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Converts between plan coordinates in metres and pixels of a paint box, and works out zoom steps
// and readout texts. An extent is filled by gather, can be widened so that both axes share one
// scale, and then serves the transforms in both directions. The transforms to pixels end in
// toPixel, whose false means the position fits no int; the free functions turn that false into a
// KolmoError. Rounding differs by purpose: pixels, ranges and the zoom factor go to nearest with
// halves to even, while plan positions and distances go through RoundTo.
constexpr long double IntMin = std::numeric_limits<int>::min();
constexpr long double IntMax = std::numeric_limits<int>::max();

// Rounds a pixel position held in extended precision, halves to even;
// false when it does not fit an int. Inline: it runs for every point drawn.
inline bool toPixel(long double value, int &pixel)
{
    // The negated test also refuses NaN, which fails both comparisons, so the cast below never
    // sees a value it cannot hold. The limits lie one beyond int's because 2147483647.3 still
    // rounds to a valid pixel.
    if (!(value > IntMin - 1 && value < IntMax + 1))
        return false;
    long long whole = static_cast<long long>(value);  // towards zero
    const long double fraction = value - whole;        // exact
    if (fraction > 0.5L || (fraction == 0.5L && (whole & 1)))
        ++whole;
    else if (fraction < -0.5L || (fraction == -0.5L && (whole & 1)))
        --whole;
    // Rounding can step just past the range: 2147483647.5 has an odd whole part, becomes
    // 2147483648 and is refused here.
    if (whole < IntMin || whole > IntMax)
        return false;
    pixel = static_cast<int>(whole);
    return true;
}

[[noreturn]] void throwDivision(long double numerator)
{
    throw KolmoError(std::string(numerator == 0 ? "Invalid floating point operation"
                                                : "Floating point division by zero"));
}

} // namespace

long double roundHalfEven(long double x)
{
    // nearbyint rounds in the current mode, which is to nearest, ties to even.
    return std::nearbyint(x);
}

double RoundTo(int decimals, long double x)
{
    const double scale = std::pow(10.0, decimals);
    return static_cast<double>(std::trunc(x * scale + 0.5L) / scale);
}

double PlanDistance(double east1, double north1, double east2, double north2)
{
    // Widened before subtracting, so the difference of two large coordinates is not first rounded
    // to a double.
    const long double de = static_cast<long double>(east1) - east2;
    const long double dn = static_cast<long double>(north1) - north2;
    return RoundTo(2, std::sqrt(de * de + dn * dn));
}

double ViewExtent::screenToNorth(int y, int h) const
{
    if (h <= 0)
        return RoundTo(2, MinNorth);
    // Rows count downwards and northings upwards, hence h - y. With h = 200, MinNorth = 1000 and
    // NorthRange = 100, row 50 gives 150 × 100 / 200 + 1000 = 1075.
    return RoundTo(2, ((static_cast<long double>(h) - y) * NorthRange) / h + MinNorth);
}

double ViewExtent::screenToEast(int x, int w) const
{
    if (w <= 0)
        return RoundTo(2, MinEast);
    return RoundTo(2, (static_cast<long double>(x) * EastRange) / w + MinEast);
}

bool ViewExtent::eastToScreenX(int w, double e, int &x) const
{
    if (EastRange == 0)
        return false;
    // The easting at MinEast + EastRange gives column w, one past the last column of the box;
    // points outside the extent are not cut off, only positions outside int fail.
    return toPixel(((static_cast<long double>(e) - MinEast) * w) / EastRange, x);
}

bool ViewExtent::northToScreenY(int h, double n, int &y) const
{
    if (NorthRange == 0)
        return false;
    // Undoes screenToNorth: with h = 200, MinNorth = 1000 and NorthRange = 100, northing 1075
    // gives 200 - 75 × 200 / 100 = row 50.
    return toPixel(h - ((static_cast<long double>(n) - MinNorth) * h) / NorthRange, y);
}

bool ViewExtent::pointToScreen(QSize box, double e, double n, QPoint &p) const
{
    // The middle stays in place for an axis with a zero range, because its transform is then
    // skipped; p is written only once both axes have succeeded.
    int x = box.width() / 2, y = box.height() / 2;
    if ((EastRange != 0 && !eastToScreenX(box.width(), e, x)) || (NorthRange != 0 && !northToScreenY(box.height(), n, y)))
        return false;
    p = QPoint(x, y);
    return true;
}

void ViewExtent::gather(const PlotRecords &records)
{
    MinNorth = 10000000;
    MinEast = 10000000;
    MaxNorth = 0;
    MaxEast = 0;
    const qsizetype count = records.size();
    const double *east = records.eastData();
    const double *north = records.northData();
    for (qsizetype i = 0; i < count; ++i) {
        if (north[i] < MinNorth)
            MinNorth = north[i];
        if (east[i] < MinEast)
            MinEast = east[i];
        if (north[i] > MaxNorth)
            MaxNorth = north[i];
        if (east[i] > MaxEast)
            MaxEast = east[i];
    }
    if (records.failure())
        throw *records.failure();

    // The margins below are a tenth of these first ranges, so the ranges may be replaced only
    // after all four edges have moved. Eastings from 1000 to 1100 give a range of 100, edges 990
    // and 1110, and a final range of 120. A single point gives a zero range, which the transforms
    // to pixels have to handle.
    EastRange = double(roundHalfEven(static_cast<long double>(MaxEast) - MinEast));
    NorthRange = double(roundHalfEven(static_cast<long double>(MaxNorth) - MinNorth));
    MinNorth = double(roundHalfEven(MinNorth - static_cast<long double>(NorthRange) / 10));
    MinEast = double(roundHalfEven(MinEast - static_cast<long double>(EastRange) / 10));
    MaxNorth = double(roundHalfEven(MaxNorth + static_cast<long double>(NorthRange) / 10));
    MaxEast = double(roundHalfEven(MaxEast + static_cast<long double>(EastRange) / 10));
    EastRange = double(roundHalfEven(static_cast<long double>(MaxEast) - MinEast));
    NorthRange = double(roundHalfEven(static_cast<long double>(MaxNorth) - MinNorth));
}

ViewExtent ViewExtent::withEqualScale(QSize box) const
{
    // Written as negated comparisons so that a NaN range also returns the extent unchanged.
    if (!(EastRange > 0) || !(NorthRange > 0) || box.width() <= 0 || box.height() <= 0)
        return *this;
    const long double w = box.width(), h = box.height();
    const long double eastPerPixel = EastRange / w, northPerPixel = NorthRange / h;
    ViewExtent equal = *this;
    // The axis with fewer metres per pixel is widened to the other's scale, half of the gain on
    // each side. A 200 × 100 box over 100 m × 100 m has 0.5 m per pixel east and 1 m north, so the
    // east range becomes 200 and MinEast moves down by 50. With equal scales neither branch runs.
    if (eastPerPixel > northPerPixel) {
        const long double range = eastPerPixel * h;
        equal.MinNorth = double(MinNorth - (range - NorthRange) / 2);
        equal.NorthRange = double(range);
        equal.MaxNorth = double(equal.MinNorth + range);
    } else if (northPerPixel > eastPerPixel) {
        const long double range = northPerPixel * w;
        equal.MinEast = double(MinEast - (range - EastRange) / 2);
        equal.EastRange = double(range);
        equal.MaxEast = double(equal.MinEast + range);
    }
    return equal;
}

double ScreenToNorth(const ViewExtent &extent, int y, int h)
{
    return extent.screenToNorth(y, h);
}

double ScreenToEast(const ViewExtent &extent, int x, int w)
{
    return extent.screenToEast(x, w);
}

int EastToScreenX(const ViewExtent &extent, int w, double e)
{
    int x = 0;
    if (!extent.eastToScreenX(w, e, x)) {
        // The transform only says that it failed, so the cause is worked out here: a zero range is
        // a division error, whose message depends on whether the numerator is zero too, and
        // anything else is a pixel out of range.
        const long double numerator = (static_cast<long double>(e) - extent.MinEast) * w;
        if (extent.EastRange == 0)
            throwDivision(numerator);
        throw KolmoError(std::string("Floating point overflow"));
    }
    return x;
}

int NorthToScreenY(const ViewExtent &extent, int h, double n)
{
    int y = 0;
    if (!extent.northToScreenY(h, n, y)) {
        const long double numerator = (static_cast<long double>(n) - extent.MinNorth) * h;
        if (extent.NorthRange == 0)
            throwDivision(numerator);
        throw KolmoError(std::string("Floating point overflow"));
    }
    return y;
}

int plotFontSize(int zoomFactor)
{
    return qBound(3, zoomFactor, 14);
}

int markerHalfFor(int zoomFactor)
{
    // Factor 1 gives 0, factors 2 to 4 give 1, and from 5 on the result is 2.
    const long double half = roundHalfEven(static_cast<long double>(zoomFactor) / 3);
    return half > 2 ? 2 : int(half);
}

ZoomStep zoomToRectangle(QSize box, QPoint first, QPoint second)
{
    ZoomStep step;
    step.x1 = first.x();
    step.y1 = first.y();
    step.x2 = second.x();
    step.y2 = second.y();
    // Equal x values take the branches below. Each path that goes on leaves dx above 0 or dy other
    // than 0, so the pick's diagonal is never zero when it divides.
    if (step.x1 > step.x2) {
        std::swap(step.x1, step.x2);
    } else if (step.y1 >= step.y2) {
        return step;
    } else {
        // After a drag down and to the right, y2 holds the upper row, which the scroll position
        // below uses.
        std::swap(step.y1, step.y2);
    }

    // Sums of squares in long double: a difference of two ints needs 33 bits,
    // its square 65, which no 64-bit integer holds; the 64-bit mantissa keeps
    // every square of a difference below 2^32 exact.
    const long double w = box.width(), h = box.height();
    const long double dx = static_cast<long double>(step.x2) - step.x1;
    const long double dy = static_cast<long double>(step.y2) - step.y1;
    const long double boxDiagonal = std::sqrt(h * h + w * w);
    const long double pickDiagonal = std::sqrt(dx * dx + dy * dy);
    // A 400 × 300 box has a diagonal of 500; a pick of 60 × 80 has 100, so the factor is 5 and the
    // new box 2000 × 1500. The cut to 10 comes before the conversion to int, as a tiny pick in a
    // huge box could give a ratio no int holds.
    long double factor = roundHalfEven(boxDiagonal / pickDiagonal);
    if (factor > 10)
        factor = 10;
    step.zoomed = true;
    step.factor = factor < 1 ? 1 : int(factor);
    // The factor times a pixel value may leave the int range: it stops at the range's ends.
    const auto times = [&](int v) {
        return int(std::clamp<qint64>(qint64(step.factor) * v, INT_MIN, INT_MAX));
    };
    step.boxSize = QSize(times(box.width()), times(box.height()));
    step.scroll = QPoint(times(step.x1), times(step.y2));
    return step;
}

QString formatGeneral(double value)
{
    // Zero has no leading digit to scale by, and infinities and NaN have no exponent to find, so
    // both leave before the parsing below. Negative zero also reads "0".
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);  // 15 significant digits
    std::string text(buf);
    const size_t e = text.find('e');
    // Taken from the printed text, so a carry from rounding is already in it: 9.999999999999999
    // prints as 1.00000000000000e+01 and ends as "10".
    const int exponent = std::atoi(text.c_str() + e + 1);
    const bool negative = text[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.')
            digits.push_back(text[i]);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // The digits are placed by the exponent: 1e15 becomes "1E15" and 0.000001234 becomes
    // "1.234E-6". Exponent -4 with digits 12 puts three zeros after the point, 0.00012.
    if (exponent >= 15 || exponent < -5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        // 4512345.67 has exponent 6, so seven of its digits stand before the point. 1200 is left
        // with the digits 12 and gets its two zeros back.
        const size_t intDigits = size_t(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QByteArray formatElevation(double value)
{
    char text[Fixed3BufferSize];
    // The length comes from formatFixed's return value, not from a terminator in the buffer.
    return PadLeft(QByteArray(text, formatFixed(value, 2, text)), 7);
}

QString scaleText(double metresPerPixel)
{
    return QStringLiteral("1 pixel = ") + formatGeneral(metresPerPixel) + QStringLiteral("metre");
}
