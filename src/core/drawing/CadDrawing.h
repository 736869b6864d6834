// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/drawing/CadDrawingOptions.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

class DxfBuffer;
class QIODevice;

// The drawing for CAD: an R12 (AC1009) DXF with a header (code page
// ANSI_1254, extents), a layer table of the layers used, and for every point
// a POINT at its real easting, northing and elevation with its number,
// elevation and code as TEXT entities beside it, or (pointBlocks) an INSERT
// of one block "NOKTA" whose attributes NO, KOT and KOD carry them. Texts
// stay Windows-1254 bytes (see CadGroups.h for how they are written).
//
// Other units append entities of their own between the points and the tail
// (appendCadGroup & co.); they declare their layers with useLayer() before
// the points are surveyed and take their positions into the extents with
// includeInExtents() before appendHead().

/// One point as the drawing takes it.
struct CadPoint
{
    std::string_view number;   ///< as read; blanks and control characters are trimmed
    std::string_view code;     ///< empty for a point without code
    double east = 0;
    double north = 0;
    double elev = 0;
};

/// The plain layers: points without their own layer, and the three kinds of text.
inline constexpr std::string_view CadPointLayer = "NOKTA";
inline constexpr std::string_view CadNumberLayer = "NOKTA_NO";
inline constexpr std::string_view CadElevationLayer = "KOT";
inline constexpr std::string_view CadCodeLayer = "KOD";
/// The block of pointBlocks and its attribute tags.
inline constexpr std::string_view CadPointBlock = "NOKTA";
inline constexpr std::string_view CadNumberTag = "NO";
inline constexpr std::string_view CadElevationTag = "KOT";
inline constexpr std::string_view CadCodeTag = "KOD";

/// How far the glyphs of a text reach, in text heights (the height of a
/// capital): dotted and accented capitals (İ Ö Ü) above the baseline,
/// descenders and cedillas (g Ç Ş) below it, and the widest character.
/// Usual fonts stay within these (Liberation Sans: 1.32, 0.31, 1.94).
inline constexpr double CadTextAscent = 1.35;
inline constexpr double CadTextDescent = 0.35;
inline constexpr double CadCharacterWidth = 2.0;

/// Layers and their colours (the drawing's colour numbers, 1..255), in table order.
class CadLayerTable
{
public:
    struct Layer
    {
        QByteArray name;
        int colour = 7;
    };
    /// Adds `name` unless it is there already; the first colour given stays.
    void use(const QByteArray &name, int colour);
    bool contains(const QByteArray &name) const { return m_index.contains(name); }
    const std::vector<Layer> &layers() const { return m_layers; }

private:
    std::vector<Layer> m_layers;
    QHash<QByteArray, qsizetype> m_index;
};

/// The colour of the `n`-th layer named after a code (from 0): the code
/// layers' palette of dark, saturated colours, in turn.
int cadCodeLayerColour(size_t n);

/// A code made into a layer name: decoded from Windows-1254, Turkish and
/// other accented letters to their base letter (Ç→C, Ğ→G, İ and ı→I, Ö→O,
/// Ş→S, Ü→U), uppercased, A–Z 0–9 _ - $ kept, every other character "_", cut
/// to 24 characters. Empty for an empty code.
QByteArray cadLayerBase(std::string_view code);

/// Builds the drawing in two passes over the same points: survey() each
/// point first (extents, layers), then append the head, every point again
/// and the tail. Only the extents and one entry per distinct code are held,
/// so a million points take no more memory than a few.
///
/// Layers: "0" always; with layerPerCode each code's points (or INSERTs) on
/// one layer named after the code (cadLayerBase, made distinct with "-2",
/// "-3" …), points without code on NOKTA; every number, elevation and code
/// text (or attribute) on NOKTA_NO, KOT and KOD. Only the layers used are
/// declared. Codes past the MaxCodeLayers-th put their points on NOKTA.
class CadDrawing
{
public:
    static constexpr int MaxCodeLayers = 32000;

    /// Throws KolmoError when an option is out of range.
    explicit CadDrawing(const CadDrawingOptions &options);

    /// First pass: takes the point and its texts into the extents and, by
    /// layer, its code. Throws KolmoError for a coordinate that is not finite.
    void survey(const CadPoint &point);
    qint64 pointCount() const { return m_points; }

    /// Declares a layer for entities another unit appends, before the points
    /// are surveyed (so that no code takes its name). Throws KolmoError for
    /// the name of a code's layer.
    void useLayer(const QByteArray &name, int colour);
    /// Takes a position of another unit's entity into the extents (before appendHead).
    void includeInExtents(double x, double y, double z);

    /// HEADER, TABLES, BLOCKS (with pointBlocks) and the start of ENTITIES.
    void appendHead(QByteArray &out) const;
    /// The entities of one point. Throws KolmoError for a code the survey did
    /// not see (the points changed between the passes).
    void appendPoint(QByteArray &out, const CadPoint &point) const;
    /// The end of ENTITIES and of the file.
    void appendTail(QByteArray &out) const;

    /// Every layer the drawing declares, in table order.
    const std::vector<CadLayerTable::Layer> &layers() const { return m_layers.layers(); }
    /// The extents so far: x, y, z of the lowest and the highest corner.
    void extents(double low[3], double high[3]) const;

private:
    /// Vertical place of a text: the alignment point's distance above the
    /// point, and the DXF vertical alignment (1 bottom, 2 middle, 3 top).
    struct TextPlace
    {
        double rise;
        int alignment;
    };
    TextPlace numberPlace() const;
    TextPlace elevationPlace() const;
    TextPlace codePlace() const;
    /// The layer of the point of this code (empty view: the plain layer).
    QByteArray pointLayerOf(std::string_view code) const;
    void appendBlock(QByteArray &out) const;
    void grow(double x, double y, double z);

    CadDrawingOptions m_options;
    qint64 m_points = 0;
    bool m_empty = true;   // no position taken into the extents yet
    double m_min[3] = {0, 0, 0};
    double m_max[3] = {0, 0, 0};
    CadLayerTable m_layers;
    QHash<QByteArray, QByteArray> m_codeLayers;   // by the code's bytes, its layer
    QSet<QByteArray> m_names;                    // every layer name a code may not take
    QSet<QByteArray> m_codeLayerNames;           // the names codes took
    QHash<QByteArray, int> m_nextSuffix;         // by base name, the next number to try on a collision
};

/// Calls `visit` for every point the source holds, in order; the writer calls it twice.
using CadPointSource = std::function<void(const std::function<void(const CadPoint &)> &visit)>;

/// Entities another unit adds to the drawing after the points (contours,
/// triangles …).
class CadEntitySource
{
public:
    virtual ~CadEntitySource() = default;
    /// Declares the layers used and takes the positions into the extents
    /// (CadDrawing::useLayer, includeInExtents); called before the points are surveyed.
    virtual void survey(CadDrawing &drawing) const = 0;
    /// Appends the entities through appendCad* (CadGroups.h), calling
    /// `flushIfFull` now and then so that the bytes go out in blocks.
    virtual void append(QByteArray &out, const std::function<void()> &flushIfFull) const = 0;
};

/// Writes the whole drawing of `points` (and of `extra`, if given) to `out`
/// in blocks. Throws "Stream write error" when the device refuses the bytes.
void writeCadDrawing(QIODevice &out, const CadPointSource &points, const CadDrawingOptions &options,
                     const CadEntitySource *extra = nullptr);

/// The points of a conversion's DXF buffer (every converted point, in
/// conversion order) as a source for writeCadDrawing.
CadPointSource cadPointsOf(const DxfBuffer &buffer);
/// The same, for only the points whose index (in conversion order) `kept` marks.
CadPointSource cadPointsOf(const DxfBuffer &buffer, const std::vector<bool> &kept);
