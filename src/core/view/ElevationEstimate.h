// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <optional>

class PlotRecords;

/// Elevation at a plan position (metres) from the plan view's records: the
/// mean elevation of the two records nearest to it, rounded by RoundTo to
/// two decimals. One pass in list order keeps the three nearest: records 1
/// to 3 seed three slots, ordered by three compare-and-exchange steps, and
/// each later record displaces a kept one only when strictly nearer, so
/// among records at the same rounded distance the earlier one wins.
/// Distances are PlanDistance values (rounded to the centimetre).
///
/// With two records the estimate is their mean, with one its elevation
/// (rounded the same way), and without records there is none (nullopt).
/// Throws the records' ConversionError when a line cannot be read.
std::optional<double> estimateElevation(const PlotRecords &records, double north, double east);
