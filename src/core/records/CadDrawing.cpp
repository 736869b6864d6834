// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/records/CadDrawing.h"

#include "core/KolmoError.h"
#include "core/settings/SettingsStore.h"
#include "core/records/DxfStream.h"
#include "core/records/RecordFormats.h"
#include "core/records/TextFile.h"

#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Size in bytes (1 MiB) at which writeCadDrawing hands its buffer to the device, so memory use
// doesn't grow with the number of points.
constexpr qsizetype FlushSize = 1 << 20;
// Longest text value R12 readers take.
constexpr size_t MaxTextBytes = 255;
// R12 layer names have at most 31 characters; a code's base name leaves
// room for "-<n>" and "_KOT".
constexpr qsizetype MaxNameLength = 31;
// 24 characters and "_KOT" make 28, which leaves three for "-2" to "-99" within the 31 allowed;
// survey() shortens the base for longer numbers.
constexpr int MaxBaseLength = 24;

// Colours of the plain layers and, in turn, of the code layers (AutoCAD colour numbers).
constexpr int PointColour = 7, NumberColour = 2, ElevationColour = 3, CodeColour = 4;
// Taken in the order in which codes first appear; the 17th code starts again at the first colour.
constexpr int CodeColours[] = {1, 3, 5, 6, 4, 2, 30, 150, 210, 40, 90, 170, 230, 12, 62, 112};

// The name of each kind of entity on a code's layers: the point on the base
// name, its texts on the base name with a suffix.
constexpr std::string_view NumberSuffix = "_NO", ElevationSuffix = "_KOT", CodeSuffix = "_KOD";

void append(QByteArray &out, std::string_view text) { out.append(text.data(), qsizetype(text.size())); }

void line(QByteArray &out, std::string_view text)
{
    append(out, text);
    out.append("\r\n", 2);
}

// A group code right-aligned in three characters, then its value.
void group(QByteArray &out, int code, std::string_view value)
{
    // Code 8 becomes "  8" and 62 becomes " 62". The loop writes no digit for code 0, so the check
    // after it puts the "0" in. There is room for three digits only.
    char buffer[5] = {' ', ' ', ' ', '\r', '\n'};
    for (int i = 2; i >= 0 && code > 0; --i, code /= 10)
        buffer[i] = char('0' + code % 10);
    if (buffer[2] == ' ')
        buffer[2] = '0';
    out.append(buffer, 5);
    line(out, value);
}

// A real as the shortest text that reads back to the same double.
struct RealText
{
    // to_chars ignores the locale, so the decimal separator is a point on every system. The
    // shortest form of a double takes at most 24 characters, so the buffer can't run out.
    explicit RealText(double value)
    {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        length = size_t(result.ptr - buffer);
    }
    // Points into this object's own buffer: use it only while the RealText lives.
    std::string_view view() const { return std::string_view(buffer, length); }
    char buffer[32];
    size_t length;
};

void groupReal(QByteArray &out, int code, double value) { group(out, code, RealText(value).view()); }

void groupInt(QByteArray &out, int code, int value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    group(out, code, std::string_view(buffer, size_t(result.ptr - buffer)));
}

// A text value: at most 255 bytes, control characters (which would break a
// line or a reader) shown as "?".
void groupText(QByteArray &out, int code, std::string_view text)
{
    text = text.substr(0, std::min(text.size(), MaxTextBytes));
    // The value starts five bytes on, after the three-character code and its line end. An offset
    // is kept rather than a pointer because group() may move the buffer as it grows.
    const qsizetype at = out.size() + 5;
    group(out, code, text);
    // Cleaned in place, which saves a copy of the text. The unsigned comparison lets bytes from
    // 128 up through, so accented letters of the code page stay.
    char *p = out.data() + at;
    for (size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned char>(p[i]) < 32 || p[i] == 127)
            p[i] = '?';
}

void variable(QByteArray &out, std::string_view name) { group(out, 9, name); }

// DXF keeps a point's coordinates ten codes apart: code 10 puts x in 10, y in 20 and z in 30.
void point3(QByteArray &out, int code, double x, double y, double z)
{
    groupReal(out, code, x);
    groupReal(out, code + 10, y);
    groupReal(out, code + 20, z);
}

QByteArray layerName(const QByteArray &base, std::string_view suffix)
{
    QByteArray name = base;
    append(name, suffix);
    return name;
}

} // namespace

void CadDrawingOptions::check() const
{
    // Both limits are allowed values; NaN and infinities fail whatever the limits.
    const auto inRange = [](double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; };
    if (!inRange(textHeight, MinTextHeight, MaxLength))
        throw KolmoError(QStringLiteral("text height must be between %1 and %2 m").arg(MinTextHeight).arg(MaxLength));
    if (elevationDecimals < 0 || elevationDecimals > MaxDecimals)
        throw KolmoError(QStringLiteral("elevation decimals must be between 0 and %1").arg(MaxDecimals));
    if (!inRange(labelOffset, 0, MaxLength))
        throw KolmoError(QStringLiteral("label offset must be between 0 and %1 m").arg(MaxLength));
    if (!inRange(lineGap, 0, MaxLength))
        throw KolmoError(QStringLiteral("line gap must be between 0 and %1 m").arg(MaxLength));
}

// Compatibility decomposition splits a letter from its accent, the accent is dropped, and whatever
// R12 doesn't allow in a name becomes "_": "Çam 1" gives "CAM_1". Different codes can end up with
// the same base ("a" and "A"), so survey() makes the names distinct.
QByteArray cadLayerBase(std::string_view code)
{
    const QString text = decodeAnsi(code).normalized(QString::NormalizationForm_KD);
    QByteArray base;
    for (const QChar c : text) {
        // Counts the characters kept, so dropped accents don't use up the length.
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
    // The plain layers' names are taken from the start, so a code can't share a layer with them:
    // code "0" gets the base "0-2".
    for (const std::string_view name : {std::string_view("0"), CadPointLayer, CadNumberLayer, CadElevationLayer,
                                        CadCodeLayer})
        m_usedNames.insert(QByteArray(name.data(), qsizetype(name.size())));
}

// First pass, called once for each point before appendHead: gathers the extents, the longest text
// and the layers of each code, which the head of the file needs before any entity is written.
void CadDrawing::survey(const CadPoint &point)
{
    const double xyz[3] = {point.east, point.north, point.elev};
    for (int i = 0; i < 3; ++i) {
        // The first point sets both limits, so what they held before doesn't matter. That is why
        // m_points is raised only after the loop.
        m_min[i] = m_points == 0 ? xyz[i] : std::min(m_min[i], xyz[i]);
        m_max[i] = m_points == 0 ? xyz[i] : std::max(m_max[i], xyz[i]);
    }
    ++m_points;
    // The number is measured trimmed, as appendPoint writes it. The length never counts as less
    // than 8, even when numbers and codes are short or empty.
    m_longestText = std::max({m_longestText, qsizetype(trimControlView(point.number).size()),
                              qsizetype(point.code.size()), qsizetype(8)});

    if (!m_options.layerPerCode || point.code.empty())
        return;
    // A copy of its own, because it stays as a key after the visit, when the text behind the
    // point's view may be gone.
    const QByteArray code(point.code.data(), qsizetype(point.code.size()));
    if (m_codes.contains(code))
        return;
    // A name distinct from every layer given so far, with all its suffixes.
    const QByteArray base = cadLayerBase(point.code);
    // A name is refused if any of its four layers exists. After code "A", code "A_NO" would land
    // on A's number layer, so it becomes "A_NO-2".
    const auto taken = [this](const QByteArray &name) {
        for (const std::string_view suffix : {std::string_view(), NumberSuffix, ElevationSuffix, CodeSuffix})
            if (m_usedNames.contains(layerName(name, suffix)))
                return true;
        return false;
    };
    QByteArray name = base;
    if (taken(name)) {
        // base-2, base-3, ...; the base is shortened so that the name stays
        // within 31 characters with its longest suffix.
        int &next = m_nextSuffix[base];
        next = std::max(next, 2);
        do {
            const QByteArray number = '-' + QByteArray::number(next++);
            // With "-99" a base of 24 characters still fits whole (31 - 4 - 3 = 24); with "-100"
            // it loses its last character. Shortening can meet another base's names, so the loop
            // tests each result.
            name = base.left(MaxNameLength - ElevationSuffix.size() - number.size()) + number;
        } while (taken(name));
    }
    for (const std::string_view suffix : {std::string_view(), NumberSuffix, ElevationSuffix, CodeSuffix})
        m_usedNames.insert(layerName(name, suffix));
    // Must come before the code joins m_codeOrder: the size is then the new code's index, 0 for
    // the first.
    const int colour = CodeColours[m_codeOrder.size() % std::size(CodeColours)];
    m_codes.insert(code, CodeLayers{name, colour});
    m_codeOrder.push_back(code);
}

// Five plain layers, then four for each code in order of first appearance, all four in the code's
// colour; two codes make 13 layers.
std::vector<std::pair<QByteArray, int>> CadDrawing::layers() const
{
    std::vector<std::pair<QByteArray, int>> out{{"0", 7},
                                                {QByteArray(CadPointLayer.data()), PointColour},
                                                {QByteArray(CadNumberLayer.data()), NumberColour},
                                                {QByteArray(CadElevationLayer.data()), ElevationColour},
                                                {QByteArray(CadCodeLayer.data()), CodeColour}};
    for (const QByteArray &code : m_codeOrder) {
        const CodeLayers &layers = m_codes[code];
        for (const std::string_view suffix : {std::string_view(), NumberSuffix, ElevationSuffix, CodeSuffix})
            out.emplace_back(layerName(layers.base, suffix), layers.colour);
    }
    return out;
}

// Null means the plain layers: either layers per code are off or the point has no code.
const CadDrawing::CodeLayers *CadDrawing::layersOf(std::string_view code) const
{
    if (!m_options.layerPerCode || code.empty())
        return nullptr;
    // Wraps the bytes without copying them, as this runs for every point; the key is needed only
    // during the lookup.
    const auto it = m_codes.constFind(QByteArray::fromRawData(code.data(), qsizetype(code.size())));
    // survey() saw every code, so one not found here means the second pass gave other points than
    // the first. Going on would name a layer missing from the table.
    if (it == m_codes.cend())
        throw KolmoError(std::string("the points changed while the drawing was written"));
    return &it.value();
}

// Writes everything up to the first entity and leaves the ENTITIES section open for appendPoint
// and appendTail. Needs survey() to have seen all points.
void CadDrawing::appendHead(QByteArray &out) const
{
    const double h = m_options.textHeight;
    // The extents hold the points and the texts beside them (a character
    // taken as wide as it is high, which no usual font exceeds).
    double lo[3] = {m_min[0], m_min[1], m_min[2]}, hi[3] = {m_max[0], m_max[1], m_max[2]};
    if (m_points > 0) {
        // With texts 2 m high, an offset of 1 m and 8 characters, the right edge moves out by 17
        // m.
        hi[0] += m_options.labelOffset + double(m_longestText) * h;
        // The number's baseline is h / 2 + gap above the point and its text h high, so it ends 1.5
        // h + gap up; the code's baseline lies as far below.
        hi[1] += 1.5 * h + m_options.lineGap;
        lo[1] -= 1.5 * h + m_options.lineGap;
    }

    group(out, 0, "SECTION");
    group(out, 2, "HEADER");
    variable(out, "$ACADVER");
    group(out, 1, "AC1009");
    variable(out, "$DWGCODEPAGE");
    group(out, 3, "ANSI_1254");
    variable(out, "$INSBASE");
    point3(out, 10, 0, 0, 0);
    variable(out, "$EXTMIN");
    point3(out, 10, lo[0], lo[1], lo[2]);
    variable(out, "$EXTMAX");
    point3(out, 10, hi[0], hi[1], hi[2]);
    variable(out, "$LIMMIN");
    groupReal(out, 10, lo[0]);
    groupReal(out, 20, lo[1]);
    variable(out, "$LIMMAX");
    groupReal(out, 10, hi[0]);
    groupReal(out, 20, hi[1]);
    variable(out, "$TEXTSIZE");
    groupReal(out, 40, h);
    // Points drawn as a circle with a cross, half a text high.
    variable(out, "$PDMODE");
    groupInt(out, 70, 34);
    variable(out, "$PDSIZE");
    groupReal(out, 40, h / 2);
    variable(out, "$INSUNITS");
    groupInt(out, 70, 6);
    group(out, 0, "ENDSEC");

    group(out, 0, "SECTION");
    group(out, 2, "TABLES");

    // The view a reader opens with: the extents, with a margin.
    const double aspect = 1.5;
    const double width = hi[0] - lo[0], height = hi[1] - lo[1];
    // The height must also show the full width at this aspect: 300 m by 100 m needs 220 m (300 ×
    // 1.1 ÷ 1.5), not 110. Ten text heights are the least, so a single point doesn't give an empty
    // view.
    const double viewHeight = std::max({height * 1.1, width * 1.1 / aspect, 10 * h});
    group(out, 0, "TABLE");
    group(out, 2, "VPORT");
    groupInt(out, 70, 1);
    group(out, 0, "VPORT");
    group(out, 2, "*ACTIVE");
    groupInt(out, 70, 0);
    groupReal(out, 10, 0);
    groupReal(out, 20, 0);
    groupReal(out, 11, 1);
    groupReal(out, 21, 1);
    groupReal(out, 12, lo[0] + width / 2);
    groupReal(out, 22, lo[1] + height / 2);
    point3(out, 16, 0, 0, 1);   // looking down on the plan
    point3(out, 17, 0, 0, 0);
    groupReal(out, 40, viewHeight);
    groupReal(out, 41, aspect);
    group(out, 0, "ENDTAB");

    group(out, 0, "TABLE");
    group(out, 2, "LTYPE");
    groupInt(out, 70, 1);
    group(out, 0, "LTYPE");
    group(out, 2, "CONTINUOUS");
    groupInt(out, 70, 0);
    group(out, 3, "Solid line");
    groupInt(out, 72, 65);
    groupInt(out, 73, 0);
    groupReal(out, 40, 0);
    group(out, 0, "ENDTAB");

    const auto all = layers();
    group(out, 0, "TABLE");
    group(out, 2, "LAYER");
    // The count is a 16-bit value in DXF, so it stops at 32767; the loop below still writes every
    // layer.
    groupInt(out, 70, int(std::min<size_t>(all.size(), 32767)));
    for (const auto &[name, colour] : all) {
        group(out, 0, "LAYER");
        group(out, 2, viewOf(name));
        groupInt(out, 70, 0);
        groupInt(out, 62, colour);
        group(out, 6, "CONTINUOUS");
    }
    group(out, 0, "ENDTAB");

    group(out, 0, "TABLE");
    group(out, 2, "STYLE");
    groupInt(out, 70, 1);
    group(out, 0, "STYLE");
    group(out, 2, "STANDARD");
    groupInt(out, 70, 0);
    // A height of 0 leaves the style without a fixed height, so each TEXT uses its own group 40.
    groupReal(out, 40, 0);
    groupReal(out, 41, 1);
    groupReal(out, 50, 0);
    groupInt(out, 71, 0);
    groupReal(out, 42, h);
    group(out, 3, "txt");
    group(out, 4, "");
    group(out, 0, "ENDTAB");

    group(out, 0, "ENDSEC");
    group(out, 0, "SECTION");
    group(out, 2, "ENTITIES");
}

// Second pass: one POINT and two or three TEXT entities, on the code's own layers or the plain
// ones. Changes nothing in the drawing, so the layers surveyed stay as the head listed them.
void CadDrawing::appendPoint(QByteArray &out, const CadPoint &point) const
{
    const CodeLayers *own = layersOf(point.code);
    const double h = m_options.textHeight;
    // Each number is made once: the texts share the point's elevation, height and left edge.
    const RealText z(point.elev), height(h), left(point.east + m_options.labelOffset);
    const auto onLayer = [&](std::string_view plain, std::string_view suffix) {
        if (own) {
            // Group 8 written by hand: base and suffix go straight into the output, with no joined
            // name built for each entity.
            append(out, "  8\r\n");
            append(out, viewOf(own->base));
            line(out, suffix);
        } else {
            group(out, 8, plain);
        }
    };
    const auto text = [&](std::string_view plain, std::string_view suffix, double y, std::string_view value) {
        group(out, 0, "TEXT");
        onLayer(plain, suffix);
        group(out, 10, left.view());
        groupReal(out, 20, y);
        group(out, 30, z.view());
        group(out, 40, height.view());
        groupText(out, 1, value);
    };

    group(out, 0, "POINT");
    onLayer(CadPointLayer, {});
    groupReal(out, 10, point.east);
    groupReal(out, 20, point.north);
    group(out, 30, z.view());

    // Beside the point: the number above, the elevation level with the point,
    // the code below, a line gap apart.
    const double gap = m_options.lineGap;
    // With h = 2, a gap of 0.5 and north 100, the baselines are 101.5, 99 and 96.5. The texts fill
    // 101.5 to 103.5, 99 to 101 and 96.5 to 98.5, half a metre apart.
    text(CadNumberLayer, NumberSuffix, point.north + h / 2 + gap, trimControlView(point.number));
    char digits[Fixed3BufferSize];
    const int n = formatFixed(point.elev, m_options.elevationDecimals, digits);
    text(CadElevationLayer, ElevationSuffix, point.north - h / 2, std::string_view(digits, size_t(n)));
    if (!point.code.empty())
        text(CadCodeLayer, CodeSuffix, point.north - 1.5 * h - gap, point.code);
}

void CadDrawing::appendTail(QByteArray &out) const
{
    group(out, 0, "ENDSEC");
    group(out, 0, "EOF");
}

// Calls `points` twice, since the extents and layer table stand before the entities: once to
// survey, once to write. The source must give the same points both times. Bad options throw before
// anything is written.
void writeCadDrawing(QIODevice &out, const CadPointSource &points, const CadDrawingOptions &options)
{
    CadDrawing drawing(options);
    points([&drawing](const CadPoint &point) { drawing.survey(point); });
    QByteArray chunk;
    // The room past the limit is for the point that crosses it, so that the buffer needn't grow.
    chunk.reserve(FlushSize + 4096);
    drawing.appendHead(chunk);
    points([&](const CadPoint &point) {
        drawing.appendPoint(chunk, point);
        if (chunk.size() >= FlushSize) {
            writeBytes(out, chunk);
            // Unlike clear(), resize(0) keeps the memory reserved for the next chunk.
            chunk.resize(0);
        }
    });
    drawing.appendTail(chunk);
    writeBytes(out, chunk);
}

// Holds `buffer` by reference, so the buffer must outlive the source. Each call walks it from the
// start, which gives writeCadDrawing its two equal passes.
CadPointSource cadPointsOf(const DxfBuffer &buffer)
{
    return [&buffer](const std::function<void(const CadPoint &)> &visit) {
        buffer.forEachPoint([&visit](const DxfBuffer::PointTexts &texts) {
            // The texts were read as numbers once already; they read the same again.
            CadPoint point{texts.number, texts.code, 0, 0, 0};
            parseNumber(texts.east, point.east);
            parseNumber(texts.north, point.north);
            parseNumber(texts.elev, point.elev);
            visit(point);
        });
    };
}

namespace {

// Names of the stored entries, shared by reading and writing; a changed name would leave values
// already stored unread.
const QString TextHeightName = QStringLiteral("CadTextHeight");
const QString DecimalsName = QStringLiteral("CadElevationDecimals");
const QString LayerPerCodeName = QStringLiteral("CadLayerPerCode");
const QString OffsetName = QStringLiteral("CadLabelOffset");
const QString GapName = QStringLiteral("CadLineGap");

// Gives `fallback` for an entry that is missing, not a number, not finite, or outside `low` to
// MaxLength.
double readLength(const SettingsStore &store, const QString &section, const QString &name, double fallback,
                  double low)
{
    bool ok = false;
    const double value = store.ReadText(section, name, QString()).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) && value >= low && value <= CadDrawingOptions::MaxLength ? value : fallback;
}

} // namespace

// Each entry is judged alone: a bad one keeps its default and the others still count.
CadDrawingOptions readCadDrawingOptions(const SettingsStore &store, const QString &section)
{
    CadDrawingOptions options;
    options.textHeight = readLength(store, section, TextHeightName, options.textHeight, CadDrawingOptions::MinTextHeight);
    const int decimals = store.ReadNumber(section, DecimalsName, options.elevationDecimals);
    if (decimals >= 0 && decimals <= CadDrawingOptions::MaxDecimals)
        options.elevationDecimals = decimals;
    // Only a stored 1 turns this on; any other number, or no entry, leaves it off.
    options.layerPerCode = store.ReadNumber(section, LayerPerCodeName, 0) == 1;
    options.labelOffset = readLength(store, section, OffsetName, options.labelOffset, 0);
    options.lineGap = readLength(store, section, GapName, options.lineGap, 0);
    return options;
}

void writeCadDrawingOptions(SettingsStore &store, const QString &section, const CadDrawingOptions &options)
{
    // Stored as the shortest text that reads back to the same double, so lengths don't drift when
    // saved and loaded repeatedly.
    store.WriteText(section, TextHeightName, QString::number(options.textHeight, 'g', QLocale::FloatingPointShortest));
    store.WriteNumber(section, DecimalsName, options.elevationDecimals);
    store.WriteNumber(section, LayerPerCodeName, options.layerPerCode ? 1 : 0);
    store.WriteText(section, OffsetName, QString::number(options.labelOffset, 'g', QLocale::FloatingPointShortest));
    store.WriteText(section, GapName, QString::number(options.lineGap, 'g', QLocale::FloatingPointShortest));
}
