#include "Model/ShelfTile.h"

#include "Model/Observable.h"
#include "Model/Tile.h"
#include "Model/Uuid.h"

namespace {

QJsonObject recordJson(const QUuid& tileId, const QUuid& id)
{
    return QJsonObject{{QStringLiteral("tileId"), uuidText(tileId)}, {QStringLiteral("id"), uuidText(id)}};
}

bool readRecordIds(const QJsonValue& value, QUuid* tileId, QUuid* id, QString* error)
{
    const QJsonObject o = value.toObject();
    const auto t = storedjson::uuid(o.value(QStringLiteral("tileId")));
    const auto i = storedjson::uuid(o.value(QStringLiteral("id")));
    if (!value.isObject() || !t || !i) {
        if (error)
            *error = QStringLiteral("a shelf record lacks a valid \"tileId\" or \"id\"");
        return false;
    }
    *tileId = *t;
    *id = *i;
    return true;
}

} // namespace

ShelfTile::ShelfTile(const QUuid& tileId, const QUuid& id, QObject* parent)
    : QObject(parent), m_tileId(tileId), m_id(id)
{
}

void ShelfTile::setStashedFiles(const QList<QUrl>& value)
{
    if (assignIfChanged(m_stashedFiles, value))
        Q_EMIT stashedFilesChanged();
}

void ShelfTile::appendStashedFiles(const QList<QUrl>& urls)
{
    m_stashedFiles.append(urls);
    Q_EMIT stashedFilesChanged();
}

void ShelfTile::clearStashedFiles()
{
    m_stashedFiles.clear();
    Q_EMIT stashedFilesChanged();
}

void ShelfTile::setUrlsAddedTwice(bool value)
{
    if (assignIfChanged(m_urlsAddedTwice, value))
        Q_EMIT urlsAddedTwiceChanged(value);
}

QJsonObject ShelfTile::toJson() const
{
    return recordJson(m_tileId, m_id);
}

QSharedPointer<ShelfTile> ShelfTile::fromJson(const QJsonValue& value, QString* error)
{
    QUuid tileId, id;
    if (!readRecordIds(value, &tileId, &id, error))
        return {};
    return QSharedPointer<ShelfTile>::create(tileId, id);
}

StashTile::StashTile(const QUuid& tileId, const QUuid& id, QObject* parent)
    : QObject(parent), m_tileId(tileId), m_id(id)
{
}

void StashTile::setStashedFiles(const QList<QUrl>& value)
{
    if (assignIfChanged(m_stashedFiles, value))
        Q_EMIT stashedFilesChanged();
}

QJsonObject StashTile::toJson() const
{
    return recordJson(m_tileId, m_id);
}

QSharedPointer<StashTile> StashTile::fromJson(const QJsonValue& value, QString* error)
{
    QUuid tileId, id;
    if (!readRecordIds(value, &tileId, &id, error))
        return {};
    return QSharedPointer<StashTile>::create(tileId, id);
}
