#include "cli/BatchConvert.h"

#include "app/KolmoError.h"
#include "conversion/CadDrawing.h"
#include "conversion/DxfStream.h"
#include "conversion/RecordFormats.h"
#include "conversion/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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
    "  --cad-layer-per-code      each point on layers named after its code\n"
    "  --force      replace existing output files\n"
    "  -h, --help   show this help\n"
    "\n"
    "Exit status: 0 done; 1 the input cannot be read, a line does not convert or\n"
    "an output cannot be written (no output file is created or changed); 2 usage error.\n";

constexpr qsizetype FlushSize = 1 << 20;
constexpr qsizetype WritebackSize = 8 << 20;

struct Options
{
    QString command;
    QString input;
    QString output;
    QString dxf;
    QString cadDxf;
    CadDrawingOptions cad;
    QString cadOption;   // a CAD option given, for the check that --cad-dxf is too
    bool force = false;
    bool help = false;
};

// Reads the arguments; returns the usage error, or an empty text.
QString parseArguments(const QStringList &args, Options &options)
{
    QStringList positional;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (optionsEnd || !arg.startsWith(u'-') || arg == u"-") {
            positional.append(arg);
            continue;
        }
        if (arg == u"--") {
            optionsEnd = true;
        } else if (arg == u"-h" || arg == u"--help") {
            options.help = true;
            return {};
        } else if (arg == u"--force") {
            options.force = true;
        } else if (arg == u"--cad-dxf") {
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty())
                return QStringLiteral("option '%1' needs a file name").arg(arg);
            if (!options.cadDxf.isEmpty())
                return QStringLiteral("option '%1' given twice").arg(arg);
            options.cadDxf = args.at(++i);
        } else if (arg == u"--cad-layer-per-code") {
            options.cad.layerPerCode = true;
            options.cadOption = arg;
        } else if (arg == u"--cad-text-height" || arg == u"--cad-decimals" || arg == u"--cad-label-offset"
                   || arg == u"--cad-line-gap") {
            bool ok = i + 1 < args.size();
            const QString value = ok ? args.at(++i) : QString();
            if (arg == u"--cad-decimals")
                options.cad.elevationDecimals = value.toInt(&ok);
            else
                (arg == u"--cad-text-height" ? options.cad.textHeight
                 : arg == u"--cad-label-offset" ? options.cad.labelOffset : options.cad.lineGap) = value.toDouble(&ok);
            if (!ok)
                return QStringLiteral("option '%1' needs a number").arg(arg);
            try {
                options.cad.check();
            } catch (const KolmoError &e) {
                return QStringLiteral("option '%1': %2").arg(arg, e.message());
            }
            options.cadOption = arg;
        } else if (arg == u"-o" || arg == u"--dxf") {
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty())
                return QStringLiteral("option '%1' needs a file name").arg(arg);
            QString &target = arg == u"-o" ? options.output : options.dxf;
            if (!target.isEmpty())
                return QStringLiteral("option '%1' given twice").arg(arg);
            target = args.at(++i);
        } else {
            return QStringLiteral("unknown option '%1'").arg(arg);
        }
    }
    if (positional.isEmpty())
        return QStringLiteral("no command given");
    options.command = positional.takeFirst();
    if (options.command != u"ncn" && options.command != u"csv")
        return QStringLiteral("unknown command '%1'").arg(options.command);
    if (positional.isEmpty() || positional.first().isEmpty())
        return QStringLiteral("missing input file");
    if (positional.size() > 1)
        return QStringLiteral("more than one input file: '%1'").arg(positional.join(QStringLiteral("', '")));
    options.input = positional.first();
    if (options.output.isEmpty())
        return QStringLiteral("missing output file (-o)");
    if (options.command == u"csv" && !options.dxf.isEmpty())
        return QStringLiteral("--dxf goes only with the ncn command");
    if (options.command == u"csv" && !options.cadDxf.isEmpty())
        return QStringLiteral("--cad-dxf goes only with the ncn command");
    if (!options.cadOption.isEmpty() && options.cadDxf.isEmpty())
        return QStringLiteral("option '%1' goes only with --cad-dxf").arg(options.cadOption);

    // The input is never touched, and the two outputs are two files.
    const auto same = [](const QString &a, const QString &b) {
        const QFileInfo fa(a), fb(b);
        if (fa.exists() && fb.exists())
            return fa.canonicalFilePath() == fb.canonicalFilePath();
        return fa.absoluteFilePath() == fb.absoluteFilePath();
    };
    if (same(options.input, options.output) || (!options.dxf.isEmpty() && same(options.input, options.dxf)))
        return QStringLiteral("an output file may not be the input file");
    if (!options.dxf.isEmpty() && same(options.output, options.dxf))
        return QStringLiteral("the NCN and DXF outputs must be two different files");
    if (!options.cadDxf.isEmpty()
        && (same(options.input, options.cadDxf) || same(options.output, options.cadDxf)
            || (!options.dxf.isEmpty() && same(options.dxf, options.cadDxf))))
        return QStringLiteral("the CAD drawing must be a file of its own");
    return {};
}

// An error about one file: its name, and the line when there is one.
struct FileError
{
    QString file;
    qint64 line = 0;
    QString message;
};

// An output written to a temporary file beside its target, which takes the
// target's place only when every output is complete (placeAll). Until then
// the target is untouched; a staged file that is not placed is removed.
class StagedFile
{
public:
    explicit StagedFile(const QString &target, bool replacing)
    {
        // A link is followed, as the window's save does: the file it names is replaced.
        const QFileInfo info(target);
        m_target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
        m_targetPath = QFile::encodeName(m_target);

        // A new file gets 0666 narrowed by the umask; a replaced one keeps its mode.
        mode_t mode = 0666;
        struct stat st;
        const bool keepMode = replacing && ::stat(m_targetPath.constData(), &st) == 0;
        if (keepMode)
            mode = st.st_mode & 07777;
        const QFileInfo targetInfo(m_target);
        const QByteArray prefix = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName());
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_tempPath = prefix + ".kolmo-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            m_fd = ::open(m_tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            throw FileError{target, 0, cannotCreateMessage(target, qt_error_string(errno))};
        if (keepMode)
            (void)::fchmod(m_fd, mode);
    }
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    ~StagedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_placed)
            ::unlink(m_tempPath.constData());
    }

    void write(const QByteArray &bytes)
    {
        const char *p = bytes.constData();
        size_t left = size_t(bytes.size());
        while (left > 0) {
            const ssize_t done = ::write(m_fd, p, left);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                throw FileError{m_target, 0, QStringLiteral("Stream write error")};
            p += done;
            left -= size_t(done);
        }
        // Start writing the pages to the disk while the conversion goes on,
        // so that little is left for the final sync.
        m_unsynced += bytes.size();
        if (m_unsynced >= WritebackSize) {
            ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            m_unsynced = 0;
        }
    }

    // Everything is on the disk before the file takes its target's place.
    void finish()
    {
        const bool synced = ::fdatasync(m_fd) == 0;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!synced || !closed)
            throw FileError{m_target, 0, QStringLiteral("Stream write error")};
    }

    const QString &target() const { return m_target; }
    const QByteArray &targetPath() const { return m_targetPath; }
    const QByteArray &tempPath() const { return m_tempPath; }
    void setPlaced() { m_placed = true; }

private:
    QString m_target;
    QByteArray m_targetPath;
    QByteArray m_tempPath;
    int m_fd = -1;
    bool m_placed = false;
    qsizetype m_unsynced = 0;
};

// Puts every finished output in its target's place. Each replaces its target
// by a rename; should a later rename fail, the outputs already placed are
// taken back (a replaced file from the link to it kept meanwhile, a new file
// removed), so the targets end as they were.
void placeAll(const std::vector<StagedFile *> &files)
{
    struct Placed
    {
        StagedFile *file;
        QByteArray backup;   // a link to the file that was replaced, if any
    };
    std::vector<Placed> placed;
    const auto undo = [&placed] {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            if (it->backup.isEmpty())
                ::unlink(it->file->targetPath().constData());
            else
                ::rename(it->backup.constData(), it->file->targetPath().constData());
        }
    };
    for (StagedFile *file : files) {
        QByteArray backup;
        struct stat st;
        if (::lstat(file->targetPath().constData(), &st) == 0) {
            backup = file->tempPath() + ".old";
            if (::link(file->targetPath().constData(), backup.constData()) != 0)
                backup.clear();   // best effort: the rename below still replaces atomically
        }
        if (::rename(file->tempPath().constData(), file->targetPath().constData()) != 0) {
            const int error = errno;
            if (!backup.isEmpty())
                ::unlink(backup.constData());
            undo();
            throw FileError{file->target(), 0, cannotCreateMessage(file->target(), qt_error_string(error))};
        }
        file->setPlaced();
        placed.push_back({file, backup});
    }
    for (const Placed &p : placed)
        if (!p.backup.isEmpty())
            ::unlink(p.backup.constData());
}

CadPoint cadPointOf(const RawPoint &point)
{
    return CadPoint{point.words.number, point.words.code, point.east, point.north, point.elev};
}

// Appends to the staged file in large blocks.
class BlockWriter
{
public:
    explicit BlockWriter(StagedFile &file) : m_file(file) { m_buffer.reserve(FlushSize + 64 * 1024); }
    QByteArray &buffer() { return m_buffer; }
    void flushIfFull()
    {
        if (m_buffer.size() >= FlushSize)
            flush();
    }
    void flush()
    {
        m_file.write(m_buffer);
        m_buffer.resize(0);
    }

private:
    StagedFile &m_file;
    QByteArray m_buffer;
};

// The raw direction: every line through the window's conversion, the records
// to the NCN output and, when asked, the drawing to the DXF output.
void convertRaw(LineReader &reader, StagedFile &ncnFile, StagedFile *dxfFile, const QString &input,
                CadDrawing *cad = nullptr, size_t *fingerprint = nullptr)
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
        try {
            point = readRawPoint(line);
        } catch (const ConversionError &e) {
            throw FileError{input, reader.lineNumber(), e.message()};
        }
        if (cad)
            *fingerprint = qHashMulti(*fingerprint, QByteArrayView(line.data(), qsizetype(line.size())));
        if (!point)
            continue;
        if (cad)
            cad->survey(cadPointOf(*point));
        appendNcnLine(ncn.buffer(), *point);
        ncn.buffer().append("\r\n", 2);
        ncn.flushIfFull();
        if (dxf) {
            const RawWords &w = point->words;
            appendDxfPoint(dxf->buffer(), w.number, w.east, w.north, w.elev);
            dxf->flushIfFull();
        }
    }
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
void writeCadDrawingPass(const QString &input, StagedFile &file, const CadDrawing &drawing, size_t fingerprint)
{
    const FileError changed{input, 0, QStringLiteral("the file changed while it was read")};
    BlockWriter cad(file);
    drawing.appendHead(cad.buffer());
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
    } catch (const KolmoError &) {
        throw changed;
    }
    if (again != fingerprint)
        throw changed;
    drawing.appendTail(cad.buffer());
    cad.flush();
}

// The coordinate direction: every NCN line to its CSV record.
void convertCoordinates(LineReader &reader, StagedFile &csvFile)
{
    BlockWriter csv(csvFile);
    std::string_view line;
    while (reader.next(line)) {
        appendCsvLine(csv.buffer(), line);
        csv.buffer().append("\r\n", 2);
        csv.flushIfFull();
    }
    csv.flush();
}

void run(const Options &options)
{
    // Refuse before anything is read or written.
    for (const QString &target : {options.output, options.dxf, options.cadDxf}) {
        if (target.isEmpty())
            continue;
        // Only a regular file can be replaced atomically; a folder or a
        // device in the output's place is never renamed over.
        const QFileInfo info(target);
        if (info.exists() && !info.isFile()) {
            const QString reason = info.isDir() ? QStringLiteral("Is a directory") : QStringLiteral("Not a regular file");
            throw FileError{target, 0, cannotCreateMessage(target, reason)};
        }
        if (info.exists() && !options.force)
            throw FileError{target, 0, QStringLiteral("the file exists; use --force to replace it")};
    }

    std::unique_ptr<LineReader> reader;
    try {
        reader = std::make_unique<LineReader>(options.input);
    } catch (const KolmoError &e) {
        throw FileError{options.input, 0, e.message()};
    }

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
    }

    try {
        if (options.command == u"ncn")
            convertRaw(*reader, out, dxf.get(), options.input, cad ? &*cad : nullptr, &fingerprint);
        else
            convertCoordinates(*reader, out);
    } catch (const KolmoError &e) {   // a read error
        throw FileError{options.input, reader->lineNumber() + 1, e.message()};
    }
    if (cad)
        writeCadDrawingPass(options.input, *cadFile, *cad, fingerprint);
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
    placeAll(files);
}

} // namespace

int runBatch(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options options;
    const QString usageError = parseArguments(args, options);
    if (options.help) {
        out << Usage;
        out.flush();
        return 0;
    }
    if (!usageError.isEmpty()) {
        err << "kolmo-convert: " << usageError << "\n\n" << Usage;
        err.flush();
        return 2;
    }
    try {
        run(options);
    } catch (const FileError &e) {
        err << e.file;
        if (e.line > 0)
            err << ':' << e.line;
        err << ": " << e.message << '\n';
        err.flush();
        return 1;
    }
    return 0;
}
