#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>

#include <functional>
#include <sys/stat.h>
#include <vector>

class QThreadPool;

// Walks a folder tree in pre-order and hands over each entry below the root with its own attributes (lstat), read
// relative to the descriptor of the folder that holds it: a folder of thousands of files costs one listing and one
// short lookup per entry, and nothing is allocated per entry. Links are never walked into.
//
// Reading attributes is most of a walk's time, one lookup at a time; so while the walk goes through a folder, the next
// few of its subfolders are listed side by side on a pool. The entries still come in pre-order, from the calling
// thread, and a folder is held open only while it is listed.
class DirectoryWalker {
public:
    struct Entry {
        QByteArrayView path;               // the root, "/" and the names below it, as the file system spells them
        QByteArrayView name;               // the entry's own name
        const struct stat* info = nullptr; // its attributes; null when they cannot be read (`error` says why)
        quint64 mount = 0;                 // the mount it was reached through (0: not known)
        int error = 0;                     // why the attributes cannot be read, or why this folder cannot be listed
    };
    using Visit = std::function<void(const Entry&)>;

    // Subfolders are listed on `pool` (a task waited for before it started runs in the walking thread instead).
    explicit DirectoryWalker(QThreadPool* pool);

    // Visits every entry below the folder `root` (a link there is followed), each folder before what it holds. A
    // folder below the root that cannot be listed is visited once, with its attributes and the reason. Returns 0, or
    // the error that kept the root itself from being listed.
    int walk(const QByteArray& root, const Visit& visit);

private:
    struct Listed {
        qsizetype nameAt = 0; // in the listing's names
        qsizetype nameLength = 0;
        struct stat info {};
        quint64 mount = 0;
        int error = 0;
    };
    // One folder's entries; `error` is why it could not be opened or read to the end.
    struct Listing {
        QByteArray names;
        std::vector<Listed> entries;
        int error = 0;
    };

    static Listing list(const QByteArray& path, int openFlags);
    // Visits the entries of `listing`, below the folder `m_path` names (ending in "/").
    void visitListing(const Listing& listing, const Visit& visit);

    QThreadPool* m_pool;
    QByteArray m_path;
};
