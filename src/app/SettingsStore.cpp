#include "app/SettingsStore.h"

#include "app/KolmoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <climits>
#include <cstdint>
#include <optional>

// File layout (a registry export in spirit):
//
//   ; comment
//   [HKEY_CURRENT_USER\SOFTWARE\Tasko\Kolmo]
//   "Filename"="C:\\data\\a.csv"
//   "Width"=dword:00000280          <- a number-typed value: reading it fails
//   "Path"=hex(2):25,00,41,00,00,00  <- expandable text, UTF-16LE
//
// Each value keeps its right-hand side as written, so values this program
// does not touch are written back unchanged. Text values written here use
// the quoted form, or hex(1) when they hold control characters that a quoted
// line cannot carry.

namespace {

const QString RootPath = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE");

enum ValueType : int { RegBinary = 3, RegSz = 1, RegExpandSz = 2, RegDword = 4 };

struct Value
{
    QString name;
    QString data; ///< right-hand side of '=' as stored in the file
};

struct Key
{
    QStringList path; ///< components below the root, in their stored spelling
    QList<Value> values;
};

struct Document
{
    QList<Key> keys;
};

/// How long an operation waits for another process holding the lock.
constexpr int LockTimeoutMs = 5000;

QStringList splitSection(const QString &section)
{
    return section.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool samePath(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

Key *findKey(Document &doc, const QStringList &path)
{
    for (Key &key : doc.keys)
        if (samePath(key.path, path))
            return &key;
    return nullptr;
}

Value *findValue(Key &key, const QString &name)
{
    for (Value &value : key.values)
        if (value.name.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

bool hasControlChar(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

QString quote(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

/// Reads a quoted string starting at `pos` (on the opening quote); leaves
/// `pos` after the closing quote.
std::optional<QString> unquote(const QString &line, qsizetype &pos)
{
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            return out;
        }
        if (c == QLatin1Char('\\')) {
            if (++pos >= line.size())
                return std::nullopt;
            out += line[pos];
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

/// The bytes of a "hex:" list "aa,bb,..." (may be empty); nullopt when malformed.
std::optional<QByteArray> parseHexList(const QString &list)
{
    QByteArray bytes;
    const QString trimmed = list.trimmed();
    if (trimmed.isEmpty())
        return bytes;
    for (const QString &part : trimmed.split(QLatin1Char(','))) {
        const QString byte = part.trimmed();
        bool ok = false;
        const uint v = byte.toUInt(&ok, 16);
        if (!ok || byte.size() != 2)
            return std::nullopt;
        bytes.append(char(v));
    }
    return bytes;
}

QString hexList(const QByteArray &bytes)
{
    QStringList parts;
    for (char b : bytes)
        parts << QStringLiteral("%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(','));
}

struct TypedData
{
    int type = RegSz;
    QString text;     ///< RegSz in quoted form
    QByteArray bytes; ///< every hex form
    bool quoted = false;
};

/// Interprets the right-hand side of a value line; nullopt when malformed.
std::optional<TypedData> parseData(const QString &data)
{
    TypedData typed;
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        const std::optional<QString> text = unquote(data, pos);
        if (!text || pos != data.size())
            return std::nullopt;
        typed.quoted = true;
        typed.text = *text;
        return typed;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = data.mid(6);
        bool ok = false;
        const uint v = digits.toUInt(&ok, 16);
        if (!ok || digits.size() != 8)
            return std::nullopt;
        typed.type = RegDword;
        typed.bytes = QByteArray(4, '\0');
        for (int i = 0; i < 4; ++i)
            typed.bytes[i] = char((v >> (8 * i)) & 0xFF);
        return typed;
    }
    qsizetype listStart = -1;
    if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        typed.type = RegBinary;
        listStart = 4;
    } else if (data.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
        const qsizetype close = data.indexOf(QLatin1String("):"));
        if (close < 5)
            return std::nullopt;
        bool ok = false;
        typed.type = int(data.mid(4, close - 4).toUInt(&ok, 16));
        if (!ok || close - 4 > 8)
            return std::nullopt;
        listStart = close + 2;
    } else {
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = parseHexList(data.mid(listStart));
    if (!bytes)
        return std::nullopt;
    typed.bytes = *bytes;
    return typed;
}

/// Parses the file; nullopt when it is not a settings file we can trust.
std::optional<Document> parseDocument(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString content = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;

    Document doc;
    Key *current = nullptr;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            if (!trimmed.endsWith(QLatin1Char(']')))
                return std::nullopt;
            const QString full = trimmed.mid(1, trimmed.size() - 2);
            if (full.compare(RootPath, Qt::CaseInsensitive) != 0
                && !full.startsWith(RootPath + QLatin1Char('\\'), Qt::CaseInsensitive))
                return std::nullopt;
            const QStringList path = splitSection(full.mid(RootPath.size()));
            current = findKey(doc, path);
            if (!current) {
                doc.keys.append({path, {}});
                current = &doc.keys.last();
            }
            continue;
        }
        if (!current)
            return std::nullopt;
        QString name;
        qsizetype pos = 0;
        if (trimmed.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else {
            const std::optional<QString> quoted = unquote(trimmed, pos);
            if (!quoted)
                return std::nullopt;
            name = *quoted;
        }
        if (pos >= trimmed.size() || trimmed[pos] != QLatin1Char('='))
            return std::nullopt;
        QString data = trimmed.mid(pos + 1).trimmed();
        // Long hex lists continue on the next line after a trailing backslash.
        while (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)
               && data.endsWith(QLatin1Char('\\')) && i + 1 < lines.size()) {
            data.chop(1);
            data += lines[++i].trimmed();
        }
        if (!parseData(data))
            return std::nullopt;
        if (Value *existing = findValue(*current, name))
            existing->data = data;
        else
            current->values.append({name, data});
    }
    return doc;
}

QByteArray serialize(const Document &doc)
{
    QString out = QStringLiteral("; Kolmo settings of the current user\n");
    for (const Key &key : doc.keys) {
        out += QLatin1Char('\n');
        out += QLatin1Char('[') + RootPath;
        for (const QString &part : key.path)
            out += QLatin1Char('\\') + part;
        out += QLatin1String("]\n");
        for (const Value &value : key.values) {
            out += value.name.isEmpty() ? QStringLiteral("@") : quote(value.name);
            out += QLatin1Char('=') + value.data + QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

/// Encodes a text value: quoted, or hex(1) with its terminating zero.
QString encodeText(const QString &text)
{
    if (!hasControlChar(text))
        return quote(text);
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return QStringLiteral("hex(1):") + hexList(bytes);
}

/// Reads the whole file. A missing file is an empty document; a damaged or
/// unreadable one reads as empty too and is flagged.
struct Loaded
{
    Document doc;
    bool damaged = false;
    bool unreadable = false;
    QByteArray raw;
};

Loaded loadFile(const QString &path)
{
    Loaded loaded;
    QFile file(path);
    if (!file.exists())
        return loaded;
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.unreadable = true;
        return loaded;
    }
    loaded.raw = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        loaded.unreadable = true;
        return loaded;
    }
    if (std::optional<Document> doc = parseDocument(loaded.raw))
        loaded.doc = std::move(*doc);
    else
        loaded.damaged = true;
    return loaded;
}

/// Where a damaged file is kept before it is replaced.
QString damagedCopyPath(const QString &path)
{
    return path + QStringLiteral(".damaged");
}

void keepDamagedCopy(const QString &path, const Loaded &loaded)
{
    const QString copy = damagedCopyPath(path);
    QFile::remove(copy);
    if (loaded.damaged) {
        QSaveFile out(copy);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(loaded.raw);
            out.commit();
        }
    } else if (loaded.unreadable) {
        // Its content cannot be copied, so the file itself moves aside.
        QFile::rename(path, copy);
    }
}

QString lockPath(const QString &path)
{
    return path + QStringLiteral(".lock");
}

/// Takes the lock beside the file. Something other than a file in the lock's
/// place can never be locked, so that fails at once instead of after the wait.
bool takeLock(QLockFile &lock, const QString &path)
{
    const QFileInfo info(lockPath(path));
    if (info.exists() && !info.isFile())
        return false;
    return lock.tryLock(LockTimeoutMs);
}

/// The text of a string value up to its first zero; throws for other types.
QString valueText(const Value &value, const QString &name)
{
    const std::optional<TypedData> typed = parseData(value.data);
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
    // Writers replace the file by renaming, so a read never sees half a file;
    // the lock only keeps it in step with writers. Without a lock (a folder
    // we may not write to) the read still goes ahead.
    QLockFile lock(lockPath(m_path));
    const bool locked = QFileInfo(m_path).exists() && takeLock(lock, m_path);
    Loaded loaded = loadFile(m_path);
    if (locked)
        lock.unlock();

    Key *key = findKey(loaded.doc, splitSection(section));
    if (!key)
        return defaultValue;
    const Value *value = findValue(*key, name);
    if (!value)
        return defaultValue;
    return valueText(*value, name);
}

int SettingsStore::ReadNumber(const QString &section, const QString &name, int defaultValue) const
{
    return parseInteger(ReadText(section, name, QString())).value_or(defaultValue);
}

void SettingsStore::WriteText(const QString &section, const QString &name, const QString &text)
{
    const QStringList path = splitSection(section);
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
    if (loaded.damaged || loaded.unreadable)
        keepDamagedCopy(m_path, loaded);

    // Create every missing level, keeping the spelling of existing ones.
    Key *key = nullptr;
    for (qsizetype depth = 0; depth <= path.size(); ++depth) {
        const QStringList prefix = path.mid(0, depth);
        key = findKey(loaded.doc, prefix);
        if (!key) {
            QStringList stored;
            if (depth > 0) {
                stored = findKey(loaded.doc, path.mid(0, depth - 1))->path;
                stored.append(path[depth - 1]);
            }
            loaded.doc.keys.append({stored, {}});
            key = &loaded.doc.keys.last();
        }
    }
    if (Value *value = findValue(*key, name))
        value->data = encodeText(text);
    else
        key->values.append({name, encodeText(text)});

    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        throw failedKey();
    const QByteArray bytes = serialize(loaded.doc);
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw failedData();
}

void SettingsStore::WriteNumber(const QString &section, const QString &name, int value)
{
    WriteText(section, name, QString::number(value));
}
