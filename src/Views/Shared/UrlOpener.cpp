/*
 * Checks a link's scheme and parts on each call, before the wrapped opener sees it.
 */
#include "Views/Shared/UrlOpener.h"

#include "Services/Logger.h"

#include <QDesktopServices>

bool isOpenableLink(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mail link has no host: its address is the path, so "mailto:?subject=x" is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return scheme == QLatin1String("https") && !url.host().isEmpty();
}

UrlOpener linksOnly(UrlOpener opener)
{
    return [opener = std::move(opener)](const QUrl& url) {
        if (!isOpenableLink(url)) {
            Logger::warning(QStringLiteral("A link that is neither https nor mailto was not opened (scheme: ")
                            + url.scheme() + QStringLiteral(")."));
            return;
        }
        // Calling an empty std::function would throw, so without an opener an accepted link does
        // nothing.
        if (opener)
            opener(url);
    };
}

UrlOpener systemUrlOpener()
{
    return linksOnly([](const QUrl& url) { QDesktopServices::openUrl(url); });
}
