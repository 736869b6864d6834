// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/drawing/CadDrawing.h"

#include "core/KolmoError.h"
#include "core/drawing/CadGroups.h"
#include "core/drawing/DxfStream.h"
#include "core/records/RecordFormats.h"
#include "core/records/TextFile.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr qsizetype FlushSize = 1 << 20;
// R12 layer names have at most 31 characters; a code's name leaves room for "-<n>".
constexpr qsizetype MaxNameLength = 31;
constexpr int MaxBaseLength = 24;

// Colour numbers of the drawing's layers. A CAD screen is black, paper is
// white: number 7 is drawn white on the one and black on the other; every
// other colour is one whose contrast is at least 3:1 on both (a relative
// luminance between 0.1 and 0.3). Points black/white, numbers red (255,0,0),
// elevations green (0,127,0), codes azure (0,127,255); code layers in turn
// from twelve such colours of distinct hues.
constexpr int PointColour = 7, NumberColour = 1, ElevationColour = 94, CodeColour = 150;
constexpr int CodeColours[] = {1, 150, 94, 200, 32, 134, 230, 42, 163, 114, 213, 54};

QByteArray bytes(std::string_view text) { return QByteArray(text.data(), qsizetype(text.size())); }

// Arithmetic on extents may pass the largest double (points at ±1.7e308):
// done in extended precision and brought back within the finite range.
double bounded(long double value)
{
    constexpr long double Max = std::numeric_limits<double>::max();
    return double(std::clamp(value, -Max, Max));
}

// The elevation as text: fixed decimals, or the shortest exact form for a
// value whose fixed writing would not fit a text value.
QByteArray elevationText(double elev, int decimals)
{
    char digits[Fixed3BufferSize];
    const int n = formatFixed(elev, decimals, digits);
    if (n <= CadMaxTextBytes)
        return QByteArray(digits, n);
    char shortest[32];
    const auto result = std::to_chars(shortest, shortest + sizeof shortest, elev);
    return QByteArray(shortest, qsizetype(result.ptr - shortest));
}

void appendTableHead(QByteArray &out, std::string_view table, int entries)
{
    appendCadGroup(out, 0, "TABLE");
    appendCadGroup(out, 2, table);
    appendCadInt(out, 70, entries);
}

void appendTableEntry(QByteArray &out, std::string_view table, std::string_view name)
{
    appendCadGroup(out, 0, table);
    appendCadGroup(out, 2, name);
    appendCadInt(out, 70, 0);
}

} // namespace

void CadLayerTable::use(const QByteArray &name, int colour)
{
    if (m_index.contains(name))
        return;
    m_index.insert(name, qsizetype(m_layers.size()));
    m_layers.push_back({name, colour});
}

int cadCodeLayerColour(size_t n) { return CodeColours[n % std::size(CodeColours)]; }

QByteArray cadLayerBase(std::string_view code)
{
    const QString text = decodeAnsi(code).normalized(QString::NormalizationForm_KD);
    QByteArray base;
    for (const QChar c : text) {
        if (base.size() >= MaxBaseLength)
            break;
        const ushort u = c.unicode();
        if (c.category() == QChar::Mark_NonSpacing)
            continue;   // the accent of a decomposed letter
        if (u == 0x0131)
            base += 'I';   // dotless i has no decomposition
        else if (u >= 'a' && u <= 'z')
            base += char(u - 'a' + 'A');
        else if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '$')
            base += char(u);
        else
            base += '_';
    }
    return base;
}

CadDrawing::CadDrawing(const CadDrawingOptions &options) : m_options(options)
{
    m_options.check();
    m_layers.use("0", 7);
    // A code never takes the name of a plain layer, used or not.
    for (const std::string_view name : {CadPointLayer, CadNumberLayer, CadElevationLayer, CadCodeLayer})
        m_names.insert(bytes(name));
}

// Each text stacks on the glyph box of the one before: the elevation is
// centred on the point's level (its glyphs reach Ascent - 1/2 above and
// Descent + 1/2 below), the number sits on it from below (bottom alignment),
// the code hangs under it from its capitals' top (top alignment). Placed by
// their alignment points, the texts stay put when their height is changed.
CadDrawing::TextPlace CadDrawing::elevationPlace() const { return {0, 2}; }

CadDrawing::TextPlace CadDrawing::numberPlace() const
{
    const double h = m_options.textHeight;
    return {(CadTextAscent - 0.5) * h + m_options.lineGap, 1};
}

CadDrawing::TextPlace CadDrawing::codePlace() const
{
    const double h = m_options.textHeight;
    return {-((CadTextDescent + 0.5) * h + m_options.lineGap + (CadTextAscent - 1) * h), 3};
}

void CadDrawing::grow(double x, double y, double z)
{
    const double xyz[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        m_min[i] = m_empty ? xyz[i] : std::min(m_min[i], xyz[i]);
        m_max[i] = m_empty ? xyz[i] : std::max(m_max[i], xyz[i]);
    }
    m_empty = false;
}

void CadDrawing::useLayer(const QByteArray &name, int colour)
{
    if (m_codeLayerNames.contains(name))
        throw KolmoError(QStringLiteral("layer %1 is a code's layer already").arg(QString::fromLatin1(name)));
    m_layers.use(name, colour);
}

void CadDrawing::includeInExtents(double x, double y, double z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        throw KolmoError(std::string("the drawing for CAD would hold a number that is not finite"));
    grow(x, y, z);
}

void CadDrawing::extents(double low[3], double high[3]) const
{
    std::copy(m_min, m_min + 3, low);
    std::copy(m_max, m_max + 3, high);
}

void CadDrawing::survey(const CadPoint &point)
{
    const std::string_view number = trimControlView(point.number);
    if (!std::isfinite(point.east) || !std::isfinite(point.north) || !std::isfinite(point.elev))
        throw KolmoError(QStringLiteral("point '%1' has a coordinate that is not a finite number")
                             .arg(decodeAnsi(number.substr(0, 40))));
    ++m_points;

    // The point's symbol (half a text high) and the glyphs of its texts as written.
    const double h = m_options.textHeight;
    const long double e = point.east, n = point.north;
    const qsizetype longest = std::max({cadShownLength(number), qsizetype(elevationText(point.elev,
                                        m_options.elevationDecimals).size()), cadShownLength(point.code)});
    const long double top = n + numberPlace().rise + (CadTextAscent + CadTextDescent) * h;
    const long double bottom = point.code.empty() ? n - (0.5 + CadTextDescent) * h
                                                  : n + codePlace().rise - (1 + CadTextDescent) * h;
    grow(bounded(e - h / 4), bounded(std::min(bottom, n - h / 4)), point.elev);
    grow(bounded(e + std::max<long double>(h / 4, m_options.labelOffset + longest * CadCharacterWidth * h)),
         bounded(top), point.elev);

    m_layers.use(bytes(CadNumberLayer), NumberColour);
    m_layers.use(bytes(CadElevationLayer), ElevationColour);
    if (!point.code.empty())
        m_layers.use(bytes(CadCodeLayer), CodeColour);

    const QByteArray code = bytes(point.code);
    if (!m_options.layerPerCode || point.code.empty() || m_codeLayers.size() >= MaxCodeLayers) {
        if (!m_options.layerPerCode || point.code.empty() || !m_codeLayers.contains(code))
            m_layers.use(bytes(CadPointLayer), PointColour);
        return;
    }
    if (m_codeLayers.contains(code))
        return;
    // A name distinct from every layer name given so far.
    const QByteArray base = cadLayerBase(point.code);
    QByteArray name = base;
    if (m_names.contains(name) || m_layers.contains(name)) {
        // base-2, base-3, ...; the base is shortened so that the name stays within 31 characters.
        int &next = m_nextSuffix[base];
        next = std::max(next, 2);
        do {
            const QByteArray suffix = '-' + QByteArray::number(next++);
            name = base.left(MaxNameLength - suffix.size()) + suffix;
        } while (m_names.contains(name) || m_layers.contains(name));
    }
    m_names.insert(name);
    m_codeLayerNames.insert(name);
    m_layers.use(name, CodeColours[m_codeLayers.size() % std::size(CodeColours)]);
    m_codeLayers.insert(code, name);
}

QByteArray CadDrawing::pointLayerOf(std::string_view code) const
{
    if (!m_options.layerPerCode || code.empty())
        return {};
    const auto it = m_codeLayers.constFind(QByteArray::fromRawData(code.data(), qsizetype(code.size())));
    if (it != m_codeLayers.cend())
        return it.value();
    if (m_codeLayers.size() < MaxCodeLayers)
        throw KolmoError(std::string("the points changed while the drawing was written"));
    return {};
}

void CadDrawing::appendHead(QByteArray &out) const
{
    const double h = m_options.textHeight;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    extents(lo, hi);

    appendCadGroup(out, 0, "SECTION");
    appendCadGroup(out, 2, "HEADER");
    appendCadGroup(out, 9, "$ACADVER");
    appendCadGroup(out, 1, "AC1009");
    appendCadGroup(out, 9, "$DWGCODEPAGE");
    appendCadGroup(out, 3, "ANSI_1254");
    appendCadGroup(out, 9, "$INSBASE");
    appendCadPoint3(out, 10, 0, 0, 0);
    appendCadGroup(out, 9, "$EXTMIN");
    appendCadPoint3(out, 10, lo[0], lo[1], lo[2]);
    appendCadGroup(out, 9, "$EXTMAX");
    appendCadPoint3(out, 10, hi[0], hi[1], hi[2]);
    appendCadGroup(out, 9, "$LIMMIN");
    appendCadReal(out, 10, lo[0]);
    appendCadReal(out, 20, lo[1]);
    appendCadGroup(out, 9, "$LIMMAX");
    appendCadReal(out, 10, hi[0]);
    appendCadReal(out, 20, hi[1]);
    appendCadGroup(out, 9, "$TEXTSIZE");
    appendCadReal(out, 40, h);
    // Points drawn as a circle with a cross, half a text high.
    appendCadGroup(out, 9, "$PDMODE");
    appendCadInt(out, 70, 34);
    appendCadGroup(out, 9, "$PDSIZE");
    appendCadReal(out, 40, h / 2);
    appendCadGroup(out, 0, "ENDSEC");

    appendCadGroup(out, 0, "SECTION");
    appendCadGroup(out, 2, "TABLES");

    // The view a reader opens with: the extents, with a margin.
    const long double aspect = 1.5;
    const long double width = (long double)hi[0] - lo[0], height = (long double)hi[1] - lo[1];
    const double viewHeight = bounded(std::max({height * 1.1L, width * 1.1L / aspect, 10.0L * h}));
    appendTableHead(out, "VPORT", 1);
    appendTableEntry(out, "VPORT", "*ACTIVE");
    appendCadReal(out, 10, 0);
    appendCadReal(out, 20, 0);
    appendCadReal(out, 11, 1);
    appendCadReal(out, 21, 1);
    appendCadReal(out, 12, bounded(lo[0] + width / 2));
    appendCadReal(out, 22, bounded(lo[1] + height / 2));
    appendCadPoint3(out, 16, 0, 0, 1);   // looking down on the plan
    appendCadPoint3(out, 17, 0, 0, 0);
    appendCadReal(out, 40, viewHeight);
    appendCadReal(out, 41, double(aspect));
    appendCadGroup(out, 0, "ENDTAB");

    appendTableHead(out, "LTYPE", 1);
    appendTableEntry(out, "LTYPE", "CONTINUOUS");
    appendCadGroup(out, 3, "Solid line");
    appendCadInt(out, 72, 65);
    appendCadInt(out, 73, 0);
    appendCadReal(out, 40, 0);
    appendCadGroup(out, 0, "ENDTAB");

    const auto &all = layers();
    appendTableHead(out, "LAYER", int(std::min<size_t>(all.size(), 32767)));
    for (const CadLayerTable::Layer &layer : all) {
        appendTableEntry(out, "LAYER", viewOf(layer.name));
        appendCadInt(out, 62, layer.colour);
        appendCadGroup(out, 6, "CONTINUOUS");
    }
    appendCadGroup(out, 0, "ENDTAB");

    appendTableHead(out, "STYLE", 1);
    appendTableEntry(out, "STYLE", "STANDARD");
    appendCadReal(out, 40, 0);
    appendCadReal(out, 41, 1);
    appendCadReal(out, 50, 0);
    appendCadInt(out, 71, 0);
    appendCadReal(out, 42, h);
    appendCadGroup(out, 3, "txt");
    appendCadGroup(out, 4, "");
    appendCadGroup(out, 0, "ENDTAB");
    appendCadGroup(out, 0, "ENDSEC");

    if (m_options.pointBlocks)
        appendBlock(out);

    appendCadGroup(out, 0, "SECTION");
    appendCadGroup(out, 2, "ENTITIES");
}

namespace {

// A left-aligned text (or attribute) placed by its alignment point; the
// vertical alignment is group 73 of a TEXT and group 74 of an attribute.
struct TextGroups
{
    std::string_view layer;
    double x, y, z, height;
    int alignment;
};

void appendTextGroups(QByteArray &out, const TextGroups &t, std::string_view value)
{
    appendCadGroup(out, 8, t.layer);
    appendCadPoint3(out, 10, t.x, t.y, t.z);
    appendCadReal(out, 40, t.height);
    appendCadText(out, 1, value);
}

void appendAlignment(QByteArray &out, const TextGroups &t, bool attribute)
{
    appendCadInt(out, 72, 0);
    appendCadPoint3(out, 11, t.x, t.y, t.z);
    appendCadInt(out, attribute ? 74 : 73, t.alignment);
}

} // namespace

void CadDrawing::appendBlock(QByteArray &out) const
{
    // One block: the point at the base, the three attributes beside it.
    const double h = m_options.textHeight, x = m_options.labelOffset;
    appendCadGroup(out, 0, "SECTION");
    appendCadGroup(out, 2, "BLOCKS");
    appendCadGroup(out, 0, "BLOCK");
    appendCadGroup(out, 8, "0");
    appendCadGroup(out, 2, CadPointBlock);
    appendCadInt(out, 70, 2);   // has attributes
    appendCadPoint3(out, 10, 0, 0, 0);
    appendCadGroup(out, 3, CadPointBlock);
    appendCadGroup(out, 0, "POINT");
    appendCadGroup(out, 8, "0");
    appendCadPoint3(out, 10, 0, 0, 0);
    const struct
    {
        std::string_view tag, prompt, layer;
        TextPlace place;
    } attributes[] = {{CadNumberTag, "Nokta no", CadNumberLayer, numberPlace()},
                      {CadElevationTag, "Kot", CadElevationLayer, elevationPlace()},
                      {CadCodeTag, "Kod", CadCodeLayer, codePlace()}};
    for (const auto &a : attributes) {
        const TextGroups t{"0", x, a.place.rise, 0, h, a.place.alignment};
        appendCadGroup(out, 0, "ATTDEF");
        appendTextGroups(out, t, {});
        appendCadGroup(out, 3, a.prompt);
        appendCadGroup(out, 2, a.tag);
        appendCadInt(out, 70, 0);
        appendAlignment(out, t, true);
    }
    appendCadGroup(out, 0, "ENDBLK");
    appendCadGroup(out, 8, "0");
    appendCadGroup(out, 0, "ENDSEC");
}

void CadDrawing::appendPoint(QByteArray &out, const CadPoint &point) const
{
    const QByteArray own = pointLayerOf(point.code);
    const std::string_view layer = own.isEmpty() ? CadPointLayer : viewOf(own);
    const double h = m_options.textHeight;
    const double x = point.east + m_options.labelOffset;
    const QByteArray elevation = elevationText(point.elev, m_options.elevationDecimals);
    const struct
    {
        std::string_view tag, layer, value;
        TextPlace place;
    } texts[] = {{CadNumberTag, CadNumberLayer, trimControlView(point.number), numberPlace()},
                 {CadElevationTag, CadElevationLayer, viewOf(elevation), elevationPlace()},
                 {CadCodeTag, CadCodeLayer, point.code, codePlace()}};
    const bool block = m_options.pointBlocks;

    if (block) {
        appendCadGroup(out, 0, "INSERT");
        appendCadGroup(out, 8, layer);
        appendCadInt(out, 66, 1);   // attributes follow
        appendCadGroup(out, 2, CadPointBlock);
    } else {
        appendCadGroup(out, 0, "POINT");
        appendCadGroup(out, 8, layer);
    }
    appendCadPoint3(out, 10, point.east, point.north, point.elev);

    for (const auto &text : texts) {
        if (text.value.empty() && text.tag == CadCodeTag)
            continue;
        const TextGroups t{text.layer, x, point.north + text.place.rise, point.elev, h, text.place.alignment};
        appendCadGroup(out, 0, block ? "ATTRIB" : "TEXT");
        appendTextGroups(out, t, text.value);
        if (block) {
            appendCadGroup(out, 2, text.tag);
            appendCadInt(out, 70, 0);
        }
        appendAlignment(out, t, block);
    }
    if (block) {
        appendCadGroup(out, 0, "SEQEND");
        appendCadGroup(out, 8, layer);
    }
}

void CadDrawing::appendTail(QByteArray &out) const
{
    appendCadGroup(out, 0, "ENDSEC");
    appendCadGroup(out, 0, "EOF");
}

void writeCadDrawing(QIODevice &out, const CadPointSource &points, const CadDrawingOptions &options,
                     const CadEntitySource *extra)
{
    CadDrawing drawing(options);
    // The other unit's layers first: no code takes their names.
    if (extra)
        extra->survey(drawing);
    points([&drawing](const CadPoint &point) { drawing.survey(point); });
    QByteArray chunk;
    chunk.reserve(FlushSize + 4096);
    const auto flushIfFull = [&] {
        if (chunk.size() >= FlushSize) {
            writeBytes(out, chunk);
            chunk.resize(0);
        }
    };
    drawing.appendHead(chunk);
    points([&](const CadPoint &point) {
        drawing.appendPoint(chunk, point);
        flushIfFull();
    });
    if (extra)
        extra->append(chunk, flushIfFull);
    drawing.appendTail(chunk);
    writeBytes(out, chunk);
}

namespace {

CadPointSource pointsOf(const DxfBuffer &buffer, const std::vector<bool> *kept)
{
    return [&buffer, kept](const std::function<void(const CadPoint &)> &visit) {
        size_t index = 0;
        buffer.forEachPoint([&](const DxfBuffer::PointTexts &texts) {
            const size_t at = index++;
            if (kept && (at >= kept->size() || !(*kept)[at]))
                return;
            // The texts were read as numbers once already; they read the same again.
            CadPoint point{texts.number, texts.code, 0, 0, 0};
            parseNumber(texts.east, point.east);
            parseNumber(texts.north, point.north);
            parseNumber(texts.elev, point.elev);
            visit(point);
        });
    };
}

} // namespace

CadPointSource cadPointsOf(const DxfBuffer &buffer) { return pointsOf(buffer, nullptr); }

CadPointSource cadPointsOf(const DxfBuffer &buffer, const std::vector<bool> &kept) { return pointsOf(buffer, &kept); }
