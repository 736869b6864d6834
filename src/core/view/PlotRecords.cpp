// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/PlotRecords.h"

#include "core/records/RecordFormats.h"
#include "core/view/Viewport.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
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

PlotRecords::PlotRecords(const QByteArrayList &lines) : m_lineCount(lines.size())
{
    const auto &decode = codePageTable();
    const size_t expected = size_t(lines.size());
    m_east.reserve(expected);
    m_north.reserve(expected);
    m_elevation.reserve(expected);
    m_textStart.reserve(2 * expected + 1);
    m_chars.reserve(expected * 14);

    double minE = 0, maxE = 0, minN = 0, maxN = 0;
    for (const QByteArray &line : lines) {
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
        for (char c : number)
            m_chars.push_back(decode[uchar(c)]);
        m_textStart.push_back(m_chars.size());
        const QByteArray elevation = formatElevation(value[2]);
        for (char c : elevation)
            m_chars.push_back(char16_t(uchar(c)));
        m_textStart.push_back(m_chars.size());
        m_longestText = std::max({m_longestText, int(number.size()), int(elevation.size())});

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
}

void PlotRecords::select(double eastLow, double eastHigh, double northLow, double northHigh,
                         std::vector<quint32> &out) const
{
    out.clear();
    if (m_byEast.size() != m_east.size()) {
        m_byEast.resize(m_east.size());
        for (size_t i = 0; i < m_byEast.size(); ++i)
            m_byEast[i] = quint32(i);
        std::stable_sort(m_byEast.begin(), m_byEast.end(),
                         [this](quint32 a, quint32 b) { return m_east[a] < m_east[b]; });
    }
    const auto low = std::lower_bound(m_byEast.begin(), m_byEast.end(), eastLow,
                                      [this](quint32 i, double e) { return m_east[i] < e; });
    for (auto it = low; it != m_byEast.end() && m_east[*it] <= eastHigh; ++it) {
        const double n = m_north[*it];
        if (n >= northLow && n <= northHigh)
            out.push_back(*it);
    }
    std::sort(out.begin(), out.end());
}

std::optional<qsizetype> PlotRecords::indexOfNumber(QStringView number) const
{
    const qsizetype count = size();
    for (qsizetype i = 0; i < count; ++i)
        if (this->number(i) == number)
            return i;
    return std::nullopt;
}
