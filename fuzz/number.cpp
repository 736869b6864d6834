// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// A word of any bytes is read alike by the fast number reading and the exact
// one through the C library; a value (read, or eight bytes taken as a double)
// is written alike by the fast and the exact fixed-decimals writers.
#include "FuzzCheck.h"

#include "core/records/RecordFormats.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void checkFormats(double value)
{
    char out[Fixed3BufferSize];
    const int length = formatFixed3(value, out);
    FUZZ_CHECK(QByteArray(out, length) == formatFixed3Exact(value));
    FUZZ_CHECK(formatFixed3(value) == formatFixed3Exact(value));
    for (int decimals = 0; decimals <= 3; ++decimals) {
        const int n = formatFixed(value, decimals, out);
        FUZZ_CHECK(QByteArray(out, n) == formatFixedExact(value, decimals));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view word(reinterpret_cast<const char *>(data), size);
    double fast = 0, exact = 0;
    const bool fastOk = parseNumber(word, fast);
    const bool exactOk = parseNumberExact(word, exact);
    FUZZ_CHECK(fastOk == exactOk);
    if (fastOk) {
        FUZZ_CHECK(std::memcmp(&fast, &exact, sizeof fast) == 0);
        checkFormats(fast);
    }
    if (size >= sizeof(double)) {
        double bits;
        std::memcpy(&bits, data, sizeof bits);
        checkFormats(bits);
    }
    return 0;
}
