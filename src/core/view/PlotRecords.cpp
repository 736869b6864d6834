// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/PlotRecords.h"

#include "core/records/RecordFormats.h"
#include "core/view/Viewport.h"

#include <QStringDecoder>
#include <QtAlgorithms>

#include <algorithm>
#include <limits>
#include <new>
#include <array>
#include <cmath>
#include <string_view>

namespace {

// Windows-1254 is a single-byte code page: one table decodes it.
const std::array<char16_t, 256> &codePageTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        QStringDecoder decoder("windows-1254");
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            QString decoded = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
            if (decoded.size() != 1)
                decoded = b < 128 ? QString(QChar(b)) : QString(QChar::ReplacementCharacter);
            t[size_t(b)] = decoded.at(0).unicode();
            decoder.resetState();
        }
        return t;
    }();
    return table;
}

// Width the elevation text is blank-padded to on the left.
constexpr int ElevationWidth = 7;

QByteArrayView trimmedWord(QByteArrayView word)
{
    qsizetype begin = 0, end = word.size();
    while (begin < end && uchar(word[begin]) <= 32)
        ++begin;
    while (end > begin && uchar(word[end - 1]) <= 32)
        --end;
    return word.sliced(begin, end - begin);
}

} // namespace

RecordWords::RecordWords(QByteArrayView line)
{
    const char *data = line.data();
    const qsizetype size = line.size();
    qsizetype pos = 0;
    for (QByteArrayView &w : word) {
        while (pos < size && data[pos] == ' ')
            ++pos;
        if (pos >= size) {
            w = QByteArrayView("0");
            continue;
        }
        const qsizetype start = pos;
        while (pos < size && data[pos] != ' ')
            ++pos;
        w = QByteArrayView(data + start, pos - start);
        if (pos < size)
            ++pos;  // the separating blank
    }
}

PlotRecords::PlotRecords(const RecordLines &lines) : m_lineCount(lines.size())
{
    const size_t expected = size_t(lines.size());
    m_east.reserve(expected);
    m_north.reserve(expected);
    m_elevation.reserve(expected);
    m_textStart.reserve(2 * expected + 1);
    m_chars.reserve(expected * 14);

    double minE = 0, maxE = 0, minN = 0, maxN = 0;
    bool byteSeen[256] = {};
    for (const QByteArrayView line : lines) {
        const RecordWords words(line);
        double value[3] = {};
        for (int k = 0; k < 3; ++k) {
            const QByteArrayView w = words.word[k + 1];
            if (!parseNumber(std::string_view(w.data(), size_t(w.size())), value[k])) {
                m_failure.emplace(w.toByteArray().toStdString());
                break;
            }
        }
        if (m_failure)
            break;

        const QByteArrayView number = trimmedWord(words.word[0]);
        // Offsets are 32-bit: a list whose texts would pass 4 GiB does not fit.
        if (m_chars.size() + size_t(number.size()) + 64 > std::numeric_limits<quint32>::max())
            throw std::bad_alloc();
        for (char c : number) {
            m_chars.push_back(c);
            byteSeen[uchar(c)] = true;
        }
        m_textStart.push_back(quint32(m_chars.size()));
        // The elevation as formatElevation writes it ("%7.2f"), without a
        // string of its own per record.
        char elevation[Fixed3BufferSize];
        const int length = formatFixed(value[2], 2, elevation);
        for (int k = length; k < ElevationWidth; ++k)
            m_chars.push_back(' ');
        for (int k = 0; k < length; ++k) {
            m_chars.push_back(elevation[k]);
            byteSeen[uchar(elevation[k])] = true;
        }
        if (length < ElevationWidth)
            byteSeen[uchar(' ')] = true;
        m_textStart.push_back(quint32(m_chars.size()));
        m_longestText = std::max({m_longestText, int(number.size()), std::max(length, ElevationWidth)});

        if (m_east.empty()) {
            minE = maxE = value[0];
            minN = maxN = value[1];
        } else {
            minE = std::min(minE, value[0]);
            maxE = std::max(maxE, value[0]);
            minN = std::min(minN, value[1]);
            maxN = std::max(maxN, value[1]);
        }
        m_east.push_back(value[0]);
        m_north.push_back(value[1]);
        m_elevation.push_back(value[2]);
    }
    if (!m_east.empty())
        m_bounds = QRectF(QPointF(minE, minN), QPointF(maxE, maxN));
    for (int b = 0; b < 256; ++b)
        if (byteSeen[b])
            m_textBytes.push_back(uchar(b));
}

char16_t PlotRecords::decode(uchar byte)
{
    return codePageTable()[byte];
}

QString PlotRecords::decoded(QByteArrayView bytes)
{
    const auto &table = codePageTable();
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype k = 0; k < bytes.size(); ++k)
        text[k] = QChar(table[uchar(bytes[k])]);
    return text;
}

namespace {

// About this many records share a grid cell on average.
constexpr double RecordsPerCell = 16;
constexpr int MostCellsPerSide = 2048;

int cellOf(double offset, double cellSize, int cells)
{
    // Outside the bounds (or not a number) clamps to the edge cells; the
    // caller tests every record it takes from a cell exactly.
    const double cell = cellSize > 0 ? offset / cellSize : 0;
    if (!(cell >= 0))
        return 0;
    return cell >= cells - 1 ? cells - 1 : int(cell);
}

} // namespace

int PlotRecords::Grid::column(double east, double west) const
{
    return cellOf(east - west, cellWidth, columns);
}

int PlotRecords::Grid::row(double north, double south) const
{
    return cellOf(north - south, cellHeight, rows);
}

const PlotRecords::Grid &PlotRecords::grid() const
{
    if (m_grid)
        return *m_grid;
    Grid g;
    const size_t count = m_east.size();
    // Cells about square, RecordsPerCell records each on average.
    const double width = m_bounds.width(), height = m_bounds.height();
    const double cells = std::max(1.0, double(count) / RecordsPerCell);
    double side = width > 0 && height > 0 ? std::sqrt(width * height / cells) : 0;
    g.columns = width > 0 ? int(std::clamp(side > 0 ? width / side : cells, 1.0, double(MostCellsPerSide))) : 1;
    g.rows = height > 0 ? int(std::clamp(side > 0 ? height / side : cells, 1.0, double(MostCellsPerSide))) : 1;
    g.cellWidth = width / g.columns;
    g.cellHeight = height / g.rows;
    // Counting sort by cell keeps list order inside each cell.
    const double west = m_bounds.left(), south = m_bounds.top();
    std::vector<quint32> cellOfRecord(count);
    g.cellStart.assign(size_t(g.columns) * size_t(g.rows) + 1, 0);
    for (size_t i = 0; i < count; ++i) {
        const quint32 cell = quint32(g.row(m_north[i], south) * g.columns + g.column(m_east[i], west));
        cellOfRecord[i] = cell;
        ++g.cellStart[cell + 1];
    }
    for (size_t c = 1; c < g.cellStart.size(); ++c)
        g.cellStart[c] += g.cellStart[c - 1];
    g.records.resize(count);
    std::vector<quint32> next(g.cellStart.begin(), g.cellStart.end() - 1);
    for (size_t i = 0; i < count; ++i)
        g.records[next[cellOfRecord[i]]++] = quint32(i);
    m_grid = std::move(g);
    return *m_grid;
}

void PlotRecords::select(double eastLow, double eastHigh, double northLow, double northHigh,
                         std::vector<quint32> &out) const
{
    out.clear();
    if (m_east.empty() || !(eastLow <= eastHigh) || !(northLow <= northHigh))
        return;
    const Grid &g = grid();
    const double west = m_bounds.left(), south = m_bounds.top();
    const int c0 = g.column(eastLow, west), c1 = g.column(eastHigh, west);
    const int r0 = g.row(northLow, south), r1 = g.row(northHigh, south);
    // The picks are marked in a bitmap over the list and read back in list
    // order: cheaper than sorting them, and the caller then reads the
    // coordinates front to back.
    std::vector<quint64> picked((m_east.size() + 63) / 64, 0);
    size_t count = 0;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const size_t cell = size_t(r) * size_t(g.columns) + size_t(c);
            const quint32 *first = g.records.data() + g.cellStart[cell];
            const quint32 *last = g.records.data() + g.cellStart[cell + 1];
            // The cell mapping is monotonic, so a cell strictly between the
            // corner cells lies inside the window: its records need no test.
            // (Edge cells hold whatever the mapping clamps, so they are tested.)
            const bool inside = c > c0 && c < c1 && r > r0 && r < r1;
            for (const quint32 *k = first; k != last; ++k) {
                const quint32 i = *k;
                if (!inside) {
                    const double e = m_east[i], n = m_north[i];
                    if (!(e >= eastLow && e <= eastHigh && n >= northLow && n <= northHigh))
                        continue;
                }
                picked[i / 64] |= quint64(1) << (i % 64);
                ++count;
            }
        }
    }
    out.reserve(count);
    for (size_t w = 0; w < picked.size(); ++w) {
        for (quint64 bits = picked[w]; bits; bits &= bits - 1)
            out.push_back(quint32(w * 64 + size_t(qCountTrailingZeroBits(bits))));
    }
}

std::optional<qsizetype> PlotRecords::indexOfNumber(QStringView number) const
{
    // Compared as shown: each byte decoded (several bytes may show the same).
    const auto &table = codePageTable();
    const qsizetype count = size();
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView bytes = numberBytes(i);
        if (bytes.size() != number.size())
            continue;
        qsizetype k = 0;
        while (k < bytes.size() && table[uchar(bytes[k])] == number[k].unicode())
            ++k;
        if (k == bytes.size())
            return i;
    }
    return std::nullopt;
}
