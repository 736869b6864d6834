// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/lines/LineCodes.h"

#include "core/KolmoError.h"
#include "core/files/OutputFiles.h"
#include "core/records/NumberRules.h"
#include "core/records/TextFile.h"
#include "core/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>

namespace {

// The values of the table in the settings store.
const QString CountName = QStringLiteral("sayi");
const QString CodeStem = QStringLiteral("kod");
const QString ClosedStem = QStringLiteral("kapali");
const QString BreaklineStem = QStringLiteral("kirik");

// Store names count from 1: stem "kod" with n = 3 gives "kod3".
QString valueName(const QString &stem, int n) { return stem + QString::number(n); }

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The byte with an ASCII lowercase letter made uppercase; every other byte as it is.
char foldAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Makes the key under which m_index holds a code. LineCodeTable::find folds its argument with the
// same foldAscii; if the two ever differed, stored codes would no longer be found and duplicates
// would get in.
QByteArray folded(std::string_view code)
{
    QByteArray key(qsizetype(code.size()), Qt::Uninitialized);
    std::transform(code.begin(), code.end(), key.begin(), foldAscii);
    return key;
}

// Only `word` is folded, so `upper` must already be in capitals, as LineClosedWord and
// LineBreaklineWord are. The sizes are compared first because std::equal reads as many bytes from
// `upper` as `word` has.
bool equalsFolded(std::string_view word, std::string_view upper)
{
    return word.size() == upper.size() && std::equal(word.begin(), word.end(), upper.begin(),
                                                     [](char a, char b) { return foldAscii(a) == b; });
}

// `number` counts from 1. An empty path means that the text came from no file, and the message
// then speaks of the line codes in general.
[[noreturn]] void badTableLine(const QString &path, qint64 number, std::string_view line, const QString &reason)
{
    const QString where = path.isEmpty()
        ? QStringLiteral("Hat kodlarının")
        : QStringLiteral("\"%1\" dosyasının").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    throw KolmoError(QStringLiteral("%1 %2. satırı okunamadı:\n\"%3\"\n%4")
                         .arg(where, QString::number(number), quotedLine(line), reason));
}

// The words of one line of the text form, the comment cut off.
std::vector<std::string_view> wordsOf(std::string_view line)
{
    // Cut before the words are split, so a ";" needs no blank in front of it: "CIT;KAPALI" yields
    // the one word CIT.
    if (const size_t semicolon = line.find(';'); semicolon != std::string_view::npos)
        line = line.substr(0, semicolon);
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const size_t begin = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        // Blanks at the end of a line leave i equal to begin, so no empty word is ever added.
        if (i > begin)
            words.push_back(line.substr(begin, i - begin));
    }
    return words;
}

QByteArray ansiOf(const QString &text)
{
    // Without a windows-1254 converter in Qt the text becomes Latin-1, which lacks letters such as
    // Ş and ğ. A character that does not fit is replaced without an error, so the readers below
    // decode the bytes again and compare them with the text.
    QStringEncoder encoder("windows-1254");
    return encoder.isValid() ? QByteArray(encoder(text)) : text.toLatin1();
}

const QByteArray Utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// A text an editor saved as UTF-8: with its mark, or with bytes above 127
// that all form UTF-8 characters (Windows-1254 Turkish text hardly ever
// does: its letters are single bytes above 127 between ASCII ones, where
// UTF-8 wants two or more in a row).
bool isUtf8(const QByteArray &text)
{
    if (text.startsWith(Utf8Mark))
        return true;
    // Pure ASCII has the same bytes in both encodings, so it is taken as it is and needs no
    // conversion.
    if (std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; }))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The string itself is not used, but the conversion has to run before hasError() can tell
    // anything.
    [[maybe_unused]] const QString decoded = decoder(text);
    return !decoder.hasError();
}

} // namespace

LineCodeTable LineCodeTable::defaults()
{
    // Fences, walls and road edges are lines of their own; a building closes
    // back to its first corner; kerbs, ditches, slopes and retaining walls
    // are steps in the ground that the surface must follow.
    LineCodeTable table;
    table.add({"CIT", false, false});       // fence
    table.add({"DUVAR", false, false});     // wall
    table.add({"BINA", true, false});       // building
    table.add({"YOL", false, false});       // road edge
    table.add({"BORDUR", false, true});     // kerb
    table.add({"HENDEK", false, true});     // ditch
    table.add({"SEV", false, true});        // slope (top or toe)
    table.add({"ISTINAT", false, true});    // retaining wall
    return table;
}

QString LineCodeTable::codeProblem(std::string_view code)
{
    if (code.empty())
        return QStringLiteral("Kod boş olamaz.");
    if (code.size() > size_t(MaxCodeLength))
        return QStringLiteral("Kod en çok %1 karakter olabilir.").arg(MaxCodeLength);
    for (const char c : code) {
        // char may be signed; without the cast a Turkish letter above 127 could be negative and
        // fall under the control character test below.
        const uchar u = uchar(c);
        if (u <= 0x20 || u == 0x7F)
            return QStringLiteral("Kodda boşluk ya da denetim karakteri olamaz.");
        if (c == ';')
            return QStringLiteral("Kodda ; olamaz: ; açıklama başlatır.");
        if (c == '+' || c == '-' || c == '*')
            return QStringLiteral("Kodda + - * işaretleri olamaz: bunlar noktanın kodunun sonuna yazılır.");
        if (u == 0x81 || u == 0x8D || u == 0x8E || u == 0x8F || u == 0x90 || u == 0x9D || u == 0x9E)
            return QStringLiteral("Kodda Windows-1254'te tanımsız bir karakter var.");
    }
    // back() needs at least one byte, which the empty test at the top ensures. Only the last byte
    // counts: "CIT2" is refused, "2CIT" passes.
    if (isAsciiDigit(code.back()))
        return QStringLiteral("Kod rakamla bitemez: koddan sonraki rakamlar aynı koddaki ayrı hatları ayırır (CIT1, CIT2).");
    return {};
}

// All checks come before the first change, so a throw leaves the table as it was. The entry keeps
// the spelling it was given; only the key is folded.
void LineCodeTable::add(const LineCode &entry)
{
    const std::string_view code = viewOf(entry.code);
    if (const QString problem = codeProblem(code); !problem.isEmpty())
        throw KolmoError(problem);
    if (size() >= MaxEntries)
        throw KolmoError(QStringLiteral("Tabloda en çok %1 kod olabilir.").arg(MaxEntries));
    const QByteArray key = folded(code);
    if (m_index.contains(key))
        throw KolmoError(QStringLiteral("\"%1\" kodu tabloda zaten var.").arg(decodeAnsi(code)));
    // size() is read before the push_back, so it is the index the new entry is about to get. The
    // other way round, each lookup would point one entry too far.
    m_index.insert(key, size());
    m_entries.push_back(entry);
}

int LineCodeTable::find(std::string_view code) const
{
    // Keeps the copy below within key[MaxCodeLength]. Nothing is lost by it, as add() lets no
    // empty or longer code into the table.
    if (code.empty() || code.size() > size_t(MaxCodeLength))
        return -1;
    char key[MaxCodeLength];
    std::transform(code.begin(), code.end(), key, foldAscii);
    // fromRawData wraps the local buffer without copying it, which is enough for a lookup; such a
    // key must not be stored, since the buffer ends with this call.
    return m_index.value(QByteArray::fromRawData(key, qsizetype(code.size())), -1);
}

LineCodeTable parseLineCodeTable(const QByteArray &text, const QString &path)
{
    LineCodeTable table;
    const bool utf8 = isUtf8(text);
    // The three bytes of the mark are dropped here, or they would become part of the first code.
    const QByteArrayList lines = splitLines(text.startsWith(Utf8Mark) ? text.mid(3) : text);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray ansi = utf8 ? ansiOf(QString::fromUtf8(lines[n])) : lines[n];
        const std::string_view line = viewOf(ansi);
        // The line is turned back and compared: a character that was replaced on the way to
        // Windows-1254 shows up as a difference, and a changed code never enters the table
        // silently.
        if (utf8 && decodeAnsi(line) != QString::fromUtf8(lines[n]))
            badTableLine(path, n + 1, line, QStringLiteral("Satırda Windows-1254'te olmayan bir karakter var."));
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty())
            continue;
        const auto fail = [&](const QString &reason) { badTableLine(path, n + 1, line, reason); };
        // Covers the whole line, a comment after the code included; lines without any word were
        // already skipped.
        for (const char c : line)
            if ((uchar(c) < 0x20 && c != '\t') || c == 0x7F)
                fail(QStringLiteral("Satırda denetim karakteri var."));
        LineCode entry{QByteArray(words[0].data(), qsizetype(words[0].size())), false, false};
        for (size_t w = 1; w < words.size(); ++w) {
            if (equalsFolded(words[w], LineClosedWord))
                entry.closed = true;
            else if (equalsFolded(words[w], LineBreaklineWord))
                entry.breakline = true;
            else
                fail(QStringLiteral("\"%1\" anlaşılmadı: koddan sonra yalnızca KAPALI ve KIRIK yazılabilir.")
                         .arg(decodeAnsi(words[w])));
        }
        // add() knows nothing of lines, so its reason is thrown again with the line's number and
        // text. For a repeated code that is the later line.
        try {
            table.add(entry);
        } catch (const KolmoError &e) {
            fail(e.message());
        }
    }
    return table;
}

LineCodeTable readLineCodeTableFile(const QString &path)
{
    const QFileInfo info(path);
    QFile file(path);
    // A pipe or a device would block or never end: only a regular file is read.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw KolmoError(cannotOpenMessage(path, info.exists() && !info.isFile() ? QStringLiteral("Not a regular file")
                                                                                : file.errorString()));
    const QByteArray text = file.readAll();
    // readAll returns what it got before an error, and without this check a cut-off text would
    // pass as a shorter table.
    if (file.error() != QFileDevice::NoError)
        throw KolmoError(cannotOpenMessage(path, file.errorString()));
    return parseLineCodeTable(text, path);
}

QByteArray lineCodeTableText(const LineCodeTable &table)
{
    QByteArray out;
    for (const QString &comment : {QStringLiteral("; Kolmo hat kodları: her satırda bir kod, ardından isteğe bağlı KAPALI"),
                                   QStringLiteral("; (hat bitince ilk noktasına kapanır) ve KIRIK (yüzey hattı izler)."),
                                   QStringLiteral("; Noktanın kodu: KOD, ardından isteğe bağlı rakamlar (CIT1, CIT2) ve"),
                                   QStringLiteral("; + (yeni hat başlar), - (hat biter) ya da * (hat biter ve kapanır).")})
        out += ansiOf(comment) + "\r\n";
    qsizetype width = 0;
    for (const LineCode &entry : table.entries())
        width = std::max(width, entry.code.size());
    for (const LineCode &entry : table.entries()) {
        QByteArray line = entry.code;
        // Padded only when a flag follows, so a plain code has no blanks at its end. With the
        // default table the width is 7 (ISTINAT): BINA gets three blanks, then the separating one,
        // then KAPALI.
        if (entry.closed || entry.breakline)
            line = line.leftJustified(width);
        if (entry.closed)
            line += ' ' + QByteArray(LineClosedWord.data(), qsizetype(LineClosedWord.size()));
        if (entry.breakline)
            line += ' ' + QByteArray(LineBreaklineWord.data(), qsizetype(LineBreaklineWord.size()));
        out += line + "\r\n";
    }
    return out;
}

void saveLineCodeTableFile(const QString &path, const LineCodeTable &table)
{
    const QByteArray text = lineCodeTableText(table);
    saveAtomically(path, [&](QIODevice &out) { writeBytes(out, text); });
}

QString lineCodesSection(const QString &settingsSection) { return settingsSection + QStringLiteral("\\HatKodlari"); }

LineCodeTable readLineCodeTable(const SettingsStore &store, const QString &section)
{
    // -1 tells "never stored" from a stored 0: the first gives the default table, the second an
    // empty one the user left.
    const int count = store.ReadNumber(section, CountName, -1);
    if (count < 0)
        return LineCodeTable::defaults();
    LineCodeTable table;
    // A count past any table the program writes was edited by hand: its first codes are read.
    for (int n = 1; n <= std::min(count, LineCodeTable::MaxEntries); ++n) {
        const QString text = store.ReadText(section, valueName(CodeStem, n), QString());
        const QByteArray code = ansiOf(text);
        if (decodeAnsi(viewOf(code)) != text)
            continue;   // a character the code page cannot hold: the store was edited by hand
        const LineCode entry{code, store.ReadNumber(section, valueName(ClosedStem, n), 0) == 1,
                             store.ReadNumber(section, valueName(BreaklineStem, n), 0) == 1};
        // Tested beforehand so that add() does not throw here: a missing entry reads as empty text
        // and is passed over like a repeated one, and the loop's bound keeps the table within
        // MaxEntries.
        if (LineCodeTable::codeProblem(viewOf(code)).isEmpty() && table.find(viewOf(code)) < 0)
            table.add(entry);
    }
    return table;
}

void writeLineCodeTable(SettingsStore &store, const QString &section, const LineCodeTable &table)
{
    // The count last, so that it never names an entry not yet written.
    for (int n = 1; n <= table.size(); ++n) {
        const LineCode &entry = table.entry(n - 1);
        store.WriteText(section, valueName(CodeStem, n), decodeAnsi(viewOf(entry.code)));
        store.WriteNumber(section, valueName(ClosedStem, n), entry.closed ? 1 : 0);
        store.WriteNumber(section, valueName(BreaklineStem, n), entry.breakline ? 1 : 0);
    }
    // Entries of a longer earlier table stay in the store: after going from 8 codes to 5, kod6 to
    // kod8 remain, but the reader stops at this count.
    store.WriteNumber(section, CountName, table.size());
}
