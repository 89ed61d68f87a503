#include "Platform/SingleInstance.h"

#include "Platform/AtomicFile.h"
#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
constexpr int kAttemptMs = 2000;
constexpr int kPauseMs = 200;
constexpr qint64 kMaximumRequest = 64;
constexpr int kAdvertiseRetryMs = 3000;

void note(const QString& message, const QString& level = QString())
{
    LogStore::shared().append(QStringLiteral("SingleInstance"), message, level);
}

// Whether the other end of a connected local socket runs as `uid`.
bool peerIs(const QLocalSocket& socket, uint uid)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer
           && peer.uid == uid;
}

// A folder that belongs to the user and that nobody else may enter.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The runtime folder the session names, or the one Qt falls back to without it.
QString runtimeFolderLookedAt()
{
    const QString named = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!named.isEmpty())
        return named;
    return QDir::tempPath() + QStringLiteral("/runtime-") + userName(::geteuid());
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a lock file says of the copy that holds it: "<pid>\n<socket path>\n" (the path empty where it listens
// nowhere). Complete only when both lines are there.
struct Holder {
    qint64 pid = 0;
    QString socket;
    bool complete = false;

    static QByteArray text(qint64 pid, const QString& socket)
    {
        return QByteArray::number(pid) + '\n' + QFile::encodeName(socket) + '\n';
    }
    static Holder read(int fd)
    {
        char buffer[4096];
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
        Holder holder;
        if (n <= 0)
            return holder;
        const QList<QByteArray> lines = QByteArray(buffer, n).split('\n');
        bool number = false;
        holder.pid = lines.value(0).toLongLong(&number);
        holder.complete = number && holder.pid > 0 && lines.size() == 3 && lines[2].isEmpty();
        if (holder.complete)
            holder.socket = QFile::decodeName(lines[1]);
        return holder;
    }
};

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

// The user a process runs as (its effective uid), when it can be read.
std::optional<uid_t> processUser(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        bool ok = false;
        const uint effective = ids.value(1).toUInt(&ok);
        return ok ? std::optional<uid_t>(effective) : std::nullopt;
    }
    return std::nullopt;
}

// What the lock file at `path` says; only a regular file is read: never through a link, never waiting on a pipe.
Holder readHolder(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    Holder holder;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        holder = Holder::read(fd);
    ::close(fd);
    return holder;
}

// Whether `fd` is still the file at `path` (not replaced by a copy that took the lock meanwhile).
bool isCurrent(int fd, const QByteArray& path)
{
    struct stat opened {};
    struct stat there {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &there) == 0 && opened.st_dev == there.st_dev
           && opened.st_ino == there.st_ino;
}
} // namespace

SingleInstance::Options::Options() : trustedUid(::geteuid())
{
}

SingleInstance::SingleInstance(QString lockPath, QString socketPath, Options options, QObject* parent)
    : QObject(parent), m_lockPath(std::move(lockPath)), m_socketPath(std::move(socketPath)), m_options(options)
{
}

SingleInstance::~SingleInstance()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

QString SingleInstance::defaultLockPath()
{
    return defaultsDirectory() + QStringLiteral("/quillmarsh.lock");
}

QString SingleInstance::defaultSocketPath()
{
    // Qt checks the runtime folder it gives (the user's own, mode 0700) and makes a private one when the session's is
    // unfit; this checks again, since a socket there is trusted to lead to the user's own running copy.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!isPrivateFolder(runtime)) {
        note(QStringLiteral("The runtime folder %1 is not private to this user: later copies cannot ask this one to "
                            "show itself.")
                 .arg(runtime.isEmpty() ? runtimeFolderLookedAt() : runtime),
             QStringLiteral("Warning"));
        return {};
    }
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(defaultsDirectory()).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return runtime + QStringLiteral("/quillmarsh-") + QString::fromLatin1(hash) + QStringLiteral(".socket");
}

SingleInstance::Role SingleInstance::claim()
{
    if (m_lockPath.isEmpty()) {
        note(QStringLiteral("There is no settings folder to lock: later copies are not handed over."),
             QStringLiteral("Warning"));
        return Role::Primary;
    }
    const QString folder = QFileInfo(m_lockPath).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray lock = QFile::encodeName(m_lockPath);
    makeFolder(folder);
    const QDeadlineTimer deadline(m_options.handOverMs);
    Holder holder;
    qint64 holderPid = 0;
    for (;;) {
        // The settings folder itself is locked: every copy that may write the settings can open it, whatever stands
        // at the lock file's place.
        int folderFd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool folderBusy = false;
        if (folderFd >= 0 && ::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
            folderBusy = errno == EWOULDBLOCK;
            if (!folderBusy)
                note(QStringLiteral("Cannot lock the settings folder %1 (%2): only the lock file guards it.")
                         .arg(folder, errorText(errno)),
                     QStringLiteral("Warning"));
            ::close(folderFd);
            folderFd = -1;
        }
        if (folderFd < 0 && !folderBusy && ::access(folderName.constData(), W_OK | X_OK) != 0) {
            // No copy of this user can write the settings here, so none can overwrite another's: run rather than not.
            note(QStringLiteral("Cannot lock the settings folder %1 (%2), nor write it: later copies are not handed "
                                "over.")
                     .arg(folder, errorText(errno)),
                 QStringLiteral("Warning"));
            return Role::Primary;
        }
        // The lock file is locked too, for copies of earlier versions, which lock only the file.
        int fd = -1;
        bool fileBusy = false;
        if (!folderBusy) {
            fd = ::open(lock.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                fileBusy = errno == EWOULDBLOCK;
                if (fileBusy)
                    holder = Holder::read(fd);
                ::close(fd);
                fd = -1;
            } else if (fd >= 0 && folderFd < 0 && !isCurrent(fd, lock)) {
                ::close(fd); // replaced by a copy that took the lock before this one could
                continue;
            }
        }
        if (!folderBusy && !fileBusy) {
            m_folderFd = folderFd;
            m_lockFd = fd;
            // A lock file this copy cannot open or lock (another user's, a link, a folder) is replaced by its own.
            const bool listening = !m_socketPath.isEmpty() && listen();
            if (!advertise(listening ? m_socketPath : QString())) {
                if (m_lockFd < 0 && m_folderFd < 0) {
                    note(QStringLiteral("Cannot lock the settings folder %1 nor put a lock file at %2: later copies "
                                        "are not handed over.")
                             .arg(folder, m_lockPath),
                         QStringLiteral("Warning"));
                    return Role::Primary;
                }
                note(QStringLiteral("Cannot write the lock file %1: later copies find this one only through its "
                                    "socket until it can.")
                         .arg(m_lockPath),
                     QStringLiteral("Warning"));
                // Tried again until it is written (the disk may have been full, the folder's owner may change it).
                auto* retry = new QTimer(this);
                connect(retry, &QTimer::timeout, this, [this, retry, listening] {
                    if (advertise(listening ? m_socketPath : QString()))
                        retry->deleteLater();
                });
                retry->start(kAdvertiseRetryMs);
            }
            return Role::Primary;
        }
        ::close(folderFd);

        // Another copy runs. Only the process the kernel names as the lock's holder is named, and only what its lock
        // file says while it names that process is believed.
        struct stat held {};
        const bool stated = ::stat(fileBusy ? lock.constData() : folderName.constData(), &held) == 0;
        holderPid = stated ? flockHolder(held) : 0;
        if (holderPid > 0) {
            if (const std::optional<uid_t> user = processUser(holderPid); user && *user != m_options.trustedUid) {
                m_refusal = tr("Quillmarsh is already running with these settings as another user (%1, pid %2); "
                               "this copy ends. Its lock is %3.")
                                .arg(userName(*user))
                                .arg(holderPid)
                                .arg(fileBusy ? m_lockPath : folder);
                return Role::Refused;
            }
        }
        if (!fileBusy)
            holder = readHolder(lock);
        const bool current = holder.complete && (holderPid == 0 || holder.pid == holderPid);
        if (current && holder.socket.isEmpty()) {
            m_refusal = tr("Quillmarsh is already running with these settings (pid %1), but it cannot be asked to "
                           "show itself; this copy ends. Its lock is %2.")
                            .arg(holder.pid)
                            .arg(m_lockPath);
            return Role::Refused;
        }
        struct stat place {};
        if (!current && holderPid > 0 && ::lstat(lock.constData(), &place) == 0 && !S_ISREG(place.st_mode)) {
            // The running copy could not put its lock file there: it cannot be found.
            m_refusal = tr("Quillmarsh is already running with these settings (pid %1), but it cannot be asked to "
                           "show itself: %2 is not a lock file. This copy ends.")
                            .arg(holderPid)
                            .arg(m_lockPath);
            return Role::Refused;
        }
        // A lock file that does not name the running copy (it could not be written) leads nowhere: the running copy
        // is asked where a copy with this one's runtime folder listens.
        const QString socket = current ? holder.socket : m_socketPath;
        if (!socket.isEmpty()) {
            switch (handOver(socket)) {
            case Answer::Shown:
                return Role::HandedOver;
            case Answer::Untrusted:
                m_refusal = tr("Quillmarsh is already running with these settings as another user; this copy ends. "
                               "Its lock is %1.")
                                .arg(m_lockPath);
                return Role::Refused;
            case Answer::None:
                break;
            }
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(kPauseMs);
    }
    if (holderPid > 0 && !(holder.complete && holder.pid == holderPid))
        m_refusal = tr("Quillmarsh is already running with these settings (pid %1), but its lock file %2 does not say "
                       "where it listens (it could not be written), so it cannot be asked to show itself; this copy "
                       "ends.")
                        .arg(holderPid)
                        .arg(m_lockPath);
    else if (holderPid > 0)
        m_refusal = tr("Quillmarsh is already running with these settings (pid %1) but did not answer; this copy ends. "
                       "When that copy does not respond, end it (kill %1) and start Quillmarsh again. Its lock is %2.")
                        .arg(holderPid)
                        .arg(m_lockPath);
    else
        m_refusal = tr("Quillmarsh is already running with these settings (a copy holds the lock %1) but did not "
                       "answer; this copy ends.")
                        .arg(m_lockPath);
    return Role::Refused;
}

bool SingleInstance::advertise(const QString& socket)
{
    // A new file, whole and locked before it takes the lock file's name, so that a later copy never reads a part of
    // it and the lock never lapses; it replaces a lock file this user may not write (left by a run as root) too.
    const QByteArray lock = QFile::encodeName(m_lockPath);
    const QByteArray fresh = lock + '.' + QByteArray::number(::getpid());
    ::unlink(fresh.constData()); // left by a copy with this pid that was killed
    const int fd = ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    giveToFolderOwner(fd, QFileInfo(m_lockPath).absolutePath());
    const QByteArray text = Holder::text(::getpid(), socket);
    if (::write(fd, text.constData(), static_cast<size_t>(text.size())) != text.size()
        || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(fresh.constData(), lock.constData()) != 0) {
        ::unlink(fresh.constData());
        ::close(fd);
        return false;
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = fd;
    return true;
}

SingleInstance::Answer SingleInstance::handOver(const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kAttemptMs))
        return Answer::None;
    // Only a copy run by this user is asked: anyone else's answer is not trusted.
    if (!peerIs(socket, m_options.trustedUid)) {
        note(QStringLiteral("The socket %1 is served by another user; it is not asked.").arg(socketPath),
             QStringLiteral("Warning"));
        return Answer::Untrusted;
    }
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(kAttemptMs))
        return Answer::None;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAttemptMs))
            return Answer::None;
    }
    return socket.readLine(kMaximumRequest) == acknowledgement ? Answer::Shown : Answer::None;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // This copy holds the lock: a socket left here belongs to a copy that has ended.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        note(QStringLiteral("Cannot listen for later copies: ") + m_server->errorString(), QStringLiteral("Warning"));
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection())
            serve(client);
    });
    return true;
}

void SingleInstance::serve(QLocalSocket* client)
{
    if (m_clients >= m_options.maximumClients || !peerIs(*client, m_options.trustedUid)) {
        client->abort();
        client->deleteLater();
        return;
    }
    ++m_clients;
    connect(client, &QObject::destroyed, this, [this] { --m_clients; });
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    // A client that does not ask in time is dropped.
    QTimer::singleShot(m_options.requestMs, client, [client] {
        client->abort();
        client->deleteLater();
    });
    connect(client, &QLocalSocket::readyRead, this, [this, client] {
        if (!client->canReadLine()) {
            if (client->bytesAvailable() > kMaximumRequest) {
                client->abort();
                client->deleteLater();
            }
            return;
        }
        const QByteArray request = client->readLine(kMaximumRequest);
        if (request == showRequest) {
            client->write(acknowledgement);
            client->flush();
            Q_EMIT activationRequested();
        }
        client->disconnectFromServer();
    });
}
