/*
 * Judges a URL by its scheme and host text alone, with no name lookup.
 */
#include "Platform/SecureEndpoint.h"

#include <QHostAddress>

bool isSecureEndpoint(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Null when the host is a name, so "localhost" is compared separately.
    const QHostAddress address(url.host());
    return url.scheme() == QLatin1String("http")
           && (url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()));
}
