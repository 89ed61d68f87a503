#pragma once

#include "Platform/Paths/UrlText.h"

#include <QString>
#include <QUrl>

// Folder URLs as the tiles and the transfers keep them.

// A folder's URL: the local path with a trailing "/" (as folder URLs are everywhere in the program).
inline QUrl folderUrl(const QString& localPath)
{
    QString path = localPath;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return localFileUrl(path);
}

// The URL with a trailing "/" on its path (unchanged when it has one).
inline QUrl withTrailingSlash(const QUrl& url)
{
    if (url.path().endsWith(QLatin1Char('/')))
        return url;
    QUrl out = url;
    out.setPath(url.path() + QLatin1Char('/'));
    return out;
}

// The parent folder's URL (ends with "/"): the URL with its last path component removed.
inline QUrl parentFolderUrl(const QUrl& url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    path = slash < 0 ? QStringLiteral("/") : path.left(slash + 1);
    QUrl parent = url;
    parent.setPath(path, QUrl::TolerantMode);
    return parent;
}
