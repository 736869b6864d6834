// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
// A settings file of any bytes: written back, it reads the same and is
// written back byte for byte the same; reading a single value finds what
// reading the whole file finds; a write keeps every other value.
#include "FuzzCheck.h"

#include "core/settings/SettingsFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    SettingsFile file = SettingsFile::parse(bytes);
    const QByteArray once = file.serialize();
    const SettingsFile again = SettingsFile::parse(once);
    FUZZ_CHECK(again.serialize() == once);
    FUZZ_CHECK(again.keptLineCount() == file.keptLineCount());

    const auto values = file.valueNames();
    for (const auto &[section, name] : values) {
        const QString *whole = file.find(section, name);
        FUZZ_CHECK(whole);
        FUZZ_CHECK(parseSettingsData(*whole).has_value());
        const QString *reread = again.find(section, name);
        FUZZ_CHECK(reread && *reread == *whole);
        const SettingsFile single = SettingsFile::parseValue(bytes, section, name);
        const QString *alone = single.find(section, name);
        FUZZ_CHECK(alone && *alone == *whole);
    }

    file.set({QStringLiteral("Tasko"), QStringLiteral("Kolmo")}, QStringLiteral("Copyright"),
             QStringLiteral("\"c\""));
    const SettingsFile written = SettingsFile::parse(file.serialize());
    for (const auto &[section, name] : values) {
        const QString *after = written.find(section, name);
        FUZZ_CHECK(after);
        const bool replaced = section.join(QLatin1Char('\\')).compare(QStringLiteral("Tasko\\Kolmo"),
                                                                       Qt::CaseInsensitive) == 0
                              && name.compare(QStringLiteral("Copyright"), Qt::CaseInsensitive) == 0;
        FUZZ_CHECK(replaced || *after == *file.find(section, name));
    }
    FUZZ_CHECK(written.keptLineCount() == file.keptLineCount());
    return 0;
}
