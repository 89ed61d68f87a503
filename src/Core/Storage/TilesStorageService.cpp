/*
 * Loads and saves tile sets as JSON byte arrays in the shared defaults store, one key per set.
 * TilesConfig does the conversion; this code picks the key, logs the steps and guards what is
 * already stored. Load and save both hand a value they cannot read to keepUnreadable(), which
 * copies it under a spare key, and a save goes on only if that copy is kept.
 */
#include "Core/Storage/TilesStorageService.h"

#include "Model/Uuid.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Log.h"
#include "Services/Logger.h"

namespace {

const QString kLoad = QStringLiteral("loadTilesConfig(set:)");
const QString kSave = QStringLiteral("saveTilesConfig(set:config:)");

#define STORAGE_LOG(function, message) QLOG_AT(GlintrowLogLevel::Debug, QString(), (function), (message))

// Whether a stored value reads as a tile set.
bool readable(const QVariant& value)
{
    // The type is tested first because toByteArray() would also convert a string, while
    // loadTilesConfig() refuses anything that is not a byte array; both must agree on what is
    // unreadable.
    return value.typeId() == QMetaType::QByteArray && TilesConfig::decode(value.toByteArray()).has_value();
}

// Copies a value that cannot be read as a set aside before anything replaces it, and says so once. False when the
// store cannot keep the copy (it would grow too large to be read back): then nothing may replace the value.
bool keepUnreadable(int set, const QVariant& value)
{
    DefaultsStore& store = sharedDefaults();
    const QString base = TilesStorageService::unreadableKey(set);
    QString aside = base;
    // Looks for a free key: for set 2 it tries "tc2.unreadable", then "tc2.unreadable.2", then
    // "tc2.unreadable.3". A key in use is passed over, so an earlier copy is not overwritten.
    for (int n = 2; store.contains(aside); ++n) {
        // An equal copy ends the search, so meeting the same bad value at every start adds neither
        // a second copy nor a second warning from here.
        if (store.value(aside) == value)
            return true; // already kept
        aside = base + QLatin1Char('.') + QString::number(n);
    }
    if (!store.setValue(aside, value)) {
        Logger::warning(QStringLiteral("The stored tile set under %1 cannot be read, and no copy of it can be kept")
                            .arg(TilesStorageService::key(set)));
        return false;
    }
    Logger::warning(QStringLiteral("The stored tile set under %1 cannot be read; its value is kept under %2")
                        .arg(TilesStorageService::key(set), aside));
    return true;
}

// The storage log's count of a set: "4 tiles, and 1 folder tiles, and 1 stash tiles, and 1 script tiles".
QString counted(const TilesConfig& config)
{
    QString text = QString::number(config.tiles.size()) + QStringLiteral(" tiles");
    TilesConfig::forEachRecordList([&](auto list, TileType kind, const char*) {
        text += QStringLiteral(", and %1 %2 tiles").arg((config.*list).size()).arg(rawValue(kind));
    });
    return text;
}

// What the save log says of a record: its tile's id, and a folder's URL.
QString logged(const TileRecord& record)
{
    return uuidText(record.tileId());
}

// Overload resolution goes by the record type of the list being walked, so folder records come
// here and the other kinds fall back to the TileRecord version.
QString logged(const FolderTile& record)
{
    return uuidText(record.tileId()) + QStringLiteral(", ") + absoluteString(record.url());
}

} // namespace

QString TilesStorageService::key(int set)
{
    return set == 1 ? QStringLiteral("tc") : QStringLiteral("tc") + QString::number(set);
}

QString TilesStorageService::unreadableKey(int set)
{
    return key(set) + QStringLiteral(".unreadable");
}

std::optional<TilesConfig> TilesStorageService::loadTilesConfig(int set)
{
    STORAGE_LOG(kLoad, QStringLiteral("Loading tiles from user config for set ") + QString::number(set));
    const QString k = key(set);
    STORAGE_LOG(kLoad, QStringLiteral("Selected key is ") + k);

    const QVariant stored = sharedDefaults().value(k);
    // An absent key is an ordinary outcome: it is logged without a warning and there is nothing to
    // copy aside.
    if (!stored.isValid()) {
        Logger::log(QStringLiteral("No tile set stored under ") + k);
        return std::nullopt;
    }
    if (stored.typeId() != QMetaType::QByteArray) {
        Logger::warning(QStringLiteral("The value under ") + k + QStringLiteral(" is not data"));
        keepUnreadable(set, stored);
        return std::nullopt;
    }
    const QByteArray data = stored.toByteArray();
    Logger::log(QStringLiteral("Read the tile set stored under ") + k);
    STORAGE_LOG(kLoad, QStringLiteral("Data loaded for key ") + k + QStringLiteral(" of length ")
                           + QString::number(data.size()) + QStringLiteral(" bytes"));

    QString error;
    std::optional<TilesConfig> config = TilesConfig::decode(data, &error);
    if (!config) {
        Logger::warning(QStringLiteral("Could not decode the tile set stored under ") + k);
        Logger::warning(error);
        // The result can be ignored: loading replaces nothing, and saveTilesConfig() makes the
        // same check before it writes.
        keepUnreadable(set, stored);
        return std::nullopt;
    }
    STORAGE_LOG(kLoad, QStringLiteral("Loading finished, with ") + counted(*config));
    return config;
}

void TilesStorageService::saveTilesConfig(int set, const TilesConfig& config)
{
    STORAGE_LOG(kSave, QStringLiteral("Saving config in set ") + QString::number(set));
    for (const Tile& tile : config.tiles)
        STORAGE_LOG(kSave, QStringLiteral(" t- ") + uuidText(tile.id) + QStringLiteral(", ") + tile.size.description()
                               + QStringLiteral(", ") + rawValue(tile.type));
    TilesConfig::forEachRecordList([&](auto list, TileType, const char* logTag) {
        for (const auto& record : config.*list)
            STORAGE_LOG(kSave, QLatin1Char(' ') + QLatin1String(logTag) + QStringLiteral("- ") + logged(*record));
    });
    STORAGE_LOG(kSave, QStringLiteral("About to save ") + counted(config));
    const QString k = key(set);
    STORAGE_LOG(kSave, QStringLiteral("Saving config in user defaults with key ") + k);

    const QByteArray data = config.encode();
    // Returning here leaves the stored set as it was.
    if (data.isEmpty()) {
        STORAGE_LOG(kSave, QStringLiteral("Could not encode the config data"));
        return;
    }
    STORAGE_LOG(kSave,
                QStringLiteral("Config encoded using ") + QString::number(data.size()) + QStringLiteral(" bytes"));

    DefaultsStore& store = sharedDefaults();
    const QVariant previous = store.value(k);
    // The old value is examined again because a save may come without a load before it. The tests
    // run left to right: an absent or readable value goes straight to the write, and only an
    // unreadable one reaches keepUnreadable(). The price is a full decode of the old document at
    // each save.
    if (previous.isValid() && !readable(previous) && !keepUnreadable(set, previous)) {
        Logger::warning(
            QStringLiteral("The tile set is not saved under %1, so that the value there is not lost").arg(k));
        return;
    }
    store.setValue(k, data);
}
