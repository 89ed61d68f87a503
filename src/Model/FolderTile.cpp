#include "Model/FolderTile.h"

#include "Model/FileIcon.h"
#include "Model/Observable.h"
#include "Model/Tile.h"
#include "Model/Urls.h"
#include "Model/Uuid.h"

namespace storedjson {

std::optional<QUrl> url(const QJsonValue& value)
{
    const auto t = text(value);
    if (!t || t->isEmpty())
        return std::nullopt;
    const QUrl u(*t, QUrl::StrictMode);
    if (!u.isValid())
        return std::nullopt;
    return u;
}

} // namespace storedjson

FolderTile::FolderTile(const QUuid& tileId, const QUuid& id, const QUrl& url, QObject* parent)
    : QObject(parent), m_tileId(tileId), m_id(id), m_url(url)
{
}

void FolderTile::setIsReachable(bool value)
{
    if (assignIfChanged(m_isReachable, value))
        Q_EMIT isReachableChanged(value);
}

void FolderTile::setImage(const QIcon& value)
{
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
    const QString name = m_url.adjusted(QUrl::StripTrailingSlash).fileName();
    if (!name.isEmpty())
        return name;
    return m_url.path().isEmpty() ? QString() : QStringLiteral("/");
}

QIcon FolderTile::icon() const
{
    if (!m_url.isLocalFile())
        return {};
    return themeIconForPath(m_url.toLocalFile());
}

QJsonObject FolderTile::toJson() const
{
    return QJsonObject{
        {QStringLiteral("tileId"), uuidText(m_tileId)},
        {QStringLiteral("id"), uuidText(m_id)},
        {QStringLiteral("url"), absoluteString(m_url)},
    };
}

QSharedPointer<FolderTile> FolderTile::fromJson(const QJsonValue& value, QString* error)
{
    const QJsonObject o = value.toObject();
    const auto tileId = storedjson::uuid(o.value(QStringLiteral("tileId")));
    const auto id = storedjson::uuid(o.value(QStringLiteral("id")));
    const auto url = storedjson::url(o.value(QStringLiteral("url")));
    if (!value.isObject() || !tileId || !id || !url) {
        if (error)
            *error = QStringLiteral("a folder record lacks a valid \"tileId\", \"id\" or \"url\"");
        return {};
    }
    return QSharedPointer<FolderTile>::create(*tileId, *id, *url);
}
