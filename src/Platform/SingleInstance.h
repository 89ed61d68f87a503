#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// Keeps one running copy per settings folder, so that two copies never overwrite each other's stored sets. The
// running copy holds a lock on the settings folder itself for its whole life (an flock, which ends with the process
// however it ends), which every copy that may write the settings can take whatever stands in the folder; it also locks
// the lock file in the folder (as earlier versions do) and replaces that file by its own, which names the running
// copy and the local socket it listens on in its own private runtime folder. A later copy, wherever its own runtime
// folder lies, reads where the running copy listens, asks it to show its control panel and then exits. A later copy
// never takes over from a copy that holds the lock, however long that copy takes to answer. A copy runs without the
// lock only where it can neither lock nor write the settings folder.
//
// A process is named to the user only as the kernel's lock table names the lock's holder; what a lock file says is
// believed only while it names that process. Both sides trust only a peer of the same user (the socket's peer
// credentials); a copy of another user is refused at once. A client that sends no request in time is dropped, and
// only a few are served at once.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Primary: this copy runs (it holds the lock, or no copy can). HandedOver: the running copy was asked to show
    // itself. Refused: a copy holds the lock but did not answer in time, cannot be asked, or is another user's;
    // `refusal()` says which.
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

    // `lockPath`: the lock file (its folder is made when missing). `socketPath`: where this copy listens once it runs;
    // empty where it cannot (no private runtime folder), and later copies are then refused at once.
    SingleInstance(QString lockPath, QString socketPath, Options options = Options(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // "quillmarsh.lock" in the settings folder.
    static QString defaultLockPath();
    // quillmarsh-<hash of the settings folder>.socket in the user's runtime folder, when that folder belongs to the
    // user and nobody else may enter it; empty without one.
    static QString defaultSocketPath();

    // Becomes the running copy when no copy holds the lock; otherwise hands over to the running copy.
    Role claim();
    const QString& lockPath() const { return m_lockPath; }
    const QString& socketPath() const { return m_socketPath; }
    // After Refused: the message for the user, naming the running copy.
    const QString& refusal() const { return m_refusal; }

    static inline const QByteArray showRequest = "show\n";
    static inline const QByteArray acknowledgement = "ok\n";

Q_SIGNALS:
    // A later copy asked this one to show itself.
    void activationRequested();

private:
    enum class Answer { Shown, None, Untrusted };
    Answer handOver(const QString& socket);
    // Puts a new lock file, locked and naming `socket`, in the place of the one this copy holds; false when it cannot
    // (this copy then keeps the one it holds).
    bool advertise(const QString& socket);
    bool listen();
    void serve(QLocalSocket* client);

    QString m_lockPath;
    QString m_socketPath;
    Options m_options;
    int m_lockFd = -1;
    int m_folderFd = -1;
    QLocalServer* m_server = nullptr;
    QString m_refusal;
    int m_clients = 0;
};
