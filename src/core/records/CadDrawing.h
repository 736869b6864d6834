// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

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
class SettingsStore;

// The drawing for CAD: an R12 (AC1009) DXF with a header (code page
// ANSI_1254, extents, metres), a layer table, and for every point a POINT at
// its real easting, northing and elevation with its number, elevation and
// code as TEXT entities beside it. Texts stay Windows-1254 bytes.

/// What the user sets for the drawing. Lengths are drawing units (metres).
struct CadDrawingOptions
{
    double textHeight = 1.0;        ///< height of every text; 1 m is 1 mm at 1:1000
    int elevationDecimals = 2;      ///< decimals of the elevation text, 0 to 3
    bool layerPerCode = false;      ///< each point's entities on layers named after its code
    double labelOffset = 0.5;       ///< from the point to the left edge of its texts
    double lineGap = 0.25;          ///< between the texts stacked beside a point

    static constexpr double MinTextHeight = 0.01;
    static constexpr double MaxLength = 1000.0;
    static constexpr int MaxDecimals = 3;

    /// Throws KolmoError naming the first value out of range.
    void check() const;
};

/// One point as the drawing takes it.
struct CadPoint
{
    std::string_view number;   ///< as read; blanks and control characters are trimmed
    std::string_view code;     ///< empty for a point without code
    double east = 0;
    double north = 0;
    double elev = 0;
};

/// The four plain layers.
inline constexpr std::string_view CadPointLayer = "NOKTA";
inline constexpr std::string_view CadNumberLayer = "NOKTA_NO";
inline constexpr std::string_view CadElevationLayer = "KOT";
inline constexpr std::string_view CadCodeLayer = "KOD";

/// A code made into a layer name: decoded from Windows-1254, Turkish and
/// other accented letters to their base letter (Ç→C, Ğ→G, İ and ı→I, Ö→O,
/// Ş→S, Ü→U), uppercased, A–Z 0–9 _ - $ kept, every other character "_", cut
/// to 24 characters. Empty for an empty code.
QByteArray cadLayerBase(std::string_view code);

/// Builds the drawing in two passes over the same points: survey() each
/// point first (extents, layers), then append the head, every point again
/// and the tail. Only the extents and one entry per distinct code are held,
/// so a million points take no more memory than a few.
class CadDrawing
{
public:
    /// Throws KolmoError when an option is out of range.
    explicit CadDrawing(const CadDrawingOptions &options);

    /// First pass: takes the point into the extents and, by layer, its code.
    void survey(const CadPoint &point);
    qint64 pointCount() const { return m_points; }

    /// HEADER, TABLES and the start of ENTITIES, each line ended by CR LF.
    void appendHead(QByteArray &out) const;
    /// The entities of one point. Throws KolmoError for a code the survey did
    /// not see (the points changed between the passes).
    void appendPoint(QByteArray &out, const CadPoint &point) const;
    /// The end of ENTITIES and of the file.
    void appendTail(QByteArray &out) const;

    /// Every layer the drawing declares, in table order, with its colour number.
    std::vector<std::pair<QByteArray, int>> layers() const;

private:
    struct CodeLayers
    {
        QByteArray base;   // unique layer name of the code's points
        int colour = 0;
    };
    const CodeLayers *layersOf(std::string_view code) const;

    CadDrawingOptions m_options;
    qint64 m_points = 0;
    double m_min[3] = {0, 0, 0};
    double m_max[3] = {0, 0, 0};
    qsizetype m_longestText = 0;
    QHash<QByteArray, CodeLayers> m_codes;   // by the code's bytes
    std::vector<QByteArray> m_codeOrder;     // codes in order of first appearance
    QSet<QByteArray> m_usedNames;            // every layer name given
    QHash<QByteArray, int> m_nextSuffix;     // by base name, the next number to try on a collision
};

/// Calls `visit` for every point the source holds, in order; the writer calls it twice.
using CadPointSource = std::function<void(const std::function<void(const CadPoint &)> &visit)>;

/// Writes the whole drawing of `points` to `out` in blocks. Throws
/// "Stream write error" when the device refuses the bytes.
void writeCadDrawing(QIODevice &out, const CadPointSource &points, const CadDrawingOptions &options);

/// The points of a conversion's DXF buffer (every converted point, deleted or
/// not, in conversion order) as a source for writeCadDrawing.
CadPointSource cadPointsOf(const DxfBuffer &buffer);

/// The options as remembered in the settings section `section`; a missing
/// value or one out of range reads as its default.
CadDrawingOptions readCadDrawingOptions(const SettingsStore &store, const QString &section);
/// Remembers the options in the settings section `section`.
void writeCadDrawingOptions(SettingsStore &store, const QString &section, const CadDrawingOptions &options);
