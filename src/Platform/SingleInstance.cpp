#include "Platform/SingleInstance.h"

#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
constexpr int kTimeoutMs = 2000;
constexpr qint64 kMaximumRequest = 64;

void note(const QString& message)
{
    LogStore::shared().append(QStringLiteral("SingleInstance"), message);
}
} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(defaultsDirectory()).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return runtime + QStringLiteral("/quillmarsh-") + QString::fromLatin1(hash) + QStringLiteral(".socket");
}

SingleInstance::Role SingleInstance::claim()
{
    // Two copies starting at once take turns here, so exactly one of them ends up listening.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(kTimeoutMs * 2);
    if (handOver())
        return Role::HandedOver;
    listen();
    if (locked)
        lock.unlock();
    return Role::Primary;
}

bool SingleInstance::handOver()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kTimeoutMs))
            return false;
    }
    return socket.readLine(kMaximumRequest) == acknowledgement;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered: a socket left by a copy that ended abnormally is stale.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        note(QStringLiteral("Cannot listen for later copies: ") + m_server->errorString());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->canReadLine()) {
                    if (client->bytesAvailable() > kMaximumRequest)
                        client->abort();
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
    });
    return true;
}
