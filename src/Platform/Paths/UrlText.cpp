/*
 * Converts between local paths and file URLs by way of percent-encoded bytes, so that names that
 * are not UTF-8 survive both directions.
 */
#include "Platform/Paths/UrlText.h"

QUrl localFileUrl(const QString& path)
{
    // Relative paths and "//host/share" go to Qt, which reads the latter's first part as the URL's
    // host.
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded(fileUrlText(path).toLatin1(), QUrl::StrictMode);
}

QString localPath(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QString path = pathFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    if (url.host().isEmpty() || path.isEmpty())
        return path;
    return QStringLiteral("//") + url.host() + path; // as toLocalFile() names a file on another host
}
