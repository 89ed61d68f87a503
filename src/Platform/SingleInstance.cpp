#include "Platform/SingleInstance.h"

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
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kAttemptMs = 2000;
constexpr int kPauseMs = 200;
constexpr qint64 kMaximumRequest = 64;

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
    const passwd* user = ::getpwuid(::geteuid());
    return QDir::tempPath() + QStringLiteral("/runtime-")
           + (user ? QString::fromLocal8Bit(user->pw_name) : QString::number(::geteuid()));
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
    // Whether the process it names runs (as anyone).
    bool alive() const { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }
};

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
    const QByteArray lock = QFile::encodeName(m_lockPath);
    QDir().mkpath(QFileInfo(m_lockPath).absolutePath());
    const QDeadlineTimer deadline(m_options.handOverMs);
    Holder holder;
    for (;;) {
        const int fd = ::open(lock.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Neither made nor opened (a settings folder this user may not write): no copy can keep a lock here, and
            // none can write the settings either; run rather than not at all.
            note(QStringLiteral("Cannot take the lock %1 (%2): later copies are not handed over.")
                     .arg(m_lockPath, errorText(errno)),
                 QStringLiteral("Warning"));
            return Role::Primary;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (!isCurrent(fd, lock)) { // replaced by a copy that took the lock before this one could
                ::close(fd);
                continue;
            }
            // The lock is held as long as this copy runs; however it ends, the lock ends with it.
            m_lockFd = fd;
            if (!advertise(m_socketPath))
                note(QStringLiteral("Cannot write the lock %1: later copies cannot ask this one to show itself.")
                         .arg(m_lockPath),
                     QStringLiteral("Warning"));
            else if (!m_socketPath.isEmpty() && !listen())
                advertise(QString()); // later copies are told at once that nobody listens
            return Role::Primary;
        }
        if (errno != EWOULDBLOCK) {
            note(QStringLiteral("Cannot lock %1 (%2): later copies are not handed over.")
                     .arg(m_lockPath, errorText(errno)),
                 QStringLiteral("Warning"));
            ::close(fd);
            return Role::Primary;
        }
        holder = Holder::read(fd);
        ::close(fd);
        if (holder.complete) {
            if (holder.socket.isEmpty()) {
                m_refusal = tr("Quillmarsh is already running with these settings (pid %1), but it cannot be asked to "
                               "show itself; this copy ends. Its lock is %2.")
                                .arg(holder.pid)
                                .arg(m_lockPath);
                return Role::Refused;
            }
            switch (handOver(holder.socket)) {
            case Answer::Shown:
                return Role::HandedOver;
            case Answer::Untrusted:
                m_refusal = tr("Quillmarsh is already running with these settings as another user (pid %1); this copy "
                               "ends. Its lock is %2.")
                                .arg(holder.pid)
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
    if (holder.alive())
        m_refusal = tr("Quillmarsh is already running with these settings (pid %1) but did not answer; this copy ends. "
                       "When that copy does not respond, end it (kill %1) and start Quillmarsh again. Its lock is %2.")
                        .arg(holder.pid)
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
    const int fd = ::open(fresh.constData(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray text = Holder::text(::getpid(), socket);
    if (::write(fd, text.constData(), static_cast<size_t>(text.size())) != text.size()
        || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(fresh.constData(), lock.constData()) != 0) {
        ::unlink(fresh.constData());
        ::close(fd);
        return false;
    }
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
