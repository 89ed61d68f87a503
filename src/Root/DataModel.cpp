/*
 * Keeps one tile set in memory, as a list of tiles beside one record list per kind, joined by the
 * tile's id. The public methods that add, move or remove tiles change the lists, emit the matching
 * signals and end in finish(), which stores the set before announcing extentSaved, the cue for
 * recomputing panel sizes. Adding puts the record in before its tile and removing takes the tile
 * out first, so a listener to tilesChanged does not meet a new tile without its record. A folder
 * picked in the chooser may arrive after the set was switched, so its target is worked out only
 * then.
 */
#include "Root/DataModel.h"

#include "Core/Storage/TilesStorageService.h"
#include "Model/Urls.h"
#include "Model/Uuid.h"
#include "Platform/PlatformServices.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

DataModel::DataModel(QObject* parent) : QObject(parent)
{
}

void DataModel::setSet(int value)
{
    if (m_set == value)
        return;
    m_set = value;
    Q_EMIT setChanged(value);
}

void DataModel::setTiles(const QList<Tile>& value)
{
    const bool same = m_config.tiles == value; // by id, in order
    // The list is stored even when it compares equal: equality looks at ids alone, so the other
    // fields of a tile may still differ.
    m_config.tiles = value;
    if (!same)
        Q_EMIT tilesChanged(false);
}

void DataModel::load(const TilesConfig& config)
{
    // Records go in before the tiles, so whoever reacts to tilesChanged finds the records already
    // there.
    TilesConfig::forEachRecordList(
        [&](auto list, TileType kind, const char*) { setRecords(list, kind, config.*list); });
    setTiles(config.tiles);
}

void DataModel::save()
{
    TilesStorageService::saveTilesConfig(m_set, m_config);
}

void DataModel::finish()
{
    save();
    Q_EMIT extentSaved();
}

ShelfTilePtr DataModel::shelf(const QString& id) const
{
    // The id has to be spelled as uuidText writes it, since the comparison is between texts. Null
    // entries in the list are skipped.
    for (const ShelfTilePtr& record : m_config.stashTiles)
        if (record && uuidText(record->id()) == id)
            return record;
    return nullptr;
}

// The pointer leads into the model's own list and is valid only until tiles are added, removed or
// replaced.
Tile* DataModel::findTile(const QString& id)
{
    for (Tile& tile : m_config.tiles)
        if (uuidText(tile.id) == id)
            return &tile;
    return nullptr;
}

bool DataModel::addFilesToShelf(const QString& id, const QList<QUrl>& urls)
{
    const ShelfTilePtr shelf = this->shelf(id);
    // False is kept for "some files were already on the shelf", so an unknown shelf reports true
    // although nothing was added. With A on the shelf, adding A and B appends B and returns false.
    if (!shelf)
        return true;
    const QList<QUrl> before = shelf->stashedFiles();
    QList<QUrl> added;
    bool skipped = false;
    for (const QUrl& url : urls) {
        if (before.contains(url))
            skipped = true;
        else
            added.append(url);
    }
    shelf->appendStashedFiles(added);
    return !skipped;
}

void DataModel::updateTile(const QString& id, bool recalculateSizes, const std::function<void(Tile&)>& change)
{
    Tile* tile = findTile(id);
    if (!tile)
        return;
    // `change` works on the tile inside the list, so it must not add or remove tiles itself.
    // Listeners hear of the change before it is stored.
    change(*tile);
    Q_EMIT tilesChanged(true);
    if (recalculateSizes)
        finish();
    else
        save();
}

TilePosition DataModel::nextFreePosition() const
{
    // The sum is made in 64 bits so that a large position plus height cannot overflow, then capped
    // to int. Tiles at y 0 with height 2 and y 3 with height 1 give a bottom of 4, so the next
    // tile goes to column 0, row 4; an empty set gives row 0.
    qint64 bottom = 0;
    for (const Tile& tile : m_config.tiles)
        bottom = std::max(bottom, qint64(tile.position.y) + tile.size.height);
    return TilePosition{0, int(std::min<qint64>(bottom, std::numeric_limits<int>::max()))};
}

void DataModel::moveTile(const QString& id, int x, int y)
{
    Tile* tile = findTile(id);
    if (!tile)
        return;
    tile->position = TilePosition{x, y};
    Q_EMIT tilesChanged(false);
    finish();
}

void DataModel::removeTile(const QUuid& id)
{
    Logger::log(QStringLiteral("About to remove tile with id %1 (tiles before: %2, folderTiles before: %3")
                    .arg(uuidText(id))
                    .arg(m_config.tiles.size())
                    .arg(m_config.folderTiles.size()));
    m_config.tiles.removeIf([&](const Tile& t) { return t.id == id; });
    Q_EMIT tilesChanged(false);
    TilesConfig::forEachRecordList([&](auto list, TileType kind, const char*) {
        (m_config.*list).removeIf([&](const auto& r) { return r->tileId() == id; });
        // Emitted for each kind, including those whose list held nothing for this tile.
        Q_EMIT recordsChanged(kind);
    });
    Logger::log(QStringLiteral("Removal done (tiles now: %1, folderTiles now: %2")
                    .arg(m_config.tiles.size())
                    .arg(m_config.folderTiles.size()));
    finish();
}

void DataModel::removeAllTiles()
{
    Logger::log(QStringLiteral("About to remove all tiles (tiles before: %1, folderTiles before: %2")
                    .arg(m_config.tiles.size())
                    .arg(m_config.folderTiles.size()));
    m_config.tiles.clear();
    Q_EMIT tilesChanged(false);
    TilesConfig::forEachRecordList([&](auto list, TileType kind, const char*) {
        (m_config.*list).clear();
        Q_EMIT recordsChanged(kind);
    });
    Logger::log(QStringLiteral("Removal done (tiles now: %1, folderTiles now: %2")
                    .arg(m_config.tiles.size())
                    .arg(m_config.folderTiles.size()));
    finish();
}

// Matches the record's own id, not the id of its tile. The tile stays in place and nothing is
// saved here, so both are left to the caller.
void DataModel::removeRecords(TileType kind, const QUuid& recordId)
{
    TilesConfig::forEachRecordList([&](auto list, TileType listKind, const char*) {
        if (listKind != kind)
            return;
        (m_config.*list).removeIf([&](const auto& r) { return r->id() == recordId; });
        Q_EMIT recordsChanged(kind);
    });
}

void DataModel::addShelfTile(int width, int height)
{
    // The tile is built first because its new id is what links the shelf record to it.
    const Tile tile{TileType::stash, newUuid(), TileSize{width, height}, nextFreePosition(), TileColor::clear};
    m_config.stashTiles.append(ShelfTilePtr::create(tile.id, newUuid()));
    Q_EMIT recordsChanged(TileType::stash);
    m_config.tiles.append(tile);
    Q_EMIT tilesChanged(false);
    finish();
}

// Adds the record and tile but neither saves nor emits folderTileAdded, which lets chooseFolder()
// use it on a temporary model too. The bookmark is stored for the same slash-ended URL that the
// record holds.
FolderTilePtr DataModel::appendFolderTile(const QUrl& url, int width, int height, const TilePosition& position)
{
    const QUrl folder = withTrailingSlash(url);
    const Tile tile{TileType::folder, newUuid(), TileSize{width, height}, position, TileColor::clear};
    auto record = FolderTilePtr::create(tile.id, newUuid(), folder);
    Sandbox::shared().storeBookmark(folder);
    m_config.folderTiles.append(record);
    Q_EMIT recordsChanged(TileType::folder);
    m_config.tiles.append(tile);
    Q_EMIT tilesChanged(false);
    return record;
}

void DataModel::addFolderTile(const QUrl& url, int width, int height, int x, int y, bool atNextFreeRow)
{
    // With `atNextFreeRow` the given x and y are ignored and the tile starts a new row below the
    // lowest one.
    const TilePosition position = atNextFreeRow ? TilePosition{0, nextFreePosition().y} : TilePosition{x, y};
    const FolderTilePtr record = appendFolderTile(url, width, height, position);
    finish();
    // Comes last, once the set is stored, since a listener starts refreshing the folder's record
    // on this signal.
    Q_EMIT folderTileAdded(record);
}

void DataModel::chooseFolder(int width, int height, std::function<void()> completion)
{
    const auto chooser = platform().fileChooser;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!chooser || documents.isEmpty())
        return;
    // The Documents folder is not made here: the chooser starts in it only when it exists.
    const FolderChoice choice{QString(), QDir(documents).exists() ? documents : QString(), QStringLiteral("Select")};
    // The set number and the lookup are copied because this model may be deleted while the chooser
    // is open; the answer must not rely on `this`.
    const int set = m_set;
    QPointer<DataModel> self(this);
    const std::function<DataModel*()> shown = m_shownModel;
    chooser->chooseFolder(
        choice, [set, self, shown, width, height, completion = std::move(completion)](std::optional<QUrl> answer) {
            if (!answer || answer->isEmpty())
                return;
            // The folder goes into the set as it is now: the shown model when it holds this set (the user may have
            // switched sets, or reloaded this one, while the chooser was open), else the stored set.
            DataModel* target = nullptr;
            // Where a lookup is installed it alone decides, even if this model still exists,
            // because a model that was replaced on screen no longer stands for its set.
            if (shown) {
                DataModel* current = shown();
                if (current && current->set() == set)
                    target = current;
            } else if (self) {
                target = self;
            }
            if (target) {
                target->addFolderTile(*answer, width, height, 0, 0, true);
            } else {
                // A temporary model takes the stored set through load, append and save. Nothing is
                // connected to it, so save() is enough and no panel is resized.
                DataModel stored;
                stored.setSet(set);
                if (auto config = TilesStorageService::loadTilesConfig(set))
                    stored.load(*config);
                stored.appendFolderTile(*answer, width, height, TilePosition{0, stored.nextFreePosition().y});
                stored.save();
            }
            // Reached only after a folder was added; a cancelled or empty choice returns earlier
            // without calling it.
            if (completion)
                completion();
        });
}
