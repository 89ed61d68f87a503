#pragma once

#include "Model/FolderTile.h"
#include "Model/ScriptTile.h"
#include "Model/ShelfTile.h"
#include "Model/Tile.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The stored form of one tile set: its three lists of kind records and its tiles, in the order the model holds them.
struct TilesConfig {
    QList<FolderTilePtr> folderTiles;
    QList<ShelfTilePtr> stashTiles;
    QList<ScriptTilePtr> scriptTiles;
    QList<Tile> tiles;

    // Compact JSON with all four keys, empty lists included; run-time fields are never written.
    QByteArray encode() const;
    // Reads a stored document. Each key is optional (missing or null = empty); unknown keys are ignored; one element
    // that does not decode makes the whole document unreadable (nullopt, with the reason in `error`).
    static std::optional<TilesConfig> decode(const QByteArray& json, QString* error = nullptr);
};
