#include "Model/ScriptTile.h"

#include "Model/FolderTile.h"
#include "Model/Observable.h"
#include "Model/Tile.h"
#include "Model/Urls.h"
#include "Model/Uuid.h"

ScriptTile::ScriptTile(const QUuid& tileId, const QUuid& id, const QUrl& path, QObject* parent)
    : QObject(parent), m_tileId(tileId), m_id(id), m_path(path)
{
}

void ScriptTile::setPath(const QUrl& value)
{
    if (assignIfChanged(m_path, value))
        Q_EMIT pathChanged(value);
}

QJsonObject ScriptTile::toJson() const
{
    return QJsonObject{
        {QStringLiteral("tileId"), uuidText(m_tileId)},
        {QStringLiteral("id"), uuidText(m_id)},
        {QStringLiteral("path"), absoluteString(m_path)},
    };
}

QSharedPointer<ScriptTile> ScriptTile::fromJson(const QJsonValue& value, QString* error)
{
    const QJsonObject o = value.toObject();
    const auto tileId = storedjson::uuid(o.value(QStringLiteral("tileId")));
    const auto id = storedjson::uuid(o.value(QStringLiteral("id")));
    const auto path = storedjson::url(o.value(QStringLiteral("path")));
    if (!value.isObject() || !tileId || !id || !path) {
        if (error)
            *error = QStringLiteral("a script record lacks a valid \"tileId\", \"id\" or \"path\"");
        return {};
    }
    return QSharedPointer<ScriptTile>::create(*tileId, *id, *path);
}
