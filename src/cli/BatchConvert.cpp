// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "cli/BatchConvert.h"

#include "core/KolmoError.h"
#include "core/app/Version.h"
#include "core/drawing/CadDrawing.h"
#include "core/drawing/DxfStream.h"
#include "core/app/NumberEntry.h"
#include "core/records/RecordFormats.h"
#include "core/files/OutputFiles.h"
#include "core/records/TextFile.h"
#include "core/surface/SurfaceDxf.h"
#include "core/view/PlotRecords.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Goes to the output stream for --help and to the error stream below a usage error. The defaults
// and ranges quoted here are plain text: the option structs hold the defaults and their check()
// decides what is accepted, so a change there needs the same change here.
const char Usage[] =
    "Usage:\n"
    "  kolmo-convert ncn RAWFILE -o OUT.ncn [--dxf OUT.dxf] [--cad-dxf OUT.dxf [CAD options]] [--force]\n"
    "  kolmo-convert csv NCNFILE -o OUT.csv [--force]\n"
    "\n"
    "ncn   converts a raw point list (.MES, or a raw .csv) into fixed-column NCN\n"
    "      records; with --dxf it also writes the points as a DXF drawing.\n"
    "csv   converts an NCN coordinate file into comma-separated records.\n"
    "\n"
    "Options:\n"
    "  -o FILE      the output file\n"
    "  --dxf FILE   also write the DXF drawing (ncn only)\n"
    "  --cad-dxf FILE  also write the drawing for CAD (ncn only): R12 DXF with\n"
    "               code page ANSI_1254, extents, layer table, points at their\n"
    "               elevation, number, elevation and code texts\n"
    "CAD options (with --cad-dxf):\n"
    "  --cad-text-height M       text height in metres (default 1; 0.01 to 1000)\n"
    "  --cad-decimals N          decimals of the elevation text (default 2; 0 to 3)\n"
    "  --cad-label-offset M      from the point to its texts (default 0.5 m)\n"
    "  --cad-line-gap M          between the stacked texts (default 0.25 m)\n"
    "  --cad-layer-per-code      each point on a layer named after its code\n"
    "  --cad-blocks              each point an INSERT of one block whose attributes\n"
    "                            hold its number, elevation and code\n"
    "  --cad-contours M          contour lines every M metres (layers EGRI, EGRI_ANA)\n"
    "  --cad-index-every N       every Nth contour an index contour, labelled (default 5)\n"
    "  --cad-tin                 the triangulated surface as 3DFACEs (layer UCGEN)\n"
    "  --cad-max-edge M          longest triangle edge (default 0: automatic)\n"
    "  --cad-keep-zero           keep elevations of 0 in the surface; without it an\n"
    "                            elevation of exactly 0 counts as not measured when\n"
    "                            all the others lie on one side of 0, more than 10 m away\n"
    "  --cad-leave-out-suspicious  leave suspicious points out of the surface; without\n"
    "                            it they refuse the run. A point is suspicious when it\n"
    "                            lies above (or below) all its neighbours by more than\n"
    "                            10 m and 10 times their own spread\n"
    "  --force      replace existing output files\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 done; 1 the input cannot be read, a line does not convert or\n"
    "an output cannot be written (no output file is created or changed); 2 usage error.\n";

// The fill level, 1 MiB, at which BlockWriter::flushIfFull hands its buffer to the staged file.
constexpr qsizetype FlushSize = 1 << 20;
constexpr size_t MemoryReserveSize = 1 << 20;

// Filled by parseArguments and only read by run(). An empty text in a file name means that the
// option was not given, and later code tests for exactly that.
struct Options
{
    QString command;
    QString input;
    QString output;
    QString dxf;
    QString cadDxf;
    CadDrawingOptions cad;
    SurfaceCadOptions surface;
    QString cadOption;   // a CAD option given, for the check that --cad-dxf is too
    bool force = false;
    bool help = false;
    bool version = false;
};

// An option as the messages spell it: "-o", "--dxf".
QString spelling(const QCommandLineOption &option)
{
    // The first name decides the spelling, so the option declared with the names h and help is
    // written "-h".
    const QString name = option.names().constFirst();
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The message for a value option given without its value.
QString missingValue(const QCommandLineOption &option)
{
    // The value name is the only mark that tells file options from number options. A new option
    // that takes a file must be declared with "FILE", or its message will ask for a number.
    const QString needed = option.valueName() == u"FILE" ? QStringLiteral("a file name") : QStringLiteral("a number");
    return QStringLiteral("option '%1' needs %2").arg(spelling(option), needed);
}

// The argument (before "--") in which the parser found the unknown option `name`.
QString unknownArgument(const QStringList &args, const QString &name)
{
    // The parser reports an unknown option by its bare name, while the message should show what
    // was typed. For the name "foo", the argument "--foo=3" loses its dashes, is cut at "=" to
    // "foo", matches, and is returned whole.
    for (const QString &arg : args) {
        if (arg == u"--")
            break;
        // A lone "-" is not an option, hence the size test.
        if (arg.size() > 1 && arg.startsWith(u'-')) {
            const QString written = arg.mid(arg.startsWith(u"--") ? 2 : 1).section(u'=', 0, 0);
            if (written == name)
                return arg;
        }
    }
    // No argument matched, so the bare name has to do for the message.
    return name;
}

// Reads the arguments; returns the usage error, or an empty text.
QString parseArguments(const QStringList &args, Options &options)
{
    // Options that take a value, and switches; each a line of its own.
    const std::vector<std::pair<QCommandLineOption, QString *>> valueOptions = {
        {QCommandLineOption(QStringLiteral("o"), QString(), QStringLiteral("FILE")), &options.output},
        {QCommandLineOption(QStringLiteral("dxf"), QString(), QStringLiteral("FILE")), &options.dxf},
        {QCommandLineOption(QStringLiteral("cad-dxf"), QString(), QStringLiteral("FILE")), &options.cadDxf},
    };
    // The drawing for CAD: number options, checked against their ranges.
    enum class CadNumber { TextHeight, Decimals, LabelOffset, LineGap, Contours, IndexEvery, MaxEdge };
    // These options are paired with an enumerator rather than a target pointer because their
    // targets differ in type: the decimals and the index step are whole numbers, the lengths are
    // doubles. The switch further down does the storing.
    const std::vector<std::pair<QCommandLineOption, CadNumber>> cadNumbers = {
        {QCommandLineOption(QStringLiteral("cad-text-height"), QString(), QStringLiteral("M")), CadNumber::TextHeight},
        {QCommandLineOption(QStringLiteral("cad-decimals"), QString(), QStringLiteral("N")), CadNumber::Decimals},
        {QCommandLineOption(QStringLiteral("cad-label-offset"), QString(), QStringLiteral("M")), CadNumber::LabelOffset},
        {QCommandLineOption(QStringLiteral("cad-line-gap"), QString(), QStringLiteral("M")), CadNumber::LineGap},
        {QCommandLineOption(QStringLiteral("cad-contours"), QString(), QStringLiteral("M")), CadNumber::Contours},
        {QCommandLineOption(QStringLiteral("cad-index-every"), QString(), QStringLiteral("N")), CadNumber::IndexEvery},
        {QCommandLineOption(QStringLiteral("cad-max-edge"), QString(), QStringLiteral("M")), CadNumber::MaxEdge},
    };
    // Each switch points straight at its flag in options. A new switch needs only a line here to
    // be registered and stored, but a CAD switch must also set cadOption below, or it would be
    // accepted without --cad-dxf.
    const std::vector<std::pair<QCommandLineOption, bool *>> switches = {
        {QCommandLineOption(QStringLiteral("force")), &options.force},
        {QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}), &options.help},
        {QCommandLineOption(QStringLiteral("version")), &options.version},
        {QCommandLineOption(QStringLiteral("cad-layer-per-code")), &options.cad.layerPerCode},
        {QCommandLineOption(QStringLiteral("cad-blocks")), &options.cad.pointBlocks},
        {QCommandLineOption(QStringLiteral("cad-tin")), &options.surface.triangles},
        {QCommandLineOption(QStringLiteral("cad-keep-zero")), &options.surface.keepZeroElevations},
        {QCommandLineOption(QStringLiteral("cad-leave-out-suspicious")), &options.surface.leaveOutSuspicious},
    };

    QCommandLineParser parser;
    // "-fast" is one unknown option, not four letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const auto &[option, target] : valueOptions)
        parser.addOption(option);
    for (const auto &[option, target] : switches)
        parser.addOption(option);
    for (const auto &[option, which] : cadNumbers)
        parser.addOption(option);
    // The parser takes the first argument for the program's name.
    const bool parsed = parser.parse(QStringList(QStringLiteral("kolmo-convert")) + args);

    // The switches are read before the parse result is looked at, so --help and --version work
    // even beside a wrong option. An absent switch stores false, whatever default its flag had.
    for (const auto &[option, target] : switches)
        *target = parser.isSet(option);
    // Help and version need neither a command nor files, so the checks below are skipped.
    if (options.help || options.version)
        return {};
    // One failed parse can have several causes. They are tried from the most telling to the least:
    // an unknown option, a value option at the very end, a switch written with a value, and last
    // the parser's own text.
    if (!parsed) {
        if (!parser.unknownOptionNames().isEmpty())
            return QStringLiteral("unknown option '%1'").arg(unknownArgument(args, parser.unknownOptionNames().constFirst()));
        // A value option as the last argument has no value to take.
        for (const auto &[option, target] : valueOptions)
            if (!args.isEmpty() && spelling(option) == args.constLast())
                return missingValue(option);
        // The number options take a value too, so "--cad-contours" as the last argument is
        // reported in the same way as a trailing "-o".
        for (const auto &[option, which] : cadNumbers)
            if (!args.isEmpty() && spelling(option) == args.constLast())
                return missingValue(option);
        // For "--force=yes" the argument starts with "--force=", which names the switch that was
        // given a value.
        for (const auto &[option, target] : switches)
            for (const QString &arg : args)
                if (arg.startsWith(spelling(option) + u'='))
                    return QStringLiteral("option '%1' takes no value").arg(spelling(option));
        return parser.errorText();
    }
    // parser.values() returns each occurrence of an option, which is how a repeated option is
    // noticed instead of one value silently winning.
    for (const auto &[option, target] : valueOptions) {
        const QStringList values = parser.values(option);
        if (values.isEmpty())
            continue;
        // "--dxf=" parses well but carries an empty name. It must be refused here, because an
        // empty name later means that the option was not given.
        if (values.constFirst().isEmpty())
            return missingValue(option);
        if (values.size() > 1)
            return QStringLiteral("option '%1' given twice").arg(spelling(option));
        *target = values.constFirst();
    }
    // Later assignments overwrite earlier ones, here and in the loop over the numbers. That does
    // no harm: cadOption only has to name one CAD option that was given, for the message that it
    // needs --cad-dxf.
    if (options.cad.layerPerCode)
        options.cadOption = QStringLiteral("--cad-layer-per-code");
    if (options.cad.pointBlocks)
        options.cadOption = QStringLiteral("--cad-blocks");
    if (options.surface.triangles)
        options.cadOption = QStringLiteral("--cad-tin");
    if (options.surface.keepZeroElevations)
        options.cadOption = QStringLiteral("--cad-keep-zero");
    if (options.surface.leaveOutSuspicious)
        options.cadOption = QStringLiteral("--cad-leave-out-suspicious");
    for (const auto &[option, which] : cadNumbers) {
        const QStringList values = parser.values(option);
        if (values.isEmpty())
            continue;
        if (values.size() > 1)
            return QStringLiteral("option '%1' given twice").arg(spelling(option));
        // Both ways of reading report through this flag: length() sets it on success, toInt() sets
        // it either way. It starts false for each option, so a failed length cannot inherit the
        // success of the one before.
        bool ok = false;
        // Lengths read as the window's entries do: "1,5" and "1.5" alike.
        const auto length = [&ok](const QString &text) {
            // The error text of readTypedNumber is dropped in favour of a message that names the
            // option. The 0.0 returned on failure does get stored, but parseArguments returns the
            // usage error before it is used.
            try {
                const double value = readTypedNumber(QString(), text);
                ok = true;
                return value;
            } catch (const KolmoError &) {
                return 0.0;
            }
        };
        // The two counts go through toInt, which takes whole numbers only: "--cad-decimals 2.5" is
        // answered with "needs a number".
        switch (which) {
        case CadNumber::TextHeight: options.cad.textHeight = length(values.constFirst()); break;
        case CadNumber::Decimals: options.cad.elevationDecimals = values.constFirst().toInt(&ok); break;
        case CadNumber::LabelOffset: options.cad.labelOffset = length(values.constFirst()); break;
        case CadNumber::LineGap: options.cad.lineGap = length(values.constFirst()); break;
        case CadNumber::Contours: options.surface.interval = length(values.constFirst()); break;
        case CadNumber::IndexEvery: options.surface.indexEvery = values.constFirst().toInt(&ok); break;
        case CadNumber::MaxEdge: options.surface.maxEdge = length(values.constFirst()); break;
        }
        if (!ok)
            return QStringLiteral("option '%1' needs a number").arg(spelling(option));
        // The range check runs after each stored number and not once at the end. The numbers
        // stored earlier have passed by then, so a failure can be put down to the option just
        // read.
        try {
            options.cad.check();
            options.surface.check();
        } catch (const KolmoError &e) {
            return QStringLiteral("option '%1': %2").arg(spelling(option), e.message());
        }
        options.cadOption = spelling(option);
    }

    // What is left after the options is the command followed by the input. takeFirst() removes the
    // command, so the count tests below look at input files alone.
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return QStringLiteral("no command given");
    options.command = positional.takeFirst();
    if (options.command != u"ncn" && options.command != u"csv")
        return QStringLiteral("unknown command '%1'").arg(options.command);
    // An input given as an empty argument counts as missing.
    if (positional.isEmpty() || positional.first().isEmpty())
        return QStringLiteral("missing input file");
    // The separator closes and reopens the quotes, so two names come out as 'a.mes', 'b.mes'.
    if (positional.size() > 1)
        return QStringLiteral("more than one input file: '%1'").arg(positional.join(QStringLiteral("', '")));
    options.input = positional.first();
    if (options.output.isEmpty())
        return QStringLiteral("missing output file (-o)");
    if (options.command == u"csv" && !options.dxf.isEmpty())
        return QStringLiteral("--dxf goes only with the ncn command");
    if (options.command == u"csv" && !options.cadDxf.isEmpty())
        return QStringLiteral("--cad-dxf goes only with the ncn command");
    // A csv run with --cad-dxf has been refused above, so together with this test no CAD setting
    // gets past this point in a csv run.
    if (!options.cadOption.isEmpty() && options.cadDxf.isEmpty())
        return QStringLiteral("option '%1' goes only with --cad-dxf").arg(options.cadOption);

    // The input is never touched, and the two outputs are two files.
    const auto same = [](const QString &a, const QString &b) {
        // Canonical paths see through symbolic links, so a link to the input is recognised as the
        // input. A file that does not exist has an empty canonical path, and two of those would
        // compare equal, so unless both exist the absolute paths are compared instead.
        const QFileInfo fa(a), fb(b);
        if (fa.exists() && fb.exists())
            return fa.canonicalFilePath() == fb.canonicalFilePath();
        return fa.absoluteFilePath() == fb.absoluteFilePath();
    };
    // Input and output are known to be non-empty here and are compared outright. The drawings are
    // optional, so their names are tested for being empty first.
    if (same(options.input, options.output) || (!options.dxf.isEmpty() && same(options.input, options.dxf)))
        return QStringLiteral("an output file may not be the input file");
    if (!options.dxf.isEmpty() && same(options.output, options.dxf))
        return QStringLiteral("the NCN and DXF outputs must be two different files");
    // The CAD drawing is compared with the input and with both other outputs, which completes the
    // pairs among the four possible files.
    if (!options.cadDxf.isEmpty()
        && (same(options.input, options.cadDxf) || same(options.output, options.cadDxf)
            || (!options.dxf.isEmpty() && same(options.dxf, options.cadDxf))))
        return QStringLiteral("the CAD drawing must be a file of its own");
    return {};
}

// An error about one file: its name, and the line when there is one.
struct FileError
{
    // The type has no base class, so handlers for KolmoError or std::exception let it pass. An
    // error that already has its file and line thus travels through run() unchanged, up to
    // runBatch.
    QString file;
    // Zero means that the error belongs to no particular line; printError then prints the file
    // name alone.
    qint64 line = 0;
    QString message;
};

// Both passes over the input build their points here, so the extents and layers that were surveyed
// belong to the same values that are drawn.
CadPoint cadPointOf(const RawPoint &point)
{
    return CadPoint{point.words.number, point.words.code, point.east, point.north, point.elev};
}

// Appends to the staged file in large blocks.
class BlockWriter
{
public:
    // The 64 KiB beyond the flush level leave room for the record that crosses it, so the buffer
    // normally need not grow. The file is held by reference and must outlive the writer.
    explicit BlockWriter(StagedFile &file) : m_file(file) { m_buffer.reserve(FlushSize + 64 * 1024); }
    QByteArray &buffer() { return m_buffer; }
    // Meant to be called after each whole record. The buffer may pass the flush level by the
    // length of the last one.
    void flushIfFull()
    {
        if (m_buffer.size() >= FlushSize)
            flush();
    }
    // There is no destructor that flushes, so whoever fills the buffer must call this at the end
    // or lose the remainder. When an exception ends the pass the remainder is simply dropped.
    void flush()
    {
        m_file.writeAll(m_buffer);
        // Setting the size to 0 keeps the reserved memory for the next block, where clear() would
        // give it up.
        m_buffer.resize(0);
    }

private:
    StagedFile &m_file;
    QByteArray m_buffer;
};

// The raw direction: every line through the window's conversion, the records
// to the NCN output and, when asked, the drawing to the DXF output.
// The plan positions of the records for the surface of the drawing for CAD,
// read back from their NCN lines as the window reads its listed records.
struct SurfacePoints
{
    // The three coordinate lists and numberEnds grow together, one entry for each record. The
    // record indices that the surface code reports are positions in them.
    std::vector<double> east, north, elevation;
    QByteArray numbers;               // the point numbers one after another, for the messages
    // Where each number ends within numbers. The points 7, 12 and 305 give "712305" with the ends
    // 1, 3 and 6, and record 1 is then the text from 1 up to 3.
    std::vector<quint32> numberEnds;
    void add(QByteArrayView ncnLine)
    {
        const RecordWords words(ncnLine);
        numbers.append(words.word[0].data(), words.word[0].size());
        numberEnds.push_back(quint32(numbers.size()));
        // Word 0 is the point number and words 1 to 3 are the coordinates. The values start at 0,
        // so a word for which parseNumber stores nothing counts as 0.
        double v[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            parseNumber(std::string_view(words.word[k + 1].data(), size_t(words.word[k + 1].size())), v[k]);
        east.push_back(v[0]);
        north.push_back(v[1]);
        elevation.push_back(v[2]);
    }
    // Lends pointers into the lists without copying. A later add() may move the lists and leave
    // the pointers dangling, so call this only after the last record is in.
    SurfaceInput input() const { return {east.data(), north.data(), elevation.data(), qsizetype(east.size()), 0}; }
    QString number(qsizetype record) const
    {
        // A number starts where the one before it ends; the first has no predecessor and starts at
        // 0.
        const quint32 from = record > 0 ? numberEnds[size_t(record) - 1] : 0;
        return QString::fromLatin1(numbers.mid(from, qsizetype(numberEnds[size_t(record)] - from)));
    }
    // "12, 15, 20" and at most ten, then "…".
    QString numbersOf(const std::vector<qsizetype> &records) const
    {
        QStringList list;
        for (size_t k = 0; k < records.size() && k < 10; ++k)
            list << number(records[k]);
        if (records.size() > 10)
            list << QStringLiteral("…");
        return list.join(QStringLiteral(", "));
    }
    // "point 17 at 99999.000 m (neighbours 12 at 812.300 m, 13 at 812.400 m)", one a line.
    QString suspiciousText(const std::vector<SuspiciousPoint> &points) const
    {
        // Names at most five points and then counts the rest: eight points give five entries and
        // "and 3 more". The entries are joined with "; ", so the whole stays within one message
        // line.
        QStringList lines;
        for (size_t k = 0; k < points.size() && k < 5; ++k) {
            QStringList neighbours;
            // Neighbours are record indices too, so their numbers and elevations are looked up in
            // these same lists. The points passed in must therefore come from a surface built from
            // this object's input().
            for (const qsizetype n : points[k].neighbours)
                neighbours << QStringLiteral("%1 at %2 m").arg(number(n), QString::number(elevation[size_t(n)], 'f', 3));
            lines << QStringLiteral("point %1 at %2 m (neighbours %3)")
                         .arg(number(points[k].record), QString::number(points[k].elevation, 'f', 3),
                              neighbours.join(QStringLiteral(", ")));
        }
        if (points.size() > 5)
            lines << QStringLiteral("and %1 more").arg(qsizetype(points.size()) - 5);
        return lines.join(QStringLiteral("; "));
    }
};

// The surface of the drawing for CAD; a surface the run cannot make is the
// input's fault, named in the converter's language. Notes on the points the
// surface leaves out go to the standard error.
SurfaceCadEntities makeSurface(const QString &input, const SurfacePoints &points, const SurfaceCadOptions &options,
                               QTextStream &err)
{
    // The handlers for the two particular errors must stand before the one for KolmoError, which
    // would otherwise take whatever derives from it and lose the details they print.
    try {
        SurfaceCadEntities surface(points.input(), options);
        const Surface &s = surface.surface();
        // Points left out do not stop the run; they are only listed, by their numbers, so that the
        // user can check them.
        if (!s.noElevation.empty())
            err << input << ": " << s.noElevation.size()
                << " points with elevation 0 taken as not measured and left out of the surface: "
                << points.numbersOf(s.noElevation) << " (--cad-keep-zero keeps them)\n";
        if (!s.suspicious.empty())
            err << input << ": suspicious points left out of the surface: " << points.suspiciousText(s.suspicious)
                << '\n';
        err.flush();
        return surface;
    } catch (const SuspiciousPointsError &e) {
        throw FileError{input, 0,
                        QStringLiteral("suspicious elevations, far from all their neighbours: %1; correct them, or "
                                       "give --cad-leave-out-suspicious to leave them out of the surface")
                            .arg(points.suspiciousText(e.points))};
    } catch (const ContourWorkError &e) {
        // A fitting interval of 0 or less means that none was found, and the message then says so
        // instead of proposing one.
        const QString fits = e.fitting > 0 ? QStringLiteral("an interval of %1 m would fit").arg(levelText(e.fitting, e.fitting))
                                           : QStringLiteral("no interval fits");
        // Too many levels is reported by itself, ahead of the memory message, which covers the
        // remaining case.
        if (e.work.levels > MaxContourLevels)
            throw FileError{input, 0,
                            QStringLiteral("contours every %1 m would make more than %2 levels; %3")
                                .arg(levelText(e.interval, e.interval))
                                .arg(MaxContourLevels)
                                .arg(fits)};
        // Bytes are shown as whole millions, rounded down: 2,500,000 bytes read as 2 MB.
        throw FileError{input, 0,
                        QStringLiteral("contours every %1 m would make %2 line pieces and need %3 MB of memory, more "
                                       "than the %4 MB they may take; %5")
                            .arg(levelText(e.interval, e.interval))
                            .arg(e.work.segments)
                            .arg(qulonglong(e.work.bytes / 1000000))
                            .arg(qulonglong(e.budget / 1000000))
                            .arg(fits)};
    } catch (const KolmoError &e) {
        throw FileError{input, 0, e.message()};
    }
}

// Does all its work in one reading of the input: NCN records, the optional plain DXF, and what the
// CAD drawing needs beforehand. A null pointer switches its part off. fingerprint is written
// through whenever cad is set, so the two must be passed together.
void convertRaw(LineReader &reader, StagedFile &ncnFile, StagedFile *dxfFile, const QString &input,
                CadDrawing *cad = nullptr, size_t *fingerprint = nullptr, SurfacePoints *surface = nullptr)
{
    BlockWriter ncn(ncnFile);
    std::optional<BlockWriter> dxf;
    if (dxfFile) {
        dxf.emplace(*dxfFile);
        appendDxfHeader(dxf->buffer());
    }
    std::string_view line;
    while (reader.next(line)) {
        std::optional<RawPoint> point;
        // Only a line that does not convert is caught here, while its number is at hand. Errors
        // from reader.next() go on to run(), which adds the file and the line in progress.
        try {
            point = readRawPoint(line);
        } catch (const ConversionError &e) {
            throw FileError{input, reader.lineNumber(), e.message()};
        }
        // Each line is mixed in, also one that yields no point, because the second pass does the
        // same. Moved below the test for an empty point, this would make an unchanged input with
        // such a line look changed.
        if (cad)
            *fingerprint = qHashMulti(*fingerprint, QByteArrayView(line.data(), qsizetype(line.size())));
        if (!point)
            continue;
        if (cad)
            cad->survey(cadPointOf(*point));
        // The start is kept as an offset, since appending may move the buffer. The surface must
        // take its view before the line end is added, so that it sees the bare record, and before
        // flushIfFull, which may empty the buffer.
        const qsizetype lineStart = ncn.buffer().size();
        appendNcnLine(ncn.buffer(), *point);
        if (surface)
            surface->add(QByteArrayView(ncn.buffer()).sliced(lineStart));
        ncn.buffer().append("\r\n", 2);
        ncn.flushIfFull();
        if (dxf) {
            const RawWords &w = point->words;
            appendDxfPoint(dxf->buffer(), w.number, w.east, w.north, w.elev);
            dxf->flushIfFull();
        }
    }
    // Writes what is left below the flush level; without it the last records would be missing.
    ncn.flush();
    if (dxf) {
        appendDxfTrailer(dxf->buffer());
        dxf->flush();
    }
}

// The drawing for CAD needs its extents and layers before its entities: the
// first pass (convertRaw) surveys the points, this second one reads the input
// again and writes them. Only the survey is held, never the points. Should
// the input differ from the first reading, nothing is placed.
void writeCadDrawingPass(const QString &input, StagedFile &file, const CadDrawing &drawing, size_t fingerprint,
                         const SurfaceCadEntities *surface)
{
    // Used for both signs of a change: a line that no longer reads or converts, and a fingerprint
    // that differs.
    const FileError changed{input, 0, QStringLiteral("the file changed while it was read")};
    BlockWriter cad(file);
    // The head is written from the finished survey, so the first pass and includeInExtents must
    // both be done by now.
    drawing.appendHead(cad.buffer());
    // Must start from the same value, 0, as the fingerprint in run() and mix the lines in the same
    // order, or the two would not agree even for an unchanged input.
    size_t again = 0;
    try {
        LineReader reader(input);
        std::string_view line;
        while (reader.next(line)) {
            again = qHashMulti(again, QByteArrayView(line.data(), qsizetype(line.size())));
            if (const std::optional<RawPoint> point = readRawPoint(line)) {
                drawing.appendPoint(cad.buffer(), cadPointOf(*point));
                cad.flushIfFull();
            }
        }
    } catch (const OutputError &) {
        throw;   // the drawing's own write failed: its message says why
    } catch (const KolmoError &) {
        // The first pass read and converted this same input to its end, so a failure now is put
        // down to a change in the file.
        throw changed;
    }
    // Catches changes that still convert, such as an elevation altered from 812.300 to 812.400.
    // The throw comes before run() finishes or places a file, so the outputs stay as they were.
    if (again != fingerprint)
        throw changed;
    // The callback lets the surface empty the buffer between its entities, so that a large surface
    // need not be held in memory as text.
    if (surface)
        surface->append(cad.buffer(), [&cad] { cad.flushIfFull(); });
    drawing.appendTail(cad.buffer());
    cad.flush();
}

// The coordinate direction: every NCN line to its CSV record.
void convertCoordinates(LineReader &reader, StagedFile &csvFile)
{
    BlockWriter csv(csvFile);
    std::string_view line;
    // There is no handler here: a KolmoError from reading or converting goes up to run(), which
    // adds the file name and the line.
    while (reader.next(line)) {
        appendCsvLine(csv.buffer(), line);
        csv.buffer().append("\r\n", 2);
        csv.flushIfFull();
    }
    csv.flush();
}

// Memory set aside at the start of a run and given back when memory runs
// out, so that the message can still be made and printed.
std::unique_ptr<char[]> &memoryReserve()
{
    // Handed out by reference so that runBatch can fill it and the handlers can empty it. It is
    // null outside a run.
    static std::unique_ptr<char[]> reserve;
    return reserve;
}

// Releasing twice does no harm, as reset() on an empty pointer does nothing. This happens when
// run() releases the reserve for an overlong line and runBatch does so again for the resulting
// error.
void releaseMemoryReserve() { memoryReserve().reset(); }

// The input is read twice for the drawing for CAD: a pipe or a device would
// block or give other bytes the second time.
void checkInputReadableTwice(const Options &options)
{
    if (options.cadDxf.isEmpty())
        return;
    // stat follows symbolic links, so a link to a regular file is accepted. If stat itself fails
    // nothing is said here, and opening the reader just after deals with the file.
    struct stat st;
    if (::stat(QFile::encodeName(options.input).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw FileError{options.input, 0,
                        QStringLiteral("--cad-dxf reads the input twice; it must be a regular file, not a pipe or a device")};
}

// Returns the cleanup signal that came while the outputs were placed, or 0.
int run(const Options &options, QTextStream &err)
{
    // The outputs that were asked for, with the NCN or CSV file first. The same list serves the
    // completion of an interrupted placement and the check of the targets.
    const QStringList targets = [&] {
        QStringList list{options.output};
        for (const QString &target : {options.dxf, options.cadDxf})
            if (!target.isEmpty())
                list.append(target);
        return list;
    }();
    // A placement that a killed run left half done is completed first, so
    // that its outputs are never left a mixed set.
    // A journal that is not the run's own is left alone, with a warning.
    const InterruptedPlacement interrupted = completeInterruptedPlacement(targets);
    for (const QString &placed : interrupted.placed)
        err << placed << ": completed the placement of an interrupted run\n";
    for (const QString &note : interrupted.notes)
        err << "warning: " << note << '\n';
    err.flush();
    // Refuse before anything is read or written.
    for (const QString &target : targets)
        checkOutputTarget(target, options.force);
    checkInputReadableTwice(options);

    // Held by pointer so that the reader can be destroyed early when memory runs out. It is opened
    // before the staged files are made, so an input that cannot be opened ends the run before
    // them.
    std::unique_ptr<LineReader> reader;
    try {
        reader = std::make_unique<LineReader>(options.input, 1 << 20, LineReader::Source::AnyFile);
    } catch (const KolmoError &e) {
        throw FileError{options.input, 0, e.message()};
    }

    // Declared ahead of the staged files and therefore destroyed after them, so the guard is in
    // force for as long as they exist.
    const OutputSignalGuard cleanup;
    StagedFile out(options.output, options.force);
    std::unique_ptr<StagedFile> dxf;
    if (!options.dxf.isEmpty())
        dxf = std::make_unique<StagedFile>(options.dxf, options.force);
    std::unique_ptr<StagedFile> cadFile;
    std::optional<CadDrawing> cad;
    size_t fingerprint = 0;
    if (!options.cadDxf.isEmpty()) {
        cadFile = std::make_unique<StagedFile>(options.cadDxf, options.force);
        cad.emplace(options.cad);
        // Before the points are surveyed, as the window's writer declares them.
        SurfaceCadEntities::declareLayers(*cad, options.surface);
    }
    SurfacePoints surfacePoints;
    // A copy, because options is constant here: the texts of the surface take the height given for
    // the point texts.
    SurfaceCadOptions surfaceOptions = options.surface;
    surfaceOptions.textHeight = options.cad.textHeight;

    try {
        // Points are collected only when a surface is wanted; without one the run holds no list of
        // them and its memory does not grow with the input.
        if (options.command == u"ncn")
            convertRaw(*reader, out, dxf.get(), options.input, cad ? &*cad : nullptr, &fingerprint,
                       cad && options.surface.wanted() ? &surfacePoints : nullptr);
        else
            convertCoordinates(*reader, out);
    } catch (const OutputError &) {
        // This error carries the name of the output file. The next handler would blame the input
        // for it.
        throw;
    } catch (const KolmoError &e) {   // a read error
        throw FileError{options.input, reader->lineInProgress(), e.message()};
    } catch (const std::bad_alloc &) {
        // A line too long to hold: its memory goes before the message is made.
        releaseMemoryReserve();
        // The order matters: the reserve goes first, the line number is fetched while the reader
        // still exists, and only then is the reader destroyed to free its buffer for the message.
        const qint64 line = reader->lineInProgress();
        reader.reset();
        throw FileError{options.input, line, QStringLiteral("Out of memory")};
    }
    // The surface needs all points, so it comes after the first pass. Its extents must join the
    // survey before the second pass, which writes them in the head of the drawing.
    std::optional<SurfaceCadEntities> surface;
    if (cad && options.surface.wanted()) {
        surface.emplace(makeSurface(options.input, surfacePoints, surfaceOptions, err));
        surface->includeInExtents(*cad);
    }
    if (cad)
        writeCadDrawingPass(options.input, *cadFile, *cad, fingerprint, surface ? &*surface : nullptr);
    // All files are finished before the first one is placed, so a failure to finish the second or
    // third cannot leave a new output beside old ones.
    out.finish();
    if (dxf)
        dxf->finish();
    if (cadFile)
        cadFile->finish();
    std::vector<StagedFile *> files{&out};
    if (dxf)
        files.push_back(dxf.get());
    if (cadFile)
        files.push_back(cadFile.get());
    int signal = 0;
    // Names returned here are leftovers that could not be removed. They are worth a warning only,
    // since the outputs themselves are in place.
    for (const QString &left : placeOutputs(files, &signal))
        err << "warning: " << left << ": could not be removed; the next run over this output removes it\n";
    err.flush();
    return signal;
}

// Prints the message of a failed run; should even that run out of memory,
// a fixed line goes straight to the standard error.
void printError(QTextStream &err, const FileError &e)
{
    try {
        err << e.file;
        if (e.line > 0)
            err << ':' << e.line;
        err << ": " << e.message << '\n';
        err.flush();
    } catch (const std::bad_alloc &) {
        // A fixed array and a direct write need no memory from the heap, which the stream may. The
        // size less 1 leaves out the closing zero byte, and the result of the write is dropped
        // because there is nowhere left to report it.
        static const char text[] = "kolmo-convert: Out of memory\n";
        (void)!::write(STDERR_FILENO, text, sizeof text - 1);
    }
}

} // namespace

// Parses the arguments, answers help and version, and otherwise runs the conversion and turns each
// kind of exception into a message and a status. Messages and notes go to err; out receives only
// the help and version texts, since the records go to files.
int runBatch(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options options;
    const QString usageError = parseArguments(args, options);
    // Help is tested before version, so with both given only the help is shown.
    if (options.help) {
        out << Usage;
        out.flush();
        return 0;
    }
    if (options.version) {
        out << "kolmo-convert " KOLMO_VERSION "\n";
        out.flush();
        return 0;
    }
    if (!usageError.isEmpty()) {
        err << "kolmo-convert: " << usageError << "\n\n" << Usage;
        err.flush();
        return 2;
    }
    // The nothrow form returns null if the block cannot be had, and the run then goes on without a
    // reserve.
    memoryReserve().reset(new (std::nothrow) char[MemoryReserveSize]);
    try {
        // A signal that came while the outputs were placed changed nothing
        // more: the outputs are complete and new, so the status is 0.
        (void)run(options, err);
    } catch (const FileError &e) {
        // In each handler the reserve goes before the message is built, because building and
        // printing it may need memory.
        releaseMemoryReserve();
        printError(err, e);
        return 1;
    } catch (const OutputError &e) {
        releaseMemoryReserve();
        printError(err, FileError{e.file(), 0, e.message()});
        return 1;
    } catch (const std::bad_alloc &) {
        // This handler must precede the one for std::exception, from which bad_alloc derives.
        releaseMemoryReserve();
        printError(err, FileError{QStringLiteral("kolmo-convert"), 0, QStringLiteral("Out of memory")});
        return 1;
    } catch (const std::exception &e) {
        releaseMemoryReserve();
        printError(err, FileError{QStringLiteral("kolmo-convert"), 0, QString::fromUtf8(e.what())});
        return 1;
    }
    releaseMemoryReserve();
    return 0;
}
