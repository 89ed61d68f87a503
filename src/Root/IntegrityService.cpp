/*
 * Repairs a tile set in two passes: tiles without a record go first, then, kind by kind, records
 * without a tile. Both passes gather the ids before removing anything, because a removal edits the
 * very list being walked. Counts are logged before and after each pass.
 */
#include "Root/IntegrityService.h"

#include "Root/DataModel.h"
#include "Services/Logger.h"

#include <algorithm>

namespace {

// Drops the records of one kind whose tile is gone, one observable change per orphan, and reports the counts.
template <typename Records>
void dropOrphans(DataModel& model, Records TilesConfig::*list, TileType kind)
{
    const QList<Tile>& tiles = model.tiles();
    const QString noun = rawValue(kind);
    // Holds the records' own ids, although the test compares tile ids, because removeRecords()
    // matches on the record's id.
    QList<QUuid> orphans;
    for (const auto& record : model.config().*list)
        if (std::none_of(tiles.cbegin(), tiles.cend(), [&](const Tile& t) { return t.id == record->tileId(); }))
            orphans.append(record->id());
    Logger::log(QStringLiteral("Found %1 orphaned %2 tiles...").arg(orphans.size()).arg(noun));
    for (const QUuid& orphan : orphans)
        model.removeRecords(kind, orphan);
    Logger::log(QStringLiteral("%1 %2 tiles left.").arg((model.config().*list).size()).arg(noun));
}

} // namespace

void IntegrityService::checkIntegrity()
{
    DataModel* model = m_model;
    // Without a model there is nothing to check, and nothing is logged either.
    if (!model)
        return;

    QList<QUuid> orphanedTiles;
    for (const Tile& tile : model->tiles())
        if (!model->config().hasRecordFor(tile.id))
            orphanedTiles.append(tile.id);
    Logger::log(QStringLiteral("Found %1 orphaned tiles...").arg(orphanedTiles.size()));
    for (const QUuid& id : orphanedTiles)
        model->removeTile(id);
    Logger::log(QStringLiteral("%1 tiles left.").arg(model->tiles().size()));

    TilesConfig::forEachRecordList([&](auto list, TileType kind, const char*) { dropOrphans(*model, list, kind); });
}
