#pragma once

#include "Platform/SettingsFolderLock.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// Keeps one running copy per settings folder, so that two copies never overwrite each other's stored sets. The
// running copy holds the settings folder's lock (SettingsFolderLock) and listens on a local socket in its own private
// runtime folder, named after the settings folder, which the lock file names. A later copy first asks a copy that
// listens in its own runtime folder, whatever has become of the settings folder since that copy started; otherwise,
// wherever its runtime folder lies, it reads in the lock file where the running copy listens. It asks the running copy
// to show its control panel and then exits. A later copy never takes over from a copy that holds the lock or listens
// in its runtime folder, however long that copy takes to answer, and never removes a socket that a copy serves. A copy
// runs without the lock where it can neither lock nor write the settings folder (or there is none), and then takes it
// before its first write (SettingsFolderLock::keepForWriting()).
//
// Where the settings folder's file system keeps no locks, the lock file made with O_EXCL names the running copy: one of
// this host is asked as above, and a launch while one of another host holds it ends at once, naming that host and the
// file to remove once Quillmarsh no longer runs there.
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
        // The settings folder lock's lock call (flock(2) where empty; a test's fails as a network file system's).
        SettingsFolderLock::LockCall lockCall;
        Options();
    };

    // `lockPath`: the lock file (its folder is made when missing); empty where there is no settings folder.
    // `socketPath`: where this copy listens once it runs; empty where it cannot (no private runtime folder), and later
    // copies are then refused at once.
    SingleInstance(QString lockPath, QString socketPath, Options options = Options(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // "quillmarsh.lock" in the settings folder; empty without one.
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
    // The settings folder's lock, which the settings stores ask before they write; null without a settings folder.
    const std::shared_ptr<SettingsFolderLock>& folderLock() const { return m_lock; }

    static inline const QByteArray showRequest = "show\n";
    static inline const QByteArray acknowledgement = "ok\n";

Q_SIGNALS:
    // A later copy asked this one to show itself.
    void activationRequested();

private:
    // Absent: nobody listens there. None: a copy listens but did not answer in time.
    enum class Answer { Shown, None, Absent, Untrusted };
    Answer handOver(const QString& socket);
    // Asks the copy that holds the lock, as far as what it says can be believed; nullopt: ask again later.
    std::optional<Role> askHolder(const SettingsFolderLock::Holder& holder);
    // Listens for later copies and says where in the lock file (`locked`: this copy holds the lock).
    void run(bool locked);
    bool listen();
    void serve(QLocalSocket* client);

    QString m_lockPath;
    QString m_socketPath;
    Options m_options;
    std::shared_ptr<SettingsFolderLock> m_lock;
    QLocalServer* m_server = nullptr;
    QString m_refusal;
    int m_clients = 0;
};
