#include "cli/BatchConvert.h"

#include "app/KolmoError.h"
#include "app/Version.h"
#include "conversion/DxfStream.h"
#include "conversion/RecordFormats.h"
#include "conversion/TextFile.h"

#include <QCommandLineParser>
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
    "  kolmo-convert ncn RAWFILE -o OUT.ncn [--dxf OUT.dxf] [--force]\n"
    "  kolmo-convert csv NCNFILE -o OUT.csv [--force]\n"
    "\n"
    "ncn   converts a raw point list (.MES, or a raw .csv) into fixed-column NCN\n"
    "      records; with --dxf it also writes the points as a DXF drawing.\n"
    "csv   converts an NCN coordinate file into comma-separated records.\n"
    "\n"
    "Options:\n"
    "  -o FILE      the output file\n"
    "  --dxf FILE   also write the DXF drawing (ncn only)\n"
    "  --force      replace existing output files\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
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
    bool force = false;
    bool help = false;
    bool version = false;
};

// An option as the messages spell it: "-o", "--dxf".
QString spelling(const QCommandLineOption &option)
{
    const QString name = option.names().constFirst();
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The message for a value option given without its value.
QString missingValue(const QCommandLineOption &option)
{
    const QString needed = option.valueName() == u"FILE" ? QStringLiteral("a file name") : QStringLiteral("a value");
    return QStringLiteral("option '%1' needs %2").arg(spelling(option), needed);
}

// The argument (before "--") in which the parser found the unknown option `name`.
QString unknownArgument(const QStringList &args, const QString &name)
{
    for (const QString &arg : args) {
        if (arg == u"--")
            break;
        if (arg.size() > 1 && arg.startsWith(u'-')) {
            const QString written = arg.mid(arg.startsWith(u"--") ? 2 : 1).section(u'=', 0, 0);
            if (written == name)
                return arg;
        }
    }
    return name;
}

// Reads the arguments; returns the usage error, or an empty text.
QString parseArguments(const QStringList &args, Options &options)
{
    // Options that take a value, and switches; each a line of its own.
    const std::vector<std::pair<QCommandLineOption, QString *>> valueOptions = {
        {QCommandLineOption(QStringLiteral("o"), QString(), QStringLiteral("FILE")), &options.output},
        {QCommandLineOption(QStringLiteral("dxf"), QString(), QStringLiteral("FILE")), &options.dxf},
    };
    const std::vector<std::pair<QCommandLineOption, bool *>> switches = {
        {QCommandLineOption(QStringLiteral("force")), &options.force},
        {QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}), &options.help},
        {QCommandLineOption(QStringLiteral("version")), &options.version},
    };

    QCommandLineParser parser;
    // "-fast" is one unknown option, not four letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const auto &[option, target] : valueOptions)
        parser.addOption(option);
    for (const auto &[option, target] : switches)
        parser.addOption(option);
    // The parser takes the first argument for the program's name.
    const bool parsed = parser.parse(QStringList(QStringLiteral("kolmo-convert")) + args);

    for (const auto &[option, target] : switches)
        *target = parser.isSet(option);
    if (options.help || options.version)
        return {};
    if (!parsed) {
        if (!parser.unknownOptionNames().isEmpty())
            return QStringLiteral("unknown option '%1'").arg(unknownArgument(args, parser.unknownOptionNames().constFirst()));
        // A value option as the last argument has no value to take.
        for (const auto &[option, target] : valueOptions)
            if (!args.isEmpty() && spelling(option) == args.constLast())
                return missingValue(option);
        for (const auto &[option, target] : switches)
            for (const QString &arg : args)
                if (arg.startsWith(spelling(option) + u'='))
                    return QStringLiteral("option '%1' takes no value").arg(spelling(option));
        return parser.errorText();
    }
    for (const auto &[option, target] : valueOptions) {
        const QStringList values = parser.values(option);
        if (values.isEmpty())
            continue;
        if (values.constFirst().isEmpty())
            return missingValue(option);
        if (values.size() > 1)
            return QStringLiteral("option '%1' given twice").arg(spelling(option));
        *target = values.constFirst();
    }

    QStringList positional = parser.positionalArguments();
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
void convertRaw(LineReader &reader, StagedFile &ncnFile, StagedFile *dxfFile, const QString &input)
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
        if (!point)
            continue;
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
    for (const QString &target : {options.output, options.dxf}) {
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

    try {
        if (options.command == u"ncn")
            convertRaw(*reader, out, dxf.get(), options.input);
        else
            convertCoordinates(*reader, out);
    } catch (const KolmoError &e) {   // a read error
        throw FileError{options.input, reader->lineNumber() + 1, e.message()};
    }
    out.finish();
    if (dxf)
        dxf->finish();
    std::vector<StagedFile *> files{&out};
    if (dxf)
        files.push_back(dxf.get());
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
