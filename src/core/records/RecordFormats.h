// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/records/NumberRules.h"

#include <QByteArray>

#include <optional>
#include <string_view>

// The three record formats of a point list: raw, NCN and CSV lines. Their
// numbers are read and written by the rules of NumberRules.h.
// Lines are bytes in the ANSI code page; nothing here transcodes them.

// ---- Raw lines -------------------------------------------------------------

/// The five words of a raw line as convertRawLine cuts them: what follows the first TAB,
/// with TABs and commas counting as spaces. A missing word reads "0"; a code
/// of exactly "0" is empty. The views point into the line (or at a constant).
struct RawWords
{
    std::string_view number;
    std::string_view east;
    std::string_view north;
    std::string_view elev;
    std::string_view code;
};

/// Cuts the words of a raw line; linear in the line's length, never fails.
RawWords cutRawWords(std::string_view raw);

/// A raw line's words with their three coordinates read.
struct RawPoint
{
    RawWords words;
    double east = 0;
    double north = 0;
    double elev = 0;
};

/// Reads a raw line's point. Throws ConversionError on the first coordinate
/// word that is not a number (easting, then northing, then elevation);
/// returns nothing when all three coordinates are zero (the line is skipped).
std::optional<RawPoint> readRawPoint(std::string_view raw);

/// The point cut from one raw line: the words as read and their values.
struct PointFields
{
    QByteArray number;
    QByteArray eastText;
    QByteArray northText;
    QByteArray elevText;
    QByteArray code;
    double east = 0;
    double north = 0;
    double elev = 0;
};

/// Cuts a raw line into its point. Throws ConversionError on the first
/// coordinate word that is not a number; returns nothing for a point whose
/// three coordinates are all zero (such a line is skipped).
std::optional<PointFields> cutRawLine(const QByteArray &raw);

/// Whether the texts of pointFieldsOf own their bytes or refer to the raw line's.
enum class PointTexts { Copies, Views };
/// The point's fields from a read raw point; with Views the texts are valid
/// only while the raw line's bytes live.
PointFields pointFieldsOf(const RawPoint &point, PointTexts texts);

// ---- NCN and CSV records -------------------------------------------------

/// The fixed-column NCN record of a point (55 + code length bytes while the
/// fields fit their columns). A longer point number pushes the rest to the
/// right; a coordinate that fills or passes its field is written whole after
/// one separating blank, so the words stay apart.
QByteArray toNcnLine(const PointFields &point);

/// Appends the NCN record of a point to `out`, without a line end.
void appendNcnLine(QByteArray &out, const RawPoint &point);

/// The CSV record of an NCN line: five words each followed by a comma. Never fails.
QByteArray toCsvLine(const QByteArray &ncnLine);

/// Appends the CSV record of an NCN line to `out`, without a line end.
void appendCsvLine(QByteArray &out, std::string_view ncnLine);

/// Trims every byte of code 32 or less (blanks, control characters) from both ends.
QByteArray trimControl(const QByteArray &text);
/// The same on a view.
std::string_view trimControlView(std::string_view text);
