// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The text form of the settings file (a registry export in spirit):
//
//   ; comment
//   [HKEY_CURRENT_USER\SOFTWARE\Tasko\Kolmo]
//   "Filename"="C:\\data\\a.csv"
//   "Width"=dword:00000280          <- a number-typed value
//   "Path"=hex(2):25,00,41,00,00,00  <- expandable text, UTF-16LE
//
// Reading is one pass over the lines with hashed look-ups, so its cost grows
// linearly with the file. Lines end at CR LF, CR or LF. Every line is
// written back byte for byte where it stood, line end included: comments,
// blank lines, repeated section headers, and lines that cannot be read
// (broken quoting, bytes that are not UTF-8, a malformed value, a section
// outside the root), which only lose their own value. Only a value that is
// set is written anew; new lines take the file's first line end.

/// Value types as the registry numbers them.
enum SettingsValueType : int { RegSz = 1, RegExpandSz = 2, RegBinary = 3, RegDword = 4 };

/// The right-hand side of a value line, interpreted.
struct SettingsData
{
    int type = RegSz;
    QString text;     ///< the quoted form's text
    QByteArray bytes; ///< every other form's bytes
    bool quoted = false;
};

/// Interprets the right-hand side of '=' ("text", dword:, hex:, hex(n):);
/// nothing when it is malformed.
std::optional<SettingsData> parseSettingsData(const QString &data);

/// The quoted form of a name or text: backslashes and quotes escaped.
QString quoteSettingsText(const QString &text);

/// The key path below the root that names a section ("Tasko\Kolmo").
QStringList splitSettingsSection(const QString &section);

class SettingsFile
{
public:
    static QString rootPath();

    /// A file holding a NUL byte is no text file at all: it reads as empty.
    static bool isBinary(const QByteArray &bytes);

    /// Reads every line of `bytes`; never fails.
    static SettingsFile parse(const QByteArray &bytes);

    /// Reads only value `name` of `section`, passing over the rest of the
    /// file undecoded where it can; what it finds equals parse's.
    static SettingsFile parseValue(const QByteArray &bytes, const QStringList &section, const QString &name);

    /// The file's text: the readable sections rewritten, the kept lines as they stood.
    QByteArray serialize() const;

    /// The stored right-hand side of value `name` in `section`, or nullptr.
    /// Names and section paths are compared without regard to case.
    const QString *find(const QStringList &section, const QString &name) const;

    /// Stores `data` as value `name` of `section`, creating every missing
    /// level and keeping the spelling of existing sections and names.
    void set(const QStringList &section, const QString &name, const QString &data);

    /// Section path and name of every readable value, in file order.
    QList<std::pair<QStringList, QString>> valueNames() const;

    /// How many unreadable lines (or runs of lines) are kept as they stood.
    qsizetype keptLineCount() const;

private:
    struct Entry
    {
        QString name;
        QString data;     ///< right-hand side of '=' (readable values)
        QByteArray raw;   ///< the line(s) as they stood; empty for a value set since
        QByteArray end;   ///< the line end after them as it stood
        enum Kind { Value, Unreadable, Remark } kind = Value;   ///< Remark: a comment or a blank line
    };
    /// A section header and the lines under it, in file order. A section
    /// named twice has two; the first holds the index of its values.
    struct Section
    {
        QStringList path;     ///< components below the root, in their stored spelling
        QByteArray rawHeader; ///< the header line as it stood; empty for a section made by set()
        QByteArray headerEnd;
        bool kept = false;    ///< a section that cannot be read
        qsizetype first = -1; ///< the first section of this path
        QList<Entry> entries;
        QHash<QString, std::pair<qsizetype, qsizetype>> valueIndex; ///< folded name -> (section, entry)
    };

    static SettingsFile parse(const QByteArray &bytes, const QString *only, const QString *onlyName);
    Section *findSection(const QStringList &path);
    Section &addSection(const QStringList &path);
    static QString foldedPath(const QStringList &path);
    void addValue(qsizetype section, Entry entry);

    QList<Entry> m_leading; ///< lines before the first section
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; ///< folded path -> first section
    QByteArray m_lineEnd = "\n";
    bool m_fromText = false; ///< read from a text: no heading comment is added
};
