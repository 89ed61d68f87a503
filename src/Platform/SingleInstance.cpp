#include "Platform/SingleInstance.h"

#include "Platform/AtomicFile.h"
#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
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

// Whether a failed connection found nobody listening (nothing there, or a socket left by a copy that has ended).
bool isAbsence(QLocalSocket::LocalSocketError error)
{
    return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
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

} // namespace

SingleInstance::Options::Options() : trustedUid(::geteuid())
{
}

SingleInstance::SingleInstance(QString lockPath, QString socketPath, Options options, QObject* parent)
    : QObject(parent), m_lockPath(std::move(lockPath)), m_socketPath(std::move(socketPath)), m_options(options),
      m_lock(m_lockPath.isEmpty() ? nullptr : std::make_shared<SettingsFolderLock>(m_lockPath, m_options.lockCall))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultLockPath()
{
    // Without a settings folder there is nothing to lock, and nothing is made anywhere else instead.
    const QString folder = defaultsDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/quillmarsh.lock");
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
    const QDeadlineTimer deadline(m_options.handOverMs);
    SettingsFolderLock::Holder holder;
    bool ownListens = false;
    for (;;) {
        // A copy that listens in this copy's runtime folder runs on the same settings (the socket is named after
        // them), whatever has become of the settings folder since it started (removed, replaced, not there yet): it
        // is asked first, and never taken over from.
        const Answer own = m_socketPath.isEmpty() ? Answer::Absent : handOver(m_socketPath);
        if (own == Answer::Shown)
            return Role::HandedOver;
        ownListens = own == Answer::None;
        if (own == Answer::Untrusted) {
            m_refusal = tr("Quillmarsh is already running with these settings as another user; this copy ends. It "
                           "listens at %1.")
                            .arg(m_socketPath);
            return Role::Refused;
        }
        const SettingsFolderLock::State state = m_lock ? m_lock->take(&holder) : SettingsFolderLock::State::Unguarded;
        if (state == SettingsFolderLock::State::Busy) {
            if (const std::optional<Role> role = askHolder(holder))
                return *role;
        } else if (!ownListens) {
            if (!m_lock)
                note(QStringLiteral("There is no settings folder to lock: later copies find this one only through "
                                    "its runtime folder."),
                     QStringLiteral("Warning"));
            else if (state == SettingsFolderLock::State::Unguarded)
                // No copy of this user can write the settings here, so none can overwrite another's: run rather
                // than not. The first write takes the lock, once the folder can be written.
                note(QStringLiteral("Cannot lock the settings folder %1 nor write it: later copies are handed over "
                                    "only through the runtime folder until it can be.")
                         .arg(m_lock->folder()),
                     QStringLiteral("Warning"));
            run(state == SettingsFolderLock::State::Held);
            return Role::Primary;
        } else if (m_lock) {
            m_lock->release(); // a copy that listens where this one would is waited for, never joined
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(kPauseMs);
    }
    if (holder.pid > 0 && !holder.named)
        m_refusal = tr("Quillmarsh is already running with these settings (pid %1), but its lock file %2 does not say "
                       "where it listens (it could not be written), so it cannot be asked to show itself; this copy "
                       "ends.")
                        .arg(holder.pid)
                        .arg(m_lockPath);
    else if (holder.pid > 0)
        m_refusal = tr("Quillmarsh is already running with these settings (pid %1) but did not answer; this copy ends. "
                       "When that copy does not respond, end it (kill %1) and start Quillmarsh again. Its lock is %2.")
                        .arg(holder.pid)
                        .arg(m_lockPath);
    else if (ownListens)
        m_refusal = tr("Quillmarsh is already running with these settings (it listens at %1) but did not answer; this "
                       "copy ends.")
                        .arg(m_socketPath);
    else
        m_refusal = tr("Quillmarsh is already running with these settings (a copy holds the lock %1) but did not "
                       "answer; this copy ends.")
                        .arg(m_lockPath);
    return Role::Refused;
}

std::optional<SingleInstance::Role> SingleInstance::askHolder(const SettingsFolderLock::Holder& holder)
{
    // A copy on another host holds it through the lock file made with O_EXCL (the file system keeps no locks): it
    // cannot be asked, and nothing here tells when it ends.
    if (!holder.host.isEmpty()) {
        m_refusal = tr("Quillmarsh is already running with these settings on the host %1 (pid %2): the settings "
                       "folder's file system keeps no locks, so the file %3 stands for the lock, and it names that "
                       "host. This copy ends. Once Quillmarsh no longer runs on %1, remove that file (rm %3) and start "
                       "Quillmarsh again.")
                        .arg(holder.host)
                        .arg(holder.namedPid)
                        .arg(holder.lockedPath);
        return Role::Refused;
    }
    // Another copy holds the lock. Only the process the kernel names as the lock's holder is named, and only what its
    // lock file says while it names that process is believed.
    if (holder.pid > 0) {
        if (const std::optional<uid_t> user = processUser(holder.pid); user && *user != m_options.trustedUid) {
            m_refusal = tr("Quillmarsh is already running with these settings as another user (%1, pid %2); this "
                           "copy ends. Its lock is %3.")
                            .arg(userName(*user))
                            .arg(holder.pid)
                            .arg(holder.lockedPath);
            return Role::Refused;
        }
    }
    if (holder.named && holder.socket.isEmpty()) {
        m_refusal = tr("Quillmarsh is already running with these settings (pid %1), but it cannot be asked to show "
                       "itself; this copy ends. Its lock is %2.")
                        .arg(holder.namedPid)
                        .arg(m_lockPath);
        return Role::Refused;
    }
    if (!holder.named && holder.pid > 0 && !holder.lockFileIsAFile) {
        // The running copy could not put its lock file there, and it does not listen where this copy would: it
        // cannot be found.
        m_refusal = tr("Quillmarsh is already running with these settings (pid %1), but it cannot be asked to show "
                       "itself: %2 is not a lock file. This copy ends.")
                        .arg(holder.pid)
                        .arg(m_lockPath);
        return Role::Refused;
    }
    // A lock file that does not name the running copy (it could not be written) leads nowhere: the running copy is
    // asked only where a copy with this one's runtime folder listens, which was tried first.
    if (holder.named && holder.socket != m_socketPath) {
        switch (handOver(holder.socket)) {
        case Answer::Shown:
            return Role::HandedOver;
        case Answer::Untrusted:
            m_refusal = tr("Quillmarsh is already running with these settings as another user; this copy ends. Its "
                           "lock is %1.")
                            .arg(m_lockPath);
            return Role::Refused;
        case Answer::None:
        case Answer::Absent:
            break;
        }
    }
    return std::nullopt;
}

void SingleInstance::run(bool locked)
{
    // A later copy with the same runtime folder finds this one through its socket; one with another, through the lock
    // file, which names the socket.
    const bool listening = !m_socketPath.isEmpty() && listen();
    const QString socket = listening ? m_socketPath : QString();
    if (!m_lock)
        return;
    if (!locked) {
        m_lock->advertise(socket); // not written yet: kept for when the lock is taken
        return;
    }
    if (m_lock->advertise(socket))
        return;
    if (!m_lock->holds()) {
        note(QStringLiteral("Cannot lock the settings folder %1 nor put a lock file at %2: later copies are handed "
                            "over only through the runtime folder.")
                 .arg(m_lock->folder(), m_lockPath),
             QStringLiteral("Warning"));
        return;
    }
    note(QStringLiteral("Cannot write the lock file %1: later copies find this one only through its socket until it "
                        "can.")
             .arg(m_lockPath),
         QStringLiteral("Warning"));
    // Tried again until it is written (the disk may have been full, the folder's owner may change it).
    auto* retry = new QTimer(this);
    connect(retry, &QTimer::timeout, this, [this, retry, socket] {
        if (m_lock->advertise(socket))
            retry->deleteLater();
    });
    retry->start(kAdvertiseRetryMs);
}

SingleInstance::Answer SingleInstance::handOver(const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kAttemptMs))
        return isAbsence(socket.error()) ? Answer::Absent : Answer::None;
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
    bool listening = m_server->listen(m_socketPath);
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // A socket left by a copy that has ended is removed; one that a running copy serves never is.
        QLocalSocket probe;
        probe.connectToServer(m_socketPath);
        if (!probe.waitForConnected(kAttemptMs) && isAbsence(probe.error())) {
            QLocalServer::removeServer(m_socketPath);
            listening = m_server->listen(m_socketPath);
        }
    }
    if (!listening) {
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
