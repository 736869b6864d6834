// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

// Reads a drawing for CAD back group by group, for the tests: a reader of
// its own, sharing nothing with the writer, so that the tests check the
// drawing against values worked out by hand. Every line must end with CR LF
// and every group code be a whole number; a malformed drawing fails the test.

struct CadGroup
{
    int code = 0;
    QByteArray value;
};

/// One entity, table entry or header variable: its groups from its code-0 (or code-9) group on.
using CadRecord = std::vector<CadGroup>;

/// Every group of the drawing, in order.
inline std::vector<CadGroup> cadGroupsOf(const QByteArray &dxf)
{
    std::vector<CadGroup> groups;
    QByteArrayList lines = dxf.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    else
        ADD_FAILURE() << "the drawing does not end with a line end";
    if (lines.size() % 2 != 0)
        ADD_FAILURE() << "a group code without its value";
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        if (!lines[i].endsWith('\r') || !lines[i + 1].endsWith('\r')) {
            ADD_FAILURE() << "line " << i + 1 << " does not end with CR LF";
            return groups;
        }
        bool ok = false;
        const int code = lines[i].chopped(1).trimmed().toInt(&ok);
        if (!ok) {
            ADD_FAILURE() << "line " << i + 1 << " is not a group code: " << lines[i].constData();
            return groups;
        }
        groups.push_back({code, lines[i + 1].chopped(1)});
    }
    return groups;
}

/// The value of the first group `code` of a record; nothing when it has none.
inline std::optional<QByteArray> cadValue(const CadRecord &record, int code)
{
    for (const CadGroup &g : record)
        if (g.code == code)
            return g.value;
    return std::nullopt;
}

/// The real of the first group `code` of a record; not a number when it has none or it does not read.
inline double cadReal(const CadRecord &record, int code)
{
    const std::optional<QByteArray> value = cadValue(record, code);
    bool ok = false;
    const double real = value ? value->trimmed().toDouble(&ok) : 0;
    return ok ? real : std::numeric_limits<double>::quiet_NaN();
}

/// The integer of the first group `code` of a record; nothing when it has none or it does not read.
inline std::optional<int> cadInt(const CadRecord &record, int code)
{
    const std::optional<QByteArray> value = cadValue(record, code);
    bool ok = false;
    const int number = value ? value->trimmed().toInt(&ok) : 0;
    return ok ? std::optional<int>(number) : std::nullopt;
}

/// The drawing as sections of records.
class CadReadBack
{
public:
    explicit CadReadBack(const QByteArray &dxf) : m_groups(cadGroupsOf(dxf)) {}

    /// The groups of header variable `name` (without its code-9 group).
    CadRecord variable(const QByteArray &name) const
    {
        const std::vector<CadGroup> header = sectionGroups("HEADER");
        CadRecord groups;
        bool in = false;
        for (const CadGroup &g : header) {
            if (g.code == 9 || g.code == 0) {
                if (in)
                    break;
                in = g.code == 9 && g.value == name;
            } else if (in) {
                groups.push_back(g);
            }
        }
        if (!in)
            ADD_FAILURE() << "no header variable " << name.constData();
        return groups;
    }

    /// The records of a section (ENTITIES, BLOCKS), each from its code-0 group on.
    std::vector<CadRecord> section(const QByteArray &name) const { return split(sectionGroups(name)); }

    /// The entries of table `name` (VPORT, LAYER …), without the table's own head.
    std::vector<CadRecord> table(const QByteArray &name) const
    {
        std::vector<CadRecord> entries;
        bool in = false;
        for (const CadRecord &record : section("TABLES")) {
            const QByteArray kind = record.front().value;
            if (kind == "TABLE")
                in = cadValue(record, 2) == name;
            else if (kind == "ENDTAB")
                in = false;
            else if (in)
                entries.push_back(record);
        }
        return entries;
    }

    /// The records of `section` whose code-0 group is `kind`.
    std::vector<CadRecord> entities(const QByteArray &kind, const QByteArray &sectionName = "ENTITIES") const
    {
        std::vector<CadRecord> found;
        for (const CadRecord &record : section(sectionName))
            if (record.front().value == kind)
                found.push_back(record);
        return found;
    }

    /// A POLYLINE entity and the VERTEX entities up to its SEQEND.
    struct Polyline
    {
        CadRecord head;
        std::vector<CadRecord> vertices;
        bool ended = false;   ///< a SEQEND closed the vertex list
    };
    std::vector<Polyline> polylines() const
    {
        std::vector<Polyline> found;
        bool open = false;
        for (const CadRecord &record : section("ENTITIES")) {
            const QByteArray &kind = record.front().value;
            if (kind == "POLYLINE") {
                found.push_back({record, {}, false});
                open = true;
            } else if (open && kind == "VERTEX") {
                found.back().vertices.push_back(record);
            } else if (open) {
                found.back().ended = kind == "SEQEND";
                open = false;
            }
        }
        return found;
    }

private:
    std::vector<CadGroup> sectionGroups(const QByteArray &name) const
    {
        std::vector<CadGroup> groups;
        for (size_t i = 0; i + 1 < m_groups.size(); ++i) {
            if (m_groups[i].code == 0 && m_groups[i].value == "SECTION" && m_groups[i + 1].code == 2
                && m_groups[i + 1].value == name) {
                for (size_t k = i + 2; k < m_groups.size(); ++k) {
                    if (m_groups[k].code == 0 && m_groups[k].value == "ENDSEC")
                        return groups;
                    groups.push_back(m_groups[k]);
                }
                ADD_FAILURE() << "section " << name.constData() << " does not end";
                return groups;
            }
        }
        return groups;
    }

    static std::vector<CadRecord> split(const std::vector<CadGroup> &groups)
    {
        std::vector<CadRecord> records;
        for (const CadGroup &g : groups) {
            if (g.code == 0)
                records.emplace_back();
            if (records.empty()) {
                ADD_FAILURE() << "a group before the first entity: " << g.code;
                continue;
            }
            records.back().push_back(g);
        }
        return records;
    }

    std::vector<CadGroup> m_groups;
};
