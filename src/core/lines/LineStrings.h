// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/drawing/CadDrawing.h"
#include "core/lines/LineCodes.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <string_view>
#include <vector>

// The lines by code: the shots of a survey, in the order they were measured,
// joined into strings by their code words.
//
// A code word is <CODE>[<digits>][<modifier>]: CODE an entry of the
// LineCodeTable; digits name parallel strings of one feature (CIT1 and CIT2
// are two fences, CIT a third); the modifier, last:
//   (none) the shot continues the open string of its code and digits, or starts one;
//   +      the shot begins a new string (the open one ends before it);
//   -      the shot ends its string after itself;
//   *      the shot ends its string, which closes back to its first shot.
// A string also ends at the end of the shots; one whose table entry is
// marked closed closes whenever it ends. A string closes only with three
// shots or more (two shots make one segment either way). Digits are compared
// as text: CIT01 and CIT1 are two strings. Words whose code is not in the
// table are no lines.

/// A shot's code word as the grammar reads it.
struct LineCodeWord
{
    enum class Kind {
        None,                ///< not a line code: the shot joins no string
        Line,                ///< a line code: entry, digits, modifier
        MisplacedModifier,   ///< a line code with a + - * that is not last (CI+T, CIT+1): joins no string
    };
    Kind kind = Kind::None;
    int entry = -1;              ///< index in the table (Line, MisplacedModifier)
    std::string_view digits;     ///< the digits after the code, empty for none (Line)
    char modifier = 0;           ///< '+', '-', '*', or 0 for none (Line)
};

/// Reads one code word. Never fails.
LineCodeWord readLineCodeWord(const LineCodeTable &table, std::string_view word);

/// One shot as the grammar takes it.
struct LineShot
{
    std::string_view number;   ///< point number, for the reports
    std::string_view code;     ///< the code word
    double east = 0;
    double north = 0;
    double elev = 0;
};

/// A vertex of a string: the shot's position and its place among the shots given (from 0).
struct LineVertex
{
    double east = 0;
    double north = 0;
    double elev = 0;
    qint64 shot = 0;
};

/// One string: the shots of one feature joined in measured order.
struct LineString
{
    int entry = -1;                    ///< index of its code in the table
    QByteArray digits;                 ///< the digits after the code ("" for none)
    std::vector<LineVertex> vertices;  ///< two or more, not all at one position
    bool closed = false;               ///< closes back to its first vertex
    bool breakline = false;            ///< the table marks its code a breakline
};

/// Something about the shots that the user should hear of.
struct LineReport
{
    enum class Kind {
        SingleShot,          ///< a string of one shot: nothing drawn
        SinglePosition,      ///< a string whose shots are all at one east/north: nothing drawn
        MisplacedModifier,   ///< a code word with + - * not at its end: the shot joins no string
    };
    Kind kind = Kind::SingleShot;
    qint64 shot = 0;           ///< the shot (the string's first), among the shots given, from 0
    QByteArray pointNumber;    ///< that shot's point number
    QByteArray code;           ///< that shot's code word
    qint64 shots = 1;          ///< shots of the string (SinglePosition)
};

/// The strings of a survey and what was reported, both in the order of
/// their first shot.
struct LineStrings
{
    std::vector<LineString> strings;
    std::vector<LineReport> reports;
};

/// The report as the windows and the batch converter show it (Turkish).
QString lineReportMessage(const LineReport &report);
/// The reports as one message: one a line, the first `shown` of them, then
/// "… ve <n> uyarı daha." for the rest; empty for none.
QString lineReportsMessage(const std::vector<LineReport> &reports, int shown = 10);

/// Joins shots into strings, one shot at a time in measured order (the
/// conversion order; shots deleted from the list are simply not given).
/// Holds the strings being built; each open string is found by its code
/// and digits.
class LineStringBuilder
{
public:
    /// The table must outlive the builder.
    explicit LineStringBuilder(const LineCodeTable &table);

    /// The next shot. Throws KolmoError for a coordinate that is not finite
    /// on a shot that joins a string.
    void add(const LineShot &shot);
    /// Ends every open string and hands over the strings and reports; the builder is empty after.
    LineStrings finish();

private:
    // A string while it is built, with what a report on it would name.
    struct Building
    {
        LineString string;
        QByteArray firstNumber;
        QByteArray firstCode;
        bool forcedClose = false;   // a * ended it
    };

    const LineCodeTable &m_table;
    qint64 m_shots = 0;
    std::vector<Building> m_built;              // by first shot
    std::vector<LineReport> m_misplaced;        // by shot
    QHash<QByteArray, size_t> m_open;           // by entry and digits, the open string's index in m_built
};

/// The strings of every shot `points` visits (in the order it visits them),
/// for instance cadPointsOf(buffer, listed): the conversion's points without
/// the deleted ones.
LineStrings buildLineStrings(const LineCodeTable &table, const CadPointSource &points);
