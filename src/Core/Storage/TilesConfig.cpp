/*
 * Converts one tile set to and from its stored JSON document. Both directions walk
 * forEachRecordList() and take each list's key from listKey(), so a kind's list is read from the
 * key it was written to; the plain tiles go under "tiles", outside that walk. Decoding gives up at
 * the first list that fails and returns nothing, so a caller never receives a partly read set.
 */
#include "Core/Storage/TilesConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

template <typename T>
QJsonArray toArray(const QList<T>& items)
{
    QJsonArray array;
    for (const auto& item : items) {
        if constexpr (std::is_same_v<T, Tile>)
            array.append(item.toJson());
        else
            array.append(item->toJson());
    }
    return array;
}

// Reads one list: missing or null is empty; anything but an array, or any element that does not decode, fails.
template <typename T, typename Decode>
bool readList(const QJsonObject& object, const QString& key, QList<T>* out, QString* error, Decode decode)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isArray()) {
        if (error)
            *error = QStringLiteral("\"%1\" is not an array").arg(key);
        return false;
    }
    const QJsonArray array = value.toArray();
    out->reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString why;
        auto item = decode(array.at(i), &why);
        if (!item) {
            if (error)
                *error = QStringLiteral("element %1 of \"%2\": %3").arg(i).arg(key, why);
            // The elements before the bad one are already in *out, so the caller has to discard
            // the list.
            return false;
        }
        out->append(*std::move(item));
    }
    return true;
}

// Turns a null result of readTileRecord() into nullopt, which is what readList() tests for a
// failed element.
template <typename R>
auto recordDecoder()
{
    return [](const QJsonValue& v, QString* why) -> std::optional<QSharedPointer<R>> {
        auto record = readTileRecord<R>(v, why);
        return record ? std::optional(record) : std::nullopt;
    };
}

// Part of the stored format: if a kind's raw value changed, decode() would look for a key that
// older documents lack, and a missing key reads as an empty list, not as an error.
QString listKey(TileType kind)
{
    return rawValue(kind) + QStringLiteral("Tiles");
}

} // namespace

bool TilesConfig::hasRecordFor(const QUuid& tileId) const
{
    bool found = false;
    // The walk cannot be cut short, but once `found` is true the || skips the remaining lookups.
    forEachRecordList([&](auto list, TileType, const char*) { found = found || recordForTile(this->*list, tileId); });
    return found;
}

QByteArray TilesConfig::encode() const
{
    QJsonObject object{{QStringLiteral("tiles"), toArray(tiles)}};
    forEachRecordList(
        [&](auto list, TileType kind, const char*) { object.insert(listKey(kind), toArray(this->*list)); });
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<TilesConfig> TilesConfig::decode(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("The data is not valid JSON: %1 at offset %2")
                         .arg(parseError.errorString())
                         .arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("The data is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    TilesConfig config;
    bool ok = true;
    forEachRecordList([&](auto list, TileType kind, const char*) {
        using Record = typename std::remove_reference_t<decltype(config.*list)>::value_type::Type;
        // After a failure the && keeps the later lists from being read, so `error` still holds the
        // first reason.
        ok = ok && readList(object, listKey(kind), &(config.*list), error, recordDecoder<Record>());
    });
    const auto readTile = [](const QJsonValue& v, QString* why) { return Tile::fromJson(v, why); };
    if (!ok || !readList(object, QStringLiteral("tiles"), &config.tiles, error, readTile))
        return std::nullopt;
    return config;
}
