#pragma once

#include "Platform/Bookmarks.h"

#include <QHash>
#include <QReadWriteLock>

#include <optional>

// Bookmarks on Linux: the data records a folder's path and its identity (device and inode); for a path that is not
// UTF-8, its URL as well, which keeps the bytes. Resolving fails when
// the data is unreadable or the path is gone, and reports stale when something else now stands at the path.
// Starting access checks that the folder can be reached; there is nothing to release.
class LinuxBookmarks final : public BookmarkProvider {
public:
    std::optional<QByteArray> create(const QUrl& folder, QString* error) override;
    BookmarkResolution resolve(const QByteArray& data) override;
    bool startAccess(const QUrl& folder) override;
    void stopAccess(const QUrl& folder) override;
    // A folder that can be entered is there, and reached: one call answers both (a stale record resolves all the
    // same). Anything else takes the two steps.
    std::optional<QUrl> resolveAndStartAccess(const QByteArray& data) override;

private:
    // What a bookmark's data records. Read once per data: a transfer resolves its destination's bookmark for every
    // file it writes.
    struct Record {
        QByteArray path; // as the file system spells it
        QUrl url;
        quint64 device = 0;
        quint64 inode = 0;
        static std::optional<Record> read(const QByteArray& data);
    };
    static constexpr qsizetype kRecordsKept = 256; // far more than the folders anyone bookmarks; then starts over

    std::optional<Record> record(const QByteArray& data);

    QReadWriteLock m_lock; // the copies of a transfer look their destination up side by side; a new record is rare
    QHash<QByteArray, std::optional<Record>> m_records;
};
