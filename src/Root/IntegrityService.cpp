#include "Root/IntegrityService.h"

#include "Root/DataModel.h"
#include "Services/Logger.h"

#include <algorithm>

namespace {

template <typename Record>
bool namesTile(const QList<QSharedPointer<Record>>& records, const QUuid& tileId)
{
    return std::any_of(records.cbegin(), records.cend(), [&](const auto& r) { return r->tileId() == tileId; });
}

// Drops the records whose tile is gone, one observable change per orphan, and reports the counts.
template <typename Record>
void dropOrphans(DataModel& model, const QList<QSharedPointer<Record>>& (DataModel::*get)() const,
                 void (DataModel::*set)(const QList<QSharedPointer<Record>>&), const QString& noun)
{
    const QList<Tile>& tiles = model.tiles();
    QList<QSharedPointer<Record>> orphans;
    for (const auto& record : (model.*get)())
        if (std::none_of(tiles.cbegin(), tiles.cend(), [&](const Tile& t) { return t.id == record->tileId(); }))
            orphans.append(record);
    Logger::log(QStringLiteral("Found %1 orphaned %2 tiles...").arg(orphans.size()).arg(noun));
    for (const auto& orphan : orphans) {
        QList<QSharedPointer<Record>> kept = (model.*get)();
        kept.removeIf([&](const auto& r) { return r->id() == orphan->id(); });
        (model.*set)(kept);
    }
    Logger::log(QStringLiteral("%1 %2 tiles left.").arg((model.*get)().size()).arg(noun));
}

} // namespace

void IntegrityService::checkIntegrity()
{
    DataModel* model = m_model;
    if (!model)
        return;

    QList<QUuid> orphanedTiles;
    for (const Tile& tile : model->tiles())
        if (!namesTile(model->folderTiles(), tile.id) && !namesTile(model->stashTiles(), tile.id)
            && !namesTile(model->scriptTiles(), tile.id))
            orphanedTiles.append(tile.id);
    Logger::log(QStringLiteral("Found %1 orphaned tiles...").arg(orphanedTiles.size()));
    for (const QUuid& id : orphanedTiles)
        model->removeTile(id);
    Logger::log(QStringLiteral("%1 tiles left.").arg(model->tiles().size()));

    dropOrphans<FolderTile>(*model, &DataModel::folderTiles, &DataModel::setFolderTiles, QStringLiteral("folder"));
    dropOrphans<ShelfTile>(*model, &DataModel::stashTiles, &DataModel::setStashTiles, QStringLiteral("stash"));
    dropOrphans<ScriptTile>(*model, &DataModel::scriptTiles, &DataModel::setScriptTiles, QStringLiteral("script"));
}
