#include "Core/Storage/TilesStorageService.h"

#include "Model/Urls.h"
#include "Model/Uuid.h"
#include "Platform/DefaultsStore.h"
#include "Services/Log.h"
#include "Services/Logger.h"

namespace {

const QString kLoad = QStringLiteral("loadTilesConfig(set:)");
const QString kSave = QStringLiteral("saveTilesConfig(set:config:)");

#define STORAGE_LOG(function, message) QLOG_AT(GlintrowLogLevel::Debug, QString(), (function), (message))

// Whether a stored value reads as a tile set.
bool readable(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray && TilesConfig::decode(value.toByteArray()).has_value();
}

// Copies a value that cannot be read as a set aside before anything replaces it, and says so once.
void keepUnreadable(int set, const QVariant& value)
{
    DefaultsStore& store = sharedDefaults();
    const QString base = TilesStorageService::unreadableKey(set);
    QString aside = base;
    for (int n = 2; store.contains(aside); ++n) {
        if (store.value(aside) == value)
            return; // already kept
        aside = base + QLatin1Char('.') + QString::number(n);
    }
    store.setValue(aside, value);
    Logger::warning(QStringLiteral("The stored tile set under %1 cannot be read; its value is kept under %2")
                        .arg(TilesStorageService::key(set), aside));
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
        keepUnreadable(set, stored);
        return std::nullopt;
    }
    STORAGE_LOG(kLoad, QStringLiteral("Loading finished, with %1 tiles, and %2 folder tiles, and %3 stash tiles, and "
                                      "%4 script tiles")
                           .arg(config->tiles.size())
                           .arg(config->folderTiles.size())
                           .arg(config->stashTiles.size())
                           .arg(config->scriptTiles.size()));
    return config;
}

void TilesStorageService::saveTilesConfig(int set, const TilesConfig& config)
{
    STORAGE_LOG(kSave, QStringLiteral("Saving config in set ") + QString::number(set));
    for (const Tile& tile : config.tiles)
        STORAGE_LOG(kSave, QStringLiteral(" t- ") + uuidText(tile.id) + QStringLiteral(", ") + tile.size.description()
                               + QStringLiteral(", ") + rawValue(tile.type));
    for (const auto& record : config.folderTiles)
        STORAGE_LOG(kSave, QStringLiteral(" ft- ") + uuidText(record->tileId()) + QStringLiteral(", ")
                               + absoluteString(record->url()));
    for (const auto& record : config.stashTiles)
        STORAGE_LOG(kSave, QStringLiteral(" st- ") + uuidText(record->tileId()));
    for (const auto& record : config.scriptTiles)
        STORAGE_LOG(kSave, QStringLiteral(" ct- ") + uuidText(record->tileId()));
    STORAGE_LOG(kSave, QStringLiteral("About to save %1 tiles, and %2 folder tiles, and %3 stash tiles, and %4 script "
                                      "tiles")
                           .arg(config.tiles.size())
                           .arg(config.folderTiles.size())
                           .arg(config.stashTiles.size())
                           .arg(config.scriptTiles.size()));
    const QString k = key(set);
    STORAGE_LOG(kSave, QStringLiteral("Saving config in user defaults with key ") + k);

    const QByteArray data = config.encode();
    if (data.isEmpty()) {
        STORAGE_LOG(kSave, QStringLiteral("Could not encode the config data"));
        return;
    }
    STORAGE_LOG(kSave,
                QStringLiteral("Config encoded using ") + QString::number(data.size()) + QStringLiteral(" bytes"));

    DefaultsStore& store = sharedDefaults();
    const QVariant previous = store.value(k);
    if (previous.isValid() && !readable(previous))
        keepUnreadable(set, previous);
    store.setValue(k, data);
}
