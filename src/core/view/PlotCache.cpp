// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/view/PlotCache.h"

#include "core/view/PlotRecords.h"

#include <QPainter>

#include <algorithm>

QRegion outlineRegion(const QRect &rect, int penWidth)
{
    const int reach = std::max(1, penWidth) + 1;
    QRegion outline(rect.adjusted(-reach, -reach, reach, reach));
    const QRect inner = rect.adjusted(reach, reach, -reach, -reach);
    if (inner.isValid())
        outline -= QRegion(inner);
    return outline;
}

bool PlotCache::Key::operator==(const Key &o) const
{
    return records == o.records && extent.MinNorth == o.extent.MinNorth && extent.MinEast == o.extent.MinEast
        && extent.NorthRange == o.extent.NorthRange && extent.EastRange == o.extent.EastRange && box == o.box
        && style == o.style && background == o.background && dotsPerMeter == o.dotsPerMeter;
}

void PlotCache::clear()
{
    m_image = QImage();
    m_rect = QRect();
    m_valid = QRegion();
    m_hasKey = false;
}

void PlotCache::prepare(const QRect &visible, const QRect &exposed, const Key &key, const PlotRecords &records)
{
    if (visible.isEmpty())
        return;
    const bool samePlot = m_hasKey && m_key == key;
    if (!samePlot)
        m_valid = QRegion();
    if (visible != m_rect || m_image.isNull()) {
        QImage image(visible.size(), QImage::Format_RGB32);
        image.setDotsPerMeterX(key.dotsPerMeter);
        image.setDotsPerMeterY(key.dotsPerMeter);
        const QRegion kept = m_valid.intersected(visible);
        if (!kept.isEmpty()) {
            // A scroll: keep the pixels that stay in view.
            QPainter p(&image);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(m_rect.topLeft() - visible.topLeft(), m_image);
        }
        m_image = image;
        m_rect = visible;
        m_valid = kept;
    }
    m_key = key;
    m_hasKey = true;

    const QRegion missing = QRegion(exposed.intersected(visible)).subtracted(m_valid);
    if (missing.isEmpty())
        return;
    // A few rectangles are drawn one by one; a ragged region as its bounding rectangle.
    const QList<QRect> parts = missing.rectCount() <= 4 ? QList<QRect>(missing.begin(), missing.end())
                                                         : QList<QRect>{missing.boundingRect()};
    const ScreenMapping mapping(key.extent, key.box);
    for (const QRect &part : parts) {
        const QRect local = part.translated(-m_rect.topLeft());
        {
            QPainter p(&m_image);
            p.fillRect(local, QColor::fromRgb(key.background));
        }
        m_painter.paintImage(m_image, m_rect.topLeft(), local, records, mapping, key.style);
        m_valid += part;
        ++m_draws;
    }
}
