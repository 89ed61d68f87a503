#pragma once

#include "Transfer/TransferTypes.h"

#include <QList>
#include <QString>
#include <QUrl>

// Turns one dropped or pasted source into the flat list of items a job works through.
class FileGatherer {
public:
    FileGatherer() = delete;

    // Appends the source itself (a file) or every file and folder below it (a folder; hidden ones included, in
    // pre-order, symbolic links to folders taken as items rather than walked into) to `items`, each with the next
    // index from `count`, its path with the leading `basePath` + "/" taken off and its size (lstat), which is added
    // to `totalSize`. A missing source and unreadable items contribute nothing; it never fails.
    static void gather(const QUrl& url, const QString& basePath, QList<GatheredItem>& items, qint64& totalSize,
                       int& count);
};

// SHA-256 digests of files.
class Hasher {
public:
    Hasher() = delete;

    // The lower-case hex digest of the file's content, read in chunks; nullopt (and a log line) when it cannot be
    // read.
    static std::optional<QString> sha256(const QUrl& url);
};
