/*
 * Converts kind records to and from JSON, with the RecordForm deciding on both sides whether a URL
 * belongs to the record and under which key.
 */
#include "Model/TileRecord.h"

#include "Model/Tile.h"
#include "Model/Uuid.h"
#include "Platform/Paths/UrlText.h"

QJsonObject TileRecord::toJson() const
{
    QJsonObject o{{QStringLiteral("tileId"), uuidText(m_tileId)}, {QStringLiteral("id"), uuidText(m_id)}};
    if (m_form.urlKey)
        o.insert(QLatin1String(m_form.urlKey), absoluteString(storedUrl()));
    return o;
}

std::optional<StoredRecord> StoredRecord::read(const QJsonValue& value, const RecordForm& form, QString* error)
{
    // A value that is no object gives an empty one here, so the lookups below are harmless and the
    // isObject() test rejects it.
    const QJsonObject o = value.toObject();
    const auto tileId = storedjson::uuid(o.value(QStringLiteral("tileId")));
    const auto id = storedjson::uuid(o.value(QStringLiteral("id")));
    // A form without a URL key gets an engaged, empty QUrl, so the shared check below still
    // passes.
    const auto url = form.urlKey ? storedjson::url(o.value(QLatin1String(form.urlKey))) : std::optional<QUrl>(QUrl());
    if (value.isObject() && tileId && id && url)
        return StoredRecord{*tileId, *id, *url};
    if (error) {
        const QString keys = form.urlKey
                                 ? QStringLiteral("\"tileId\", \"id\" or \"%1\"").arg(QLatin1String(form.urlKey))
                                 : QStringLiteral("\"tileId\" or \"id\"");
        *error = QStringLiteral("a %1 record lacks a valid %2").arg(QLatin1String(form.kind), keys);
    }
    return std::nullopt;
}
