#pragma once

#include "Core/Interaction/SubfolderListing.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

// What a listing of one folder came to.
struct DirectoryFetchResult {
    enum class Status { listed, failed, accessDenied };
    Status status = Status::failed;
    QList<DirectoryItem> items; // when listed: in the folder's own order, possibly empty
    QString error;              // when failed: why
};

// The source of the subfolder menu's rows.
class DirectoryProviding {
public:
    virtual ~DirectoryProviding() = default;
    // Lists `folder` away from the GUI thread, inside the access of its bookmark; the future finishes with the result.
    virtual QFuture<DirectoryFetchResult> fetch(const QUrl& folder) = 0;
};

// Lists folders on the file system. Keeps nothing between calls.
class DirectoryFetcher final : public DirectoryProviding {
public:
    // `fs`: the file-system calls to make (the real ones unless a test injects failures); must outlive the fetches.
    explicit DirectoryFetcher(ListingFileSystem* fs = nullptr) : m_fs(fs) {}

    QFuture<DirectoryFetchResult> fetch(const QUrl& folder) override;

    // The listing itself, on the calling thread: the visible subfolders of `folder` (links to folders are not
    // subfolders), each with whether it holds a visible subfolder. An entry whose type cannot be read is skipped and
    // logged; only a folder that cannot be read fails.
    static DirectoryFetchResult listDirectories(const QUrl& folder, ListingFileSystem* fs = nullptr);

private:
    ListingFileSystem* m_fs;
};
