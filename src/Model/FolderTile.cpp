/*
 * Keeps a folder tile's changing state, with setters that signal on a difference, and derives its
 * name and theme icon from the fixed URL on each call.
 */
#include "Model/FolderTile.h"

#include "Model/FileIcon.h"
#include "Model/Observable.h"
#include "Platform/Paths/UrlText.h"

FolderTile::FolderTile(const QUuid& tileId, const QUuid& id, const QUrl& url, QObject* parent)
    : TileRecord(storedForm, tileId, id, parent), m_url(url)
{
}

void FolderTile::setIsReachable(bool value)
{
    if (assignIfChanged(m_isReachable, value))
        Q_EMIT isReachableChanged(value);
}

void FolderTile::setImage(const QIcon& value)
{
    // QIcon has no equality operator, so cache keys stand in for it, and two null icons count as
    // the same.
    const bool same = m_image.isNull() == value.isNull() && (value.isNull() || m_image.cacheKey() == value.cacheKey());
    m_image = value;
    if (!same)
        Q_EMIT imageChanged();
}

void FolderTile::setDebugActive(bool value)
{
    if (assignIfChanged(m_debugActive, value))
        Q_EMIT debugActiveChanged(value);
}

void FolderTile::setFlashSuccess(bool value)
{
    if (assignIfChanged(m_flashSuccess, value))
        Q_EMIT flashSuccessChanged(value);
}

void FolderTile::setFlashFail(bool value)
{
    if (assignIfChanged(m_flashFail, value))
        Q_EMIT flashFailChanged(value);
}

QString FolderTile::displayName() const
{
    // Without the stripping, "/home/docs/" would have an empty file name; with it the result is
    // "docs".
    const QString name = m_url.adjusted(QUrl::StripTrailingSlash).fileName();
    if (!name.isEmpty())
        return name;
    // Reached for the root, whose slash is kept, and for a URL without a path, which gives empty
    // text.
    return m_url.path().isEmpty() ? QString() : QStringLiteral("/");
}

QIcon FolderTile::icon() const
{
    if (!m_url.isLocalFile())
        return {};
    return themeIconForPath(localPath(m_url));
}
