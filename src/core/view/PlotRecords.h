// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/KolmoError.h"
#include "core/records/RecordStore.h"

#include <QByteArrayList>
#include <QRectF>
#include <QStringView>

#include <optional>
#include <vector>

/// The plan view's records read once: easting, northing and elevation of
/// every line of the list, with the point number (decoded for display) and
/// the elevation as the plot writes it. Each line is read as the plot reads
/// it: space-separated words (a missing word reads "0"), word 1 the point
/// number with blanks and control characters trimmed, words 2 to 4 the
/// numbers. Reading stops at the first line with a word that is not a
/// number: the records before it are kept and its error is held, so every
/// pass over the list ends at the same place as a pass over the text would.
class PlotRecords
{
public:
    PlotRecords() = default;
    explicit PlotRecords(const RecordLines &lines);

    /// Lines in the list that was read.
    qsizetype lineCount() const { return m_lineCount; }
    /// Readable records: the lines before the first unreadable one.
    qsizetype size() const { return qsizetype(m_east.size()); }
    /// The error of the first unreadable line (line number size() + 1), if any.
    const std::optional<ConversionError> &failure() const { return m_failure; }

    double east(qsizetype i) const { return m_east[size_t(i)]; }
    double north(qsizetype i) const { return m_north[size_t(i)]; }
    double elevation(qsizetype i) const { return m_elevation[size_t(i)]; }
    const double *eastData() const { return m_east.data(); }
    const double *northData() const { return m_north.data(); }
    const double *elevationData() const { return m_elevation.data(); }

    /// Point number as shown (Windows-1254 decoded, trimmed).
    QString number(qsizetype i) const { return decoded(numberBytes(i)); }
    /// Elevation as drawn: "%7.2f".
    QString elevationText(qsizetype i) const { return decoded(elevationBytes(i)); }
    /// The same texts as their Windows-1254 bytes (one byte a character).
    QByteArrayView numberBytes(qsizetype i) const { return text(2 * size_t(i)); }
    QByteArrayView elevationBytes(qsizetype i) const { return text(2 * size_t(i) + 1); }
    /// The character a text byte shows.
    static char16_t decode(uchar byte);
    /// Characters of the longest number or elevation text.
    int longestText() const { return m_longestText; }
    /// Every byte that occurs in a number or elevation text, each once.
    const std::vector<uchar> &textBytes() const { return m_textBytes; }
    /// Asks the processor to fetch record i's text offsets / its texts ahead
    /// of use (a drawing loop that visits scattered records calls these a few
    /// records ahead). Changes nothing.
    void prefetchTextStart(qsizetype i) const { prefetch(m_textStart.data() + 2 * size_t(i)); }
    void prefetchTexts(qsizetype i) const { prefetch(m_chars.data() + m_textStart[2 * size_t(i)]); }

    /// Smallest rectangle (x east, y north) holding every readable record; empty without records.
    QRectF bounds() const { return m_bounds; }

    /// Index of the first record, in list order, whose point number as shown
    /// equals `number`; nothing when no record has it.
    std::optional<qsizetype> indexOfNumber(QStringView number) const;

    /// Indices, in list order, of the records with east in [eastLow, eastHigh]
    /// and north in [northLow, northHigh]. The first query builds a grid of
    /// the records over bounds(), so a query looks only at the cells it overlaps.
    void select(double eastLow, double eastHigh, double northLow, double northHigh,
                std::vector<quint32> &out) const;
    /// Builds that grid now instead of at the first query.
    void prepareSelect() const { grid(); }

private:
    static void prefetch(const void *address)
    {
#if defined(__GNUC__)
        __builtin_prefetch(address);
#else
        Q_UNUSED(address);
#endif
    }
    QByteArrayView text(size_t slot) const
    {
        return QByteArrayView(m_chars.data() + m_textStart[slot], qsizetype(m_textStart[slot + 1] - m_textStart[slot]));
    }
    static QString decoded(QByteArrayView bytes);

    qsizetype m_lineCount = 0;
    std::vector<double> m_east, m_north, m_elevation;
    std::vector<char> m_chars;              ///< number and elevation texts (Windows-1254), one after the other
    std::vector<quint32> m_textStart{0};    ///< start of text slot k in m_chars (2 slots a record)
    int m_longestText = 0;
    std::vector<uchar> m_textBytes;
    QRectF m_bounds;
    std::optional<ConversionError> m_failure;
    /// A grid over bounds(): the records of each cell, in list order, cell after cell.
    struct Grid
    {
        int columns = 0, rows = 0;
        double cellWidth = 0, cellHeight = 0;
        std::vector<quint32> cellStart;  ///< first entry of each cell in `records`; one more at the end
        std::vector<quint32> records;
        int column(double east, double west) const;
        int row(double north, double south) const;
    };
    const Grid &grid() const;
    mutable std::optional<Grid> m_grid;
};

/// The records of a list that is read again only when the list changes:
/// a kept copy of the list shares its data, and a changed list is a new one.
class ParsedRecordList
{
public:
    /// The records of `lines`, read now when `lines` differs from the list read last.
    const PlotRecords &of(const RecordLines &lines)
    {
        if (!lines.isSharedWith(m_source)) {
            m_source = lines;
            m_records = PlotRecords(lines);
            // With the records, not at the first zoomed paint: the first wheel step waits less.
            m_records.prepareSelect();
            ++m_generation;
        }
        return m_records;
    }
    /// Takes `records`, read from `lines` elsewhere (another thread), as
    /// the records of `lines`.
    void adopt(const RecordLines &lines, PlotRecords &&records)
    {
        m_source = lines;
        m_records = std::move(records);
        ++m_generation;
    }
    /// Whether the records are those of `lines` (of() would not read again).
    bool isOf(const RecordLines &lines) const { return lines.isSharedWith(m_source); }
    /// Changes each time the records are read again.
    quint64 generation() const { return m_generation; }
    /// Lets the records go (a large list's memory).
    void clear()
    {
        m_source.clear();
        m_records = PlotRecords();
        ++m_generation;
    }

private:
    RecordLines m_source;
    PlotRecords m_records;
    quint64 m_generation = 0;
};

/// The first four space-separated words of a record line, cut as NextToken
/// cuts them (leading blanks skipped, an exhausted line gives "0"), without copying.
struct RecordWords
{
    QByteArrayView word[4];
    explicit RecordWords(QByteArrayView line);
};
