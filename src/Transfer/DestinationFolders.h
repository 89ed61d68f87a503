#pragma once

#include "Transfer/TransferPaths.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

#include <sys/types.h>

// The folders a job makes or enters below its destination folder. The destination folder itself may be a link (a
// favourite folder often is one) and is followed; below it no link is ever followed: each level is opened relative to
// the one that holds it, without following a link, and a link where a folder should be fails (as cp refuses to write
// through one). A folder made here is private to its owner (0700) while files go in, and takes the
// permission bits given for it at finish(): those of the folder it is a copy of. Safe to use from several threads.
class DestinationFolders {
public:
    // `root` is the destination folder's clean local path.
    explicit DestinationFolders(const QString& root);

    // A folder held open (a descriptor without access rights): what is made, renamed, linked, read and removed in it
    // goes relative to `fd`, never along its path again.
    struct Open {
        Open(int descriptor, const Identity& identity, const QString& where) : fd(descriptor), id(identity), path(where)
        {
        }
        ~Open();
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
        // Whether its path still leads to this very folder, not to a link or another folder put in its place.
        bool inPlace() const;

        const int fd;
        const Identity id;
        const QString path;
    };
    using Handle = std::shared_ptr<const Open>;

    // What entering a folder gave: 0, the folder's identity and the folder held open, or the errno (ELOOP: a link is
    // in the way; ENOTDIR: a file; EXDEV: the path does not lie at or below the root).
    struct Entered {
        int error = 0;
        Identity id;
        bool made = false; // the folder itself was made now
        Handle folder;
        bool ok() const { return error == 0; }
    };

    // Enters `path` (a clean path at or below the root), making it and every missing folder above it on the way.
    Entered enter(const QString& path);

    // The permission bits the folder at `path` takes at finish() when this job makes it (set before it is made).
    void giveMode(const QString& path, mode_t mode);

    // Gives every folder made here its permission bits (a folder found replaced meanwhile is left alone). Errors are
    // logged: the folders stay private, never wider than their sources.
    void finish();

    // The text of an item whose way leads through a link.
    static QString notAFolderText();

    // A seam for tests: called with the path of each folder entered, right after it is entered (made or found) and
    // before anything goes into it, so that a test can change it there as another program might. Empty by default.
    static void setEnteredHook(std::function<void(const QString& path)> hook);

private:
    struct Made {
        QByteArray relative; // below the root, components joined by "/"
        Identity id;
    };
    // Opens the folder `relative` below the root (a descriptor without access rights), making missing levels when
    // `make`; -1 and errno on failure.
    int open(const QByteArray& relative, bool make, bool* madeLast = nullptr);

    QByteArray m_root;
    QString m_rootPath;
    QMutex m_mutex; // guards the two below
    QList<Made> m_made;
    QHash<QByteArray, mode_t> m_modes; // by path below the root
};
