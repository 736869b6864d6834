/*
 * Holds lines as raw bytes for a Qt list view and decodes a row when the view asks for its text.
 * Sorting first produces a list of row numbers, which the model then applies to its lines and
 * persistent indexes. That list starts as a quick guess: every byte value gets one weight, and
 * lines are ordered by their weights. The real collator then checks neighbouring pairs, and if one
 * is wrong a slower merge sort through the collator replaces the guess, so the weights affect
 * speed and not the final order.
 */
#include "conversion/RecordListModel.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace {

// ---- Decoding --------------------------------------------------------------

using CharTable = std::array<char16_t, 256>;

// Windows-1254 is a single-byte code page: one character per byte. The table
// is taken from the real decoder once; Latin-1 stands in if the platform
// lacks the code page.
const CharTable &ansiChars()
{
    static const CharTable table = [] {
        CharTable chars{};
        for (int b = 0; b < 256; ++b)
            chars[size_t(b)] = char16_t(b);
        QStringDecoder decoder("windows-1254");
        if (!decoder.isValid())
            return chars;
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString text = decoder.decode(QByteArrayView(&byte, 1));
            decoder.resetState();
            // A byte that does not decode to exactly one UTF-16 unit becomes U+FFFD, which keeps
            // the one-unit-per-byte rule that decodeInto relies on for its output size.
            chars[size_t(b)] = text.size() == 1 ? char16_t(text.at(0).unicode()) : char16_t(0xFFFD);
        }
        return chars;
    }();
    return table;
}

void decodeInto(std::string_view bytes, QString &out)
{
    // The index below goes through unsigned char because a plain char may be signed, and bytes
    // from 0x80 up would then index before the table.
    const CharTable &chars = ansiChars();
    out.resize(qsizetype(bytes.size()));
    QChar *dst = out.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(chars[static_cast<unsigned char>(bytes[i])]);
}

// The view borrows the array's memory, so it must not outlive the line or a change to it.
std::string_view viewOfLine(const QByteArray &line)
{
    return std::string_view(line.constData(), size_t(line.size()));
}

// ---- Weight-table order ----------------------------------------------------

// Weight of each byte under a collator: bytes the collator finds equal share
// a weight, and weights rise with the collator's order of the single
// characters. 0 marks a byte the collator ignores.
struct ByteWeights
{
    // Sixteen bits, because 256 distinct bytes can need weights up to 256, one more than a byte
    // holds.
    std::array<uint16_t, 256> weight{};
    uint16_t highest = 0;
};

ByteWeights byteWeights(const QCollator &collator)
{
    const CharTable &chars = ansiChars();
    const QString plain = QStringLiteral("ab");
    std::vector<int> bytes;
    for (int b = 0; b < 256; ++b) {
        // The character is tried between two letters: if "a?b" still equals "ab", the collator
        // ignores it and its weight stays 0.
        const QString probe = QLatin1Char('a') + QChar(chars[size_t(b)]) + QLatin1Char('b');
        if (collator.compare(probe, plain) != 0)
            bytes.push_back(b);
    }
    const auto single = [&chars](int b) { return QString(QChar(chars[size_t(b)])); };
    std::stable_sort(bytes.begin(), bytes.end(), [&](int a, int b) {
        return collator.compare(single(a), single(b)) < 0;
    });
    ByteWeights table;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The weight rises only where a neighbour differs, and it rises before use, so real
        // weights start at 1. If the sorted bytes were a, A, b and case did not count, they would
        // get 1, 1, 2.
        if (i == 0 || collator.compare(single(bytes[i - 1]), single(bytes[i])) != 0)
            ++table.highest;
        table.weight[size_t(bytes[i])] = table.highest;
    }
    return table;
}

int compareWeighted(const QByteArray &a, const QByteArray &b, const ByteWeights &table)
{
    const auto *w = table.weight.data();
    const auto *p = reinterpret_cast<const unsigned char *>(a.constData());
    const auto *q = reinterpret_cast<const unsigned char *>(b.constData());
    const auto *pe = p + a.size();
    const auto *qe = q + b.size();
    for (;;) {
        // Ignored bytes are skipped before the end tests, so a line with trailing ignored bytes
        // still equals the same line without them.
        while (p != pe && w[*p] == 0)
            ++p;
        while (q != qe && w[*q] == 0)
            ++q;
        // A line that runs out first sorts first, as a prefix does.
        if (p == pe)
            return q == qe ? 0 : -1;
        if (q == qe)
            return 1;
        if (w[*p] != w[*q])
            return w[*p] < w[*q] ? -1 : 1;
        ++p, ++q;
    }
}

// The first 16 weights of a line packed into two numbers, so most
// comparisons of the sort touch neither the line nor the table.
struct SortItem
{
    // Weights 1 to 8 go here and 9 to 16 into `next`, the first in the highest byte, so comparing
    // the integers compares the weights in order. Unused bytes stay 0, below every real weight,
    // which puts shorter lines first.
    uint64_t head = 0;
    uint64_t next = 0;
    int row = 0;
};

SortItem sortItem(const QByteArray &line, int row, const ByteWeights &table)
{
    SortItem item;
    item.row = row;
    if (table.highest > 255)
        return item;   // weights do not fit a byte: compare the lines only
    int packed = 0;
    for (const char c : line) {
        const uint16_t w = table.weight[static_cast<unsigned char>(c)];
        if (w == 0)
            continue;
        uint64_t &word = packed < 8 ? item.head : item.next;
        // The shift falls from 56 to 0 within each word: weights 3 and 5 give a head of
        // 0x0305000000000000.
        word |= uint64_t(w) << (8 * (7 - packed % 8));
        if (++packed == 16)
            break;
    }
    return item;
}

std::vector<int> weightOrder(const QByteArrayList &lines, const ByteWeights &table)
{
    std::vector<SortItem> items;
    items.reserve(size_t(lines.size()));
    for (int row = 0; row < lines.size(); ++row)
        items.push_back(sortItem(lines[row], row, table));
    std::sort(items.begin(), items.end(), [&](const SortItem &a, const SortItem &b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        // Equal keys prove nothing beyond 16 weights, or nothing at all when the keys were left at
        // 0, so the whole lines are compared. The row number breaks remaining ties, which gives a
        // stable result although std::sort is not stable.
        const int c = compareWeighted(lines[a.row], lines[b.row], table);
        return c != 0 ? c < 0 : a.row < b.row;
    });
    std::vector<int> order(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].row;
    return order;
}

// ---- Collator order ----------------------------------------------------

// Compares two lines through the collator, decoding them into buffers that
// are reused from call to call.
class LineCollator
{
public:
    LineCollator(const QByteArrayList &lines, const QCollator &collator)
        : m_lines(lines), m_collator(collator) {}

    // Returns the collator's sign for two row numbers. Each call overwrites both buffers, so one
    // object must not be shared between threads.
    int compare(int a, int b)
    {
        decodeInto(viewOfLine(m_lines[a]), m_left);
        decodeInto(viewOfLine(m_lines[b]), m_right);
        return m_collator.compare(m_left, m_right);
    }

private:
    const QByteArrayList &m_lines;
    const QCollator &m_collator;
    QString m_left, m_right;
};

// True when `order` is the stable collator order: every neighbour pair is
// ascending, and equal neighbours keep their original order. Pairs suffice:
// the collator's order is transitive.
bool isStableCollatorOrder(const QByteArrayList &lines, const std::vector<int> &order,
                           const QCollator &collator, const ProgressFunction &progress,
                           qint64 &done, qint64 total)
{
    LineCollator lineCollator(lines, collator);
    for (size_t i = 1; i < order.size(); ++i) {
        const int a = order[i - 1], b = order[i];
        // Lines with identical bytes need no decoding; for them only the row order matters.
        if (lines[a] != lines[b]) {
            const int c = lineCollator.compare(a, b);
            if (c > 0 || (c == 0 && a > b))
                return false;
        } else if (a > b) {
            return false;
        }
        if (progress && (i & 0xFFFF) == 0)
            progress(done + qint64(i), total);
    }
    // Advanced only on success; after a failure the caller sets the starting point of the fallback
    // itself.
    done += qint64(order.size());
    return true;
}

// A stable merge sort through the collator, in blocks, so it can report.
std::vector<int> collatorOrder(const QByteArrayList &lines, const QCollator &collator,
                               const ProgressFunction &progress, qint64 done, qint64 total)
{
    std::vector<int> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);
    LineCollator lineCollator(lines, collator);
    // Equal lines yield false both ways, which lets the stable algorithms below keep their
    // original order.
    const auto less = [&](int a, int b) { return lineCollator.compare(a, b) < 0; };

    const size_t n = order.size();
    // At most 64 blocks: 100000 lines give blocks of 1563 and 64 of them. Up to 1024 lines form a
    // single block and need no merge.
    const size_t block = std::max<size_t>(1024, n / 64 + 1);
    qint64 step = done;
    // 64 block sorts and 63 merges make at most 127 reports, so 128 steps cover the remaining
    // range; the std::min calls cap it for short lists.
    const qint64 stepSize = std::max<qint64>(1, (total - done) / 128);
    for (size_t lo = 0; lo < n; lo += block) {
        std::stable_sort(order.begin() + qint64(lo), order.begin() + qint64(std::min(n, lo + block)), less);
        if (progress)
            progress(step = std::min(total, step + stepSize), total);
    }
    for (size_t width = block; width < n; width *= 2) {
        // Joins neighbouring runs of `width` rows. A last run without a partner is left as it is,
        // already sorted, for a later and wider round.
        for (size_t lo = 0; lo + width < n; lo += 2 * width) {
            std::inplace_merge(order.begin() + qint64(lo), order.begin() + qint64(lo + width),
                               order.begin() + qint64(std::min(n, lo + 2 * width)), less);
            if (progress)
                progress(step = std::min(total, step + stepSize), total);
        }
    }
    return order;
}

} // namespace

QString decodeRecord(std::string_view bytes)
{
    QString text;
    decodeInto(bytes, text);
    return text;
}

QCollator recordCollator(const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    // Digits compare as characters, so "10" comes before "9".
    collator.setNumericMode(false);
    return collator;
}

std::vector<int> collationOrder(const QByteArrayList &lines, const QCollator &collator,
                                const ProgressFunction &progress)
{
    // Progress units: one per line for the check, twice that for a fallback.
    const qint64 n = lines.size();
    qint64 done = 0;
    const ByteWeights table = byteWeights(collator);
    std::vector<int> order = weightOrder(lines, table);
    if (isStableCollatorOrder(lines, order, collator, progress, done, 3 * n)) {
        if (progress)
            progress(3 * n, 3 * n);
        return order;
    }
    // Starts at n even if the check stopped early, leaving 2n units for the merge sort.
    order = collatorOrder(lines, collator, progress, n, 3 * n);
    if (progress)
        progress(3 * n, 3 * n);
    return order;
}

RecordListModel::RecordListModel(QObject *parent) : QAbstractListModel(parent) {}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_lines.size())
        return {};
    return decodeRecord(viewOfLine(m_lines[index.row()]));
}

bool RecordListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Written as a subtraction from the size so that a large row plus count cannot overflow int.
    if (parent.isValid() || row < 0 || count <= 0 || row > m_lines.size() - count)
        return false;
    // Qt expects the last row inclusively: row 2 with count 3 announces rows 2 to 4.
    beginRemoveRows(parent, row, row + count - 1);
    m_lines.remove(row, count);
    endRemoveRows();
    return true;
}

// Gives the undecoded bytes. A row out of range gives an empty array, which looks the same as an
// empty line.
QByteArray RecordListModel::line(int row) const
{
    return row >= 0 && row < m_lines.size() ? m_lines[row] : QByteArray();
}

void RecordListModel::setLines(QByteArrayList lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    // Measured in bytes, which equals the decoded length because each byte becomes one character.
    m_longest = 0;
    for (const QByteArray &line : std::as_const(m_lines))
        m_longest = std::max(m_longest, line.size());
    m_sorted = false;
    endResetModel();
}

void RecordListModel::clear() { setLines({}); }

void RecordListModel::setSorted(bool sorted, const ProgressFunction &progress)
{
    // Passing false changes just this flag; the rows stay in their present order.
    m_sorted = sorted;
    if (!sorted || m_lines.size() < 2)
        return;
    // Computed before the layout signals, so the model is still unchanged and consistent while
    // `progress` runs.
    const std::vector<int> order = collationOrder(m_lines, recordCollator(m_locale), progress);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The inverse of `order`: an order of {2, 0, 1} puts old row 2 first and gives newRow {1, 2,
    // 0}.
    std::vector<int> newRow(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        newRow[size_t(order[i])] = int(i);
    // Persistent indexes, such as a view's selection, must be remapped between the two signals or
    // they would point at other lines.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to.append(index.isValid() ? this->index(newRow[size_t(index.row())], 0) : QModelIndex());
    changePersistentIndexList(from, to);

    QByteArrayList sortedLines;
    sortedLines.reserve(m_lines.size());
    // `order` names each row once, so every line can be moved out instead of copied.
    for (const int row : order)
        sortedLines.append(std::move(m_lines[row]));
    m_lines = std::move(sortedLines);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
