#pragma once

#include "Platform/Bookmarks.h"

// Bookmarks on Linux: the data records a folder's path and its identity (device and inode). Resolving fails when
// the data is unreadable or the path is gone, and reports stale when something else now stands at the path.
// Starting access checks that the folder can be reached; there is nothing to release.
class LinuxBookmarks final : public BookmarkProvider {
public:
    std::optional<QByteArray> create(const QUrl& folder, QString* error) override;
    BookmarkResolution resolve(const QByteArray& data) override;
    bool startAccess(const QUrl& folder) override;
    void stopAccess(const QUrl& folder) override;
};
