// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// A raw line of any bytes: cutting and reading it never fails other than by
// ConversionError, and both ways of building its NCN record agree.
#include "FuzzCheck.h"

#include "core/KolmoError.h"
#include "core/records/RecordFormats.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    cutRawWords(viewOf(raw));
    std::optional<PointFields> fields;
    std::optional<RawPoint> point;
    bool cutFailed = false, readFailed = false;
    try {
        fields = cutRawLine(raw);
    } catch (const ConversionError &) {
        cutFailed = true;
    }
    try {
        point = readRawPoint(viewOf(raw));
    } catch (const ConversionError &) {
        readFailed = true;
    }
    FUZZ_CHECK(cutFailed == readFailed);
    FUZZ_CHECK(fields.has_value() == point.has_value());
    if (fields && point) {
        const QByteArray ncn = toNcnLine(*fields);
        QByteArray appended;
        appendNcnLine(appended, *point);
        FUZZ_CHECK(ncn == appended);
        FUZZ_CHECK(toNcnLine(pointFieldsOf(*point, PointTexts::Views)) == ncn);
        FUZZ_CHECK(!toCsvLine(ncn).isEmpty());
    }
    return 0;
}
