#include "Platform/SettingsFolderLock.h"

#include "Platform/AtomicFile.h"
#include "Platform/LogStore.h"
#include "Platform/OwnerRights.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

void note(const QString& message, const QString& level = QString())
{
    LogStore::shared().append(QStringLiteral("SingleInstance"), message, level);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a lock file says of the copy that holds it: "<pid>\n<socket path>\n" (the path empty where it listens
// nowhere). Complete only when both lines are there.
struct Said {
    qint64 pid = 0;
    QString socket;
    bool complete = false;

    static QByteArray text(qint64 pid, const QString& socket)
    {
        return QByteArray::number(pid) + '\n' + QFile::encodeName(socket) + '\n';
    }
    static Said read(int fd)
    {
        char buffer[4096];
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
        Said said;
        if (n <= 0)
            return said;
        const QList<QByteArray> lines = QByteArray(buffer, n).split('\n');
        bool number = false;
        said.pid = lines.value(0).toLongLong(&number);
        said.complete = number && said.pid > 0 && lines.size() == 3 && lines[2].isEmpty();
        if (said.complete)
            said.socket = QFile::decodeName(lines[1]);
        return said;
    }
};

// What the lock file at `path` says; only a regular file is read: never through a link, never waiting on a pipe.
Said readLockFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    Said said;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        said = Said::read(fd);
    ::close(fd);
    return said;
}

// The process that holds an exclusive flock on the file `info` describes, from the kernel's lock table
// (/proc/locks); 0 when none is found there.
qint64 flockHolder(const struct stat& info)
{
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" after the number.
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK" || fields[3] != "WRITE")
            continue;
        const QList<QByteArray> where = fields[5].split(':');
        bool ok[4] = {};
        const qint64 pid = fields[4].toLongLong(&ok[0]);
        if (where.size() != 3)
            continue;
        const quint64 devMajor = where[0].toULongLong(&ok[1], 16);
        const quint64 devMinor = where[1].toULongLong(&ok[2], 16);
        const quint64 inode = where[2].toULongLong(&ok[3]);
        if (ok[0] && ok[1] && ok[2] && ok[3] && pid > 0 && devMajor == major(info.st_dev)
            && devMinor == minor(info.st_dev) && inode == info.st_ino)
            return pid;
    }
    return 0;
}

// What the lock file made with O_EXCL says of the copy that holds the folder through it:
// "<host>\n<pid>\n<start>\n<socket path>\n", where <start> is when that process started (its start time in the
// kernel's process table, so that a process that took its number later is not taken for it). Complete only when all
// four lines are there.
struct Claim {
    QString host;
    qint64 pid = 0;
    quint64 start = 0;
    QString socket;
    bool complete = false;

    QByteArray text() const
    {
        return QFile::encodeName(host) + '\n' + QByteArray::number(pid) + '\n' + QByteArray::number(start) + '\n'
               + QFile::encodeName(socket) + '\n';
    }
    bool sameAs(const Claim& other) const
    {
        return complete && other.complete && host == other.host && pid == other.pid && start == other.start;
    }
    static Claim read(const QByteArray& path)
    {
        Claim claim;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return claim;
        struct stat info {};
        char buffer[4096];
        const ssize_t n = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::pread(fd, buffer, sizeof buffer, 0) : -1;
        ::close(fd);
        if (n <= 0)
            return claim;
        const QList<QByteArray> lines = QByteArray(buffer, n).split('\n');
        bool pidRead = false;
        bool startRead = false;
        claim.host = QFile::decodeName(lines.value(0));
        claim.pid = lines.value(1).toLongLong(&pidRead);
        claim.start = lines.value(2).toULongLong(&startRead);
        claim.complete =
            lines.size() == 5 && lines[4].isEmpty() && pidRead && startRead && claim.pid > 0 && !claim.host.isEmpty();
        if (claim.complete)
            claim.socket = QFile::decodeName(lines[3]);
        return claim;
    }
};

// When the process `pid` of this machine started (field 22 of /proc/<pid>/stat); nullopt where no such process runs.
std::optional<quint64> processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces: the fields are counted after its closing parenthesis (field 2).
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const quint64 start = fields.value(19).toULongLong(&ok); // field 22
    return ok ? std::optional<quint64>(start) : std::nullopt;
}

// Whether the process a claim of this machine names still runs: that number, started at that time.
bool stillRuns(const Claim& claim)
{
    if (::kill(static_cast<pid_t>(claim.pid), 0) != 0 && errno == ESRCH)
        return false;
    const std::optional<quint64> start = processStart(claim.pid);
    return !start || *start == claim.start; // where /proc cannot say, a process of that number is believed
}

// This process's claim, listening at `socket`.
Claim ownClaim(const QString& socket)
{
    Claim claim;
    claim.host = SettingsFolderLock::hostName();
    claim.pid = ::getpid();
    claim.start = processStart(::getpid()).value_or(0);
    claim.socket = socket;
    claim.complete = true;
    return claim;
}

// Writes `text` whole into a new file `path` (made with O_EXCL, never through a link) and flushes it; the errno value
// of a failure, 0 once it is there.
int writeNewFile(const QByteArray& path, const QByteArray& text)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    const bool whole = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
    const int failure = whole ? (::fsync(fd) == 0 ? 0 : errno) : (errno ? errno : EIO);
    ::close(fd);
    if (failure != 0)
        ::unlink(path.constData());
    return failure;
}

// Whether a failed lock call means that another copy holds the lock, rather than that this file system keeps none.
bool heldByAnother(int error)
{
    return error == EWOULDBLOCK || error == EAGAIN;
}

// Whether the open file `fd` is the one at `path` now (`follow`: a link at the path is followed).
bool isAt(int fd, const QByteArray& path, bool follow)
{
    struct stat opened {};
    struct stat there {};
    const int stated = follow ? ::stat(path.constData(), &there) : ::lstat(path.constData(), &there);
    return ::fstat(fd, &opened) == 0 && stated == 0 && opened.st_dev == there.st_dev && opened.st_ino == there.st_ino;
}

} // namespace

SettingsFolderLock::SettingsFolderLock(QString lockPath, LockCall lockCall)
    : m_lockPath(std::move(lockPath)), m_lockCall(std::move(lockCall))
{
}

int SettingsFolderLock::tryLock(int fd, int operation) const
{
    return m_lockCall ? m_lockCall(fd, operation) : ::flock(fd, operation);
}

QString SettingsFolderLock::exclusiveLockPath() const
{
    return m_lockPath + QStringLiteral(".exclusive");
}

QString SettingsFolderLock::hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !*name)
        return QStringLiteral("localhost");
    return QString::fromLocal8Bit(name);
}

SettingsFolderLock::~SettingsFolderLock()
{
    releaseLocked();
}

QString SettingsFolderLock::folder() const
{
    return QFileInfo(m_lockPath).absolutePath();
}

void SettingsFolderLock::release()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    releaseLocked();
}

void SettingsFolderLock::releaseLocked()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
    m_lockFd = m_folderFd = -1;
    if (m_exclusive) {
        // The lock file made with O_EXCL goes with the lock, where it still names this copy.
        const OwnerRights rights(folder());
        const QByteArray exclusive = QFile::encodeName(exclusiveLockPath());
        if (rights.taken() && Claim::read(exclusive).sameAs(ownClaim(m_socket)))
            ::unlink(exclusive.constData());
        m_exclusive = false;
    }
    m_held = false;
}

SettingsFolderLock::State SettingsFolderLock::take(Holder* holder)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return takeLocked(holder);
}

SettingsFolderLock::State SettingsFolderLock::takeLocked(Holder* holder)
{
    // A lock on a folder no longer at the path guards nothing.
    releaseLocked();
    const QString folderPath = folder();
    const OwnerRights rights(folderPath);
    if (!rights.taken())
        return State::Unguarded; // nor is anything written there
    if (const std::optional<QString> others = othersMayLeadRootAstray(folderPath)) {
        // A run as root makes nothing where others may put a link, and writes no settings there either.
        note(QStringLiteral("The settings folder %1 is not locked: a run as root makes nothing there, since %2.")
                 .arg(folderPath, *others),
             QStringLiteral("Warning"));
        return State::Unguarded;
    }
    const QByteArray folderName = QFile::encodeName(folderPath);
    const QByteArray lock = QFile::encodeName(m_lockPath);
    makeFolder(folderPath);
    for (;;) {
        // The settings folder itself is locked: every copy that may write the settings can open it, whatever stands
        // at the lock file's place. A folder is opened only for reading, which a network file system cannot lock.
        int folderFd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool folderBusy = false;
        int folderUnlockable = 0; // why the file system keeps no lock on it
        if (folderFd >= 0 && tryLock(folderFd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            folderBusy = heldByAnother(error);
            folderUnlockable = folderBusy ? 0 : error;
            ::close(folderFd);
            folderFd = -1;
        }
        if (folderFd < 0 && !folderBusy && folderUnlockable == 0
            && ::faccessat(AT_FDCWD, folderName.constData(), W_OK | X_OK, AT_EACCESS) != 0) {
            // No copy of this user can write the settings here, so none can overwrite another's.
            note(QStringLiteral("Cannot lock the settings folder %1 (%2), nor write it.")
                     .arg(folderPath, errorText(errno)),
                 QStringLiteral("Warning"));
            return State::Unguarded;
        }
        // The lock file is locked too, for copies of earlier versions, which lock only the file, and on a network file
        // system, which locks only a file open for writing. One this user may not write (left by a run as root) is
        // locked open for reading, as far as the file system lets it.
        int fd = -1;
        bool fileBusy = false;
        int fileUnlockable = 0;
        Said said;
        if (!folderBusy) {
            fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
                fd = ::open(lock.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0 && tryLock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                fileBusy = heldByAnother(error);
                fileUnlockable = fileBusy ? 0 : error;
                if (fileBusy)
                    said = Said::read(fd);
                ::close(fd);
                fd = -1;
            } else if (fd >= 0 && folderFd < 0 && !isAt(fd, lock, false)) {
                ::close(fd); // replaced by a copy that took the lock before this one could
                continue;
            }
        }
        if (!folderBusy && !fileBusy && folderFd < 0 && fd < 0 && (folderUnlockable != 0 || fileUnlockable != 0)) {
            // Neither can be locked, and not because another copy holds them: the file system keeps no locks (NFS
            // without its lock service, some FUSE file systems). A lock file made with O_EXCL stands for the lock.
            note(QStringLiteral("The file system of the settings folder %1 keeps no locks (%2): the lock file %3, "
                                "made with O_EXCL, stands for the lock.")
                     .arg(folderPath, errorText(fileUnlockable != 0 ? fileUnlockable : folderUnlockable),
                          exclusiveLockPath()),
                 QStringLiteral("Warning"));
            return takeExclusiveLocked(holder);
        }
        if (!folderBusy && !fileBusy) {
            // A copy on a host whose file system keeps no locks holds the folder through the lock file made with
            // O_EXCL: it is believed here too.
            const Claim claim = Claim::read(QFile::encodeName(exclusiveLockPath()));
            const bool claimed = claim.complete && (claim.host != hostName() || stillRuns(claim));
            if (!claimed) {
                if (folderUnlockable != 0 && fd >= 0)
                    note(QStringLiteral("Cannot lock the settings folder %1 (%2): only the lock file guards it.")
                             .arg(folderPath, errorText(folderUnlockable)));
                // Nothing is locked yet where neither could be (a folder at the lock file's place, and a folder that
                // cannot be opened): advertise() may still put a lock file there.
                m_folderFd = folderFd;
                m_lockFd = fd;
                m_held = folderFd >= 0 || fd >= 0;
                return State::Held;
            }
            if (folderFd >= 0)
                ::close(folderFd);
            if (fd >= 0)
                ::close(fd);
            return takeExclusiveLocked(holder); // Busy, naming that copy
        }
        if (folderFd >= 0)
            ::close(folderFd);
        if (holder) {
            // Only the process the kernel names as the lock's holder is named, and only what its lock file says while
            // it names that process is believed.
            *holder = Holder{};
            holder->lockedPath = fileBusy ? m_lockPath : folderPath;
            struct stat held {};
            if (::stat(fileBusy ? lock.constData() : folderName.constData(), &held) == 0)
                holder->pid = flockHolder(held);
            if (!fileBusy)
                said = readLockFile(lock);
            holder->named = said.complete && (holder->pid == 0 || said.pid == holder->pid);
            if (holder->named) {
                holder->namedPid = said.pid;
                holder->socket = said.socket;
            }
            struct stat place {};
            holder->lockFileIsAFile = ::lstat(lock.constData(), &place) != 0 || S_ISREG(place.st_mode);
        }
        return State::Busy;
    }
}

SettingsFolderLock::State SettingsFolderLock::takeExclusiveLocked(Holder* holder)
{
    const QByteArray exclusive = QFile::encodeName(exclusiveLockPath());
    const Claim own = ownClaim(m_socket);
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Whole before it has its name, so that no copy reads a part of it: written under a name of this copy's own,
        // then linked to the lock's name, which fails where anything has that name.
        const QByteArray fresh = exclusive + '.' + QFile::encodeName(own.host) + '.' + QByteArray::number(own.pid);
        ::unlink(fresh.constData()); // left by a copy of this host with this pid that was killed
        int failure = writeNewFile(fresh, own.text());
        if (failure == 0) {
            failure = ::link(fresh.constData(), exclusive.constData()) == 0 ? 0 : errno;
            ::unlink(fresh.constData());
            if (failure == EPERM || failure == EOPNOTSUPP || failure == ENOSYS || failure == EMLINK)
                failure = writeNewFile(exclusive, own.text()); // no hard links here: made in its place with O_EXCL
        }
        if (failure == 0) {
            m_exclusive = true;
            m_held = true;
            return State::Held;
        }
        if (failure != EEXIST) {
            note(QStringLiteral("Cannot make the lock file %1 (%2): the settings folder %3 is not guarded.")
                     .arg(exclusiveLockPath(), errorText(failure), folder()),
                 QStringLiteral("Warning"));
            return State::Unguarded;
        }
        const Claim claim = Claim::read(exclusive);
        if (claim.complete && claim.host == own.host && !stillRuns(claim)) {
            // Left by a copy of this host that has ended. Moved away first, so that only that file is removed, never
            // one that another copy made meanwhile.
            const QByteArray stale = exclusive + ".stale." + QByteArray::number(own.pid);
            if (::rename(exclusive.constData(), stale.constData()) == 0) {
                // Another copy's, made meanwhile: put back (where yet another has the name by then, that one's
                // holder keeps it, and this one's finds at its next write that it no longer holds the folder).
                if (!Claim::read(stale).sameAs(claim) && ::link(stale.constData(), exclusive.constData()) != 0)
                    note(QStringLiteral("Could not put back the lock file %1.").arg(exclusiveLockPath()));
                ::unlink(stale.constData());
                note(QStringLiteral("Removed the lock file %1, left by a copy of Quillmarsh (pid %2) that has ended.")
                         .arg(exclusiveLockPath())
                         .arg(claim.pid));
            }
            continue;
        }
        if (holder) {
            *holder = Holder{};
            holder->lockedPath = exclusiveLockPath();
            if (claim.complete && claim.host != own.host) {
                holder->host = claim.host;
                holder->namedPid = claim.pid;
            } else if (claim.complete) {
                holder->pid = claim.pid;
                holder->named = true;
                holder->namedPid = claim.pid;
                holder->socket = claim.socket;
            }
        }
        return State::Busy;
    }
    return State::Busy;
}

bool SettingsFolderLock::holds() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

bool SettingsFolderLock::advertise(const QString& socket)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return advertiseLocked(socket);
}

bool SettingsFolderLock::advertiseLocked(const QString& socket)
{
    const Claim before = ownClaim(m_socket);
    m_socket = socket;
    const OwnerRights rights(folder());
    if (!rights.taken() || othersMayLeadRootAstray(folder()))
        return false;
    if (m_exclusive) {
        // The lock file made with O_EXCL names this copy: a whole new one that also says where it listens takes its
        // place, while it still names this copy.
        const QByteArray exclusive = QFile::encodeName(exclusiveLockPath());
        const QByteArray fresh = exclusive + ".new." + QByteArray::number(::getpid());
        ::unlink(fresh.constData());
        if (!Claim::read(exclusive).sameAs(before) || writeNewFile(fresh, ownClaim(socket).text()) != 0)
            return false;
        if (::rename(fresh.constData(), exclusive.constData()) != 0) {
            ::unlink(fresh.constData());
            return false;
        }
        return true;
    }
    // A new file, whole and locked before it takes the lock file's name, so that a later copy never reads a part of
    // it and the lock never lapses; it replaces a lock file this user may not write (left by a run as root) too.
    const QByteArray lock = QFile::encodeName(m_lockPath);
    const QByteArray fresh = lock + '.' + QByteArray::number(::getpid());
    ::unlink(fresh.constData()); // left by a copy with this pid that was killed
    const int fd = ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray text = Said::text(::getpid(), socket);
    if (::write(fd, text.constData(), static_cast<size_t>(text.size())) != text.size()
        || tryLock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(fresh.constData(), lock.constData()) != 0) {
        ::unlink(fresh.constData());
        ::close(fd);
        return false;
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = fd;
    m_held = true;
    return true;
}

bool SettingsFolderLock::holdsCurrentLocked() const
{
    if (!m_held)
        return false;
    const OwnerRights rights(folder());
    if (m_exclusive)
        return Claim::read(QFile::encodeName(exclusiveLockPath())).sameAs(ownClaim(m_socket));
    if (m_folderFd >= 0)
        return isAt(m_folderFd, QFile::encodeName(folder()), true);
    return m_lockFd >= 0 && isAt(m_lockFd, QFile::encodeName(m_lockPath), false);
}

std::optional<QString> SettingsFolderLock::keepForWriting()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (holdsCurrentLocked())
        return std::nullopt;
    const bool held = m_held;
    Holder holder;
    switch (takeLocked(&holder)) {
    case State::Held:
        // Later copies find this one through the new lock file too.
        advertiseLocked(m_socket);
        if (!m_held)
            return std::nullopt; // no copy can lock this folder
        // Why it was not held: said only of what was so (a copy refused meanwhile was not out of reach at start).
        note(QStringLiteral("The settings folder %1 was %2; this copy now holds its lock.")
                 .arg(folder(), held     ? QStringLiteral("removed or replaced while this copy ran")
                                : m_told ? QStringLiteral("held by another copy of Quillmarsh until now")
                                         : QStringLiteral("out of reach at start")),
             QStringLiteral("Warning"));
        m_told = false;
        return std::nullopt;
    case State::Unguarded:
        return std::nullopt;
    case State::Busy:
        break;
    }
    const qint64 pid = holder.pid > 0 ? holder.pid : holder.namedPid;
    const QString holderText =
        !holder.host.isEmpty() ? QCoreApplication::translate("SettingsFolderLock",
                                                             "a copy of Quillmarsh on the host %1 (pid %2, as %3 says)")
                                     .arg(holder.host)
                                     .arg(pid)
                                     .arg(holder.lockedPath)
        : pid > 0 ? QCoreApplication::translate("SettingsFolderLock", "another copy of Quillmarsh (pid %1)").arg(pid)
                  : QCoreApplication::translate("SettingsFolderLock", "another copy of Quillmarsh");
    const QString why = QCoreApplication::translate("SettingsFolderLock",
                                                    "%1 holds the settings folder %2 now (this copy started before "
                                                    "that folder was made, or it was removed or replaced while this "
                                                    "copy ran), so this copy writes no settings there")
                            .arg(holderText, folder());
    if (!m_told)
        note(why, QStringLiteral("Warning"));
    m_told = true;
    return why;
}
