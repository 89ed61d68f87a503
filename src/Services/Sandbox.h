#pragma once

#include <QString>
#include <QUrl>

class BookmarkProvider;

#include <functional>
#include <optional>

// The outcome handed to the body of an access: Success while access is held, or Error with its text and the reason.
struct SandboxAccessResult {
    enum class Kind { Error, Success };
    Kind kind = Kind::Error;
    QString message; // "Failed to access the resource" for Error
    QString reason;  // for Error: why, in words ("no access to it is stored", "No such file or directory", ...)

    static SandboxAccessResult success() { return {Kind::Success, {}, {}}; }
    static SandboxAccessResult error(QString reason = {})
    {
        return {Kind::Error, QStringLiteral("Failed to access the resource"), std::move(reason)};
    }
    bool isSuccess() const { return kind == Kind::Success; }
};

// The bookmark store: one bookmark per chosen folder in the application's defaults store, under "bd_" + the folder
// URL's absolute string, and access to anything below such a folder for the length of one body. Safe from any
// thread; keeps no state between calls.
class Sandbox {
public:
    static Sandbox& shared();

    // The key of a URL's bookmark entry.
    static QString key(const QUrl& url);

    // Makes and stores the bookmark of a folder (replacing an entry already there).
    void storeBookmark(const QUrl& url);

    // The lookup walk: the URL's own entry, else the nearest parent folder's, stopping below the root. An entry
    // that does not resolve ends the walk with nothing.
    std::optional<QUrl> lookup(const QUrl& url) const;

    // Calls `body` exactly once, on this thread, with Success while access to `url` is held or with Error. An
    // exception thrown by the body is dropped; access is stopped all the same.
    void access(const QUrl& url, const std::function<void(const SandboxAccessResult&)>& body) const;

    // As access(), but an exception thrown by the body is passed on to the caller after access is stopped.
    void accessAsync(const QUrl& url, const std::function<void(const SandboxAccessResult&)>& body) const;

    // lookup() and access() for a local path's file URL, made without building the URL: a transfer asks for every
    // file it writes.
    std::optional<QUrl> lookupLocalPath(const QString& path) const;
    void accessLocalPath(const QString& path, const std::function<void(const SandboxAccessResult&)>& body) const;

private:
    Sandbox() = default;
    // The data of the entry the lookup walk finds for `url`, before it is resolved.
    static std::optional<QByteArray> bookmarkFor(const QUrl& url);
    static std::optional<QByteArray> bookmarkForLocalPath(const QString& path);
    // The walk from `candidate`, a key whose URL path starts at `pathStart`, up to the folder below the root.
    static std::optional<QByteArray> walk(QString candidate, qsizetype pathStart);
    // The walk on whole URLs, for a URL whose path is not the end of its text.
    static std::optional<QByteArray> bookmarkByUrl(const QUrl& url);
    // The folder an entry's data resolves to; nothing when there is no entry or it does not resolve.
    static std::optional<QUrl> resolved(const std::optional<QByteArray>& data);
    // Why an access to the entry `data` (nothing: no entry) did not start; asked only after it failed.
    static QString failureReason(const std::optional<QByteArray>& data);
    // Steps 2 to 4 of an access, after the walk: the entry resolved with access started, the body, access stopped.
    static void accessBookmark(const std::optional<QByteArray>& data,
                               const std::function<void(const SandboxAccessResult&)>& body);
};
