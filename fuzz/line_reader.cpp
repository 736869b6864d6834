// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// A file of any bytes read block by block gives the lines that splitLines
// cuts from the whole text, whatever the block size (the first byte picks it).
#include "FuzzCheck.h"

#include "core/records/RecordFormats.h"
#include "core/records/TextFile.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("lines.txt"));
    const qsizetype blockSize = 1 + data[0] % 16;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(text) == text.size());
    }
    const QByteArrayList expected = splitLines(text);
    LineReader reader(path, blockSize);
    std::string_view line;
    qsizetype count = 0;
    while (reader.next(line)) {
        FUZZ_CHECK(count < expected.size());
        FUZZ_CHECK(line == viewOf(expected[count]));
        ++count;
        FUZZ_CHECK(reader.lineNumber() == count);
    }
    FUZZ_CHECK(count == expected.size());
    FUZZ_CHECK(readLines(path) == expected);
    return 0;
}
