/*
 * Upgrades the stored data step by step, with the stored version deciding which steps run. The two
 * folder imports share importFolders(), which gets a reader for one element's format and a
 * callback that stores the new version. The last step works on the sets already in the store, so
 * it also places the tiles that the imports have just written.
 */
#include "Root/MigrationService.h"

#include "Core/Storage/TilesStorageService.h"
#include "Model/Settings.h"
#include "Model/Urls.h"
#include "Model/Uuid.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QString compactText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// One folder read from an older form.
struct LegacyFolder {
    QUuid id;
    TileSize size;
    QUrl url;
};

// Reads the JSON array of objects stored as data under `key`; nullopt when there is none (a parse failure is
// reported, anything else passes silently).
std::optional<QJsonArray> legacyArray(const QString& key)
{
    // Absent data is the normal case for a store that never had the older form, so it passes
    // without a warning.
    const auto data = sharedDefaults().dataValue(key);
    if (!data)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError) {
        Logger::warning(QStringLiteral("Error decoding legacy data: ") + error.errorString());
        return std::nullopt;
    }
    if (!document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    // All or nothing: a single element that is not an object rejects the whole array, so the
    // callers can use toObject() on each element without checking.
    for (const QJsonValue& element : array)
        if (!element.isObject())
            return std::nullopt;
    return array;
}

// Makes a folder tile and its record for each readable element, saves them as set 1 when there are any, and moves
// the stored version on.
template <typename Read>
void importFolders(const QString& key, const QString& noun, const QString& targetVersion, Read read,
                   const std::function<void(const QString&)>& storeVersion)
{
    // Starts empty rather than from the stored set, so what is saved as set 1 holds the imported
    // folders alone.
    TilesConfig config;
    if (const auto array = legacyArray(key)) {
        Logger::log(QStringLiteral("About to migrate %1 %2").arg(array->size()).arg(noun));
        for (const QJsonValue& element : *array) {
            const QJsonObject object = element.toObject();
            Logger::log(compactText(object));
            // An element the reader cannot use is skipped by itself; the remaining ones are still
            // imported.
            const std::optional<LegacyFolder> folder = read(object);
            if (!folder)
                continue;
            // The old id stays the tile's id, while the record gets a fresh id of its own and
            // points to the tile through tile.id. Every tile is put at 0,0 here; during migrate()
            // the real places come from migrate23To24().
            const Tile tile{TileType::folder, folder->id, folder->size, TilePosition{0, 0}, TileColor::clear};
            const auto record = FolderTilePtr::create(tile.id, newUuid(), withTrailingSlash(folder->url));
            Logger::log(QStringLiteral("Migrated tile with id: %1, size: %2, and URL: %3")
                            .arg(uuidText(tile.id), tile.size.description(), absoluteString(record->url())));
            Logger::log(compactText(tile.toJson()));
            Logger::log(compactText(record->toJson()));
            config.tiles.append(tile);
            config.folderTiles.append(record);
        }
    }
    Logger::log(QStringLiteral("Migration finished. %1 folder tiles created. %2 tiles created")
                    .arg(config.folderTiles.size())
                    .arg(config.tiles.size()));
    // An import that finds nothing leaves set 1 as it is.
    if (!config.tiles.isEmpty())
        TilesStorageService::saveTilesConfig(1, config);
    // Stored even when nothing was found, so that the same import is not tried again at the next
    // launch. It comes after the save, so the version does not move on before the tiles are
    // written.
    storeVersion(targetVersion);
}

} // namespace

QString MigrationService::currentVersion() const
{
    return Settings::currentVersion.read();
}

void MigrationService::setCurrentVersion(const QString& version)
{
    Settings::currentVersion.write(version);
}

void MigrationService::migrate()
{
    Logger::log(QStringLiteral("Data version is ") + currentVersion()
                + QStringLiteral(". Running migration process..."));
    // Separate tests instead of an else chain: each reads the version again, so one call can climb
    // several steps. A store at "1.0" goes to 2.1, skipping the 2.0 step, then to 2.2, 2.3 and
    // 2.4. A store already at "2.4" matches no test and is only logged.
    if (currentVersion().startsWith(QLatin1String("1")))
        importUserPaths();
    if (currentVersion().startsWith(QLatin1String("2.0")))
        migrate20To21();
    if (currentVersion().startsWith(QLatin1String("2.1"))) {
        migrate21To22();
        setCurrentVersion(QStringLiteral("2.2"));
    }
    if (currentVersion().startsWith(QLatin1String("2.2"))) {
        migrate22To23();
        setCurrentVersion(QStringLiteral("2.3"));
    }
    if (currentVersion().startsWith(QLatin1String("2.3"))) {
        migrate23To24();
        // migrate23To24() stores no version itself, so this write is what ends the climb. Without
        // it every launch would pack the tiles again and undo the user's arrangement.
        setCurrentVersion(currentDataVersion);
    }
    Logger::log(QStringLiteral("Migrated data version to ") + currentVersion());
}

void MigrationService::importUserPaths()
{
    importFolders(
        QStringLiteral("userPaths"), QStringLiteral("shortcut urls"), QStringLiteral("2.1"),
        [](const QJsonObject& o) -> std::optional<LegacyFolder> {
            const auto id = storedjson::uuid(o.value(QStringLiteral("id")));
            const auto url = storedjson::url(o.value(QStringLiteral("url")));
            if (!id || !url)
                return std::nullopt;
            // This form is read for an id and a URL only, so each folder gets a fixed size of 2 by
            // 2 cells.
            return LegacyFolder{*id, TileSize{2, 2}, *url};
        },
        [this](const QString& v) {
            setCurrentVersion(v);
            Logger::log(QStringLiteral("currentVersion set to ") + currentVersion());
        });
}

void MigrationService::importLegacyTiles(const QString& targetVersion)
{
    importFolders(
        QStringLiteral("tiles"), QStringLiteral("loaded objects"), targetVersion,
        [](const QJsonObject& o) -> std::optional<LegacyFolder> {
            const QJsonValue tile = o.value(QStringLiteral("tile"));
            if (!tile.isObject())
                return std::nullopt;
            const QJsonObject t = tile.toObject();
            const auto id = storedjson::uuid(t.value(QStringLiteral("id")));
            const QJsonValue size = t.value(QStringLiteral("size"));
            // toObject() gives an empty object when the size is missing or of another type, so
            // these lookups can run before size.isObject() is tested below.
            const auto width = storedjson::integer(size.toObject().value(QStringLiteral("width")));
            const auto height = storedjson::integer(size.toObject().value(QStringLiteral("height")));
            const auto url = storedjson::url(t.value(QStringLiteral("url")));
            if (!id || !size.isObject() || !width || !height || !url)
                return std::nullopt;
            return LegacyFolder{*id, TileSize{*width, *height}, *url};
        },
        [this](const QString& v) {
            setCurrentVersion(v);
            Logger::log(QStringLiteral("currentVersion set to ") + currentVersion());
        });
}

void MigrationService::migrate20To21()
{
    importLegacyTiles(QStringLiteral("2.1"));
}

void MigrationService::migrate21To22()
{
    // Changes no tiles; this step only moves the version on.
    setCurrentVersion(QStringLiteral("2.2"));
    Logger::log(QStringLiteral("currentVersion set to ") + currentVersion());
}

void MigrationService::migrate22To23()
{
    // Runs the same import as migrate20To21() with a later target version. If the older key yields
    // no folder, set 1 keeps what the earlier steps left there.
    importLegacyTiles(QStringLiteral("2.3"));
}

void MigrationService::migrate23To24()
{
    for (int set = 1; set <= 4; ++set) {
        std::optional<TilesConfig> config = TilesStorageService::loadTilesConfig(set);
        // A set that cannot be loaded is passed over, so no empty set is written in its place.
        if (!config)
            continue;
        // Next free column and current row of the packing; the wider type leaves room for adding a
        // large width.
        qint64 column = 0;
        qint64 row = 0;
        for (Tile& tile : config->tiles) {
            const qint64 width = tile.size.width;
            // Tiles keep their list order, and one that would reach past column 4 starts a new
            // row, two cells further down. Widths 2, 2, 2, 4 land at (0,0), (2,0), (0,2) and
            // (0,4): the third finds column at 4, and the fourth finds it at 2, where 2 + 4
            // exceeds 4.
            if (column + width <= 4) {
                tile.position = TilePosition{int(column), int(row)};
                column += width;
            } else {
                row += 2;
                tile.position = TilePosition{0, int(row)};
                column = width;
            }
            tile.tint = TileColor::clear;
        }
        // The shelf and script records go back unchanged with their tiles.
        TilesStorageService::saveTilesConfig(set, *config);
    }
    // Rewrites this one value only; any other opacity the user chose stays.
    if (Settings::panelOpacity.read() == SettingPanelOpacity::slightlyTranslucent)
        Settings::panelOpacity.write(SettingPanelOpacity::translucent);
}
