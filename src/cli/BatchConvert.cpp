// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "cli/BatchConvert.h"

#include "core/KolmoError.h"
#include "core/app/Version.h"
#include "core/records/CadDrawing.h"
#include "core/records/DxfStream.h"
#include "core/records/NumberEntry.h"
#include "core/records/RecordFormats.h"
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
    const QString name = option.names().constFirst();
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The message for a value option given without its value.
QString missingValue(const QCommandLineOption &option)
{
    const QString needed = option.valueName() == u"FILE" ? QStringLiteral("a file name") : QStringLiteral("a number");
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
        {QCommandLineOption(QStringLiteral("cad-dxf"), QString(), QStringLiteral("FILE")), &options.cadDxf},
    };
    // The drawing for CAD: number options, checked against their ranges.
    enum class CadNumber { TextHeight, Decimals, LabelOffset, LineGap, Contours, IndexEvery, MaxEdge };
    const std::vector<std::pair<QCommandLineOption, CadNumber>> cadNumbers = {
        {QCommandLineOption(QStringLiteral("cad-text-height"), QString(), QStringLiteral("M")), CadNumber::TextHeight},
        {QCommandLineOption(QStringLiteral("cad-decimals"), QString(), QStringLiteral("N")), CadNumber::Decimals},
        {QCommandLineOption(QStringLiteral("cad-label-offset"), QString(), QStringLiteral("M")), CadNumber::LabelOffset},
        {QCommandLineOption(QStringLiteral("cad-line-gap"), QString(), QStringLiteral("M")), CadNumber::LineGap},
        {QCommandLineOption(QStringLiteral("cad-contours"), QString(), QStringLiteral("M")), CadNumber::Contours},
        {QCommandLineOption(QStringLiteral("cad-index-every"), QString(), QStringLiteral("N")), CadNumber::IndexEvery},
        {QCommandLineOption(QStringLiteral("cad-max-edge"), QString(), QStringLiteral("M")), CadNumber::MaxEdge},
    };
    const std::vector<std::pair<QCommandLineOption, bool *>> switches = {
        {QCommandLineOption(QStringLiteral("force")), &options.force},
        {QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}), &options.help},
        {QCommandLineOption(QStringLiteral("version")), &options.version},
        {QCommandLineOption(QStringLiteral("cad-layer-per-code")), &options.cad.layerPerCode},
        {QCommandLineOption(QStringLiteral("cad-blocks")), &options.cad.pointBlocks},
        {QCommandLineOption(QStringLiteral("cad-tin")), &options.surface.triangles},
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
        for (const auto &[option, which] : cadNumbers)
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
    if (options.cad.layerPerCode)
        options.cadOption = QStringLiteral("--cad-layer-per-code");
    if (options.cad.pointBlocks)
        options.cadOption = QStringLiteral("--cad-blocks");
    if (options.surface.triangles)
        options.cadOption = QStringLiteral("--cad-tin");
    for (const auto &[option, which] : cadNumbers) {
        const QStringList values = parser.values(option);
        if (values.isEmpty())
            continue;
        if (values.size() > 1)
            return QStringLiteral("option '%1' given twice").arg(spelling(option));
        bool ok = false;
        // Lengths read as the window's entries do: "1,5" and "1.5" alike.
        const auto length = [&ok](const QString &text) {
            try {
                const double value = readTypedNumber(QString(), text);
                ok = true;
                return value;
            } catch (const KolmoError &) {
                return 0.0;
            }
        };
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
        try {
            options.cad.check();
            options.surface.check();
        } catch (const KolmoError &e) {
            return QStringLiteral("option '%1': %2").arg(spelling(option), e.message());
        }
        options.cadOption = spelling(option);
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

// ---- Faults and signals ------------------------------------------------------

std::function<int(OutputStep)> &outputFault()
{
    static std::function<int(OutputStep)> fault;
    return fault;
}

// Runs the test's fault for the step: false (errno set) when the step is to fail.
bool stepAllowed(OutputStep step)
{
    const auto &fault = outputFault();
    if (!fault)
        return true;
    if (const int error = fault(step)) {
        errno = error;
        return false;
    }
    return true;
}

// The signals after which the hidden files of a run are removed before the
// program ends as the signal would end it.
constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Names of the hidden files that exist now; only changed with the signals
// above blocked, so the handler never sees a half-made entry.
constexpr int MaxHiddenFiles = 64;
const char *g_hiddenFiles[MaxHiddenFiles];

void removeHiddenFilesAndEnd(int signal)
{
    for (const char *name : g_hiddenFiles)
        if (name)
            ::unlink(name);
    // The handler was reset on entry and the signal is not blocked: it now
    // ends the program with its usual status.
    ::raise(signal);
}

// Blocks the cleanup signals for its lifetime; one that comes meanwhile is
// handled when they are unblocked.
class SignalBlocker
{
public:
    SignalBlocker()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : CleanupSignals)
            sigaddset(&set, signal);
        sigprocmask(SIG_BLOCK, &set, &m_old);
    }
    ~SignalBlocker() { sigprocmask(SIG_SETMASK, &m_old, nullptr); }
    SignalBlocker(const SignalBlocker &) = delete;
    SignalBlocker &operator=(const SignalBlocker &) = delete;

private:
    sigset_t m_old;
};

// Call with the cleanup signals blocked; `name` stays valid until forgotten.
void rememberHiddenFile(const char *name)
{
    for (const char *&slot : g_hiddenFiles) {
        if (!slot) {
            slot = name;
            return;
        }
    }
}

void forgetHiddenFile(const char *name)
{
    const SignalBlocker blocked;
    for (const char *&slot : g_hiddenFiles)
        if (slot == name)
            slot = nullptr;
}

// Removes the hidden files on the cleanup signals while a run lasts.
class SignalCleanup
{
public:
    SignalCleanup()
    {
        struct sigaction action = {};
        action.sa_handler = removeHiddenFilesAndEnd;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(CleanupSignals); ++i) {
            sigaction(CleanupSignals[i], nullptr, &m_old[i]);
            // A signal the caller ignores stays ignored.
            if (m_old[i].sa_handler != SIG_IGN)
                sigaction(CleanupSignals[i], &action, nullptr);
        }
    }
    ~SignalCleanup()
    {
        for (size_t i = 0; i < std::size(CleanupSignals); ++i)
            sigaction(CleanupSignals[i], &m_old[i], nullptr);
    }
    SignalCleanup(const SignalCleanup &) = delete;
    SignalCleanup &operator=(const SignalCleanup &) = delete;

private:
    struct sigaction m_old[std::size(CleanupSignals)];
};

// ---- File-system steps ---------------------------------------------------

int openUnnamed(const QByteArray &folder, mode_t mode)
{
    if (!stepAllowed(OutputStep::CreateUnnamed))
        return -1;
    return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Gives an unnamed file a name; fails with EEXIST when the name is taken.
bool linkDescriptor(int fd, const QByteArray &name)
{
    if (!stepAllowed(OutputStep::Link))
        return false;
    if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without the right to link by descriptor, through its /proc entry.
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

bool linkFile(const QByteArray &from, const QByteArray &to)
{
    return stepAllowed(OutputStep::Link) && ::link(from.constData(), to.constData()) == 0;
}

bool renameFile(const QByteArray &from, const QByteArray &to, unsigned flags = 0)
{
    if (!stepAllowed(flags == RENAME_EXCHANGE ? OutputStep::Exchange : OutputStep::Rename))
        return false;
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) == 0;
}

bool removeFile(const QByteArray &name) { return stepAllowed(OutputStep::Remove) && ::unlink(name.constData()) == 0; }

// Is the failed rename's flag unknown to the kernel or the file system?
bool flagUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// Copies `from` to the new file `to` (mode kept) and syncs it; on failure
// nothing stays at `to`.
bool copyFile(const QByteArray &from, const QByteArray &to, mode_t mode)
{
    if (!stepAllowed(OutputStep::Copy))
        return false;
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    bool ok = true;
    bool copied = false;   // has the kernel copied any bytes?
    for (;;) {
        const ssize_t done = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (done > 0)
            copied = true;
        if (done == 0)
            break;
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0) {
            ok = !copied && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP);
            break;
        }
    }
    if (ok && !copied) {
        // Where the kernel cannot copy, a block at a time.
        std::vector<char> block(1 << 20);
        for (;;) {
            const ssize_t got = ::read(in, block.data(), block.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            for (ssize_t put = 0; ok && put < got;) {
                const ssize_t done = ::write(out, block.data() + put, size_t(got - put));
                if (done > 0)
                    put += done;
                else if (!(done < 0 && errno == EINTR))
                    ok = false;
            }
            if (!ok)
                break;
        }
    }
    ok = ok && ::fdatasync(out) == 0;
    const int error = errno;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        ::unlink(to.constData());
        errno = error;
    }
    return ok;
}

// ---- Staged outputs ------------------------------------------------------

// An output written to a file that has no name yet (or, where the file system
// cannot make unnamed files, a hidden name beside its target), which takes
// the target's place only when every output is complete (placeAll). Until
// then the target is untouched, and nothing of the output is visible.
class StagedFile
{
public:
    explicit StagedFile(const QString &target, bool replacing) : m_replacing(replacing)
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
        m_hiddenPrefix = prefix + ".kolmo-";
        m_fd = openUnnamed(QFile::encodeName(targetInfo.absolutePath()), mode);
        if (m_fd >= 0) {
            m_unnamed = true;
        } else {
            for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
                m_tempPath = hiddenName();
                const SignalBlocker blocked;
                if (stepAllowed(OutputStep::CreateNamed))
                    m_fd = ::open(m_tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
                if (m_fd >= 0)
                    rememberHiddenFile(m_tempPath.constData());
                else if (errno != EEXIST)
                    break;
            }
            if (m_fd < 0) {
                const int error = errno;
                m_tempPath.clear();
                throw FileError{target, 0, cannotCreateMessage(target, qt_error_string(error))};
            }
        }
        if (keepMode)
            (void)::fchmod(m_fd, mode);
    }
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    ~StagedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_placed && !m_tempPath.isEmpty()) {
            ::unlink(m_tempPath.constData());
            forgetHiddenFile(m_tempPath.constData());
        }
    }

    void write(const QByteArray &bytes)
    {
        const char *p = bytes.constData();
        size_t left = size_t(bytes.size());
        while (left > 0) {
            const ssize_t done = stepAllowed(OutputStep::Write) ? ::write(m_fd, p, left) : -1;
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
    // An unnamed file stays open: its descriptor is what gives it a name.
    void finish()
    {
        if (!stepAllowed(OutputStep::Sync) || ::fdatasync(m_fd) != 0)
            throw FileError{m_target, 0, QStringLiteral("Stream write error")};
        if (!m_unnamed) {
            const bool closed = ::close(m_fd) == 0;
            m_fd = -1;
            if (!closed)
                throw FileError{m_target, 0, QStringLiteral("Stream write error")};
        }
    }

    const QString &target() const { return m_target; }
    const QByteArray &targetPath() const { return m_targetPath; }
    const QByteArray &tempPath() const { return m_tempPath; }
    bool replacing() const { return m_replacing; }
    bool unnamed() const { return m_unnamed; }
    int descriptor() const { return m_fd; }
    void setPlaced() { m_placed = true; }

    // A name for a hidden file beside the target.
    QByteArray hiddenName() const
    {
        return m_hiddenPrefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    }

    // Call with the cleanup signals blocked: gives the unnamed file a hidden
    // name, so that it can replace the target by a rename. Returns 0 or the errno.
    int nameHidden()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_tempPath = hiddenName();
            if (linkDescriptor(m_fd, m_tempPath)) {
                rememberHiddenFile(m_tempPath.constData());
                return 0;
            }
            if (errno != EEXIST)
                break;
        }
        const int error = errno;
        m_tempPath.clear();
        return error;
    }

private:
    QString m_target;
    QByteArray m_targetPath;
    QByteArray m_tempPath;   // the hidden name, while the file has one
    QByteArray m_hiddenPrefix;
    int m_fd = -1;
    bool m_placed = false;
    bool m_unnamed = false;
    bool m_replacing = false;
    qsizetype m_unsynced = 0;
};

// Puts every finished output in its target's place, all or nothing. A new
// target gets the file by a link or rename that never replaces; an old one is
// swapped with it atomically, where the file system can, and otherwise
// replaced by a rename once a backup (a hard link, or failing that a copy) is
// made. Should a later output fail, the ones already placed are taken back, so
// the targets end as they were. The cleanup signals wait meanwhile.
void placeAll(const std::vector<StagedFile *> &files)
{
    enum class Undo { RemoveNew, SwapBack, RestoreBackup };
    struct Placed
    {
        StagedFile *file;
        Undo undo;
        QByteArray old;   // where the replaced file is kept until the end
    };
    const SignalBlocker blocked;
    std::vector<Placed> placed;
    placed.reserve(files.size());

    const auto fail = [&placed](StagedFile *file, int error, const QString &reason = {}) {
        QStringList kept, left;
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            const QByteArray &target = it->file->targetPath();
            if (it->undo == Undo::RemoveNew) {
                if (!removeFile(target))
                    left.append(it->file->target());
                continue;
            }
            // The old file comes back; should that fail, it stays, never
            // removed, under its hidden name.
            if (!renameFile(it->old, target))
                kept.append(QFile::decodeName(it->old));
            forgetHiddenFile(it->old.constData());
        }
        QString message = cannotCreateMessage(file->target(), reason.isEmpty() ? qt_error_string(error) : reason);
        if (!kept.isEmpty())
            message += QStringLiteral("; the old file is kept as ") + kept.join(QStringLiteral(", "));
        if (!left.isEmpty())
            message += QStringLiteral("; the new file could not be removed: ") + left.join(QStringLiteral(", "));
        throw FileError{file->target(), 0, message};
    };

    for (StagedFile *file : files) {
        const QByteArray &target = file->targetPath();
        struct stat st;
        bool exists = ::lstat(target.constData(), &st) == 0;
        if (!exists) {
            // A name that is taken meanwhile is not replaced.
            const bool done = file->unnamed() ? linkDescriptor(file->descriptor(), target)
                                              : renameFile(file->tempPath(), target, RENAME_NOREPLACE)
                                                    || (flagUnsupported(errno) && renameFile(file->tempPath(), target));
            if (done) {
                if (!file->unnamed())
                    forgetHiddenFile(file->tempPath().constData());
                file->setPlaced();
                placed.push_back({file, Undo::RemoveNew, {}});
                continue;
            }
            if (errno != EEXIST)
                fail(file, errno);
            exists = ::lstat(target.constData(), &st) == 0;
        }
        if (!file->replacing())
            fail(file, 0, QStringLiteral("the file exists; use --force to replace it"));
        if (!exists || !S_ISREG(st.st_mode))
            fail(file, 0, QStringLiteral("Not a regular file"));
        if (file->unnamed()) {
            if (const int error = file->nameHidden())
                fail(file, error);
        }
        if (renameFile(file->tempPath(), target, RENAME_EXCHANGE)) {
            // The old file now has the hidden name.
            file->setPlaced();
            placed.push_back({file, Undo::SwapBack, file->tempPath()});
            continue;
        }
        if (!flagUnsupported(errno))
            fail(file, errno);
        const QByteArray backup = file->hiddenName();
        rememberHiddenFile(backup.constData());
        if (!linkFile(target, backup) && !copyFile(target, backup, st.st_mode & 07777)) {
            const int error = errno;
            forgetHiddenFile(backup.constData());
            fail(file, error);
        }
        if (!renameFile(file->tempPath(), target)) {
            const int error = errno;
            ::unlink(backup.constData());
            forgetHiddenFile(backup.constData());
            fail(file, error);
        }
        forgetHiddenFile(file->tempPath().constData());
        file->setPlaced();
        placed.push_back({file, Undo::RestoreBackup, backup});   // shares the registered bytes
    }
    // Every output is in place: the old files go.
    for (const Placed &p : placed) {
        if (p.undo != Undo::RemoveNew) {
            ::unlink(p.old.constData());
            forgetHiddenFile(p.old.constData());
        }
    }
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
// The plan positions of the records for the surface of the drawing for CAD,
// read back from their NCN lines as the window reads its listed records.
struct SurfacePoints
{
    std::vector<double> east, north, elevation;
    void add(QByteArrayView ncnLine)
    {
        const RecordWords words(ncnLine);
        double v[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            parseNumber(std::string_view(words.word[k + 1].data(), size_t(words.word[k + 1].size())), v[k]);
        east.push_back(v[0]);
        north.push_back(v[1]);
        elevation.push_back(v[2]);
    }
    SurfaceInput input() const { return {east.data(), north.data(), elevation.data(), qsizetype(east.size()), 0}; }
};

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
        // A name that exists in any form, a link to nowhere included, is
        // replaced only when asked.
        struct stat st;
        const bool taken = ::lstat(QFile::encodeName(target).constData(), &st) == 0;
        if (taken && !options.force)
            throw FileError{target, 0, QStringLiteral("the file exists; use --force to replace it")};
        if (!taken)
            continue;
        // Only a regular file can be replaced atomically; a folder or a
        // device in the output's place is never renamed over. A link is
        // followed; one that leads to no file is refused, neither replaced
        // nor written through.
        const QFileInfo info(target);
        QString reason = linkLeadingNowhere(target);
        if (reason.isEmpty() && info.isDir())
            reason = QStringLiteral("Is a directory");
        else if (reason.isEmpty() && !info.isFile())
            reason = QStringLiteral("Not a regular file");
        if (!reason.isEmpty())
            throw FileError{target, 0, cannotCreateMessage(target, reason)};
    }

    std::unique_ptr<LineReader> reader;
    try {
        reader = std::make_unique<LineReader>(options.input);
    } catch (const KolmoError &e) {
        throw FileError{options.input, 0, e.message()};
    }

    const SignalCleanup cleanup;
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
    SurfaceCadOptions surfaceOptions = options.surface;
    surfaceOptions.textHeight = options.cad.textHeight;

    try {
        if (options.command == u"ncn")
            convertRaw(*reader, out, dxf.get(), options.input, cad ? &*cad : nullptr, &fingerprint,
                       cad && options.surface.wanted() ? &surfacePoints : nullptr);
        else
            convertCoordinates(*reader, out);
    } catch (const KolmoError &e) {   // a read error
        throw FileError{options.input, reader->lineNumber() + 1, e.message()};
    } catch (const std::bad_alloc &) {
        // A line too long to hold: its memory goes before the message is made.
        const qint64 line = reader->lineNumber() + 1;
        reader.reset();
        throw FileError{options.input, line, QStringLiteral("Out of memory")};
    }
    std::optional<SurfaceCadEntities> surface;
    if (cad && options.surface.wanted()) {
        surface.emplace(surfacePoints.input(), surfaceOptions);
        surface->includeInExtents(*cad);
    }
    if (cad)
        writeCadDrawingPass(options.input, *cadFile, *cad, fingerprint, surface ? &*surface : nullptr);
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

void setOutputFault(std::function<int(OutputStep)> fault) { outputFault() = std::move(fault); }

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
    } catch (const std::bad_alloc &) {
        err << "kolmo-convert: Out of memory\n";
        err.flush();
        return 1;
    } catch (const std::exception &e) {
        err << "kolmo-convert: " << e.what() << '\n';
        err.flush();
        return 1;
    }
    return 0;
}
