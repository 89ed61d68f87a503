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
    QUrl candidate = url;
    if (candidate.path(QUrl::FullyEncoded).size() < 2)
        return std::nullopt;
    for (;;) {
        const std::optional<QByteArray> data = sharedDefaults().dataValue(key(candidate));
        if (data) {
            const BookmarkResolution resolved = provider->resolve(*data);
            if (!resolved.ok)
                return std::nullopt;
            return resolved.url; // a stale bookmark is used as it resolved
        }
        candidate = parentFolderUrl(candidate);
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
    const auto provider = platform().bookmarks;
    const std::optional<QUrl> resolved = lookup(url);
    if (!resolved || !provider || !provider->startAccess(*resolved)) {
        body(SandboxAccessResult::error());
        return;
    }
    AccessGuard guard(*provider, *resolved);
    body(SandboxAccessResult::success());
}
