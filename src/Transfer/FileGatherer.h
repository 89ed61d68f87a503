#pragma once

#include "Transfer/TransferTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <sys/stat.h>

// A source or an entry below it that could not be gathered, and why.
struct GatherError {
    QString path;    // its local path, as far as it can be given
    QString message; // the platform's description, or what is wrong with it
    int item = -1;   // the index of the gathered item it belongs to (a folder that could not be listed), or -1
};

// Turns one dropped or pasted source into the flat list of items a job works through.
class FileGatherer {
public:
    FileGatherer() = delete;

    // Appends the source itself (a file) or every file and folder below it (a folder; hidden ones included, in
    // pre-order, symbolic links to folders taken as items rather than walked into) to `items`, each with the next
    // index from `count`, its path with the leading `basePath` + "/" taken off and its size (lstat; for a link to a
    // file, the file's size, which is what a copy writes), which is added to `totalSize`. Left out, each with a
    // `GatherError` when `errors` is given: a missing source or dangling link and an entry whose attributes cannot be
    // read. A folder below the source that cannot be listed is still an item; its error names that item. Left out
    // without a word: the temporary files of copies (TemporaryFiles), those under way and those a copy that died left
    // (which are removed with `removeLeftovers`). Paths keep every byte of the names (pathFromBytes()), UTF-8 or not.
    // A source that is a symbolic link is followed, unless `followLink` is false: then the link itself is the one item.
    static void gather(const QString& sourcePath, const QString& basePath, QList<GatheredItem>& items,
                       qint64& totalSize, int& count, QList<GatherError>* errors = nullptr, bool followLink = true,
                       bool removeLeftovers = false);

    // One entry below a walked folder, as gathering takes it.
    struct Entry {
        QByteArrayView path;               // the folder's path, "/" and the names below it
        QByteArrayView name;               // its own name
        const struct stat* info = nullptr; // its own attributes (lstat); null when they cannot be read
        quint64 mount = 0;                 // the mount it was reached through (0: not known)
        int error = 0;                     // why its attributes cannot be read, or why this folder cannot be listed
        qint64 size = 0;                   // what a copy of it writes: for a link to a file, the file's size
        qint64 stored = -1;                // for a file with holes, the bytes its data takes; else -1
    };
    // Visits every entry below the folder `root` (a link there is followed) in pre-order as gather() takes them, the
    // temporary files of copies left out (those a copy that died left removed with `removeLeftovers`). Returns 0, or
    // the error that kept the root from being listed.
    static int walk(const QByteArray& root, bool removeLeftovers, const std::function<void(const Entry&)>& visit);
};

// SHA-256 digests of files.
class Hasher {
public:
    Hasher() = delete;

    // The lower-case hex digest of the file's content, read in chunks; nullopt (and a log line) when it cannot be
    // read.
    static std::optional<QString> sha256(const QString& path);
};
