// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/records/RecordStore.h"

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QCollator>
#include <QLocale>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

/// Reports the progress of a long step: `done` out of `total` units.
using ProgressFunction = std::function<void(qint64 done, qint64 total)>;

/// Windows-1254 text as Unicode, one character per byte, through a table made
/// once from the code page's decoder (fast enough for a million lines).
QString decodeRecord(std::string_view bytes);

/// How many characters of a record the record list shows.
constexpr qsizetype ListedRecordLength = 1000;

/// A record decoded for showing on screen: whole when it has at most `limit`
/// bytes, else its first `limit` characters followed by "…". Only the shown
/// part is decoded, so a record of millions of bytes costs no more than a
/// short one. The record itself is not changed.
QString shownRecord(std::string_view bytes, qsizetype limit);

/// The collation of the record list: the locale's order without regard to
/// case, with blanks and punctuation significant (a space sorts before every
/// digit and letter).
QCollator recordCollator(const QLocale &locale);

/// The permutation that sorts `lines` ascending by `collator`: element i of
/// the result is the row that goes to position i. Lines the collator finds
/// equal keep their order.
///
/// Sorting a million decoded lines through the collator takes several
/// seconds, so the lines are first sorted by per-byte tables taken from the
/// collator itself (base letters first, then accents), which give the
/// collator's order whenever each character weighs on its own: ASCII and the
/// Turkish letters in the usual locales, but not letter pairs that a locale
/// sorts as one letter. Every neighbouring pair of that order is then checked
/// with the collator; if one pair is out of order, or equal lines are out of
/// their order, the ascending runs found are merged through the collator and
/// `throughCollator` (if given) is set.
std::vector<int> collationOrder(const QByteArrayList &lines, const QCollator &collator,
                                const ProgressFunction &progress = {}, bool *throughCollator = nullptr);

/// The record list: converted records as the bytes they were made of, shown
/// decoded from Windows-1254 (cut after ListedRecordLength characters). One
/// row per line; rows can be removed and the whole list sorted. Persistent
/// indexes (the view's selection) follow their records through a sort.
///
/// The records stay in one RecordStore as they were given; rows only name
/// them, so removing and sorting move no bytes, and a view of a record stays
/// valid until the records are replaced (setLines, setRecords, clear).
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit RecordListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    /// The records in their current order, copied (small lists and tests).
    QByteArrayList lines() const;
    /// The records in their current order, sharing the store: what other
    /// windows, saving and printing take (4 bytes a record).
    RecordLines listed() const { return RecordLines(m_store, m_origins); }
    /// The record at `row` as a view (valid until the records are replaced);
    /// empty outside the list.
    std::string_view record(int row) const;
    /// A copy of the record at `row` (an empty line outside the list).
    QByteArray line(int row) const;
    /// Replaces every record by a copy of `lines`; the list becomes unsorted.
    void setLines(const QByteArrayList &lines);
    /// Replaces every record by those of `records` (shared, never changed;
    /// nullptr for none); the list becomes unsorted.
    void setRecords(std::shared_ptr<const RecordStore> records);
    /// Removes every record; the list becomes unsorted.
    void clear();
    /// For every row, the place its record had in the list setLines() or
    /// setRecords() gave (its index in the store), through removals and sorts.
    const std::vector<int> &origins() const { return m_origins; }
    /// For every place of the list given, whether its record is still listed.
    std::vector<bool> listedOrigins() const;
    /// Length in bytes (= characters shown) of the longest record.
    qsizetype longestLine() const { return m_longest; }

    bool isSorted() const { return m_sorted; }
    /// Sorted: orders the records now by the collation of collationLocale().
    /// Unsorted: leaves the order as it is.
    void setSorted(bool sorted, const ProgressFunction &progress = {});

    /// The locale whose collation sorts the list (the user's locale by default).
    QLocale collationLocale() const { return m_locale; }
    void setCollationLocale(const QLocale &locale) { m_locale = locale; }

private:
    std::shared_ptr<const RecordStore> m_store;   // every record given, removed ones too
    std::vector<int> m_origins;   // by row, the record's place in the store
    qsizetype m_longest = 0;
    bool m_sorted = false;
    QLocale m_locale = QLocale::system();
};
