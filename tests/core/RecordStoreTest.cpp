// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/KolmoError.h"
#include "core/records/RecordFormats.h"
#include "core/records/RecordListModel.h"
#include "core/records/RecordStore.h"

#include <gtest/gtest.h>

#include <string>

TEST(RecordStore, HoldsEachRecordAsGiven)
{
    // The third record contains a zero byte, so its length is given explicitly; otherwise it would
    // end before the b.
    const QByteArrayList given = {"", "a", QByteArray("\0b\r", 3), QByteArray(70000, 'x'), ""};
    const RecordStore store = RecordStore::fromList(given);
    ASSERT_EQ(store.size(), given.size());
    // Only record bytes count. The two empty records add nothing to the sum, yet they still count
    // in size().
    EXPECT_EQ(store.byteCount(), 1 + 3 + 70000);
    for (qsizetype i = 0; i < given.size(); ++i)
        EXPECT_EQ(QByteArray(store.at(i).data(), qsizetype(store.at(i).size())), given[i]) << i;
}

TEST(RecordStore, RefusesToPassItsBoundAndKeepsWhatItHolds)
{
    struct Case
    {
        const char *name;
        // The bound is on the sum of bytes, and reaching it exactly is allowed: 5 + 5 fills 10,
        // while 3 + 8 = 11 is refused. A bound of 0 still takes an empty record.
        quint64 mostBytes;
        QByteArrayList taken;   // appended without error
        QByteArray refused;
    };
    const Case cases[] = {
        {"full to the byte", 10, {"12345", "12345"}, "1"},
        {"one record too long", 10, {"123"}, "12345678"},
        {"nothing fits", 0, {""}, "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordStore store(c.mostBytes);
        for (const QByteArray &record : c.taken)
            store.append(viewOf(record));
        try {
            store.append(viewOf(c.refused));
            // Reached only when append did not throw.
            ADD_FAILURE() << "no error";
        } catch (const KolmoError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(RecordStore::FullMessage));
        }
        // A refused record must leave no trace: neither the count nor the earlier bytes may
        // change.
        ASSERT_EQ(store.size(), c.taken.size());
        for (qsizetype i = 0; i < store.size(); ++i)
            EXPECT_EQ(store.at(i), viewOf(c.taken[i]));
    }
}

TEST(RecordLines, CopiesShareTheRecordsAndOutliveTheirSource)
{
    RecordListModel model;
    model.setLines({"c", "a", "b"});
    // Taken before the removal below, so it must go on listing all three records.
    const RecordLines before = model.listed();
    EXPECT_FALSE(before.isSharedWith(model.listed())) << "each snapshot is a list of its own";
    EXPECT_EQ(before, model.listed());

    model.removeRows(0, 1);
    EXPECT_EQ(before, (QByteArrayList{"c", "a", "b"})) << "a taken list does not follow the model";
    const RecordLines copy = before;
    EXPECT_TRUE(copy.isSharedWith(before));

    // Views stay valid while a copy keeps the records, after the model let them go.
    const QByteArrayList views = copy.views();
    model.setLines({"z"});
    EXPECT_EQ(views, (QByteArrayList{"c", "a", "b"}));
    EXPECT_EQ(QByteArrayList(copy), (QByteArrayList{"c", "a", "b"}));
    EXPECT_EQ(copy.at(1), "a");
    EXPECT_EQ(copy.at(3), QByteArray()) << "outside the list";

    // Clearing one handle must not empty the others that share its records.
    RecordLines emptied = copy;
    emptied.clear();
    EXPECT_TRUE(emptied.isEmpty());
    EXPECT_EQ(copy.size(), 3);
}
