#pragma once

#include "Core/Storage/TilesConfig.h"
#include "Model/FolderTile.h"
#include "Model/ScriptTile.h"
#include "Model/ShelfTile.h"
#include "Model/Tile.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <functional>

// The observable tiles of the set that is shown. Every tile edit goes through one of its operations; each saves the
// whole set at once, and those that can change the grid's extent (add, move, resize, remove) then announce it with
// extentSaved(), on which the owner (the application state) recomputes the panel sizes. GUI thread only.
class DataModel : public QObject {
    Q_OBJECT
public:
    explicit DataModel(QObject* parent = nullptr);

    int set() const { return m_set; }
    void setSet(int value);

    const QList<Tile>& tiles() const { return m_config.tiles; }
    // Silent when the new list holds the same ids in the same order (so a change of sizes, positions or tints
    // alone is stored without notification).
    void setTiles(const QList<Tile>& value);
    // Each kind's records; every assignment notifies recordsChanged(kind).
    const QList<FolderTilePtr>& folderTiles() const { return m_config.folderTiles; }
    void setFolderTiles(const QList<FolderTilePtr>& value)
    {
        setRecords(&TilesConfig::folderTiles, TileType::folder, value);
    }
    const QList<ShelfTilePtr>& stashTiles() const { return m_config.stashTiles; }
    void setStashTiles(const QList<ShelfTilePtr>& value)
    {
        setRecords(&TilesConfig::stashTiles, TileType::stash, value);
    }
    const QList<ScriptTilePtr>& scriptTiles() const { return m_config.scriptTiles; }
    void setScriptTiles(const QList<ScriptTilePtr>& value)
    {
        setRecords(&TilesConfig::scriptTiles, TileType::script, value);
    }

    // Fills the lists from a stored set (the records kind by kind, then the tiles), each assignment notifying.
    void load(const TilesConfig& config);
    // The set as it would be stored now.
    const TilesConfig& config() const { return m_config; }

    // Writes the whole set under its number.
    void save();
    // The first shelf whose record id (not its tile's) has the text `id`, or null.
    ShelfTilePtr shelf(const QString& id) const;
    // Adds files to the shelf whose record id text is `id`. URLs already on the shelf before the call are skipped
    // (answer false); an unknown id changes nothing and answers true. Not saved; always notifies the shelf's files.
    bool addFilesToShelf(const QString& id, const QList<QUrl>& urls);
    // Applies `change` to the tile whose id text is `id`, saves, and with `recalculateSizes` recomputes the panel
    // sizes. tilesChanged carries animated = true.
    void updateTile(const QString& id, bool recalculateSizes, const std::function<void(Tile&)>& change);
    // Column 0 of the first row below every tile.
    TilePosition nextFreePosition() const;
    void moveTile(const QString& id, int x, int y);
    // Removes the tile and its records of every kind.
    void removeTile(const QUuid& id);
    // Removes the records of `kind` whose own id (not their tile's) is `recordId`, and notifies; not saved.
    void removeRecords(TileType kind, const QUuid& recordId);
    // Removes every tile and every record.
    void removeAllTiles();
    void addShelfTile(int width, int height);
    // Adds a folder tile (the URL gets a trailing "/"), storing the folder's bookmark first.
    void addFolderTile(const QUrl& url, int width, int height, int x, int y, bool atNextFreeRow);
    // Lets the user choose a folder without blocking: the chooser starts in the Documents folder when it exists and
    // accepts with "Select" (without a Documents location nothing opens). On OK adds the folder as a folder tile on
    // the next free row of this model's set as it is then (the shown model when it holds that set, else the stored
    // set) and calls `completion`. A cancel changes nothing and does not call `completion`.
    void chooseFolder(int width, int height, std::function<void()> completion);
    // How a folder chosen later finds the model on screen then (null: none); given by the owner that shows this
    // model. Without one, a chosen folder goes into this model while it exists.
    void setShownModelLookup(std::function<DataModel*()> lookup) { m_shownModel = std::move(lookup); }

Q_SIGNALS:
    void setChanged(int value);
    // `animated`: the change came from a tile edit the grid shows with a 0.2-second ease-in-out.
    void tilesChanged(bool animated);
    // The list of one kind's records was assigned or edited (a record's own fields announce themselves).
    void recordsChanged(TileType kind);
    // An edit that can change the grid's extent was saved: the panel sizes follow.
    void extentSaved();
    // A folder tile was added (and saved, extentSaved() already told): its record's reachability and icon are due.
    void folderTileAdded(const FolderTilePtr& record);

private:
    template <typename Records>
    void setRecords(Records TilesConfig::*list, TileType kind, const Records& value)
    {
        m_config.*list = value;
        Q_EMIT recordsChanged(kind);
    }
    Tile* findTile(const QString& id);
    // Saves, then announces extentSaved().
    void finish();
    FolderTilePtr appendFolderTile(const QUrl& url, int width, int height, const TilePosition& position);

    int m_set = 1;
    TilesConfig m_config;
    std::function<DataModel*()> m_shownModel;
};
