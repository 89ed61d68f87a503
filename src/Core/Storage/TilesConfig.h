#pragma once

#include "Model/FolderTile.h"
#include "Model/ScriptTile.h"
#include "Model/ShelfTile.h"
#include "Model/Tile.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The stored form of one tile set: its lists of kind records and its tiles, in the order the model holds them.
struct TilesConfig {
    QList<FolderTilePtr> folderTiles;
    QList<ShelfTilePtr> stashTiles;
    QList<ScriptTilePtr> scriptTiles;
    QList<Tile> tiles;

    // The one place that names every kind's record list: calls `visit(list, kind, logTag)` for each, in the stored
    // order, with `list` the list's member pointer. What treats the kinds alike (storing, logging, loading, removing,
    // the integrity check) goes through here. The kind's raw value names the list: "<kind>Tiles" in the stored form,
    // "<kind> tiles" in the logs; `logTag` starts a record's line in the storage log.
    template <typename Visit>
    static void forEachRecordList(Visit&& visit)
    {
        visit(&TilesConfig::folderTiles, TileType::folder, "ft");
        visit(&TilesConfig::stashTiles, TileType::stash, "st");
        visit(&TilesConfig::scriptTiles, TileType::script, "ct");
    }

    // Whether a record of any kind belongs to the tile `tileId`.
    bool hasRecordFor(const QUuid& tileId) const;

    // Compact JSON with every list's key, empty lists included; run-time fields are never written.
    QByteArray encode() const;
    // Reads a stored document. Each key is optional (missing or null = empty); unknown keys are ignored; one element
    // that does not decode makes the whole document unreadable (nullopt, with the reason in `error`).
    static std::optional<TilesConfig> decode(const QByteArray& json, QString* error = nullptr);
};
