#include "Services/Sandbox.h"

#include "Model/Urls.h"
#include "Platform/DefaultsStore.h"
#include "Platform/PlatformServices.h"
#include "Services/Logger.h"

namespace {

// Releases scoped access when the body ends, however it ends.
class AccessGuard {
public:
    AccessGuard(BookmarkProvider& provider, QUrl url) : m_provider(provider), m_url(std::move(url)) {}
    ~AccessGuard() { m_provider.stopAccess(m_url); }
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
    QString error = QStringLiteral("no bookmark service");
    const std::optional<QByteArray> data = provider ? provider->create(url, &error) : std::nullopt;
    if (!data) {
        Logger::log(QStringLiteral("Could not store the bookmark: ") + error);
        return;
    }
    sharedDefaults().setValue(key(url), *data);
}

std::optional<QUrl> Sandbox::lookup(const QUrl& url) const
{
    const auto provider = platform().bookmarks;
    if (!provider)
        return std::nullopt;
    QString path = url.path(QUrl::FullyEncoded);
    if (path.size() < 2)
        return std::nullopt;
    // The keys of the URL and of its parents differ only in their paths: the text before the path is taken once and
    // the path cut back one component at a time (a transfer looks up every file it writes).
    const QString text = absoluteString(url);
    if (!text.endsWith(path))
        return lookupByUrl(*provider, url); // a query or fragment follows the path
    const QString prefix = QStringLiteral("bd_") + text.left(text.size() - path.size());
    for (;;) {
        if (const std::optional<QByteArray> data = sharedDefaults().dataValue(prefix + path))
            return resolved(*provider, *data);
        if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        path = slash < 0 ? QStringLiteral("/") : path.left(slash + 1);
        if (path.size() <= 1)
            return std::nullopt;
    }
}

std::optional<QUrl> Sandbox::lookupByUrl(BookmarkProvider& provider, const QUrl& url)
{
    QUrl candidate = url;
    for (;;) {
        if (const std::optional<QByteArray> data = sharedDefaults().dataValue(key(candidate)))
            return resolved(provider, *data);
        candidate = parentFolderUrl(candidate);
        if (candidate.path(QUrl::FullyEncoded).size() <= 1)
            return std::nullopt;
    }
}

std::optional<QUrl> Sandbox::resolved(BookmarkProvider& provider, const QByteArray& data)
{
    const BookmarkResolution resolution = provider.resolve(data);
    if (!resolution.ok)
        return std::nullopt;
    return resolution.url; // a stale bookmark is used as it resolved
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
    const auto provider = platform().bookmarks;
    const std::optional<QUrl> resolved = lookup(url);
    if (!resolved || !provider || !provider->startAccess(*resolved)) {
        body(SandboxAccessResult::error());
        return;
    }
    AccessGuard guard(*provider, *resolved);
    body(SandboxAccessResult::success());
}
