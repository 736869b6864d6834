// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/settings/SettingsFile.h"

#include <QStringDecoder>

namespace {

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

/// The bytes of a "hex:" list "aa,bb,..." (may be empty); nothing when malformed.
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

/// The lines of the file, split once and decoded only when looked at.
class Lines
{
public:
    explicit Lines(const QByteArray &bytes) : m_bytes(bytes)
    {
        // Each line ends one byte before the next one starts; after the
        // last one stands where a line would start after a line end.
        qsizetype start = 0;
        while (start < bytes.size()) {
            m_starts.append(start);
            const qsizetype end = bytes.indexOf('\n', start);
            start = (end < 0 ? bytes.size() : end) + 1;
        }
        m_starts.append(start);
    }

    qsizetype size() const { return m_starts.size() - 1; }

    /// The exact bytes of line i, without its '\n'.
    QByteArrayView raw(qsizetype i) const
    {
        const qsizetype start = m_starts[i];
        return QByteArrayView(m_bytes).sliced(start, m_starts[i + 1] - 1 - start);
    }

    /// The text of line i without a final '\r' or a byte order mark; false
    /// when its bytes are not UTF-8.
    bool text(qsizetype i, QString &out)
    {
        m_decoder.resetState();
        out = m_decoder.decode(raw(i));
        if (m_decoder.hasError())
            return false;
        if (out.endsWith(QLatin1Char('\r')))
            out.chop(1);
        if (out.startsWith(QChar(0xFEFF)))
            out.remove(0, 1);
        return true;
    }

    /// The exact bytes of lines first to last with the line ends between them.
    QByteArray run(qsizetype first, qsizetype last) const
    {
        const qsizetype start = m_starts[first];
        return m_bytes.sliced(start, m_starts[last + 1] - 1 - start);
    }

    /// Whether line i might end in a backslash once blanks are trimmed:
    /// its last byte that is no ASCII blank is a backslash or not ASCII
    /// (a Unicode blank would be trimmed too).
    bool mayEndInBackslash(qsizetype i) const
    {
        const QByteArrayView line = raw(i);
        qsizetype end = line.size();
        while (end > 0 && (line[end - 1] == ' ' || (line[end - 1] >= '\t' && line[end - 1] <= '\r')))
            --end;
        return end > 0 && (line[end - 1] == '\\' || uchar(line[end - 1]) >= 0x80);
    }

    /// Whether line i might be a section header: nothing but blanks (ASCII,
    /// or any byte that is not ASCII) before its first '['.
    bool mayBeHeader(qsizetype i) const
    {
        const QByteArrayView line = raw(i);
        for (const char c : line) {
            if (c == '[')
                return true;
            if (c != ' ' && (c < '\t' || c > '\r') && uchar(c) < 0x80)
                return false;
        }
        return false;
    }

private:
    const QByteArray &m_bytes;
    QList<qsizetype> m_starts;
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

} // namespace

std::optional<SettingsData> parseSettingsData(const QString &data)
{
    SettingsData typed;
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

QString quoteSettingsText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QStringList splitSettingsSection(const QString &section)
{
    return section.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString SettingsFile::rootPath()
{
    return QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE");
}

bool SettingsFile::isBinary(const QByteArray &bytes)
{
    return bytes.contains('\0');
}

QString SettingsFile::foldedPath(const QStringList &path)
{
    QString key;
    for (const QString &part : path) {
        key += part.toCaseFolded();
        key += QLatin1Char('\\');
    }
    return key;
}

SettingsFile::Section *SettingsFile::findSection(const QStringList &path)
{
    const auto it = m_sectionIndex.constFind(foldedPath(path));
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[*it];
}

SettingsFile::Section &SettingsFile::addSection(const QStringList &path)
{
    m_sectionIndex.insert(foldedPath(path), m_sections.size());
    m_sections.append(Section{path, {}, false, {}, {}});
    return m_sections.last();
}

void SettingsFile::setValue(Section &section, const QString &name, const QString &data)
{
    const QString folded = name.toCaseFolded();
    const auto it = section.valueIndex.constFind(folded);
    if (it != section.valueIndex.constEnd()) {
        section.entries[*it].data = data;
        return;
    }
    section.valueIndex.insert(folded, section.entries.size());
    section.entries.append(Entry{name, data, {}, false});
}

SettingsFile SettingsFile::parse(const QByteArray &bytes)
{
    return parse(bytes, nullptr, nullptr);
}

SettingsFile SettingsFile::parseValue(const QByteArray &bytes, const QStringList &section, const QString &name)
{
    const QString only = foldedPath(section);
    return parse(bytes, &only, &name);
}

SettingsFile SettingsFile::parse(const QByteArray &bytes, const QString *only, const QString *onlyName)
{
    SettingsFile file;
    const QString root = rootPath();
    const QString rootPrefix = root + QLatin1Char('\\');
    Lines lines(bytes);
    constexpr qsizetype Leading = -1, Skipped = -2;
    qsizetype current = Leading; // index of the section the lines belong to
    const auto keep = [&](const QByteArray &raw) {
        if (only)
            return;
        if (current == Leading)
            file.m_leading.append(raw);
        else
            file.m_sections[current].entries.append(Entry{{}, {}, raw, true});
    };

    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A line of a section that is not wanted matters only when it starts
        // a run of hex lines; every other one is passed over undecoded.
        if (current == Skipped && !lines.mayEndInBackslash(i) && !lines.mayBeHeader(i))
            continue;
        if (!lines.text(i, text)) {
            keep(lines.raw(i).toByteArray());
            continue;
        }
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            const QString full = trimmed.endsWith(QLatin1Char(']')) ? trimmed.mid(1, trimmed.size() - 2)
                                                                     : QString();
            if (full.compare(root, Qt::CaseInsensitive) == 0
                || full.startsWith(rootPrefix, Qt::CaseInsensitive)) {
                const QStringList path = splitSettingsSection(full.mid(root.size()));
                if (only && foldedPath(path) != *only) {
                    current = Skipped;
                } else {
                    const Section *existing = file.findSection(path);
                    current = existing ? existing - file.m_sections.constData()
                                       : (file.addSection(path), file.m_sections.size() - 1);
                }
            } else if (only) {
                current = Skipped;
            } else {
                // A section that cannot be read: it and its lines stay as they are.
                file.m_sections.append(Section{{}, lines.raw(i).toByteArray(), true, {}, {}});
                current = file.m_sections.size() - 1;
            }
            continue;
        }
        if (current == Leading || (current >= 0 && file.m_sections[current].kept)) {
            keep(lines.raw(i).toByteArray());
            continue;
        }

        const qsizetype first = i;
        QString name;
        qsizetype pos = 0;
        bool readable = true;
        if (trimmed.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (const std::optional<QString> quoted = unquote(trimmed, pos)) {
            name = *quoted;
        } else {
            readable = false;
        }
        readable = readable && pos < trimmed.size() && trimmed[pos] == QLatin1Char('=');
        QString data = readable ? trimmed.mid(pos + 1).trimmed() : QString();
        // Long hex lists continue after a trailing backslash on indented lines.
        // Only an indented line continues one: a value or a section header
        // written after a kept line that ends in a backslash stays its own line.
        while (readable && data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)
               && data.endsWith(QLatin1Char('\\')) && i + 1 < lines.size()
               && (lines.raw(i + 1).startsWith(' ') || lines.raw(i + 1).startsWith('\t'))) {
            ++i;
            readable = lines.text(i, text);
            data.chop(1);
            data += text.trimmed();
        }
        if (current == Skipped
            || (onlyName && readable && name.compare(*onlyName, Qt::CaseInsensitive) != 0))
            continue;
        if (readable && parseSettingsData(data))
            setValue(file.m_sections[current], name, data);
        else
            keep(lines.run(first, i));
    }
    return file;
}

QByteArray SettingsFile::serialize() const
{
    QByteArray out = "; Kolmo settings of the current user\n";
    for (const QByteArray &raw : m_leading)
        out += raw + '\n';
    const QByteArray root = rootPath().toUtf8();
    for (const Section &section : m_sections) {
        out += '\n';
        if (section.kept) {
            out += section.rawHeader;
        } else {
            out += '[' + root;
            for (const QString &part : section.path)
                out += '\\' + part.toUtf8();
            out += ']';
        }
        out += '\n';
        for (const Entry &entry : section.entries) {
            if (entry.kept) {
                out += entry.raw;
            } else {
                out += entry.name.isEmpty() ? QByteArray("@") : quoteSettingsText(entry.name).toUtf8();
                out += '=' + entry.data.toUtf8();
            }
            out += '\n';
        }
    }
    return out;
}

const QString *SettingsFile::find(const QStringList &section, const QString &name) const
{
    const auto key = m_sectionIndex.constFind(foldedPath(section));
    if (key == m_sectionIndex.constEnd())
        return nullptr;
    const Section &found = m_sections[*key];
    const auto value = found.valueIndex.constFind(name.toCaseFolded());
    return value == found.valueIndex.constEnd() ? nullptr : &found.entries[*value].data;
}

void SettingsFile::set(const QStringList &section, const QString &name, const QString &data)
{
    // Create every missing level, keeping the spelling of existing ones.
    QStringList stored;
    Section *target = findSection({});
    if (!target)
        target = &addSection({});
    for (const QString &part : section) {
        QStringList path = stored;
        path.append(part);
        target = findSection(path);
        if (!target)
            target = &addSection(path);
        stored = target->path;
    }
    setValue(*target, name, data);
}

qsizetype SettingsFile::keptLineCount() const
{
    qsizetype count = m_leading.size();
    for (const Section &section : m_sections) {
        count += section.kept ? 1 : 0;
        for (const Entry &entry : section.entries)
            count += entry.kept ? 1 : 0;
    }
    return count;
}

QList<std::pair<QStringList, QString>> SettingsFile::valueNames() const
{
    QList<std::pair<QStringList, QString>> names;
    for (const Section &section : m_sections)
        for (const Entry &entry : section.entries)
            if (!entry.kept)
                names.append({section.path, entry.name});
    return names;
}
