/*
 * Keeps folder bookmarks in the defaults store and runs bodies while the access they grant is
 * held. A lookup first finds an entry's raw data by walking from the URL's own key up through its
 * parents, and only then gives that data to the platform's bookmark provider. The access calls
 * meet in accessBookmark(), where a guard stops access after the body. Without a provider the walk
 * is skipped, and the body gets an error.
 */
#include "Services/Sandbox.h"

#include "Model/Urls.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Paths/UrlText.h"
#include "Platform/PlatformServices.h"
#include "Services/Logger.h"

namespace {

// Releases scoped access when the body ends, however it ends.
class AccessGuard {
public:
    // Holds the provider by reference, so the provider must outlive the guard.
    AccessGuard(BookmarkProvider& provider, QUrl url) : m_provider(provider), m_url(std::move(url)) {}
    ~AccessGuard() { m_provider.stopAccess(m_url); }
    // A copy would stop the same access a second time.
    AccessGuard(const AccessGuard&) = delete;
    AccessGuard& operator=(const AccessGuard&) = delete;

private:
    BookmarkProvider& m_provider;
    QUrl m_url;
};

} // namespace

Sandbox& Sandbox::shared()
{
    static Sandbox sandbox;
    return sandbox;
}

QString Sandbox::key(const QUrl& url)
{
    return QStringLiteral("bd_%1").arg(absoluteString(url));
}

void Sandbox::storeBookmark(const QUrl& url)
{
    const auto provider = platform().bookmarks;
    // Stands as the reason when there is no provider to be asked.
    QString error = QStringLiteral("no bookmark service");
    const std::optional<QByteArray> data = provider ? provider->create(url, &error) : std::nullopt;
    if (!data) {
        Logger::warning(QStringLiteral("Could not store the bookmark: ") + error);
        // Returning here leaves an entry already stored under this key as it was.
        return;
    }
    sharedDefaults().setValue(key(url), *data);
}

std::optional<QUrl> Sandbox::lookup(const QUrl& url) const
{
    return platform().bookmarks ? resolved(bookmarkFor(url)) : std::nullopt;
}

std::optional<QUrl> Sandbox::lookupLocalPath(const QString& path) const
{
    return platform().bookmarks ? resolved(bookmarkForLocalPath(path)) : std::nullopt;
}

std::optional<QUrl> Sandbox::resolved(const std::optional<QByteArray>& data)
{
    const auto provider = platform().bookmarks;
    if (!data || !provider)
        return std::nullopt;
    const BookmarkResolution resolution = provider->resolve(*data);
    if (!resolution.ok)
        return std::nullopt;
    return resolution.url; // a stale bookmark is used as it resolved
}

std::optional<QByteArray> Sandbox::bookmarkFor(const QUrl& url)
{
    const QString path = url.path(QUrl::FullyEncoded);
    // An empty path or the bare root has no folder to look up.
    if (path.size() < 2)
        return std::nullopt;
    QString candidate = key(url);
    if (!candidate.endsWith(path))
        return bookmarkByUrl(url); // a query or fragment follows the path
    const qsizetype pathStart = candidate.size() - path.size();
    return walk(std::move(candidate), pathStart);
}

std::optional<QByteArray> Sandbox::bookmarkForLocalPath(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
        return bookmarkFor(QUrl::fromLocalFile(path)); // not a plain absolute path: the URL decides what it names
    if (path.size() < 2)
        return std::nullopt;
    constexpr qsizetype kPathStart = 3 + 7; // "bd_" and "file://"
    return walk(QStringLiteral("bd_") + fileUrlText(path), kPathStart);
}

std::optional<QByteArray> Sandbox::walk(QString candidate, qsizetype pathStart)
{
    // The key of each parent is the start of the key before it: one key text is cut back one path component at a
    // time (a transfer looks up every file it writes).
    for (;;) {
        // The nearest entry wins here, before it is known whether it resolves; a broken one is not
        // passed over for a parent's.
        if (std::optional<QByteArray> data = sharedDefaults().dataValue(candidate))
            return data;
        qsizetype end = candidate.size();
        // Steps over a trailing slash. Otherwise the search below would find that same slash, the
        // key would not get shorter and the loop would never end.
        if (end - pathStart > 1 && candidate.at(end - 1) == QLatin1Char('/'))
            --end;
        const qsizetype slash = candidate.lastIndexOf(QLatin1Char('/'), end - 1);
        if (slash < pathStart || slash + 1 - pathStart <= 1)
            return std::nullopt; // the parent is the root (or there is none)
        candidate.truncate(slash + 1);
    }
}

std::optional<QByteArray> Sandbox::bookmarkByUrl(const QUrl& url)
{
    QUrl candidate = url;
    for (;;) {
        if (std::optional<QByteArray> data = sharedDefaults().dataValue(key(candidate)))
            return data;
        candidate = parentFolderUrl(candidate);
        // Checked after the step up, so the root is never asked for, and an empty path ends the
        // walk too.
        if (candidate.path(QUrl::FullyEncoded).size() <= 1)
            return std::nullopt;
    }
}

void Sandbox::access(const QUrl& url, const std::function<void(const SandboxAccessResult&)>& body) const
{
    try {
        accessAsync(url, body);
    } catch (...) {
        // A failing body is dropped here; access was stopped on the way out.
    }
}

void Sandbox::accessAsync(const QUrl& url, const std::function<void(const SandboxAccessResult&)>& body) const
{
    accessBookmark(platform().bookmarks ? bookmarkFor(url) : std::nullopt, body);
}

void Sandbox::accessLocalPath(const QString& path, const std::function<void(const SandboxAccessResult&)>& body) const
{
    try {
        accessBookmark(platform().bookmarks ? bookmarkForLocalPath(path) : std::nullopt, body);
    } catch (...) {
        // As in access().
    }
}

// Resolves the entry again because the failed start returned no reason. If it resolves this time,
// what failed is taken to be the start of access.
QString Sandbox::failureReason(const std::optional<QByteArray>& data)
{
    const auto provider = platform().bookmarks;
    if (!data || !provider)
        return QStringLiteral("no access to it is stored");
    const BookmarkResolution resolution = provider->resolve(*data);
    if (!resolution.ok)
        return resolution.error.isEmpty() ? QStringLiteral("its stored access no longer resolves") : resolution.error;
    return QStringLiteral("access to it was refused");
}

void Sandbox::accessBookmark(const std::optional<QByteArray>& data,
                             const std::function<void(const SandboxAccessResult&)>& body)
{
    const auto provider = platform().bookmarks;
    const std::optional<QUrl> folder = data && provider ? provider->resolveAndStartAccess(*data) : std::nullopt;
    if (!folder) {
        // The body runs on failure too, so callers can rely on it being called either way.
        body(SandboxAccessResult::error(failureReason(data)));
        return;
    }
    // Must exist before the body runs, so that access ends on a normal return and on an exception
    // alike. It is given the resolved folder, which may be a parent of the URL asked for.
    AccessGuard guard(*provider, *folder);
    body(SandboxAccessResult::success());
}
