// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// An NCN line of any bytes: its CSV record comes out the same both ways, and
// the plan view reads it as a record or holds its error, never more.
#include "FuzzCheck.h"

#include "core/KolmoError.h"
#include "core/records/RecordFormats.h"
#include "core/view/PlotRecords.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray appended;
    appendCsvLine(appended, viewOf(line));
    FUZZ_CHECK(toCsvLine(line) == appended);
    FUZZ_CHECK(appended.count(',') >= 5);

    const RecordWords words{QByteArrayView(line)};
    for (const QByteArrayView &word : words.word)
        FUZZ_CHECK(!word.isEmpty());

    const PlotRecords records(QByteArrayList{line, line});
    FUZZ_CHECK(records.lineCount() == 2);
    FUZZ_CHECK(records.size() == (records.failure() ? 0 : 2));
    return 0;
}
