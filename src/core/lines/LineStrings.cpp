// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/lines/LineStrings.h"

#include "core/KolmoError.h"
#include "core/records/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A plain range test holds for bytes above 127 as well, where char may be negative and
// std::isdigit is undefined.
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isModifier(char c) { return c == '+' || c == '-' || c == '*'; }

QByteArray bytesOf(std::string_view text) { return QByteArray(text.data(), qsizetype(text.size())); }

// The code, digits and modifier of a word, when its code is in the table.
LineCodeWord readWellPlaced(const LineCodeTable &table, std::string_view word)
{
    LineCodeWord read;
    // Takes one modifier at most: CIT1+ leaves CIT1 with modifier '+', while CIT1+- leaves CIT1+,
    // whose '+' then counts as part of the code.
    if (!word.empty() && isModifier(word.back())) {
        read.modifier = word.back();
        word.remove_suffix(1);
    }
    // Scans back over the trailing digits: for CIT12 it stops at 3, giving code CIT and digits 12.
    // The text looked up therefore never ends in a digit, and for a word of digits alone it is
    // empty.
    size_t digitsAt = word.size();
    while (digitsAt > 0 && isAsciiDigit(word[digitsAt - 1]))
        --digitsAt;
    read.entry = table.find(word.substr(0, digitsAt));
    if (read.entry < 0)
        return {};
    read.kind = LineCodeWord::Kind::Line;
    // Still a view into the caller's characters, valid only as long as they are.
    read.digits = word.substr(digitsAt);
    return read;
}

// The key of an open string: its entry's index, then its digits.
QByteArray keyOf(int entry, std::string_view digits)
{
    // The index takes a fixed number of bytes, so entry 1 with digits 12 and entry 11 with digits
    // 2 get different keys. The key lives in memory only, so the machine's byte order does not
    // matter.
    QByteArray key(qsizetype(sizeof entry), Qt::Uninitialized);
    std::memcpy(key.data(), &entry, sizeof entry);
    key.append(digits.data(), qsizetype(digits.size()));
    return key;
}

} // namespace

LineCodeWord readLineCodeWord(const LineCodeTable &table, std::string_view word)
{
    if (const LineCodeWord read = readWellPlaced(table, word); read.kind == LineCodeWord::Kind::Line)
        return read;
    // A code of the table with + - * somewhere else than last: the user meant a line.
    if (std::none_of(word.begin(), word.end(), isModifier))
        return {};
    // Every modifier goes, wherever it stands: CIT+1 and CI+T1 both become CIT1 and are looked up
    // again.
    std::string without;
    std::copy_if(word.begin(), word.end(), std::back_inserter(without), [](char c) { return !isModifier(c); });
    const LineCodeWord read = readWellPlaced(table, without);
    if (read.kind != LineCodeWord::Kind::Line)
        return {};
    // The digits are left out on purpose: read.digits points into the local `without`, which is
    // gone after the return.
    LineCodeWord misplaced;
    misplaced.kind = LineCodeWord::Kind::MisplacedModifier;
    misplaced.entry = read.entry;
    return misplaced;
}

QString lineReportMessage(const LineReport &report)
{
    const QString number = decodeAnsi({report.pointNumber.constData(), size_t(report.pointNumber.size())});
    const QString code = decodeAnsi({report.code.constData(), size_t(report.code.size())});
    switch (report.kind) {
    case LineReport::Kind::SingleShot:
        // One arg() call with all the values fills the places in a single pass, so a %1 or %2
        // inside a point number or code stays as it is.
        return QStringLiteral("%1 noktasının \"%2\" hattı tek noktalı: hat çizilmedi.").arg(number, code);
    case LineReport::Kind::SinglePosition:
        return QStringLiteral("%1 noktasıyla başlayan \"%2\" hattının %3 noktası da aynı yerde: hat çizilmedi.")
            .arg(number, code, QString::number(report.shots));
    case LineReport::Kind::MisplacedModifier:
        return QStringLiteral("%1 noktasının kodu \"%2\": + - * işareti kodun sonunda olmalı (CIT1+ gibi). "
                              "Nokta hiçbir hatta katılmadı.")
            .arg(number, code);
    }
    return {};
}

QString lineReportsMessage(const std::vector<LineReport> &reports, int shown)
{
    QStringList lines;
    // A negative `shown` becomes 0 before the cast; as a size_t it would turn into a huge limit
    // and show everything.
    for (size_t i = 0; i < reports.size() && i < size_t(std::max(shown, 0)); ++i)
        lines << lineReportMessage(reports[i]);
    if (reports.size() > size_t(lines.size()))
        lines << QStringLiteral("… ve %1 uyarı daha.").arg(reports.size() - size_t(lines.size()));
    return lines.join(QLatin1Char('\n'));
}

LineStringBuilder::LineStringBuilder(const LineCodeTable &table) : m_table(table) {}

void LineStringBuilder::add(const LineShot &shot)
{
    // Counted before any return, so shots that join no string take a number too and `shot` stays
    // the place among all shots given.
    const qint64 index = m_shots++;
    const LineCodeWord word = readLineCodeWord(m_table, shot.code);
    if (word.kind == LineCodeWord::Kind::None)
        return;
    if (word.kind == LineCodeWord::Kind::MisplacedModifier) {
        // The open string of that code is left alone: its next well-formed shot continues it,
        // without this one.
        m_misplaced.push_back({LineReport::Kind::MisplacedModifier, index, bytesOf(shot.number), bytesOf(shot.code), 1});
        return;
    }
    // Tested only for shots that join a string, and before anything is stored. The message quotes
    // at most 40 bytes of the point number.
    if (!std::isfinite(shot.east) || !std::isfinite(shot.north) || !std::isfinite(shot.elev))
        throw KolmoError(QStringLiteral("%1 noktasının koordinatlarından biri sonlu bir sayı değil.")
                             .arg(decodeAnsi(shot.number.substr(0, 40))));

    const QByteArray key = keyOf(word.entry, word.digits);
    const LineVertex vertex{shot.east, shot.north, shot.elev, index};
    auto open = m_open.find(key);
    // '+' only makes the old string unreachable for later shots. It stays in m_built, and finish()
    // still hands it over or reports it.
    if (word.modifier == '+' && open != m_open.end()) {
        m_open.erase(open);
        open = m_open.end();
    }
    if (open == m_open.end()) {
        Building built;
        built.string.entry = word.entry;
        built.string.digits = bytesOf(word.digits);
        built.string.breakline = m_table.entry(word.entry).breakline;
        built.firstNumber = bytesOf(shot.number);
        built.firstCode = bytesOf(shot.code);
        // The size before the push_back is the new element's index. An index stays right when
        // m_built grows and moves its elements, where a pointer would not.
        open = m_open.insert(key, m_built.size());
        m_built.push_back(std::move(built));
    }
    Building &built = m_built[open.value()];
    built.string.vertices.push_back(vertex);
    // Runs after the vertex is stored, so the ending shot belongs to its string. With no string
    // open, a '-' or '*' shot starts one and ends it at once, which finish() reports as a single
    // shot.
    if (word.modifier == '-' || word.modifier == '*') {
        built.forcedClose = word.modifier == '*';
        m_open.erase(open);
    }
}

LineStrings LineStringBuilder::finish()
{
    LineStrings out;
    std::vector<LineReport> stringReports;
    for (Building &built : m_built) {
        LineString &s = built.string;
        // front() is valid because add() stores a vertex right after creating each string.
        const LineVertex &first = s.vertices.front();
        // Compares east and north exactly and leaves elevation out: shots straight above each
        // other count as one position.
        const bool onePosition = std::all_of(s.vertices.begin(), s.vertices.end(), [&](const LineVertex &v) {
            return v.east == first.east && v.north == first.north;
        });
        if (s.vertices.size() < 2 || onePosition) {
            stringReports.push_back({s.vertices.size() < 2 ? LineReport::Kind::SingleShot : LineReport::Kind::SinglePosition,
                                     first.shot, std::move(built.firstNumber), std::move(built.firstCode),
                                     qint64(s.vertices.size())});
            continue;
        }
        // With two vertices a '*' has no effect and the string stays unclosed.
        s.closed = (built.forcedClose || m_table.entry(s.entry).closed) && s.vertices.size() >= 3;
        out.strings.push_back(std::move(s));
    }
    // Both lists are in shot order already: merged, the reports are too.
    out.reports.resize(stringReports.size() + m_misplaced.size());
    // merge writes into existing elements, hence the resize first. A shot either starts a string
    // or is misplaced, so no two reports share a number.
    std::merge(std::make_move_iterator(stringReports.begin()), std::make_move_iterator(stringReports.end()),
               std::make_move_iterator(m_misplaced.begin()), std::make_move_iterator(m_misplaced.end()),
               out.reports.begin(), [](const LineReport &a, const LineReport &b) { return a.shot < b.shot; });
    // The strings were moved from, and m_open holds indices into m_built, so both are emptied
    // together; the next add() counts from 0 again.
    m_built.clear();
    m_misplaced.clear();
    m_open.clear();
    m_shots = 0;
    return out;
}

LineStrings buildLineStrings(const LineCodeTable &table, const CadPointSource &points)
{
    LineStringBuilder builder(table);
    points([&builder](const CadPoint &point) {
        // The shot only lends its text for the call; add() copies what it keeps. An exception from
        // add() ends the visit and no strings are returned.
        builder.add({point.number, point.code, point.east, point.north, point.elev});
    });
    return builder.finish();
}
