/*
 * Parses a settings file written like a registry export, lets values be looked up and changed, and
 * writes it back. parse cuts the bytes into lines and sorts each into an understood section or
 * value, or into raw bytes that serialize later emits unchanged, so one bad line does not fail the
 * whole file. find and set reach sections and values through hash indexes keyed by case-folded
 * names, which hold positions in the lists. Those positions stay valid because the lists are only
 * appended to. A value is held as its right-hand side text, and parseSettingsData gives that text
 * its type.
 */
#include "app/SettingsFile.h"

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
        // The size check demands exactly two digits, so "a" fails. An empty part fails to convert,
        // so a list with a trailing comma such as "aa," is malformed too.
        if (!ok || byte.size() != 2)
            return std::nullopt;
        bytes.append(char(v));
    }
    return bytes;
}

/// One line of the file: its exact bytes (without the '\n') and, when they
/// are UTF-8, its text without a final '\r'.
struct Line
{
    QByteArray raw;
    QString text;
    bool readable = false;
};

QList<Line> splitLines(const QByteArray &bytes)
{
    QList<Line> lines;
    // Stateless makes a sequence cut off at the end of a line an error instead of being held over
    // for the next one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype start = 0;
    // The bound includes bytes.size(), so "a\n" first yields "a" and then an empty line, which is
    // removed after the loop. Empty input ends up with no lines in the same way.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        Line line;
        line.raw = bytes.mid(start, end - start);
        // Clears the error left by the previous line, so that each line is judged on its own
        // bytes.
        decoder.resetState();
        line.text = decoder.decode(line.raw);
        line.readable = !decoder.hasError();
        if (line.text.endsWith(QLatin1Char('\r')))
            line.text.chop(1);
        if (line.text.startsWith(QChar(0xFEFF)))
            line.text.remove(0, 1);
        lines.append(std::move(line));
        start = end + 1;
    }
    // A final line end does not start another line.
    if (!lines.isEmpty() && lines.last().raw.isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

std::optional<SettingsData> parseSettingsData(const QString &data)
{
    SettingsData typed;
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        const std::optional<QString> text = unquote(data, pos);
        // Text left over after the closing quote, as in "a"b, makes the data malformed.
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
        // Stores the number with its lowest byte first: dword:00000280 becomes the bytes 80 02 00
        // 00.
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
        // The type digits start at index 4, so a closing bracket before index 5 means there are
        // none. This also covers the -1 returned when "):" is absent. For hex(2):25,00 close is 5,
        // the type is 2 and the list starts at index 7.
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

// The inverse of unquote: C:\a becomes "C:\\a". Control characters pass through unescaped, so text
// holding a line break would not stay on one line of the file.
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
    // Skipping empty parts lets parse pass the rest of a header with its leading backslash:
    // \Tasko\Kolmo gives two parts, and an empty rest gives the empty path of the root section.
    return section.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString SettingsFile::rootPath()
{
    return QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE");
}

bool SettingsFile::isBinary(const QByteArray &bytes)
{
    // UTF-8 settings text has no zero bytes, whereas UTF-16 text has one in each ASCII character.
    return bytes.contains('\0');
}

// Builds the index key of a path. Each part ends in a backslash, which split parts cannot contain,
// so different paths do not run together; the root's key is the empty string.
QString SettingsFile::foldedPath(const QStringList &path)
{
    QString key;
    for (const QString &part : path) {
        key += part.toCaseFolded();
        key += QLatin1Char('\\');
    }
    return key;
}

// Returns null when the section is missing. The pointer goes into m_sections, so it must not be
// used after another section is appended.
SettingsFile::Section *SettingsFile::findSection(const QStringList &path)
{
    const auto it = m_sectionIndex.constFind(foldedPath(path));
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[*it];
}

SettingsFile::Section &SettingsFile::addSection(const QStringList &path)
{
    // The size before the append is the position the new section will get, so the index entry has
    // to be made first.
    m_sectionIndex.insert(foldedPath(path), m_sections.size());
    m_sections.append(Section{path, {}, false, {}, {}});
    return m_sections.last();
}

void SettingsFile::setValue(Section &section, const QString &name, const QString &data)
{
    const QString folded = name.toCaseFolded();
    const auto it = section.valueIndex.constFind(folded);
    if (it != section.valueIndex.constEnd()) {
        // Only the data changes: the entry keeps its place and the spelling of its name. When a
        // file repeats a name, the last value therefore wins at the first one's position.
        section.entries[*it].data = data;
        return;
    }
    section.valueIndex.insert(folded, section.entries.size());
    section.entries.append(Entry{name, data, {}, false});
}

SettingsFile SettingsFile::parse(const QByteArray &bytes)
{
    SettingsFile file;
    const QString root = rootPath();
    // The trailing backslash stops a header such as HKEY_CURRENT_USER\SOFTWARE2 from passing as
    // one below the root.
    const QString rootPrefix = root + QLatin1Char('\\');
    const QList<Line> lines = splitLines(bytes);
    // An index rather than a pointer, since appending sections can move them in memory. While it
    // is -1, kept lines go to m_leading.
    qsizetype current = -1; // index of the section the lines belong to
    const auto keep = [&](const QByteArray &raw) {
        if (current < 0)
            file.m_leading.append(raw);
        else
            file.m_sections[current].entries.append(Entry{{}, {}, raw, true});
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        if (!line.readable) {
            keep(line.raw);
            continue;
        }
        const QString trimmed = line.text.trimmed();
        // Blank and comment lines are not stored. serialize writes its own heading and separators,
        // so these do not pile up over repeated loads and saves.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            const QString full = trimmed.endsWith(QLatin1Char(']')) ? trimmed.mid(1, trimmed.size() - 2)
                                                                     : QString();
            if (full.compare(root, Qt::CaseInsensitive) == 0
                || full.startsWith(rootPrefix, Qt::CaseInsensitive)) {
                const QStringList path = splitSettingsSection(full.mid(root.size()));
                // A repeated header returns to the section already there, merging the values of
                // both blocks.
                const Section *existing = file.findSection(path);
                current = existing ? existing - file.m_sections.constData()
                                   : (file.addSection(path), file.m_sections.size() - 1);
            } else {
                // A section that cannot be read: it and its lines stay as they are.
                file.m_sections.append(Section{{}, line.raw, true, {}, {}});
                current = file.m_sections.size() - 1;
            }
            continue;
        }
        // Values need a readable section to belong to; before the first header, or under a kept
        // one, the line is stored raw without being interpreted.
        if (current < 0 || file.m_sections[current].kept) {
            keep(line.raw);
            continue;
        }

        QByteArray raw = line.raw;
        QString name;
        qsizetype pos = 0;
        bool readable = true;
        if (trimmed.startsWith(QLatin1Char('@'))) {
            // "@" stands for the unnamed value, so name stays empty and the equals sign is
            // expected at index 1.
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
               && (lines[i + 1].raw.startsWith(' ') || lines[i + 1].raw.startsWith('\t'))) {
            const Line &next = lines[++i];
            // raw collects the original lines with their breaks while data becomes one line:
            // "hex:aa,\" followed by "  bb" gives hex:aa,bb. If the result proves malformed, keep
            // still has the exact bytes.
            raw += '\n' + next.raw;
            readable = next.readable;
            data.chop(1);
            data += next.text.trimmed();
        }
        if (readable && parseSettingsData(data))
            setValue(file.m_sections[current], name, data);
        else
            keep(raw);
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
        // A kept header is written from its own bytes, because its path is empty and would
        // otherwise come out as the root section.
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

// Returns the stored right-hand side, still quoted or in hex form, or null when the section or
// value is missing. The pointer goes into the entry's own data, so a later set can change or
// invalidate it.
const QString *SettingsFile::find(const QStringList &section, const QString &name) const
{
    const auto key = m_sectionIndex.constFind(foldedPath(section));
    if (key == m_sectionIndex.constEnd())
        return nullptr;
    const Section &found = m_sections[*key];
    const auto value = found.valueIndex.constFind(name.toCaseFolded());
    return value == found.valueIndex.constEnd() ? nullptr : &found.entries[*value].data;
}

// The data is stored and written without a check, so the caller must pass a valid one-line
// right-hand side, for example from quoteSettingsText.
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
        // Continues from the stored spelling: with a section "tasko" present, setting Tasko\Kolmo
        // creates tasko\Kolmo. Copying the path also matters because the next addSection may
        // invalidate target.
        stored = target->path;
    }
    setValue(*target, name, data);
}

// Counts leading lines, kept headers and kept entries. A hex value kept together with its
// continuation lines is one entry and counts once.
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
