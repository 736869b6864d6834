// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

/// Records as their bytes back to back in one block, each found by a 32-bit
/// end offset: about the record's own length plus 4 bytes a record, where a
/// QByteArray a record costs some 60 bytes more. Records are only appended;
/// a view of one stays valid until the store is appended to or destroyed.
class RecordStore
{
public:
    /// Bytes a store may hold: what 32-bit offsets reach (4 GiB - 1).
    static constexpr quint64 MostBytes = UINT32_MAX;
    /// The error appending past `mostBytes` (or past INT_MAX records) throws.
    static const char *const FullMessage;

    /// `mostBytes` (at most MostBytes) bounds the bytes held; tests lower it.
    explicit RecordStore(quint64 mostBytes = MostBytes);

    /// Appends one record; throws KolmoError(FullMessage) when the store
    /// would pass its bound, leaving the records before it as they were.
    void append(std::string_view record);
    /// Makes room for `bytes` more bytes and `records` more records.
    void reserve(qsizetype bytes, qsizetype records);
    /// Returns memory held beyond what the records need (after the last append).
    void squeeze();

    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    /// Bytes of every record together.
    qsizetype byteCount() const { return m_bytes.size(); }
    /// Record `index` (0 <= index < size(), unchecked).
    std::string_view at(qsizetype index) const
    {
        const size_t i = size_t(index);
        const quint32 begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes.constData() + begin, size_t(m_ends[i] - begin));
    }

    /// A store of `lines`, in their order.
    static RecordStore fromList(const QByteArrayList &lines);

private:
    quint64 m_mostBytes;
    QByteArray m_bytes;
    std::vector<quint32> m_ends;   // end of each record in m_bytes; its start is the previous end
};

/// A list of records that never changes: records of a shared RecordStore in
/// the order they are listed. Copies share the store and the order, so
/// handing a million records to another window costs nothing; a list of
/// QByteArray converts implicitly (its lines copied into a store of its own).
class RecordLines
{
public:
    RecordLines() = default;
    /// The records `rows` names (indexes into `store`, each valid), in that order.
    RecordLines(std::shared_ptr<const RecordStore> store, std::vector<int> rows);
    RecordLines(const QByteArrayList &lines);   // NOLINT: implicit, as a list of lines is one
    RecordLines(std::initializer_list<QByteArray> lines) : RecordLines(QByteArrayList(lines)) {}

    qsizetype size() const { return m_rows ? qsizetype(m_rows->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    void clear() { *this = RecordLines(); }
    /// Record `i` (0 <= i < size(), unchecked) as a view, valid while a copy of this list lives.
    QByteArrayView view(qsizetype i) const
    {
        const std::string_view bytes = m_store->at((*m_rows)[size_t(i)]);
        return QByteArrayView(bytes.data(), qsizetype(bytes.size()));
    }
    /// A copy of record `i`; an empty line outside the list.
    QByteArray at(qsizetype i) const { return i >= 0 && i < size() ? view(i).toByteArray() : QByteArray(); }
    QByteArray operator[](qsizetype i) const { return at(i); }

    /// The records as QByteArray::fromRawData views (24 bytes a record, no
    /// record copied): valid while the store lives, that is while this list,
    /// a copy of it or the list it was taken from keeps it.
    QByteArrayList views() const;
    /// The records as copies.
    QByteArrayList toList() const;
    operator QByteArrayList() const { return toList(); }   // NOLINT: implicit, both ways
    /// Whether `other` is this list or a copy of it (not merely equal records).
    bool isSharedWith(const RecordLines &other) const { return m_rows == other.m_rows && m_store == other.m_store; }

    friend bool operator==(const RecordLines &a, const RecordLines &b);
    friend bool operator!=(const RecordLines &a, const RecordLines &b) { return !(a == b); }

    /// Iteration over the records as views.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QByteArrayView;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QByteArrayView;
        const_iterator(const RecordLines *lines, qsizetype i) : m_lines(lines), m_i(i) {}
        QByteArrayView operator*() const { return m_lines->view(m_i); }
        const_iterator &operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_i; return was; }
        bool operator==(const const_iterator &o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator &o) const { return m_i != o.m_i; }

    private:
        const RecordLines *m_lines;
        qsizetype m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::shared_ptr<const RecordStore> m_store;
    std::shared_ptr<const std::vector<int>> m_rows;
};
