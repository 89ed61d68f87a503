#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps one running copy per settings folder, so that two copies never overwrite each other's stored sets. The
// running copy holds a lock file for its whole life and listens on a local socket beside it, in the user's private
// runtime folder; a later copy asks it to show its control panel and then exits. A later copy never takes the socket
// over from a copy that holds the lock, however long that copy takes to answer.
//
// Both sides trust only a peer of the same user (the socket's peer credentials). A client that sends no request in
// time is dropped, and only a few are served at once.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Primary: this copy runs (it holds the lock). HandedOver: the running copy was asked to show itself. Refused:
    // a copy holds the lock but did not answer in time; `refusal()` says which.
    enum class Role { Primary, HandedOver, Refused };

    struct Options {
        // How long a later copy keeps asking a running copy that does not answer.
        int handOverMs = 15000;
        // How long the running copy waits for a client's request.
        int requestMs = 3000;
        // The clients served at once; more are dropped at once.
        int maximumClients = 8;
        // The user a peer must run as (the own one unless a test says otherwise).
        uint trustedUid;
        Options();
    };

    explicit SingleInstance(QString socketPath, Options options = Options(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // quillmarsh-<hash of the settings folder>.socket in the user's runtime folder, when that folder belongs to the
    // user and nobody else may enter it; empty without one.
    static QString defaultSocketPath();

    // Becomes the running copy when no copy holds the lock; otherwise hands over to the running copy.
    Role claim();
    const QString& socketPath() const { return m_socketPath; }
    // After Refused: the message for the user, naming the running copy.
    const QString& refusal() const { return m_refusal; }
    // The clients being served now.
    int clientCount() const { return m_clients; }

    static inline const QByteArray showRequest = "show\n";
    static inline const QByteArray acknowledgement = "ok\n";

Q_SIGNALS:
    // A later copy asked this one to show itself.
    void activationRequested();

private:
    bool handOver();
    bool listen();
    void serve(QLocalSocket* client);

    QString m_socketPath;
    Options m_options;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QString m_refusal;
    int m_clients = 0;
};
