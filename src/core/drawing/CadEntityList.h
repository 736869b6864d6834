// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/drawing/CadDrawing.h"

#include <utility>
#include <vector>

/// Several units' entities as one source for writeCadDrawing (the surface
/// and the lines by code, say): surveyed and appended in the order given;
/// null sources are skipped. The sources must outlive the list.
class CadEntityList final : public CadEntitySource
{
public:
    explicit CadEntityList(std::vector<const CadEntitySource *> sources) : m_sources(std::move(sources)) {}

    void survey(CadDrawing &drawing) const override
    {
        for (const CadEntitySource *source : m_sources)
            if (source)
                source->survey(drawing);
    }
    void append(QByteArray &out, const std::function<void()> &flushIfFull) const override
    {
        for (const CadEntitySource *source : m_sources)
            if (source)
                source->append(out, flushIfFull);
    }

private:
    std::vector<const CadEntitySource *> m_sources;
};
