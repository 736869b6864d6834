// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/records/RecordStore.h"

#include "core/KolmoError.h"

#include <algorithm>
#include <climits>

// Keeps records as bytes in one block with an end offset for each, and lists them by row number.
// Every record enters through append(), which checks the bound before it touches the block;
// fromList() relies on it, and a RecordLines made from a QByteArrayList wraps such a store with
// the rows 0, 1, 2 and so on. From a RecordLines, views() points into the shared block while
// toList() copies out of it.
const char *const RecordStore::FullMessage = "Kayıt listesi 4 GB sınırını aşıyor; dosya bölünerek dönüştürülmeli.";

RecordStore::RecordStore(quint64 mostBytes) : m_mostBytes(std::min(mostBytes, MostBytes)) {}

void RecordStore::append(std::string_view record)
{
    // 64-bit sums: the check itself cannot wrap.
    if (quint64(m_bytes.size()) + quint64(record.size()) > m_mostBytes || m_ends.size() >= size_t(INT_MAX))
        throw KolmoError(std::string(FullMessage));
    m_bytes.append(record.data(), qsizetype(record.size()));
    // Taken after the bytes went in: records of 3 and 5 bytes give the ends 3 and 8, and an empty
    // record repeats the end before it.
    m_ends.push_back(quint32(m_bytes.size()));
}

void RecordStore::reserve(qsizetype bytes, qsizetype records)
{
    m_bytes.reserve(m_bytes.size() + std::max<qsizetype>(bytes, 0));
    m_ends.reserve(m_ends.size() + size_t(std::max<qsizetype>(records, 0)));
}

void RecordStore::squeeze()
{
    m_bytes.squeeze();
    m_ends.shrink_to_fit();
}

RecordStore RecordStore::fromList(const QByteArrayList &lines)
{
    RecordStore store;
    qsizetype bytes = 0;
    for (const QByteArray &line : lines)
        bytes += line.size();
    // Summed beforehand so that the appends below need not regrow the block.
    store.reserve(bytes, lines.size());
    for (const QByteArray &line : lines)
        store.append(std::string_view(line.constData(), size_t(line.size())));
    return store;
}

RecordLines::RecordLines(std::shared_ptr<const RecordStore> store, std::vector<int> rows)
    : m_store(std::move(store)), m_rows(std::make_shared<const std::vector<int>>(std::move(rows)))
{
}

RecordLines::RecordLines(const QByteArrayList &lines)
{
    std::vector<int> rows(size_t(lines.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    *this = RecordLines(std::make_shared<const RecordStore>(RecordStore::fromList(lines)), std::move(rows));
}

QByteArrayList RecordLines::views() const
{
    QByteArrayList out;
    out.reserve(size());
    for (const QByteArrayView line : *this)
        out.append(QByteArray::fromRawData(line.data(), line.size()));
    return out;
}

QByteArrayList RecordLines::toList() const
{
    QByteArrayList out;
    out.reserve(size());
    for (const QByteArrayView line : *this)
        out.append(line.toByteArray());
    return out;
}

bool operator==(const RecordLines &a, const RecordLines &b)
{
    // Sizes go first, since std::equal would otherwise read past a shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
