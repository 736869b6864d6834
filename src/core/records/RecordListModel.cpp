// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/records/RecordListModel.h"

#include <QStringDecoder>

#include <algorithm>
#include <numeric>
#include <array>
#include <cstdint>
#include <functional>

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
            chars[size_t(b)] = text.size() == 1 ? char16_t(text.at(0).unicode()) : char16_t(0xFFFD);
        }
        return chars;
    }();
    return table;
}

void decodeInto(std::string_view bytes, QString &out)
{
    const CharTable &chars = ansiChars();
    out.resize(qsizetype(bytes.size()));
    QChar *dst = out.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(chars[static_cast<unsigned char>(bytes[i])]);
}

std::string_view viewOfLine(const QByteArray &line)
{
    return std::string_view(line.constData(), size_t(line.size()));
}

// The lines the sort orders, by row: a list of byte arrays, or the records of
// a store in the order of its rows.
struct ListLines
{
    const QByteArrayList &lines;
    int size() const { return int(lines.size()); }
    std::string_view operator[](int row) const { return viewOfLine(lines[row]); }
};

struct StoreLines
{
    const RecordStore &store;
    const std::vector<int> &records;   // by row, the record in the store
    int size() const { return int(records.size()); }
    std::string_view operator[](int row) const { return store.at(records[size_t(row)]); }
};

// ---- Weight-table order ----------------------------------------------------

// Weights of each byte under a collator, on two levels as the collator
// compares: `primary` ranks the base letters (ç with c where ç is an accented
// c, after c where it is a letter of its own), `weight` ranks every character
// the collator tells apart (case aside). A line is ordered by its primary
// ranks first and its weights second. 0 marks a byte the collator ignores.
struct ByteWeights
{
    std::array<uint16_t, 256> primary{};
    std::array<uint16_t, 256> weight{};
    uint16_t highestPrimary = 0;
};

ByteWeights byteWeights(const QCollator &collator)
{
    const CharTable &chars = ansiChars();
    const QString plain = QStringLiteral("ab");
    std::vector<int> bytes;
    for (int b = 0; b < 256; ++b) {
        const QString probe = QLatin1Char('a') + QChar(chars[size_t(b)]) + QLatin1Char('b');
        if (collator.compare(probe, plain) != 0)
            bytes.push_back(b);
    }
    const auto single = [&chars](int b) { return QString(QChar(chars[size_t(b)])); };
    std::stable_sort(bytes.begin(), bytes.end(), [&](int a, int b) {
        return collator.compare(single(a), single(b)) < 0;
    });
    ByteWeights table;
    uint16_t weight = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int b = bytes[i];
        if (i == 0) {
            weight = table.highestPrimary = 1;
        } else if (collator.compare(single(bytes[i - 1]), single(b)) != 0) {
            ++weight;
            // Two characters differ only in their accents when a later
            // letter outweighs them: "xb" after "ya" although x < y.
            const QString earlierThenB = single(bytes[i - 1]) + QLatin1Char('b');
            const QString laterThenA = single(b) + QLatin1Char('a');
            if (collator.compare(earlierThenB, laterThenA) <= 0)
                ++table.highestPrimary;
        }
        table.weight[size_t(b)] = weight;
        table.primary[size_t(b)] = table.highestPrimary;
    }
    return table;
}

int compareLevel(std::string_view a, std::string_view b, const uint16_t *w)
{
    const auto *p = reinterpret_cast<const unsigned char *>(a.data());
    const auto *q = reinterpret_cast<const unsigned char *>(b.data());
    const auto *pe = p + a.size();
    const auto *qe = q + b.size();
    for (;;) {
        while (p != pe && w[*p] == 0)
            ++p;
        while (q != qe && w[*q] == 0)
            ++q;
        if (p == pe)
            return q == qe ? 0 : -1;
        if (q == qe)
            return 1;
        if (w[*p] != w[*q])
            return w[*p] < w[*q] ? -1 : 1;
        ++p, ++q;
    }
}

int compareWeighted(std::string_view a, std::string_view b, const ByteWeights &table)
{
    const int c = compareLevel(a, b, table.primary.data());
    return c != 0 ? c : compareLevel(a, b, table.weight.data());
}

// The first 16 primary ranks of a line packed into two numbers, so most
// comparisons of the sort touch neither the line nor the tables.
struct SortItem
{
    uint64_t head = 0;
    uint64_t next = 0;
    int row = 0;
};

SortItem sortItem(std::string_view line, int row, const ByteWeights &table)
{
    SortItem item;
    item.row = row;
    if (table.highestPrimary > 255)
        return item;   // ranks do not fit a byte: compare the lines only
    int packed = 0;
    for (const char c : line) {
        const uint16_t w = table.primary[static_cast<unsigned char>(c)];
        if (w == 0)
            continue;
        uint64_t &word = packed < 8 ? item.head : item.next;
        word |= uint64_t(w) << (8 * (7 - packed % 8));
        if (++packed == 16)
            break;
    }
    return item;
}

template <typename Lines>
std::vector<int> weightOrder(const Lines &lines, const ByteWeights &table)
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
        const int c = compareWeighted(lines[a.row], lines[b.row], table);
        return c != 0 ? c < 0 : a.row < b.row;
    });
    std::vector<int> order(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].row;
    return order;
}

// ---- Collator order ----------------------------------------------------

// The order of the sort through the collator: collator order, then the
// original row, so that equal lines keep their order and no two rows tie.
template <typename Lines>
class RowOrder
{
public:
    RowOrder(const Lines &lines, const QCollator &collator)
        : m_lines(lines), m_collator(collator) {}

    bool operator()(int a, int b)
    {
        const std::string_view left = m_lines[a], right = m_lines[b];
        if (left != right) {
            decodeInto(left, m_left);
            decodeInto(right, m_right);
            if (const int c = m_collator.compare(m_left, m_right))
                return c < 0;
        }
        return a < b;
    }

private:
    const Lines &m_lines;
    const QCollator &m_collator;
    QString m_left, m_right;   // reused from call to call
};

// Sorts `order` by RowOrder as a natural merge sort: the ascending runs it
// already holds are merged pairwise. The runs are found with one comparison
// per neighbouring pair, which also proves an order right that is right; an
// order from the weight tables holds few runs and merges in a pass or two.
// Returns true when `order` was not already sorted.
template <typename Lines>
bool sortByRuns(const Lines &lines, std::vector<int> &order, const QCollator &collator,
                const ProgressFunction &progress)
{
    const size_t n = order.size();
    const qint64 total = 2 * qint64(n);
    RowOrder<Lines> less(lines, collator);
    std::vector<size_t> bounds{0};
    for (size_t i = 1; i < n; ++i) {
        if (!less(order[i - 1], order[i]))
            bounds.push_back(i);
        if (progress && (i & 0xFFFF) == 0)
            progress(qint64(i), total);
    }
    bounds.push_back(n);
    if (bounds.size() <= 2) {
        if (progress)
            progress(total, total);
        return false;
    }

    int passes = 0;
    for (size_t runs = bounds.size() - 1; runs > 1; runs = (runs + 1) / 2)
        ++passes;
    std::vector<int> merged(n);
    for (int pass = 0; bounds.size() > 2; ++pass) {
        std::vector<size_t> next{0};
        for (size_t k = 0; k + 1 < bounds.size(); k += 2) {
            const size_t lo = bounds[k], mid = bounds[k + 1];
            const size_t hi = k + 2 < bounds.size() ? bounds[k + 2] : mid;
            std::merge(order.begin() + qint64(lo), order.begin() + qint64(mid), order.begin() + qint64(mid),
                       order.begin() + qint64(hi), merged.begin() + qint64(lo), std::ref(less));
            next.push_back(hi);
            if (progress)
                progress(qint64(n) + (qint64(pass) * qint64(n) + qint64(hi)) / passes, total);
        }
        order.swap(merged);
        bounds.swap(next);
    }
    if (progress)
        progress(total, total);
    return true;
}

} // namespace

QString decodeRecord(std::string_view bytes)
{
    QString text;
    decodeInto(bytes, text);
    return text;
}

QString shownRecord(std::string_view bytes, qsizetype limit)
{
    limit = std::max<qsizetype>(limit, 0);
    if (qsizetype(bytes.size()) <= limit)
        return decodeRecord(bytes);
    QString text = decodeRecord(bytes.substr(0, size_t(limit)));
    text += QChar(0x2026);
    return text;
}

QCollator recordCollator(const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    collator.setNumericMode(false);
    return collator;
}

template <typename Lines>
static std::vector<int> orderOf(const Lines &lines, const QCollator &collator, const ProgressFunction &progress,
                         bool *throughCollator)
{
    std::vector<int> order = weightOrder(lines, byteWeights(collator));
    const bool merged = sortByRuns(lines, order, collator, progress);
    if (throughCollator)
        *throughCollator = merged;
    return order;
}

std::vector<int> collationOrder(const QByteArrayList &lines, const QCollator &collator,
                                const ProgressFunction &progress, bool *throughCollator)
{
    return orderOf(ListLines{lines}, collator, progress, throughCollator);
}

RecordListModel::RecordListModel(QObject *parent)
    : QAbstractListModel(parent), m_store(std::make_shared<const RecordStore>()) {}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_origins.size());
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return shownRecord(record(index.row()), ListedRecordLength);
}

bool RecordListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row > rowCount() - count)
        return false;
    // The record's bytes stay in the store, where lists handed out still find them.
    beginRemoveRows(parent, row, row + count - 1);
    m_origins.erase(m_origins.begin() + row, m_origins.begin() + row + count);
    endRemoveRows();
    return true;
}

QByteArrayList RecordListModel::lines() const { return listed().toList(); }

std::string_view RecordListModel::record(int row) const
{
    return row >= 0 && row < rowCount() ? m_store->at(m_origins[size_t(row)]) : std::string_view();
}

QByteArray RecordListModel::line(int row) const
{
    const std::string_view bytes = record(row);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

void RecordListModel::setLines(const QByteArrayList &lines)
{
    setRecords(std::make_shared<const RecordStore>(RecordStore::fromList(lines)));
}

void RecordListModel::setRecords(std::shared_ptr<const RecordStore> records)
{
    beginResetModel();
    m_store = records ? std::move(records) : std::make_shared<const RecordStore>();
    m_origins.resize(size_t(m_store->size()));
    std::iota(m_origins.begin(), m_origins.end(), 0);
    m_longest = 0;
    for (qsizetype i = 0; i < m_store->size(); ++i)
        m_longest = std::max(m_longest, qsizetype(m_store->at(i).size()));
    m_sorted = false;
    endResetModel();
}

void RecordListModel::clear() { setRecords({}); }

std::vector<bool> RecordListModel::listedOrigins() const
{
    std::vector<bool> listed(size_t(m_store->size()), false);
    for (const int origin : m_origins)
        listed[size_t(origin)] = true;
    return listed;
}

void RecordListModel::setSorted(bool sorted, const ProgressFunction &progress)
{
    m_sorted = sorted;
    if (!sorted || rowCount() < 2)
        return;
    const std::vector<int> order = orderOf(StoreLines{*m_store, m_origins}, recordCollator(m_locale), progress,
                                           nullptr);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        newRow[size_t(order[i])] = int(i);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to.append(index.isValid() ? this->index(newRow[size_t(index.row())], 0) : QModelIndex());
    changePersistentIndexList(from, to);

    // Sorting reorders the rows only: the records stay where they are in the store.
    std::vector<int> sortedOrigins;
    sortedOrigins.reserve(order.size());
    for (const int row : order)
        sortedOrigins.push_back(m_origins[size_t(row)]);
    m_origins = std::move(sortedOrigins);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
