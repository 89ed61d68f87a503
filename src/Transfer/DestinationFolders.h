#pragma once

#include "Platform/Paths/Identity.h"
#include "Transfer/DestinationNames.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QReadWriteLock>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

#include <sys/types.h>

// The folders a job makes or enters below its destination folder, each reached only through the folder that holds it,
// held open. The destination folder itself may be a link (a favourite folder often is one): it is followed once, when
// the job begins, and held open from then on; before anything takes a name in it, or below it, its path must still lead
// to it. Below it no link is ever followed, and no folder is looked up again along a path: each level is made and
// opened relative to the one that holds it (mkdirat, then openat without following a link), and what goes into a
// folder goes relative to its descriptor. A link where a folder should be fails (as cp refuses to write through one).
// A folder made here is private to its owner (0700) while files go in, and takes the permission bits given for it at
// finish(): those of the folder it is a copy of.
//
// Each folder is checked as it is met: one made now must belong to this process where the file system keeps owners
// (another user who exchanged it for a folder of theirs between the making and the opening is caught so); one the job
// met before must be that one still; a folder of the sources (a link or a mount leading back) takes nothing; and a
// name that meets one the job took in that folder, spelled otherwise, refuses the folder and all below it. Safe to
// use from several threads.
class DestinationFolders {
public:
    // Where a folder stands for the items that go into it.
    enum class State {
        Ready,
        Failed,          // it could not be made or opened (the errno says why)
        NotAFolder,      // a link is where it goes
        IsSource,        // it is a folder of the sources
        SameDestination, // its name names a folder the job reached earlier, spelled otherwise (or one below it)
        Replaced,        // it is not the folder the job made or met there
        Removed,         // the destination folder itself was removed
    };
    // The text an item's error gives for a folder that is not Ready (empty for Ready and Failed).
    static QString text(State state);

    // `root` is the destination folder's clean local path.
    explicit DestinationFolders(const QString& root);

    // A folder held open (a descriptor without access rights): what is made, renamed, linked, read and removed in it
    // goes relative to `fd`.
    struct Open {
        Open(int descriptor, const Identity& identity, std::shared_ptr<const Open> above, QByteArray ownName,
             QByteArray below, QString where);
        ~Open();
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;

        const int fd;
        const Identity id;
        const std::shared_ptr<const Open> parent; // the folder that holds it; null for the destination folder
        const QByteArray name;                    // its name there
        const QByteArray relative;                // its path below the destination folder, each level spelled as its
                                                  // folder lists it (empty for the destination folder)
        const QString path;                       // its local path
    };
    using Handle = std::shared_ptr<const Open>;

    struct Entered {
        State state = State::Failed;
        int error = 0; // for Failed and NotAFolder
        Handle folder; // for Ready
        bool ok() const { return state == State::Ready; }
    };

    // Enters `path` (a clean path at or below the root), making it and every missing folder above it, each through the
    // one above it. A folder met for the first time that was there already loses what copies that died there left. A
    // folder held open already takes no system call.
    Entered enter(const QString& path);
    // The folder at `path` when one is held open already (no system call), else null.
    Handle known(const QString& path) const;
    // The destination folder, held open (null when it could not be opened).
    Handle root() const { return m_root; }

    // Where a folder held open stands now: every level from it up to the destination folder still the entry of the
    // level above, and the destination folder still the one its path leads to (InPlace); a level below the destination
    // folder removed (Gone: its folder was deleted, and nothing is at its name or the folder the job made there anew;
    // enter() makes it anew once forgotten, or reaches the one made anew); the destination folder itself removed
    // (Removed: never made anew, it is the user's); or a level whose name holds something else, or nothing while its
    // folder lives on elsewhere (Replaced). `level`, when given, is set to the path of the level that is not in place.
    enum class Placement { InPlace, Gone, Replaced, Removed };
    Placement placement(const Handle& folder, QString* level = nullptr) const;
    // Lets go of the folder at `level` and every folder below it held open: the next enter() of them goes through the
    // file system.
    void forget(const QString& level);

    // A folder of the sources: nothing is written into it (set before anything is entered).
    void addSourceFolder(const Identity& id);
    // The names the job took in these folders.
    DestinationNames& names() { return m_names; }

    // The permission bits the folder at `path` takes at finish() when this job makes it (set before it is made).
    void giveMode(const QString& path, mode_t mode);
    // Gives every folder made here its permission bits, reached level by level from the destination folder and only
    // while every level is still the one the job met (a folder found replaced meanwhile is left alone). Errors are
    // logged: the folders stay private, never wider than their sources.
    void finish();

    // A seam for tests: called with the path of each folder, right after it is made (before it is opened) and right
    // after it is entered (before anything goes into it), so that a test can change it there as another program
    // might. Empty by default.
    enum class Step { Made, Entered };
    static void setHook(std::function<void(Step step, const QString& path)> hook);

private:
    // Enters the folder `name` of `parent` (its path `path`), making it when it is missing.
    Entered step(const Handle& parent, const QString& path, const QString& name);
    // Why `name` in `parent` could not be opened as a folder (`error`): a link, a file or the errno.
    Entered refusalOf(const Handle& parent, const QString& path, const QByteArray& name, int error);
    void remember(const Handle& folder);
    Placement placementOf(const Open& folder, QString* level) const;
    // Whether the folder held open was deleted.
    static bool deleted(const Open& folder);
    // Opens the folder `path` again from the destination folder, each level checked to be the one the job met.
    int reopen(const QString& path) const;

    QString m_rootPath;
    QString m_prefix; // the root's path ending in "/"
    Handle m_root;
    int m_rootError = 0;
    DestinationNames m_names;

    mutable QReadWriteLock m_lock; // guards all below
    bool m_rootEntered = false;
    QHash<QString, Handle> m_open;  // the latest folders held open (a bounded number: the system bounds descriptors)
    QList<QString> m_openOrder;     // oldest first
    QHash<QString, Identity> m_met; // every folder entered, by path, as it was met last
    QHash<QString, QByteArray> m_spelled; // the folders met under a spelling other than their own: their own, by path
    QHash<QString, State> m_refused;
    QList<std::pair<QString, Identity>> m_made; // in the order made
    QHash<QString, mode_t> m_modes;
    QSet<Identity> m_sources;
};
