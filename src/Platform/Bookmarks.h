#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Bookmarks: a durable, opaque record of a folder the user chose, that later resolves back to the folder and grants
// access to it.
struct BookmarkResolution {
    bool ok = false;    // false: the data is unreadable or the folder is gone
    QUrl url;           // the folder, when resolved
    bool stale = false; // the folder resolved, but the record should be made anew
    QString error;      // why resolving failed
};

class BookmarkProvider {
public:
    virtual ~BookmarkProvider() = default;
    // Makes bookmark data for a folder; nullopt (with `error`) when the folder cannot be recorded.
    virtual std::optional<QByteArray> create(const QUrl& folder, QString* error) = 0;
    virtual BookmarkResolution resolve(const QByteArray& data) = 0;
    // Starts access to a resolved folder; false when it cannot be reached. Every true is balanced by stopAccess.
    virtual bool startAccess(const QUrl& folder) = 0;
    virtual void stopAccess(const QUrl& folder) = 0;

    // resolve() and, when it succeeds, startAccess() on the folder: the folder with access started, or nothing. A
    // layer may answer both in one step; every answer is balanced by stopAccess.
    virtual std::optional<QUrl> resolveAndStartAccess(const QByteArray& data)
    {
        const BookmarkResolution resolution = resolve(data);
        if (!resolution.ok || !startAccess(resolution.url))
            return std::nullopt;
        return resolution.url;
    }
};
