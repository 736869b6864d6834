// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/settings/SettingsFile.h"

#include <QStringDecoder>

#include <algorithm>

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
    /// Lines end at CR LF, a lone CR or a lone LF, as editors of every
    /// system save them.
    explicit Lines(const QByteArray &bytes) : m_bytes(bytes)
    {
        qsizetype start = 0;
        while (start < bytes.size()) {
            qsizetype end = start;
            while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
                ++end;
            qsizetype next = end;
            if (next < bytes.size())
                next += bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n' ? 2 : 1;
            m_starts.append(start);
            m_ends.append(end);
            start = next;
        }
        m_starts.append(start);
    }

    qsizetype size() const { return m_ends.size(); }

    /// The exact bytes of line i, without its line end.
    QByteArrayView raw(qsizetype i) const { return QByteArrayView(m_bytes).sliced(m_starts[i], m_ends[i] - m_starts[i]); }

    /// The line end of line i as it stands (empty after a last line without one).
    QByteArray end(qsizetype i) const { return m_bytes.sliced(m_ends[i], m_starts[i + 1] - m_ends[i]); }

    /// The first line end of the text, or LF when it has none.
    QByteArray usualEnd() const
    {
        for (qsizetype i = 0; i < size(); ++i)
            if (m_starts[i + 1] > m_ends[i])
                return end(i);
        return QByteArray("\n");
    }

    /// The text of line i without a byte order mark; false when its bytes are not UTF-8.
    bool text(qsizetype i, QString &out)
    {
        m_decoder.resetState();
        out = m_decoder.decode(raw(i));
        if (m_decoder.hasError())
            return false;
        if (out.startsWith(QChar(0xFEFF)))
            out.remove(0, 1);
        return true;
    }

    /// The exact bytes of lines first to last with the line ends between them.
    QByteArray run(qsizetype first, qsizetype last) const
    {
        return m_bytes.sliced(m_starts[first], m_ends[last] - m_starts[first]);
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
    QList<qsizetype> m_starts;   // where each line starts; then the end of the text
    QList<qsizetype> m_ends;     // where each line's line end starts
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
    m_sections.append(Section{path, {}, {}, false, m_sections.size(), {}, {}});
    return m_sections.last();
}

void SettingsFile::addValue(qsizetype section, Entry entry)
{
    // A name given twice: both lines stay, the later one counts.
    const QString folded = entry.name.toCaseFolded();
    Section &target = m_sections[section];
    m_sections[target.first].valueIndex.insert(folded, {section, target.entries.size()});
    target.entries.append(std::move(entry));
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
    file.m_fromText = !bytes.isEmpty();
    file.m_lineEnd = lines.usualEnd();
    constexpr qsizetype Leading = -1, Skipped = -2;
    qsizetype current = Leading; // index of the section the lines belong to
    const auto keep = [&](qsizetype first, qsizetype last, Entry::Kind kind) {
        if (only)
            return;
        Entry entry{{}, {}, lines.run(first, last), lines.end(last), kind};
        if (current == Leading)
            file.m_leading.append(std::move(entry));
        else
            file.m_sections[current].entries.append(std::move(entry));
    };

    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A line of a section that is not wanted matters only when it starts
        // a run of hex lines; every other one is passed over undecoded.
        if (current == Skipped && !lines.mayEndInBackslash(i) && !lines.mayBeHeader(i))
            continue;
        if (!lines.text(i, text)) {
            keep(i, i, Entry::Unreadable);
            continue;
        }
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) {
            keep(i, i, Entry::Remark);
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('['))) {
            const QString full = trimmed.endsWith(QLatin1Char(']')) ? trimmed.mid(1, trimmed.size() - 2)
                                                                     : QString();
            if (full.compare(root, Qt::CaseInsensitive) == 0
                || full.startsWith(rootPrefix, Qt::CaseInsensitive)) {
                const QStringList path = splitSettingsSection(full.mid(root.size()));
                if (only && foldedPath(path) != *only) {
                    current = Skipped;
                } else if (only) {
                    const Section *existing = file.findSection(path);
                    current = existing ? existing - file.m_sections.constData()
                                       : (file.addSection(path), file.m_sections.size() - 1);
                } else {
                    // A section named again keeps its own place and lines.
                    const Section *existing = file.findSection(path);
                    const qsizetype first = existing ? existing->first : file.m_sections.size();
                    if (!existing)
                        file.m_sectionIndex.insert(foldedPath(path), first);
                    file.m_sections.append(Section{path, lines.raw(i).toByteArray(), lines.end(i), false, first, {}, {}});
                    current = file.m_sections.size() - 1;
                }
            } else if (only) {
                current = Skipped;
            } else {
                // A section that cannot be read: it and its lines stay as they are.
                file.m_sections.append(Section{{}, lines.raw(i).toByteArray(), lines.end(i), true, file.m_sections.size(), {}, {}});
                current = file.m_sections.size() - 1;
            }
            continue;
        }
        if (current == Leading || (current >= 0 && file.m_sections[current].kept)) {
            keep(i, i, Entry::Unreadable);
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
            file.addValue(current, Entry{name, data, only ? QByteArray() : lines.run(first, i),
                                         only ? QByteArray() : lines.end(i), Entry::Value});
        else
            keep(first, i, Entry::Unreadable);
    }
    return file;
}

QByteArray SettingsFile::serialize() const
{
    QByteArray out;
    // A line written anew starts on a line of its own.
    const auto startLine = [&out, this] {
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
            out += m_lineEnd;
    };
    if (!m_fromText)
        out = "; Kolmo settings of the current user" + m_lineEnd;
    for (const Entry &entry : m_leading)
        out += entry.raw + entry.end;
    const QByteArray root = rootPath().toUtf8();
    for (const Section &section : m_sections) {
        if (section.rawHeader.isEmpty()) {
            startLine();
            out += m_lineEnd + '[' + root;
            for (const QString &part : section.path)
                out += '\\' + part.toUtf8();
            out += ']' + m_lineEnd;
        } else {
            out += section.rawHeader + section.headerEnd;
        }
        for (const Entry &entry : section.entries) {
            if (entry.kind != Entry::Value || !entry.raw.isEmpty()) {
                out += entry.raw + entry.end;
                continue;
            }
            startLine();
            out += entry.name.isEmpty() ? QByteArray("@") : quoteSettingsText(entry.name).toUtf8();
            out += '=' + entry.data.toUtf8() + m_lineEnd;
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
    if (value == found.valueIndex.constEnd())
        return nullptr;
    return &m_sections[value->first].entries[value->second].data;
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
    const auto value = target->valueIndex.constFind(name.toCaseFolded());
    if (value != target->valueIndex.constEnd()) {
        // Written anew where it stands.
        Entry &entry = m_sections[value->first].entries[value->second];
        entry.data = data;
        entry.raw.clear();
        return;
    }
    // A new value goes after the section's last line that is not blank, so
    // that the blank line before the next section stays there.
    QList<Entry> &entries = target->entries;
    qsizetype at = entries.size();
    while (at > 0 && entries[at - 1].kind == Entry::Remark && entries[at - 1].raw.trimmed().isEmpty())
        --at;
    entries.insert(at, Entry{name, data, {}, {}, Entry::Value});
    target->valueIndex.insert(name.toCaseFolded(), {target->first, at});
}

qsizetype SettingsFile::keptLineCount() const
{
    const auto unreadable = [](const QList<Entry> &entries) {
        return std::count_if(entries.begin(), entries.end(),
                             [](const Entry &entry) { return entry.kind == Entry::Unreadable; });
    };
    qsizetype count = unreadable(m_leading);
    for (const Section &section : m_sections)
        count += (section.kept ? 1 : 0) + unreadable(section.entries);
    return count;
}

QList<std::pair<QStringList, QString>> SettingsFile::valueNames() const
{
    // Each value once, where the line that counts stands.
    QList<std::pair<QStringList, QString>> names;
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        for (qsizetype e = 0; e < section.entries.size(); ++e) {
            const Entry &entry = section.entries[e];
            if (entry.kind == Entry::Value
                && m_sections[section.first].valueIndex.value(entry.name.toCaseFolded()) == std::pair(s, e))
                names.append({section.path, entry.name});
        }
    }
    return names;
}
