#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <mutex>
#include <optional>

// The lock that makes one copy of the program the writer of a settings folder. It is an flock on the folder itself,
// which ends with the process however it ends and which every copy that may write the settings can take whatever
// stands in the folder; and one on the lock file in the folder (as earlier versions take), which is opened for writing
// (a network file system such as NFS locks only a file open for writing) and which this copy replaces by its own,
// naming it and where it listens. Where neither can be locked for any reason but another copy holding it (the file
// system keeps no locks: EBADF, ENOLCK, EOPNOTSUPP, EINVAL), a lock file made with O_EXCL stands for the lock
// (exclusiveLockPath()): it names the host and the process that holds the folder; one of this host whose process has
// ended is left over and removed, one of another host is believed until someone removes it. The folder may be removed
// or replaced while the program runs (a reset, a backup put back) or appear only after it started: before each write,
// keepForWriting() checks that the folder at the path is still the one locked and otherwise takes the lock on the one
// there now. The folder's file work is done with the rights of the user whose folders hold it (OwnerRights). Safe to
// use from any thread.
class SettingsFolderLock {
public:
    // Held: this copy holds it. Busy: another copy holds it. Unguarded: it cannot be taken, and no copy can write the
    // folder (it is missing and cannot be made, or may not be written).
    enum class State { Held, Busy, Unguarded };

    // What a lock that another copy holds tells of it.
    struct Holder {
        QString lockedPath; // the folder or the lock file that is locked
        qint64 pid = 0;     // the holder as the kernel's lock table names it; 0 where it does not
        // Whether the lock file names the holder ("<pid>\n<socket path>\n", the process the lock table names where it
        // names one), and then the process and the socket it gives (empty where it listens nowhere).
        bool named = false;
        qint64 namedPid = 0;
        QString socket;
        bool lockFileIsAFile = true; // false where a folder or anything else stands at the lock file's place
        // Held through the lock file made with O_EXCL by a copy on another host: that host (its process is namedPid).
        QString host;
    };

    // The lock call, flock(2): 0, or -1 with errno. A test puts in its place one that fails as a file system that
    // keeps no locks fails.
    using LockCall = std::function<int(int fd, int operation)>;

    // `lockPath`: the lock file; its folder is the settings folder.
    explicit SettingsFolderLock(QString lockPath, LockCall lockCall = {});
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

    const QString& lockPath() const { return m_lockPath; }
    QString folder() const;
    // The lock file made with O_EXCL where the file system keeps no locks: "<lock file>.exclusive".
    QString exclusiveLockPath() const;
    // This machine's name, as the lock file made with O_EXCL gives it.
    static QString hostName();

    // One attempt to take the lock (the folder is made when it is missing). Busy: `holder` tells of the holder. Held
    // while nothing could be locked (a folder at the lock file's place where the folder cannot be opened) until
    // advertise() puts a lock file there: holds() says.
    State take(Holder* holder = nullptr);
    // Whether this copy holds a lock on the settings folder or its lock file.
    bool holds() const;
    // Lets go of what this copy holds.
    void release();
    // Puts a new lock file, locked and naming this process and `socket` (empty: it listens nowhere), in the place of
    // the lock file (where the lock file made with O_EXCL holds the folder, that file names them); false when it
    // cannot (this copy then keeps the lock it holds). Later takes say the same.
    bool advertise(const QString& socket);
    // Before a write of the settings folder: nullopt when this copy may write it (it holds the lock on the folder that
    // is there now, taking it again where the folder was replaced, or no copy can hold one), else why not.
    std::optional<QString> keepForWriting();

private:
    State takeLocked(Holder* holder);
    State takeExclusiveLocked(Holder* holder);
    bool advertiseLocked(const QString& socket);
    bool holdsCurrentLocked() const;
    void releaseLocked();
    int tryLock(int fd, int operation) const;

    const QString m_lockPath;
    const LockCall m_lockCall;
    mutable std::mutex m_mutex;
    int m_folderFd = -1;
    int m_lockFd = -1;
    bool m_exclusive = false; // held through the lock file made with O_EXCL
    bool m_held = false;
    QString m_socket;
    bool m_told = false;
};
