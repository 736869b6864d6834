// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <string_view>
#include <vector>

class SettingsStore;

// The line codes: which point codes join their shots into lines (fences,
// kerbs, buildings …), and how. Codes are Windows-1254 bytes, compared with
// ASCII letters case-insensitive and every other byte as it is (so "cit"
// names CIT, while "ÇIT" is a code of its own).

/// One code of the table.
struct LineCode
{
    QByteArray code;          ///< Windows-1254 bytes as the table writes them
    bool closed = false;      ///< the line closes back to its first shot when it ends (a building)
    bool breakline = false;   ///< the surface must follow the line (a kerb, a ditch)

    bool operator==(const LineCode &o) const { return code == o.code && closed == o.closed && breakline == o.breakline; }
    bool operator!=(const LineCode &o) const { return !(*this == o); }
};

/// The codes that draw lines, in the order the user gave them.
///
/// A code is 1 to MaxCodeLength bytes, has no blank, control character, ";",
/// "+", "-" or "*", no byte Windows-1254 leaves undefined, and does not end in
/// an ASCII digit (digits after a code name parallel lines: CIT1, CIT2).
class LineCodeTable
{
public:
    static constexpr int MaxCodeLength = 24;
    static constexpr int MaxEntries = 1000;

    LineCodeTable() = default;

    /// The table Kolmo ships (see LineCodes.cpp for its codes).
    static LineCodeTable defaults();

    /// Why `code` cannot be a line code, in Turkish; empty when it can.
    static QString codeProblem(std::string_view code);

    /// Adds an entry at the end. Throws KolmoError (Turkish) for a code that
    /// cannot be one (codeProblem), one the table holds already, or a table
    /// that holds MaxEntries codes.
    void add(const LineCode &entry);

    const std::vector<LineCode> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const LineCode &entry(int index) const { return m_entries[size_t(index)]; }
    /// The index of the entry `code` names, ASCII letters case-insensitive; -1 for none.
    int find(std::string_view code) const;

    bool operator==(const LineCodeTable &o) const { return m_entries == o.m_entries; }
    bool operator!=(const LineCodeTable &o) const { return !(*this == o); }

private:
    std::vector<LineCode> m_entries;
    QHash<QByteArray, int> m_index;   // by the code with ASCII letters uppercased
};

/// The flag words of the text form.
inline constexpr std::string_view LineClosedWord = "KAPALI";
inline constexpr std::string_view LineBreaklineWord = "KIRIK";

/// Reads the text form of a table (Windows-1254 bytes, lines ended by CR LF,
/// CR or LF): one code a line, then optionally the words KAPALI and KIRIK in
/// any order and ASCII case; words are parted by blanks and tabs; ";" starts
/// a comment up to the end of its line; a blank line is skipped. A text
/// that begins with the UTF-8 byte order mark, or has bytes above 127 and is
/// valid UTF-8 throughout (as a text editor may save it), is read as UTF-8
/// and its codes made Windows-1254. Throws
/// KolmoError (Turkish) naming the first line that cannot be read, its
/// number, its text and why: "<file> dosyasının 3. satırı okunamadı: …", or
/// without `path` "Hat kodlarının 3. satırı okunamadı: …" (a line of UTF-8
/// with a character Windows-1254 does not hold cannot be read either).
LineCodeTable parseLineCodeTable(const QByteArray &text, const QString &path = QString());
/// Reads the text form from a file. Throws KolmoError "Cannot open file …"
/// when it cannot be read, else as parseLineCodeTable.
LineCodeTable readLineCodeTableFile(const QString &path);

/// The text form of `table`: a comment head, then one line per code (the
/// codes padded to one width, then KAPALI and KIRIK as set), each line ended
/// by CR LF. parseLineCodeTable reads it back as the same table.
QByteArray lineCodeTableText(const LineCodeTable &table);
/// Saves the text form through the placement unit (saveAtomically): a failed
/// save leaves the old file as it was.
void saveLineCodeTableFile(const QString &path, const LineCodeTable &table);

/// The section of the line codes under the program's settings section.
QString lineCodesSection(const QString &settingsSection);
/// The table as remembered in `section`: "sayi" (number of codes), then for
/// n = 1 … sayi "kod<n>" (text), "kapali<n>" and "kirik<n>" (0/1). With no
/// "sayi" stored the default table; an entry that is missing or cannot be a
/// code (or repeats one) is left out.
LineCodeTable readLineCodeTable(const SettingsStore &store, const QString &section);
void writeLineCodeTable(SettingsStore &store, const QString &section, const LineCodeTable &table);
