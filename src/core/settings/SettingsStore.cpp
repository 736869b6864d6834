// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/settings/SettingsStore.h"

#include "core/KolmoError.h"
#include "core/files/OutputFiles.h"
#include "core/settings/SettingsFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QRandomGenerator>
#include <QThread>

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

/// How long a write waits for other processes holding the lock. Writes are
/// short, so only a crowd of writers (or a hung one) makes it wait long;
/// a lock left by a process that ended is broken at once by QLockFile.
constexpr int LockTimeoutMs = 60000;

bool hasControlChar(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

QString hexList(const QByteArray &bytes)
{
    QStringList parts;
    for (char b : bytes)
        parts << QStringLiteral("%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(','));
}

/// Encodes a text value: quoted, or hex(1) with its terminating zero.
QString encodeText(const QString &text)
{
    if (!hasControlChar(text))
        return quoteSettingsText(text);
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return QStringLiteral("hex(1):") + hexList(bytes);
}

/// The file as read. A missing file is empty; a binary one reads as empty
/// and is set aside by the next write; one that cannot be read at all (no
/// permission, a folder in its place) reads as empty and is never written.
struct Loaded
{
    SettingsFile file;
    bool binary = false;
    bool unreadable = false;
    QByteArray raw;
};

/// With `section`, only value `name` of that section is read.
Loaded loadFile(const QString &path, const QStringList *section = nullptr, const QString &name = QString())
{
    Loaded loaded;
    const QFileInfo info(path);
    if (!info.exists())
        return loaded;
    QFile file(path);
    // A pipe or a device would block or never end: only a regular file is read.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        loaded.unreadable = true;
        return loaded;
    }
    loaded.raw = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        loaded.unreadable = true;
        return loaded;
    }
    if (SettingsFile::isBinary(loaded.raw))
        loaded.binary = true;
    else
        loaded.file = section ? SettingsFile::parseValue(loaded.raw, *section, name)
                              : SettingsFile::parse(loaded.raw);
    return loaded;
}

/// Keeps a binary file's bytes beside it before it is replaced, under the
/// first of <name>.damaged, <name>.damaged.2, ... that is free, so that an
/// earlier copy is never overwritten. The copy is written, synced and its
/// size checked before the original may be touched; otherwise this throws
/// "Cannot create file "%s". %s" naming the copy, and the original stays.
void keepDamagedCopy(const QString &path, const QByteArray &raw)
{
    QString copy = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(copy) && n < 1000; ++n)
        copy = path + QStringLiteral(".damaged.%1").arg(n);
    try {
        StagedFile out(copy, false);
        out.writeAll(raw);
        out.finish();
        placeOutputs({&out});
    } catch (const OutputError &e) {
        const QString message = e.message();
        throw KolmoError(message.startsWith(QStringLiteral("Cannot create file")) ? message
                                                                                 : cannotCreateMessage(copy, message));
    }
    struct stat st;
    if (::stat(QFile::encodeName(copy).constData(), &st) != 0 || qint64(st.st_size) != raw.size())
        throw KolmoError(cannotCreateMessage(copy, QStringLiteral("The copy is incomplete")));
}

QString lockPath(const QString &path)
{
    return path + QStringLiteral(".lock");
}

/// Takes the lock beside the file. Something other than a file in the lock's
/// place can never be locked, so that fails at once instead of after the wait;
/// anything else (the lock file of another writer coming and going) is
/// waited out. Polls at short, uneven intervals: QLockFile's own wait doubles
/// its sleep up to seconds, so under a crowd of writers a long waiter keeps
/// losing the lock to newcomers until it times out.
bool takeLock(QLockFile &lock, const QString &path)
{
    const QByteArray name = QFile::encodeName(lockPath(path));
    QDeadlineTimer deadline(LockTimeoutMs);
    while (!lock.tryLock(0)) {
        // One look at the lock's place: asking twice (exists, then is it a
        // file) can see another writer's lock vanish in between.
        struct stat st;
        if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return false;
        if (lock.error() == QLockFile::PermissionError || deadline.hasExpired())
            return false;
        QThread::msleep(1 + QRandomGenerator::global()->bounded(8));
    }
    return true;
}

/// The text of a string value up to its first zero; throws for other types.
QString valueText(const QString &data, const QString &name)
{
    const std::optional<SettingsData> typed = parseSettingsData(data);
    if (!typed)
        throw KolmoError(QStringLiteral("Failed to get data for '%1'").arg(name));
    if (typed->type != RegSz && typed->type != RegExpandSz)
        throw KolmoError(QStringLiteral("Invalid data type for '%1'").arg(name));
    QString text;
    if (typed->quoted) {
        text = typed->text;
    } else {
        if (typed->bytes.size() % 2 != 0)
            throw KolmoError(QStringLiteral("Failed to get data for '%1'").arg(name));
        for (qsizetype i = 0; i + 1 < typed->bytes.size(); i += 2)
            text += QChar(char16_t(uchar(typed->bytes[i]) | (uchar(typed->bytes[i + 1]) << 8)));
    }
    const qsizetype zero = text.indexOf(QChar(0));
    return zero >= 0 ? text.left(zero) : text;
}

/// Decimal, or hexadecimal after "$", "x" or "0x"; leading blanks and a sign
/// allowed, nothing after the digits, signed 32-bit range.
std::optional<int> parseInteger(const QString &text)
{
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == QLatin1Char(' '))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    int base = 10;
    if (pos < text.size() && text[pos] == QLatin1Char('$')) {
        base = 16;
        ++pos;
    } else if (pos < text.size() && (text[pos] == QLatin1Char('x') || text[pos] == QLatin1Char('X'))) {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == QLatin1Char('0')
               && (text[pos + 1] == QLatin1Char('x') || text[pos + 1] == QLatin1Char('X'))) {
        base = 16;
        pos += 2;
    }
    if (pos >= text.size())
        return std::nullopt;
    constexpr std::int64_t Limit = std::int64_t(INT_MAX) + 1;
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > Limit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT_MAX || value < INT_MIN)
        return std::nullopt;
    return int(value);
}

} // namespace

QString SettingsStore::defaultPath()
{
    const QString overridden = qEnvironmentVariable("KOLMO_SETTINGS");
    if (!overridden.isEmpty())
        return overridden;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Tasko/Kolmo.reg");
}

SettingsStore::SettingsStore(QString path) : m_path(std::move(path)) {}

QString SettingsStore::ReadText(const QString &section, const QString &name,
                                const QString &defaultValue) const
{
    // Writers replace the file by renaming, so a read never sees half a file
    // and needs no lock.
    const QStringList path = splitSettingsSection(section);
    const Loaded loaded = loadFile(m_path, &path, name);
    const QString *data = loaded.file.find(path, name);
    return data ? valueText(*data, name) : defaultValue;
}

int SettingsStore::ReadNumber(const QString &section, const QString &name, int defaultValue) const
{
    return parseInteger(ReadText(section, name, QString())).value_or(defaultValue);
}

void SettingsStore::WriteText(const QString &section, const QString &name, const QString &text)
{
    const QStringList path = splitSettingsSection(section);
    const auto failedKey = [&] {
        return KolmoError(QStringLiteral("Failed to create key %1").arg(section));
    };
    const auto failedData = [&] {
        return KolmoError(QStringLiteral("Failed to set data for '%1'").arg(name));
    };
    for (const QString &part : path)
        if (hasControlChar(part) || part.contains(QLatin1Char(']')))
            throw failedKey();
    if (hasControlChar(name))
        throw failedData();

    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        throw failedKey();
    QLockFile lock(lockPath(m_path));
    if (!takeLock(lock, m_path))
        throw failedKey();

    Loaded loaded = loadFile(m_path);
    // What cannot be read cannot be merged: it stays where it is, untouched.
    if (loaded.unreadable)
        throw failedKey();
    if (loaded.binary)
        keepDamagedCopy(m_path, loaded.raw);   // throws, leaving the file as it is, when the copy fails

    loaded.file.set(path, name, encodeText(text));

    const QByteArray bytes = loaded.file.serialize();
    const OutputSignalGuard cleanup;
    std::unique_ptr<StagedFile> out;
    try {
        out = std::make_unique<StagedFile>(m_path, true);
    } catch (const OutputError &) {
        throw failedKey();
    }
    try {
        out->writeAll(bytes);
        out->finish();
        placeOutputs({out.get()});
    } catch (const OutputError &) {
        throw failedData();
    }
}

void SettingsStore::WriteNumber(const QString &section, const QString &name, int value)
{
    WriteText(section, name, QString::number(value));
}

std::optional<double> readDecimal(const SettingsStore &store, const QString &section, const QString &name)
{
    bool ok = false;
    const double value = store.ReadText(section, name, QString()).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString decimalText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }
