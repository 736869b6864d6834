// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/files/OutputFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype WritebackSize = 8 << 20;

// Longest file name the file systems take, in bytes.
constexpr qsizetype NameMax = NAME_MAX;
// ".NAME" + ".kolmo-" + at most seven base-36 digits (or "journal").
constexpr qsizetype HiddenOverhead = 1 + 7 + 7;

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

QString absolutePath(const QString &path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// The message of a failed write: past the file-size limit it says so.
QString writeErrorText(int error)
{
    return error == EFBIG ? QStringLiteral("Stream write error. ") + qt_error_string(EFBIG)
                          : QStringLiteral("Stream write error");
}

// ---- Signals ---------------------------------------------------------------

const int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Names of the hidden files that exist now; only changed with the cleanup
// signals blocked, so the handler never sees a half-made entry. Atomic slots:
// two threads (settings saved from two) may register at once.
constexpr int MaxHiddenFiles = 64;
std::atomic<const char *> g_hiddenFiles[MaxHiddenFiles];

void removeHiddenFilesAndEnd(int signal)
{
    for (const auto &slot : g_hiddenFiles)
        if (const char *name = slot.load())
            ::unlink(name);
    // The handler was reset on entry and the signal is not blocked: it now
    // ends the program with its usual status.
    ::raise(signal);
}

sigset_t cleanupSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : CleanupSignals)
        sigaddset(&set, signal);
    return set;
}

// Blocks the cleanup signals for its lifetime; one that comes meanwhile is
// handled when they are unblocked.
class SignalBlocker
{
public:
    SignalBlocker()
    {
        const sigset_t set = cleanupSet();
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
    for (auto &slot : g_hiddenFiles) {
        const char *empty = nullptr;
        if (slot.compare_exchange_strong(empty, name))
            return;
    }
}

void forgetHiddenFile(const char *name)
{
    const SignalBlocker blocked;
    for (auto &slot : g_hiddenFiles) {
        const char *expected = name;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

std::atomic<int> g_guardDepth{0};
struct sigaction g_oldActions[std::size(CleanupSignals)];
struct sigaction g_oldFileSize;

// ---- File-system steps -----------------------------------------------------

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

// Every byte of a finished file reaches the disk before it takes a name.
bool syncData(int fd) { return stepAllowed(OutputStep::Sync) && ::fdatasync(fd) == 0; }

bool writeLoop(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t done = stepAllowed(OutputStep::Write) ? ::write(fd, data, size) : -1;
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        data += done;
        size -= size_t(done);
    }
    return true;
}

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
            ok = writeLoop(out, block.data(), size_t(got));
            if (!ok)
                break;
        }
    }
    ok = ok && syncData(out);
    const int error = errno;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        ::unlink(to.constData());
        errno = error;
    }
    return ok;
}

// The start of every hidden name beside `target`: "/folder/.NAME.kolmo-".
// A name too long for that is cut (at a character's start) and marked with a
// digest of the whole name, so that two long names that differ only at their
// ends never share hidden names (their journals above all).
QByteArray hiddenPrefixOf(const QString &target)
{
    const QFileInfo info(target);
    QByteArray name = QFile::encodeName(info.fileName());
    if (name.size() > NameMax - HiddenOverhead) {
        const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(8);
        qsizetype cut = NameMax - HiddenOverhead - 1 - digest.size();
        while (cut > 0 && (uchar(name[cut]) & 0xC0) == 0x80)
            --cut;
        name = name.left(cut) + '~' + digest;
    }
    return QFile::encodeName(info.absolutePath()) + "/." + name + ".kolmo-";
}

QByteArray randomHiddenName(const QByteArray &prefix)
{
    // Seven base-36 digits at most: 36^7 > 2^32.
    return prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// The file a link to a file leads to; any other name as it is.
QString followedTarget(const QString &target)
{
    const QFileInfo info(target);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
}

QByteArray journalPathOf(const QString &target) { return hiddenPrefixOf(followedTarget(target)) + "journal"; }

// A file's identity as a journal writes it: "device:inode".
QByteArray identity(dev_t device, ino_t inode)
{
    return QByteArray::number(qulonglong(device)) + ':' + QByteArray::number(qulonglong(inode));
}

} // namespace

void setOutputFault(std::function<int(OutputStep)> fault) { outputFault() = std::move(fault); }

QString cannotOpenMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(absolutePath(path), reason);
}

QString cannotCreateMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(absolutePath(path), reason);
}

QString linkLeadingNowhere(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode) || ::stat(name.constData(), &st) == 0)
        return {};
    return errno == ELOOP ? qt_error_string(ELOOP) : QStringLiteral("Dangling symbolic link");
}

void checkOutputTarget(const QString &path, bool replacing)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return;
    if (!replacing)
        throw OutputError(path, QStringLiteral("the file exists; use --force to replace it"));
    // Only a regular file can be replaced atomically: a folder, a device or a
    // pipe in the output's place is never renamed over. A link is followed;
    // one that leads to no file is neither replaced nor written through.
    QString reason = linkLeadingNowhere(path);
    if (reason.isEmpty() && ::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            reason = qt_error_string(EISDIR);
        else if (!S_ISREG(st.st_mode))
            reason = QStringLiteral("Not a regular file");
    }
    if (!reason.isEmpty())
        throw OutputError(path, cannotCreateMessage(path, reason));
}

// ---- OutputSignalGuard -----------------------------------------------------

const std::vector<int> &OutputSignalGuard::cleanupSignals()
{
    static const std::vector<int> list(std::begin(CleanupSignals), std::end(CleanupSignals));
    return list;
}

OutputSignalGuard::OutputSignalGuard()
{
    if (g_guardDepth.fetch_add(1) > 0)
        return;
    struct sigaction action = {};
    action.sa_handler = removeHiddenFilesAndEnd;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(CleanupSignals); ++i) {
        sigaction(CleanupSignals[i], nullptr, &g_oldActions[i]);
        // A signal the caller ignores stays ignored.
        if (g_oldActions[i].sa_handler != SIG_IGN)
            sigaction(CleanupSignals[i], &action, nullptr);
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &g_oldFileSize);
}

OutputSignalGuard::~OutputSignalGuard()
{
    if (g_guardDepth.fetch_sub(1) > 1)
        return;
    for (size_t i = 0; i < std::size(CleanupSignals); ++i)
        sigaction(CleanupSignals[i], &g_oldActions[i], nullptr);
    sigaction(SIGXFSZ, &g_oldFileSize, nullptr);
}

// ---- StagedFile ------------------------------------------------------------

struct StagedFile::Private
{
    QString target;
    QByteArray targetPath;
    QByteArray tempPath;     // the hidden name, while the file has one
    QByteArray backupPath;   // where an old target is kept while placing
    QByteArray hiddenPrefix;
    QString writeError;
    int fd = -1;
    bool placed = false;
    bool unnamed = false;
    bool replacing = false;
    qsizetype unsynced = 0;
    dev_t device = 0;
    ino_t inode = 0;

    // Call with the cleanup signals blocked: gives an unnamed file a hidden
    // name, so that it can replace its target by a rename. Returns 0 or the errno.
    int nameHidden()
    {
        if (!unnamed || !tempPath.isEmpty())
            return 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            tempPath = randomHiddenName(hiddenPrefix);
            if (linkDescriptor(fd, tempPath)) {
                rememberHiddenFile(tempPath.constData());
                return 0;
            }
            if (errno != EEXIST)
                break;
        }
        const int error = errno;
        tempPath.clear();
        return error;
    }
};

StagedFile::StagedFile(const QString &target, bool replacing) : d(new Private)
{
    d->replacing = replacing;
    // A link is followed, as the window's save does: the file it names is replaced.
    d->target = followedTarget(target);
    d->targetPath = QFile::encodeName(d->target);
    d->hiddenPrefix = hiddenPrefixOf(d->target);
    d->backupPath = randomHiddenName(d->hiddenPrefix);

    // A new file gets 0666 narrowed by the umask; a replaced one keeps its mode.
    mode_t mode = 0666;
    struct stat st;
    const bool keepMode = replacing && ::stat(d->targetPath.constData(), &st) == 0;
    if (keepMode)
        mode = st.st_mode & 07777;
    const QByteArray folder = QFile::encodeName(QFileInfo(d->target).absolutePath());
    if (stepAllowed(OutputStep::CreateUnnamed))
        d->fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (d->fd >= 0) {
        d->unnamed = true;
    } else {
        for (int attempt = 0; attempt < 100 && d->fd < 0; ++attempt) {
            d->tempPath = randomHiddenName(d->hiddenPrefix);
            const SignalBlocker blocked;
            if (stepAllowed(OutputStep::CreateNamed))
                d->fd = ::open(d->tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (d->fd >= 0)
                rememberHiddenFile(d->tempPath.constData());
            else if (errno != EEXIST)
                break;
        }
        if (d->fd < 0) {
            const int error = errno;
            d->tempPath.clear();
            delete d;
            throw OutputError(target, cannotCreateMessage(target, qt_error_string(error)));
        }
    }
    if (keepMode)
        (void)::fchmod(d->fd, mode);
    if (::fstat(d->fd, &st) == 0) {
        d->device = st.st_dev;
        d->inode = st.st_ino;
    }
    setOpenMode(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

StagedFile::~StagedFile()
{
    if (d->fd >= 0)
        ::close(d->fd);
    if (!d->placed && !d->tempPath.isEmpty()) {
        ::unlink(d->tempPath.constData());
        forgetHiddenFile(d->tempPath.constData());
    }
    delete d;
}

const QString &StagedFile::writeError() const { return d->writeError; }

const QString &StagedFile::target() const { return d->target; }

qint64 StagedFile::writeData(const char *data, qint64 size)
{
    if (!d->writeError.isEmpty())
        return -1;
    if (!writeLoop(d->fd, data, size_t(size))) {
        d->writeError = writeErrorText(errno);
        setErrorString(d->writeError);
        return -1;
    }
    // Start writing the pages to the disk while the conversion goes on, so
    // that little is left for the final sync.
    d->unsynced += size;
    if (d->unsynced >= WritebackSize) {
        ::sync_file_range(d->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        d->unsynced = 0;
    }
    return size;
}

void StagedFile::writeAll(const char *data, qint64 size)
{
    if (size > 0 && writeData(data, size) != size)
        throw OutputError(d->target, d->writeError);
}

void StagedFile::finish()
{
    if (!d->writeError.isEmpty())
        throw OutputError(d->target, d->writeError);
    if (!syncData(d->fd))
        throw OutputError(d->target, writeErrorText(errno));
}

// ---- Placement -------------------------------------------------------------

class Placement
{
public:
    explicit Placement(const std::vector<StagedFile *> &files) : m_files(files) {}

    ~Placement()
    {
        for (const int fd : m_journalFds)
            ::close(fd);
    }

    void run(int *takenSignal)
    {
        const SignalBlocker blocked;
        m_placed.reserve(m_files.size());
        // Several outputs: each gets its hidden name and the journal names
        // them all before any target changes.
        if (m_files.size() > 1) {
            for (StagedFile *file : m_files)
                if (const int error = file->d->nameHidden())
                    fail(file, error);
            writeJournals();
        }
        for (StagedFile *file : m_files)
            place(file);
        // Every output is in place: the old files go, then the journals.
        for (const Placed &p : m_placed) {
            if (p.undo != Undo::RemoveNew) {
                ::unlink(p.old.constData());
                forgetHiddenFile(p.old.constData());
            }
        }
        removeJournals();
        if (takenSignal) {
            *takenSignal = 0;
            sigset_t pending;
            sigpending(&pending);
            for (int signal : CleanupSignals) {
                if (sigismember(&pending, signal)) {
                    sigset_t one;
                    sigemptyset(&one);
                    sigaddset(&one, signal);
                    const timespec now = {0, 0};
                    if (sigtimedwait(&one, nullptr, &now) == signal)
                        *takenSignal = signal;
                }
            }
        }
    }

private:
    enum class Undo { RemoveNew, SwapBack, RestoreBackup };
    struct Placed
    {
        StagedFile *file;
        Undo undo;
        QByteArray old;   // where the replaced file is kept until the end
    };

    // Takes back what was placed, removes the journals and throws.
    [[noreturn]] void fail(StagedFile *file, int error, const QString &reason = {})
    {
        QStringList kept, left;
        for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it) {
            const QByteArray &target = it->file->d->targetPath;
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
        // Nothing of this run is to be completed later: what could not be
        // taken back is named in the message instead.
        removeJournals();
        QString message = cannotCreateMessage(file->target(), reason.isEmpty() ? qt_error_string(error) : reason);
        if (!kept.isEmpty())
            message += QStringLiteral("; the old file is kept as ") + kept.join(QStringLiteral(", "));
        if (!left.isEmpty())
            message += QStringLiteral("; the new file could not be removed: ") + left.join(QStringLiteral(", "));
        throw OutputError(file->target(), message);
    }

    // The journal: each output's target, hidden new file and backup name,
    // the new file's identity and the identity of the file it replaces
    // ("-" for none), then "end". Written and synced beside every target; a
    // placement begins only once all are complete.
    void writeJournals()
    {
        QByteArray text = "kolmo placement 1\n";
        for (const StagedFile *file : m_files) {
            const auto *d = file->d;
            struct stat old;
            const QByteArray replaced = ::lstat(d->targetPath.constData(), &old) == 0 ? identity(old.st_dev, old.st_ino)
                                                                                     : QByteArray("-");
            text += d->targetPath.toPercentEncoding() + '\t' + d->tempPath.toPercentEncoding() + '\t'
                    + d->backupPath.toPercentEncoding() + '\t' + identity(d->device, d->inode) + '\t' + replaced + '\n';
        }
        text += "end\n";
        for (StagedFile *file : m_files) {
            const QByteArray path = journalPathOf(file->d->target);
            const int fd = stepAllowed(OutputStep::Journal)
                ? ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                : -1;
            if (fd < 0)
                fail(file, errno);
            m_journals.push_back(path);
            m_journalFds.push_back(fd);
            // Held while placing, so that no other run takes the journal for a dead one's.
            ::flock(fd, LOCK_EX | LOCK_NB);
            if (!writeLoop(fd, text.constData(), size_t(text.size())) || !syncData(fd))
                fail(file, errno);
        }
    }

    void removeJournals()
    {
        for (const QByteArray &path : m_journals)
            ::unlink(path.constData());
        m_journals.clear();
    }

    // A new target gets the file by a link or rename that never replaces; an
    // old one is swapped with it atomically where the file system can, and
    // otherwise replaced by a rename once a backup (a hard link, or failing
    // that a copy) is made.
    void place(StagedFile *file)
    {
        auto *d = file->d;
        const QByteArray &target = d->targetPath;
        struct stat st;
        bool exists = ::lstat(target.constData(), &st) == 0;
        if (!exists) {
            // A name that is taken meanwhile is not replaced.
            const bool done = d->tempPath.isEmpty()
                ? linkDescriptor(d->fd, target)
                : renameFile(d->tempPath, target, RENAME_NOREPLACE)
                      || (flagUnsupported(errno) && renameFile(d->tempPath, target));
            if (done) {
                if (!d->tempPath.isEmpty())
                    forgetHiddenFile(d->tempPath.constData());
                d->placed = true;
                m_placed.push_back({file, Undo::RemoveNew, {}});
                return;
            }
            if (errno != EEXIST)
                fail(file, errno);
            exists = ::lstat(target.constData(), &st) == 0;
        }
        if (!d->replacing)
            fail(file, 0, QStringLiteral("the file exists; use --force to replace it"));
        if (!exists || !S_ISREG(st.st_mode))
            fail(file, 0, QStringLiteral("Not a regular file"));
        if (const int error = d->nameHidden())
            fail(file, error);
        if (renameFile(d->tempPath, target, RENAME_EXCHANGE)) {
            // The old file now has the hidden name.
            d->placed = true;
            m_placed.push_back({file, Undo::SwapBack, d->tempPath});
            return;
        }
        if (!flagUnsupported(errno))
            fail(file, errno);
        const QByteArray &backup = d->backupPath;
        rememberHiddenFile(backup.constData());
        if (!linkFile(target, backup) && !copyFile(target, backup, st.st_mode & 07777)) {
            const int error = errno;
            forgetHiddenFile(backup.constData());
            fail(file, error);
        }
        if (!renameFile(d->tempPath, target)) {
            const int error = errno;
            ::unlink(backup.constData());
            forgetHiddenFile(backup.constData());
            fail(file, error);
        }
        forgetHiddenFile(d->tempPath.constData());
        d->placed = true;
        m_placed.push_back({file, Undo::RestoreBackup, backup});   // shares the registered bytes
    }

    const std::vector<StagedFile *> &m_files;
    std::vector<Placed> m_placed;
    std::vector<QByteArray> m_journals;
    std::vector<int> m_journalFds;
};

void placeOutputs(const std::vector<StagedFile *> &files, int *takenSignal)
{
    Placement(files).run(takenSignal);
}

QStringList completeInterruptedPlacement(const QString &target)
{
    const QByteArray journal = journalPathOf(target);
    const int fd = ::open(journal.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QFile file;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);   // another run is placing it now
        return {};
    }
    const QByteArrayList lines = file.readAll().split('\n');
    const auto cannot = [&](int error) {
        return OutputError(target, cannotCreateMessage(target, qt_error_string(error))
                                       + QStringLiteral("; the journal %1 stays").arg(QFile::decodeName(journal)));
    };
    // "header", entries, "end", and the empty text after the last line end.
    const bool complete = lines.size() >= 4 && lines.first() == "kolmo placement 1" && lines.at(lines.size() - 2) == "end";
    QStringList placed;
    std::vector<QByteArray> journals{journal};
    if (complete) {
        for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
            const QByteArrayList fields = lines.at(i).split('\t');
            if (fields.size() != 5)
                throw cannot(EINVAL);
            const QByteArray to = QByteArray::fromPercentEncoding(fields.at(0));
            const QByteArray staged = QByteArray::fromPercentEncoding(fields.at(1));
            const QByteArray backup = QByteArray::fromPercentEncoding(fields.at(2));
            const QByteArray &newFile = fields.at(3), &replaced = fields.at(4);
            struct stat st;
            const QByteArray now = ::lstat(to.constData(), &st) == 0 ? identity(st.st_dev, st.st_ino) : QByteArray("-");
            if (::lstat(staged.constData(), &st) == 0) {
                // The new file still waits under its hidden name: it takes
                // its place, unless another file has been put there since.
                // Under that name, any other file is an old one swapped out.
                if (identity(st.st_dev, st.st_ino) == newFile && now == replaced) {
                    if (!renameFile(staged, to))
                        throw cannot(errno);
                    placed.append(QFile::decodeName(to));
                } else {
                    ::unlink(staged.constData());
                }
            }
            ::unlink(backup.constData());
            journals.push_back(journalPathOf(QFile::decodeName(to)));
        }
    }
    for (const QByteArray &path : journals)
        ::unlink(path.constData());
    return placed;
}
