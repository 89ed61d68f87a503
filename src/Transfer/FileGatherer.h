#pragma once

#include "Transfer/TransferTypes.h"

#include <QList>
#include <QString>
#include <QUrl>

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
    static void gather(const QUrl& url, const QString& basePath, QList<GatheredItem>& items, qint64& totalSize,
                       int& count, QList<GatherError>* errors = nullptr, bool followLink = true,
                       bool removeLeftovers = false);
};

// SHA-256 digests of files.
class Hasher {
public:
    Hasher() = delete;

    // The lower-case hex digest of the file's content, read in chunks; nullopt (and a log line) when it cannot be
    // read.
    static std::optional<QString> sha256(const QUrl& url);
};
