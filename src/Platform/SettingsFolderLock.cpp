#include "Platform/SettingsFolderLock.h"

#include "Platform/AtomicFile.h"
#include "Platform/LogStore.h"
#include "Platform/OwnerRights.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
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

// Whether the open file `fd` is the one at `path` now (`follow`: a link at the path is followed).
bool isAt(int fd, const QByteArray& path, bool follow)
{
    struct stat opened {};
    struct stat there {};
    const int stated = follow ? ::stat(path.constData(), &there) : ::lstat(path.constData(), &there);
    return ::fstat(fd, &opened) == 0 && stated == 0 && opened.st_dev == there.st_dev && opened.st_ino == there.st_ino;
}

} // namespace

SettingsFolderLock::SettingsFolderLock(QString lockPath) : m_lockPath(std::move(lockPath))
{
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
        // at the lock file's place.
        int folderFd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool folderBusy = false;
        if (folderFd >= 0 && ::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
            folderBusy = errno == EWOULDBLOCK;
            if (!folderBusy)
                note(QStringLiteral("Cannot lock the settings folder %1 (%2): only the lock file guards it.")
                         .arg(folderPath, errorText(errno)),
                     QStringLiteral("Warning"));
            ::close(folderFd);
            folderFd = -1;
        }
        if (folderFd < 0 && !folderBusy
            && ::faccessat(AT_FDCWD, folderName.constData(), W_OK | X_OK, AT_EACCESS) != 0) {
            // No copy of this user can write the settings here, so none can overwrite another's.
            note(QStringLiteral("Cannot lock the settings folder %1 (%2), nor write it.")
                     .arg(folderPath, errorText(errno)),
                 QStringLiteral("Warning"));
            return State::Unguarded;
        }
        // The lock file is locked too, for copies of earlier versions, which lock only the file.
        int fd = -1;
        bool fileBusy = false;
        Said said;
        if (!folderBusy) {
            fd = ::open(lock.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                fileBusy = errno == EWOULDBLOCK;
                if (fileBusy)
                    said = Said::read(fd);
                ::close(fd);
                fd = -1;
            } else if (fd >= 0 && folderFd < 0 && !isAt(fd, lock, false)) {
                ::close(fd); // replaced by a copy that took the lock before this one could
                continue;
            }
        }
        if (!folderBusy && !fileBusy) {
            // Nothing is locked yet where neither could be (no locks on this file system, a folder at the lock
            // file's place): advertise() may still put a lock file there.
            m_folderFd = folderFd;
            m_lockFd = fd;
            m_held = folderFd >= 0 || fd >= 0;
            return State::Held;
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
    m_socket = socket;
    const OwnerRights rights(folder());
    if (!rights.taken() || othersMayLeadRootAstray(folder()))
        return false;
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
        || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(fresh.constData(), lock.constData()) != 0) {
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
        note(QStringLiteral("The settings folder %1 was %2 while this copy ran; this copy now holds its lock.")
                 .arg(folder(), held ? QStringLiteral("removed or replaced") : QStringLiteral("out of reach at start")),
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
        pid > 0 ? QCoreApplication::translate("SettingsFolderLock", "another copy of Quillmarsh (pid %1)").arg(pid)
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
