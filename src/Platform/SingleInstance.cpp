#include "Platform/SingleInstance.h"

#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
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
} // namespace

SingleInstance::Options::Options() : trustedUid(::geteuid())
{
}

SingleInstance::SingleInstance(QString socketPath, Options options, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_options(options)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    // Qt checks the runtime folder it gives (the user's own, mode 0700) and makes a private one when the session's is
    // unfit; this checks again, since a socket there is trusted to lead to the user's own running copy.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!isPrivateFolder(runtime)) {
        note(QStringLiteral("The runtime folder \"%1\" is not private to this user: later copies cannot be told apart "
                            "from a running one.")
                 .arg(runtime),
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
    if (m_socketPath.isEmpty())
        return Role::Primary;
    // The lock is held as long as this copy runs: only its holder listens, and a copy that ends (however it ends)
    // leaves a lock the next one finds stale by its process id.
    m_lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(m_options.handOverMs);
    for (;;) {
        if (m_lock->tryLock(0)) {
            listen();
            return Role::Primary;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            // The lock cannot be made at all (the folder is gone or not writable): run unguarded rather than not at
            // all.
            note(QStringLiteral("Cannot take the lock %1: later copies are not handed over.").arg(m_lock->fileName()),
                 QStringLiteral("Warning"));
            return Role::Primary;
        }
        if (handOver())
            return Role::HandedOver;
        if (deadline.hasExpired())
            break;
        QThread::msleep(kPauseMs);
    }
    qint64 pid = 0;
    QString host;
    QString application;
    m_lock->getLockInfo(&pid, &host, &application);
    m_refusal = tr("Quillmarsh is already running with these settings (pid %1) but did not answer; this copy ends. "
                   "When that copy does not respond, end it (kill %1) and start Quillmarsh again.")
                    .arg(pid);
    m_lock.reset();
    return Role::Refused;
}

bool SingleInstance::handOver()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kAttemptMs))
        return false;
    // Only a copy run by this user is asked: anyone else's answer is not trusted.
    if (!peerIs(socket, m_options.trustedUid)) {
        note(QStringLiteral("The socket %1 is served by another user; it is not asked.").arg(m_socketPath),
             QStringLiteral("Warning"));
        return false;
    }
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(kAttemptMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAttemptMs))
            return false;
    }
    return socket.readLine(kMaximumRequest) == acknowledgement;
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
